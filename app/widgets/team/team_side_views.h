#pragma once
// The workspace's side pieces, each built anew from the controller at every rebuild: the HQ board
// (tasks, files, notes), the purchase voucher form and the options drawer.
#include <functional>

#include "widgets/team/team_palette.h"

class QWidget;
class TeamWorkspaceController;

namespace TeamSideViews {

QWidget* hqBoard(TeamWorkspaceController* controller, const TeamPalette& palette);
QWidget* purchaseForm(TeamWorkspaceController* controller, const TeamPalette& palette);
// `close` hides the drawer; every tile but the notification switch closes it first.
QWidget* optionsDrawer(TeamWorkspaceController* controller, const TeamPalette& palette, std::function<void()> close);

}  // namespace TeamSideViews
