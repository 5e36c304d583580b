#pragma once
// Joins one open team workspace to the group sheets, the studio and the automatic sends: the
// workspace lends them its overview, notices and navigation, and their results become its state.
#include <QPointer>
#include <memory>
#include <optional>

#include "screens/team/team_workspace_controller.h"
#include "widgets/team_settings/team_settings_host.h"

class GroupStudioView;
class QWidget;
class TeamWorkspaceScreen;

class TeamWorkspaceSettingsLink : public std::enable_shared_from_this<TeamWorkspaceSettingsLink> {
 public:
  // `hooks` with its settings entries reaching `link`; the other entries are kept.
  static TeamWorkspaceHooks withSettings(TeamWorkspaceHooks hooks, const std::shared_ptr<TeamWorkspaceSettingsLink>& link);

  void attach(TeamWorkspaceScreen* screen);
  // Built at each use: the administrator flag follows the overview on screen.
  TeamSettingsHost host();
  GroupStudioView* studio() const;

  void openGroupOptions(qint64 groupId);
  void openGroupAccess(qint64 groupId);
  void loadStudio(std::optional<Json> group, bool createNew, int step);
  void offerGroupToStudio(const Json& group);
  // The studio kept across the workspace's rebuilds, at the workspace's step.
  QWidget* studioView();

 private:
  TeamWorkspaceController* controller() const;
  GroupStudioView* ensureStudio();
  // The overview's group with that id; when it is gone the user is told and none is given.
  std::optional<Json> groupOrNotice(qint64 groupId);

  QPointer<TeamWorkspaceScreen> _screen;
  QPointer<GroupStudioView> _studio;
  // The group offered before the studio was first built.
  std::optional<Json> _offeredGroup;
};
