#pragma once
// A response area's state and controller for the form tests, recording every text sent.
#include "widgets/forms/command_values.h"
#include "widgets/panel/dynamic_environment_cards_state.h"
#include "widgets/panel/operation_views.h"
#include "widgets/panel/response_area_controller.h"

#include <QPalette>
#include <QString>
#include <QWidget>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace FormsTest {

// The panel's ground in the theme, under a view shown on its own for a picture.
inline void paintPanelGround(QWidget& view, bool dark) {
  QPalette ground = view.palette();
  ground.setColor(QPalette::Window, dark ? QColor(0x11, 0x13, 0x15) : QColor(0xF4, 0xF6, 0xF5));
  view.setPalette(ground);
  view.setAutoFillBackground(true);
}

struct Area {
  DynamicEnvironmentCardsState state;
  ResponseAreaController controller{state, {}};
  QStringList sent;

  explicit Area(bool processing = false) {
    DynamicEnvironmentInputs inputs;
    inputs.onSend = [this](const QString& text) { sent.append(text); };
    inputs.isProcessing = processing;
    controller.start(inputs);
  }

  OperationViewContext context(bool isDark = false) { return {state, controller, isDark}; }
};

// A pre-sale preview answer: number 57, a boleta for Ana Soto, one item.
inline InsightCardModel previewCard() {
  InsightCardModel card;
  card.id = QStringLiteral("preview");
  card.customerData = Json::parse(R"({"status":"preview","sale_prev_id":57,"doc_type":"boleta","name":"Ana Soto",
    "document":"45678912","total":35,"items":[{"name":"Polo","quantity":1,"price":35}]})");
  return card;
}

// `expected`: the command, a refusal written "!" and its message, or empty for "nothing happens".
inline void expectOutcome(const CommandOutcome& outcome, const QString& expected) {
  if (expected.isEmpty()) {
    EXPECT_FALSE(outcome.command);
    EXPECT_FALSE(outcome.refusal);
  } else if (expected.startsWith(QLatin1Char('!'))) {
    EXPECT_FALSE(outcome.command);
    EXPECT_EQ(outcome.refusal.value_or(QString()), expected.mid(1));
  } else {
    EXPECT_FALSE(outcome.refusal);
    EXPECT_EQ(outcome.command.value_or(QString()), expected);
  }
}

}  // namespace FormsTest
