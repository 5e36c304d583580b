#include "screens/team/ixa_team_workspace_launcher.h"

#include "screens/team/team_workspace_screen.h"

TeamWorkspaceHooks& IxaTeamWorkspaceLauncher::hooks() {
  static TeamWorkspaceHooks shared;
  return shared;
}

void IxaTeamWorkspaceLauncher::open(QWidget* context, TeamWorkspaceOptions options) {
  TeamWorkspaceScreen::open(context, std::move(options), hooks());
}

void IxaTeamWorkspaceLauncher::open(QWidget* context, const QString& view, std::optional<qint64> initialGroupId) {
  TeamWorkspaceOptions options;
  options.view = view;
  options.initialGroupId = initialGroupId;
  open(context, std::move(options));
}
