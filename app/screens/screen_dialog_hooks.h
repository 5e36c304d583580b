#pragma once
// The dialogs the main screen's layouts open over themselves: the cloud files hub with the
// featured card, the quick-question catalogue whose pick is sent as a question, the mascot's
// action picker and the update dialog. The team workspace is filled in by the team screens.
#include "screens/ixa_desktop_view.h"

class IxaMainScreenState;
class QWidget;

namespace ScreenDialogHooks {

// Every hook does nothing once `context` or `state` is gone.
IxaScreenDialogs make(QWidget* context, IxaMainScreenState* state);

}  // namespace ScreenDialogHooks
