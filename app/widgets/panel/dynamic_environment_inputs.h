#pragma once
#include "core/json.h"
#include "models/chat_message.h"

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// What the main screen hands the area. The card is compared by identity (the same record again is
// no new card), so the screen keeps its featured card in one shared record.
struct DynamicEnvironmentInputs {
  std::shared_ptr<const InsightCardModel> card{};
  std::optional<ChatMessage> lastAssistantMessage{};
  // Sends a text as if the user had typed it.
  std::function<void(const QString&)> onSend{};
  bool isSpeaking = false;
  bool isProcessing = false;
  bool isListening = false;
  // The main screen's card revision: +1 per reply, 0 after a company or establishment switch.
  qint64 replyVersion = 0;
  // While true a new reply version is only marked as seen.
  bool suppressPopup = false;
  // Opens the team workspace over `over`'s window, starting from `overview` when the area kept one
  // and with `prompt` typed in; every overview the workspace adopts afterwards goes to `keep`.
  std::function<void(QWidget* over, std::optional<Json> overview, std::optional<QString> prompt,
                     std::function<void(const Json&)> keep)>
      openTeamWorkspace{};
};
