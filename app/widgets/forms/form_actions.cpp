/*
 * Passes a form's command text to the controller's send callback and reports whether a turn is
 * running.
 */
#include "widgets/forms/form_actions.h"

#include "widgets/panel/dynamic_environment_cards_state.h"
#include "widgets/panel/response_area_controller.h"

namespace FormActions {

bool processing(const ResponseAreaController& controller) { return controller.inputs().isProcessing; }

void send(const ResponseAreaController& controller, const QString& text) {
  // Without a callback the text is dropped silently.
  if (controller.inputs().onSend) controller.inputs().onSend(text);
}

void leavePanelAndSend(DynamicEnvironmentCardsState& state, const ResponseAreaController& controller,
                       const QString& text) {
  state.manualPanel = std::nullopt;
  // Announced before sending, so the panel is already closed when the callback runs.
  state.notifyChanged();
  send(controller, text);
}

}  // namespace FormActions
