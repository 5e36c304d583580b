#pragma once
// The routed view of a reply card inside the response panel: an operation view under its header,
// the conversational section, or the data card with its figures, view switch, chart, list and text.
#include "models/chat_message.h"
#include "widgets/panel/operation_views.h"

#include <QString>

class QWidget;

struct LiveCardContext {
  OperationViewContext operations;
  const ChatMessage* message = nullptr;
  QString companyName{};
  QString establishmentName{};
  std::function<void(const QString& text)> send{};
};

namespace LiveResponseCard {

// Carries its view key as object name.
QWidget* build(const InsightCardModel& card, const LiveCardContext& context);
QWidget* dataCard(const InsightCardModel& card, const LiveCardContext& context);

}  // namespace LiveResponseCard
