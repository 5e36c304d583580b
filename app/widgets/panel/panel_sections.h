#pragma once
// The pieces every section of the response panel is made of: the header row, reply text with bold
// spans, and the conversational section with its quick prompts.
#include "models/chat_message.h"
#include "widgets/panel/panel_icons.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace PanelSections {

// Symbol tile, title and subtitle (shown when not blank), an optional trailing control, and the
// close control.
QWidget* headerRow(PanelIcon icon, bool isDark, const std::optional<QString>& subtitle, const QString& title,
                   std::function<void()> onClose, QWidget* trailingAction = nullptr);

// The text with its bold spans; an empty zero-size box for blank text. Server text stays plain.
QWidget* formattedAnswerText(const QString& text, bool isDark);

struct ConversationalActions {
  std::function<void(const QString& text)> send;
  std::function<void()> openVoucher;
  std::function<void()> close;
};

// The reply as paragraphs and coloured bullets under a header, with three quick prompts.
QWidget* conversationalSection(const InsightCardModel* card, bool isDark, const ChatMessage* message,
                               const QString& companyName, const QString& establishmentName,
                               const ConversationalActions& actions);

}  // namespace PanelSections
