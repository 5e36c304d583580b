/*
 * Routes the workspace's settings requests to the group sheets and the studio, and carries their
 * results back to the workspace's controller. The link is put into the hooks, then told which
 * screen it serves, and lends the sheets a host of callbacks for the way back. Screen and studio
 * are held by guarded pointers, so the controller is looked up anew at each use. One studio is
 * built on first need and shared by the calls that load it, offer it a group and show it.
 */
#include "screens/team/team_workspace_settings_link.h"

#include "screens/team/team_workspace_screen.h"
#include "services/team/team_catalogues.h"
#include "widgets/team_settings/automatic_sends_view.h"
#include "widgets/team_settings/group_options_sheet.h"
#include "widgets/team_settings/group_permissions_sheet.h"
#include "widgets/team_settings/group_studio_view.h"

// Overwrites five entries of the hooks, so whatever the caller had put in those is lost; call it
// before the hooks go to the screen.
TeamWorkspaceHooks TeamWorkspaceSettingsLink::withSettings(TeamWorkspaceHooks hooks,
                                                           const std::shared_ptr<TeamWorkspaceSettingsLink>& link) {
  // The workspace's controller holds the hooks and so the link; the link holds the workspace only
  // by a guarded pointer.
  hooks.openGroupOptions = [link](qint64 groupId) { link->openGroupOptions(groupId); };
  hooks.openGroupAccess = [link](qint64 groupId) { link->openGroupAccess(groupId); };
  hooks.loadStudio = [link](std::optional<Json> group, bool createNew, int step) { link->loadStudio(std::move(group), createNew, step); };
  hooks.offerGroupToStudio = [link](const Json& group) { link->offerGroupToStudio(group); };
  hooks.buildStudioView = [link]() -> QWidget* { return link->studioView(); };
  return hooks;
}

GroupStudioView* TeamWorkspaceSettingsLink::studio() const { return _studio; }

// Needed before the studio is built, because ensureStudio makes this screen its parent.
void TeamWorkspaceSettingsLink::attach(TeamWorkspaceScreen* screen) { _screen = screen; }

TeamWorkspaceController* TeamWorkspaceSettingsLink::controller() const {
  return _screen ? _screen->controller() : nullptr;
}

// The link must already be owned by a shared_ptr, or shared_from_this throws.
TeamSettingsHost TeamWorkspaceSettingsLink::host() {
  // Sheets and replies may outlive the workspace: every entry finds it again, or does nothing.
  const std::shared_ptr<TeamWorkspaceSettingsLink> self = shared_from_this();
  TeamSettingsHost host;
  host.overview = [self] {
    TeamWorkspaceController* c = self->controller();
    return c ? c->sharedOverview() : nullptr;
  };
  host.adoptOverview = [self](const Json& overview) {
    if (TeamWorkspaceController* c = self->controller()) c->adoptOverview(overview);
  };
  host.refetchOverview = [self](qint64 groupId) {
    // Zero or a negative id asks for no particular group: 7 is passed on as 7, while 0 becomes an
    // empty optional.
    if (TeamWorkspaceController* c = self->controller()) c->fetchOverview(groupId > 0 ? std::optional(groupId) : std::nullopt);
  };
  host.showNotice = [self](const TeamNotice& notice) {
    if (TeamWorkspaceController* c = self->controller()) emit c->noticeRequested(notice);
  };
  host.isShown = [self] { return self->controller() != nullptr; };
  TeamWorkspaceController* c = controller();
  // Read once, unlike the callbacks around it, so a host keeps the flag it was built with.
  host.isTeamAdmin = c && c->isTeamAdmin();
  host.openChat = [self](const Json& group) {
    TeamWorkspaceController* c = self->controller();
    if (!c) return;
    const qint64 id = TeamCatalogues::idOf(group, "id", 1);
    // With group 4 active, a request for 9 calls switchToGroup(9), while one for 4 just turns the
    // view back to the chat.
    if (id != c->activeGroupId())
      c->switchToGroup(id);
    else
      c->setView(QStringLiteral("chat"));
  };
  host.openBoard = [self](const Json& group, const QString& tab) {
    TeamWorkspaceController* c = self->controller();
    if (!c) return;
    const qint64 id = TeamCatalogues::idOf(group, "id", 1);
    if (id != c->activeGroupId()) c->switchToGroup(id);
    c->openBoard(tab);
  };
  host.openStudio = [self](const Json& group) {
    TeamWorkspaceController* c = self->controller();
    if (!c) return;
    self->ensureStudio()->loadGroupIntoStudio(group);
    c->showStudio(0);
  };
  host.groupDeleted = [self] {
    TeamWorkspaceController* c = self->controller();
    if (c && c->view() == QLatin1String("studio")) c->setView(QStringLiteral("chat"));
  };
  host.syncWithOverview = [self] {
    if (TeamWorkspaceController* c = self->controller()) c->syncWithOverview();
  };
  host.showChat = [self] {
    if (TeamWorkspaceController* c = self->controller()) c->setView(QStringLiteral("chat"));
  };
  return host;
}

std::optional<Json> TeamWorkspaceSettingsLink::groupOrNotice(qint64 groupId) {
  TeamWorkspaceController* c = controller();
  if (!c) return std::nullopt;
  std::optional<Json> group = TeamSettingsDecisions::findGroup(c->resolvedOverview(), groupId);
  if (!group) emit c->noticeRequested(TeamSettingsDecisions::missingGroupNotice(groupId));
  return group;
}

void TeamWorkspaceSettingsLink::openGroupOptions(qint64 groupId) {
  const std::optional<Json> group = groupOrNotice(groupId);
  if (!group) return;
  // A group was found, so groupOrNotice had a controller to ask and it is used here without a new
  // null test.
  showGroupMoreOptionsSheet(_screen, *group, host(), controller()->shownView() == QLatin1String("chat"));
}

void TeamWorkspaceSettingsLink::openGroupAccess(qint64 groupId) {
  if (const std::optional<Json> group = groupOrNotice(groupId)) showGroupPermissionsSheet(_screen, *group, host());
}

// Returns the living studio or builds one; as a child of the screen it is destroyed with it, which
// clears the pointer. The signals are connected before a group is loaded, so changes announced
// during the load reach the controller.
GroupStudioView* TeamWorkspaceSettingsLink::ensureStudio() {
  if (_studio) return _studio;
  _studio = new GroupStudioView(host(), _screen);
  _studio->hide();
  // The studio's host holds this link, so it outlives the studio's signals.
  QObject::connect(_studio, &GroupStudioView::stepChanged, _studio, [this](int step) {
    if (TeamWorkspaceController* c = controller()) c->setStudioStep(step);
  });
  QObject::connect(_studio, &GroupStudioView::headerEyesChanged, _studio,
                   [this](const QString& persona, const QString& hex, double glow, const QString& expression) {
                     if (TeamWorkspaceController* c = controller()) c->showStudioEyes(persona, hex, glow, expression);
                   });
  QObject::connect(_studio, &GroupStudioView::studioHeaderChanged, _studio, [this] {
    TeamWorkspaceController* c = controller();
    if (!c || !_studio) return;
    const StudioFields& fields = _studio->fields();
    c->setStudioHeader({fields.persona, fields.eyeHex, fields.eyeGlow, fields.eyeExpression, StudioDesign::headerAssistantTitle(fields)});
  });
  QObject::connect(_studio, &GroupStudioView::saved, _studio, [this] {
    if (TeamWorkspaceController* c = controller()) c->adoptStudioLook();
  });
  // The exchange empties _offeredGroup as it hands the group over, so an offer is loaded once.
  if (_offeredGroup) _studio->loadGroupIntoStudio(*std::exchange(_offeredGroup, std::nullopt));
  // Sent by hand so the controller gets the header fields even when no group was waiting.
  emit _studio->studioHeaderChanged();
  return _studio;
}

// createNew wins over a given group, and the step then goes unused; the new group starts from the
// persona and eyes the header has now. With neither, the call only makes sure the studio exists.
void TeamWorkspaceSettingsLink::loadStudio(std::optional<Json> group, bool createNew, int step) {
  GroupStudioView* studio = ensureStudio();
  if (createNew) {
    TeamWorkspaceController* c = controller();
    if (c) studio->prepareNewGroupInStudio(c->activePersona(), c->headerEyeHex(), c->headerEyeGlow(), c->headerEyeExpression());
  } else if (group) {
    studio->loadGroupIntoStudio(*group, step);
  }
}

void TeamWorkspaceSettingsLink::offerGroupToStudio(const Json& group) {
  // Only while the studio holds no group: a group being edited or a new one stays.
  if (!_studio) {
    // A later offer replaces an earlier one until ensureStudio loads it.
    _offeredGroup = group;
    return;
  }
  if (_studio->fields().groupId == 0) _studio->loadGroupIntoStudio(group);
}

QWidget* TeamWorkspaceSettingsLink::studioView() {
  GroupStudioView* studio = ensureStudio();
  // The controller's step wins: with the studio at 0 and the controller at 2, setStep(2) runs and
  // the refresh below is skipped.
  if (TeamWorkspaceController* c = controller(); c && studio->step() != c->studioStep()) {
    studio->setStep(c->studioStep());
  } else if (auto* sends = studio->findChild<AutomaticSendsView*>()) {
    // Built before: the automatic sends list follows the overview the workspace adopted since.
    sends->refresh();
  }
  return studio;
}
