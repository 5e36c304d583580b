/*
 * Builds the callbacks through which the main screen's layouts open their dialogs, so a layout
 * needs to know none of them. The callbacks hold guarded pointers and test them when they run, and
 * those that bring a choice back test the screen again, since it may go away while the dialog is
 * open.
 */
#include "screens/screen_dialog_hooks.h"

#include "screens/main/ixa_main_screen_state.h"
#include "widgets/export/ixa_cloud_hub_modal.h"
#include "widgets/export/predefined_catalog_modal.h"
#include "widgets/mascot/ixa_mascot_widget.h"
#include "widgets/update/ixa_update_dialog.h"

#include <QPointer>

namespace ScreenDialogHooks {

IxaScreenDialogs make(QWidget* context, IxaMainScreenState* state) {
  QPointer<QWidget> view(context);
  QPointer<IxaMainScreenState> screen(state);
  IxaScreenDialogs dialogs;
  dialogs.openCloudHub = [view, screen] {
    if (!view || !screen) return;
    // The card is copied before the hub opens, so the hub keeps its own whatever is featured
    // later.
    std::optional<InsightCardModel> card;
    if (screen->featuredCard()) card = *screen->featuredCard();
    // Runs until the hub closes; nothing waits for it.
    IxaCloudHubModal::show(view, std::move(card));
  };
  dialogs.openCatalogue = [view, screen] {
    if (!view || !screen) return;
    PredefinedCatalogModal::show(view, [screen](const QString& question) {
      if (screen) screen->_sendMessage(question);
    });
  };
  dialogs.openActionsSelector = [view, screen] {
    if (!view || !screen) return;
    IxaMascotWidget::showActionsSelector(view, screen->mascotState(), [screen](MascotState picked) {
      if (screen) screen->_onSelectMascotState(picked);
    });
  };
  dialogs.openUpdateDialog = [view] {
    if (view) IxaUpdateDialog::show(view);
  };
  return dialogs;
}

}  // namespace ScreenDialogHooks
