#pragma once
// How a form hands its command to the assistant: through the panel's send callback, as if typed,
// optionally leaving the hand-opened panel first so the reply shows next.
#include <QString>

class DynamicEnvironmentCardsState;
class ResponseAreaController;

namespace FormActions {

// An assistant turn is running.
bool processing(const ResponseAreaController& controller);
void send(const ResponseAreaController& controller, const QString& text);
// manualPanel to none (one state update), then the text.
void leavePanelAndSend(DynamicEnvironmentCardsState& state, const ResponseAreaController& controller,
                       const QString& text);

}  // namespace FormActions
