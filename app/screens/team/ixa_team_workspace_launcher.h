#pragma once
// Opens the team workspace over the application window from anywhere that holds a widget of it.
#include <QString>

#include "screens/team/team_workspace_controller.h"

class QWidget;
class TeamWorkspaceScreen;

class IxaTeamWorkspaceLauncher {
 public:
  // Returns at once; the workspace closes itself.
  static TeamWorkspaceScreen* open(QWidget* context, TeamWorkspaceOptions options);
  static void open(QWidget* context, const QString& view, std::optional<qint64> initialGroupId = std::nullopt);

  // The notification service's entries every workspace reaches; each opening adds its own group
  // sheets and studio.
  static TeamWorkspaceHooks& hooks();
};
