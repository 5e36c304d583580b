/*
 * Opens a team workspace with hooks joined from two sources: entries that forward to the
 * notification service, built once for the process, and a settings link made anew for each
 * opening. The short form of open only packs its arguments into options and passes them to the
 * full one.
 */
#include "screens/team/ixa_team_workspace_launcher.h"

#include "screens/team/team_workspace_screen.h"
#include "screens/team/team_workspace_settings_link.h"
#include "services/team/ixa_team_notification_service.h"

TeamWorkspaceHooks& IxaTeamWorkspaceLauncher::hooks() {
  // Built on the first call and handed out by reference, so a change made to it is seen by later
  // calls.
  static TeamWorkspaceHooks shared = [] {
    // The service is reached at each call: tests put their own instance in place.
    TeamWorkspaceHooks hooks;
    hooks.setOpenChannel = [](std::optional<qint64> groupId) { IxaTeamNotificationService::instance().setOpenChannel(groupId); };
    hooks.clearUnreadForGroup = [](qint64 groupId) { IxaTeamNotificationService::instance().clearUnreadForGroup(groupId); };
    hooks.unreadForGroup = [](qint64 groupId) { return IxaTeamNotificationService::instance().unreadForGroup(groupId); };
    hooks.setOpenChannelActivityHandler = [](std::function<void()> handler) {
      IxaTeamNotificationService::instance().onOpenChannelActivity = std::move(handler);
    };
    hooks.notificationsEnabled = [] { return IxaTeamNotificationService::instance().notificationsEnabled(); };
    hooks.toggleNotifications = [] { IxaTeamNotificationService::instance().toggleNotificationsEnabled(); };
    return hooks;
  }();
  return shared;
}

TeamWorkspaceScreen* IxaTeamWorkspaceLauncher::open(QWidget* context, TeamWorkspaceOptions options) {
  // Each workspace gets its own sheets and studio; the notification entries are shared.
  auto link = std::make_shared<TeamWorkspaceSettingsLink>();
  TeamWorkspaceScreen* screen =
      TeamWorkspaceScreen::open(context, std::move(options), TeamWorkspaceSettingsLink::withSettings(hooks(), link));
  // The screen needs its hooks when it opens, so the link goes into them first and learns of its
  // screen only here.
  link->attach(screen);
  return screen;
}

void IxaTeamWorkspaceLauncher::open(QWidget* context, const QString& view, std::optional<qint64> initialGroupId) {
  TeamWorkspaceOptions options;
  options.view = view;
  options.initialGroupId = initialGroupId;
  open(context, std::move(options));
}
