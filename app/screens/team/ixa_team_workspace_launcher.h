#pragma once
// Opens the team workspace over the application window from anywhere that holds a widget of it.
#include <QString>

#include "screens/team/team_workspace_controller.h"

class QWidget;

class IxaTeamWorkspaceLauncher {
 public:
  // Returns at once; the workspace closes itself.
  static void open(QWidget* context, TeamWorkspaceOptions options);
  static void open(QWidget* context, const QString& view, std::optional<qint64> initialGroupId = std::nullopt);

  // The notification service, group sheets and studio the workspace reaches; they are filled in
  // as those parts of the team area arrive.
  static TeamWorkspaceHooks& hooks();
};
