#pragma once
// The response area at 1280 x 800 showing one card under an assistant reply, as the benchmarks that
// drive the panel build it, with animations instant.
#include "widgets/panel/dynamic_environment_cards.h"
#include "widgets/panel/dynamic_environment_cards_state.h"

#include <QCoreApplication>
#include <QWidget>
#include <memory>

struct ResponseArea {
  QWidget window;
  std::unique_ptr<DynamicEnvironmentCards> area;

  ResponseArea(std::shared_ptr<const InsightCardModel> card, const QString& replyText) {
    DynamicEnvironmentCards::setAnimationsInstant(true);
    window.resize(1280, 800);
    DynamicEnvironmentInputs inputs;
    inputs.card = std::move(card);
    ChatMessage message;
    message.id = QStringLiteral("m1");
    message.sender = MessageSender::ixa;
    message.text = replyText;
    inputs.lastAssistantMessage = message;
    inputs.replyVersion = 1;
    area = std::make_unique<DynamicEnvironmentCards>(inputs, &window);
    window.show();
    area->setGeometry(800, 100, 460, 680);
    QCoreApplication::processEvents();
  }
};
