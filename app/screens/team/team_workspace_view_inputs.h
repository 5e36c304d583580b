#pragma once
// The team views' inputs filled from the workspace's state: what each view draws, and callbacks
// that reach the workspace while it lives and do nothing after it is gone.
#include <functional>

#include "widgets/team/team_view_inputs.h"

class TeamWorkspaceController;

namespace TeamWorkspaceViewInputs {

TeamTimelineState timeline(TeamWorkspaceController* controller);
TeamBubbleContext bubbles(TeamWorkspaceController* controller);
TeamComposerState composerState(const TeamWorkspaceController& controller);
TeamComposerActions composerActions(TeamWorkspaceController* controller);
TeamBoardState board(const TeamWorkspaceController& controller);
TeamBoardActions boardActions(TeamWorkspaceController* controller);
TeamPurchaseEntries purchaseEntries(const TeamWorkspaceController& controller);
TeamPurchaseFormActions purchaseActions(TeamWorkspaceController* controller);
TeamDrawerState drawer(const TeamWorkspaceController& controller);
// `close` hides the drawer.
TeamDrawerActions drawerActions(TeamWorkspaceController* controller, std::function<void()> close);

}  // namespace TeamWorkspaceViewInputs
