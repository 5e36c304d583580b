#pragma once
// The workspace's side pieces, each built anew at every rebuild: the HQ board (tasks, files,
// notes), the purchase voucher form and the options drawer.
#include "widgets/team/team_palette.h"
#include "widgets/team/team_view_inputs.h"

class QWidget;

namespace TeamSideViews {

QWidget* hqBoard(const TeamBoardState& state, const TeamBoardActions& actions, const TeamPalette& palette);
QWidget* purchaseForm(const TeamPurchaseEntries& entries, const TeamPurchaseFormActions& actions, const TeamPalette& palette);
// Made inside `parent`, as are its tiles: a part moved into a styled page is styled again with all under it.
QWidget* optionsDrawer(const TeamDrawerState& state, const TeamDrawerActions& actions, const TeamPalette& palette, QWidget* parent);

}  // namespace TeamSideViews
