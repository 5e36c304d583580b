/*
 * Keeps the state behind the team workspace: the overview JSON on screen, the view, the composer's
 * drafts and the look of the header's eyes. User actions and a poll timer start coroutines that
 * ask the agent service, and an answer becomes a new overview, a notice or both, announced by
 * signals. The controller may go away during a wait, so coroutines test a QPointer before they
 * touch members again. A counter, _contextSeq, rises when the group, company or establishment
 * changes, which lets late reads be recognised. Nothing is read or connected before start(), and
 * dispose() ends the work.
 */
#include "screens/team/team_workspace_controller.h"

#include <QClipboard>
#include <QCoro/QCoroFuture>
#include <QGuiApplication>
#include <algorithm>
#include <utility>

#include "core/reply_markup.h"
#include "core/worker_freed.h"
#include "services/export/report_export_service.h"

#include "services/assistant/ixa_agent_service.h"
#include "services/session/acting_order_gate.h"
#include "services/session/profile_service.h"
#include "services/session/session_epoch.h"
#include "services/team/agent_eye_theme.h"
#include "services/team/team_catalogues.h"
#include "services/team/team_local_work.h"
#include "services/team/team_outbox.h"
#include "services/team/team_workspace_rules.h"

namespace Rules = TeamWorkspaceRules;

namespace {
// Green tells of something done, red of something refused or failed, and slate of neutral news,
// such as a discarded preview or a task not confirmed yet.
const QColor kSuccess(0x05, 0x96, 0x69);
const QColor kRefusal(0xDC, 0x26, 0x26);
const QColor kCancelled(0x47, 0x55, 0x69);

// Not the opposite of replyRefused: a reply that carries no "ok" passes neither test, so each
// caller picks the one that treats such a reply as it needs.
bool replyOk(const Json& reply) { return reply.is_object() && JsonValues::isTrue(reply, "ok"); }
// The server said no ({"ok": false, "message"}): nothing was done.
bool replyRefused(const Json& reply) {
  return reply.is_object() && reply.contains("ok") && reply["ok"].is_boolean() && !reply["ok"].get<bool>();
}
const QString kStaleChatNotice = QStringLiteral("No se pudo leer el equipo del servidor: este chat puede no estar al día.");

QString refusalText(const Json& reply) {
  const QString message = JsonValues::text(reply, {"message"}).trimmed();
  return message.isEmpty() ? QStringLiteral("No se pudo completar la operación.") : message;
}
}  // namespace

TeamWorkspaceController::TeamWorkspaceController(TeamWorkspaceOptions options, TeamWorkspaceHooks hooks, QObject* parent)
    : QObject(parent), _options(std::move(options)), _hooks(std::move(hooks)) {}

TeamWorkspaceController::~TeamWorkspaceController() { dispose(); }

// Takes the starting overview, if one was given, so the screen has content before the first fetch
// answers. The scope and the session are recorded before the profile's signal is connected,
// because _onProfileChanged compares against both.
void TeamWorkspaceController::start() {
  _view = _options.view;
  _studioStep = std::clamp(_options.initialStudioStep, 0, 3);
  if (_options.initialOverview) {
    // Held like every overview read from the server, so the first fetch finds the same messages.
    TeamCatalogues::cutSenderNames(*_options.initialOverview);
    _overview = WorkerFreed::shared(std::move(*_options.initialOverview));
  }
  // Its value was moved out above, so the option is cleared rather than left holding an emptied
  // overview.
  _options.initialOverview.reset();
  if (_overview) _syncStateFromOverview(*_overview);
  const UserProfile& profile = ProfileService::instance().profile();
  // Company id and establishment in one string, such as "7/Centro". _onProfileChanged builds the
  // same form to see whether either part changed.
  _profileScope = QString::number(profile.company.id) + QLatin1Char('/') + profile.currentEstablishment;
  _session = SessionEpoch::current();
  connect(&ProfileService::instance(), &ProfileService::changed, this, &TeamWorkspaceController::_onProfileChanged);
  connect(&ActingOrderGate::instance(), &ActingOrderGate::checking, this,
          [this](const QString& text) { emit noticeRequested({text, TeamNotice::warning()}); });
  if (_hooks.setOpenChannelActivityHandler) {
    QPointer<TeamWorkspaceController> self(this);
    // The hook may keep this handler longer than the controller lives, hence the guarded pointer.
    // Activity is ignored outside the chat and while a message is being sent.
    _hooks.setOpenChannelActivityHandler([self] {
      if (self && !self->_disposed && self->_view == QLatin1String("chat") && !self->_isSending) self->pollQuietly();
    });
  }
  fetchOverview(_options.initialGroupId);
  _startPollTimer();
  if (_options.initialPrompt && !_options.initialPrompt->trimmed().isEmpty()) {
    _composerText = _options.initialPrompt->trimmed();
    emit composerTextReplaced();
  }
}

// Can run twice, once on closing and again from the destructor, so the flag turns the second call
// into nothing. The handler and the open channel are withdrawn through the hooks because what lies
// behind them may be shared and outlive this controller. Coroutines still waiting find the flag
// set and stop.
void TeamWorkspaceController::dispose() {
  if (_disposed) return;
  _disposed = true;
  if (_hooks.setOpenChannelActivityHandler) _hooks.setOpenChannelActivityHandler(nullptr);
  if (_hooks.setOpenChannel) _hooks.setOpenChannel(std::nullopt);
  _pollTimer.cancel();
  _sendingClock.cancel();
}

const Json& TeamWorkspaceController::resolvedOverview() const { return *sharedOverview(); }

// Gives the built-in overview, made once, until a real one is held, so callers need no null test.
// Handing out the pointer itself also lets _readQuietly see that an answer is the very overview
// already on screen.
std::shared_ptr<const Json> TeamWorkspaceController::sharedOverview() const {
  static const std::shared_ptr<const Json> builtIn = std::make_shared<const Json>(Rules::defaultOverview());
  return _overview ? _overview : builtIn;
}

qint64 TeamWorkspaceController::activeGroupId() const { return Rules::activeGroupId(resolvedOverview()); }

std::optional<Json> TeamWorkspaceController::activeGroup() const { return Rules::activeGroup(resolvedOverview()); }

bool TeamWorkspaceController::activeGroupHasCap(const QString& key) const { return Rules::groupHasCap(activeGroup(), key); }

// Only the answer changes here, not _view: someone who is not an administrator sees the chat where
// _view says studio, and gets the studio back if a later overview grants the role.
QString TeamWorkspaceController::shownView() const {
  return _view == QLatin1String("studio") && !isTeamAdmin() ? QStringLiteral("chat") : _view;
}

// The four header getters read the studio's own header while _view is the studio. Otherwise they
// read the active persona and the values that _applyEyeTheme last set.
QColor TeamWorkspaceController::headerEyeColor() const {
  if (_view == QLatin1String("studio")) return IxaAgentService::parseHexColor(_studioHeader.eyeHex);
  return IxaAgentService::parseHexColor(_headerEyeHex, Rules::eyeColorForPersona(_activePersona));
}

QString TeamWorkspaceController::headerPersona() const {
  return _view == QLatin1String("studio") ? _studioHeader.persona : _activePersona;
}

double TeamWorkspaceController::headerGlow() const {
  return _view == QLatin1String("studio") ? _studioHeader.eyeGlow : _headerEyeGlow;
}

QString TeamWorkspaceController::headerExpression() const {
  return _view == QLatin1String("studio") ? _studioHeader.eyeExpression : _headerEyeExpression;
}

void TeamWorkspaceController::setStudioHeader(TeamStudioHeader header) {
  _studioHeader = std::move(header);
  emit headerChanged();
}

// Carries the studio's look over to the fields the header uses outside the studio, so it stays
// when the view changes, until another theme is applied.
void TeamWorkspaceController::adoptStudioLook() {
  _activePersona = _studioHeader.persona;
  _applyEyeTheme(_studioHeader.persona, _studioHeader.eyeHex, _studioHeader.eyeGlow, _studioHeader.eyeExpression);
  emit changed();
}

void TeamWorkspaceController::syncWithOverview() {
  _syncStateFromOverview(resolvedOverview());
  emit changed();
  _syncOpenChannel();
}

bool TeamWorkspaceController::isTeamAdmin() const {
  const Json& overview = resolvedOverview();
  // The overview's flag decides whenever it is there, and only true or the number 1 grants the
  // role: 2 or the text "1" does not. The role in the profile counts only when the flag is
  // missing.
  if (const Json* flag = JsonValues::firstPresent(overview, {"is_team_admin"}))
    return (flag->is_boolean() && flag->get<bool>()) || (flag->is_number() && flag->get<double>() == 1);
  return IxaAgentService::isTeamRoleAdmin(ProfileService::instance().profile().role);
}

QString TeamWorkspaceController::_myDisplayName() const {
  const QString name = ProfileService::instance().profile().friendlyUserName().trimmed();
  return name.isEmpty() ? QStringLiteral("Tú") : name;
}

QString TeamWorkspaceController::myReactionKey() const { return Rules::myReactionKey(resolvedOverview()); }

bool TeamWorkspaceController::isMine(const Json& message) const {
  const QString sender = JsonValues::text(message, {"sender_name"}).trimmed().toLower();
  // An unsigned message belongs to nobody. Without this test it would match a profile whose user
  // name is blank.
  if (sender.isEmpty()) return false;
  // Sending signs with the friendly name, so that is the name that makes a message ours.
  const UserProfile& profile = ProfileService::instance().profile();
  return sender == profile.friendlyUserName().trimmed().toLower() || sender == profile.userName.trimmed().toLower() ||
         sender == QLatin1String("usuario del equipo");
}

// ---- Overview ----

void TeamWorkspaceController::adoptOverview(Json overview) {
  adoptOverview(WorkerFreed::shared(std::move(overview)));
}

// Replaces the overview and tells the listeners, but leaves the persona, the eye theme and the
// open channel as they are; syncWithOverview() makes those follow. The pointer must not be null,
// as it is dereferenced for the listener. The notice check comes last because it reads the
// overview just set.
void TeamWorkspaceController::adoptOverview(std::shared_ptr<const Json> overview) {
  _overview = std::move(overview);
  emit changed();
  if (_options.onOverviewUpdated) _options.onOverviewUpdated(*_overview);
  _withdrawConfirmedNotice();
}

// Takes back the notice about an unconfirmed task once the board no longer shows that title with
// an outbox mark. A task found without a mark settles it, and so does one that is gone from the
// list; while a marked one with that title remains, the notice stays.
void TeamWorkspaceController::_withdrawConfirmedNotice() {
  if (_unconfirmedTask.isEmpty()) return;
  if (const Json* tasks = JsonValues::arrayAt(resolvedOverview(), "tasks"))
    for (const Json& task : *tasks)
      if (JsonValues::text(task, {"title"}) == _unconfirmedTask && !TeamOutbox::markOf(task).isEmpty()) return;
  emit noticeWithdrawn(std::exchange(_unconfirmedNotice, {}));
  _unconfirmedTask.clear();
}

void TeamWorkspaceController::_adoptReply(const Json& reply) {
  if (const Json* overview = JsonValues::objectAt(reply, "overview")) adoptOverview(*overview);
}

void TeamWorkspaceController::_adoptOrTellRefusal(const Json& reply) {
  if (!replyRefused(reply)) {
    _adoptReply(reply);
    _tellTeamWorkState();
    return;
  }
  // addTask and saveNote put a refused text back into its draft before they call this, and the
  // redraw makes it visible.
  emit changed();
  emit noticeRequested({refusalText(reply), TeamNotice::notDone(reply)});
}

// Joins up to three lines into one notice: the stale chat, if asked for; the held work, if asked
// for and there is some; and the agent's team store notice. The last one turns the whole notice
// red. Quiet reads pass heldToo as false, so the line about held work is not repeated at every
// tick.
void TeamWorkspaceController::_tellTeamWorkState(bool heldToo, bool stale) {
  IxaAgentService& agent = IxaAgentService::instance();
  const std::optional<QString> unkept = agent.takeTeamStoreNotice();
  // One bar holds one notice: what holds at once is told together, or the last would hide the others.
  QStringList lines;
  if (stale) lines.append(kStaleChatNotice);
  if (heldToo && agent.isTeamWorkHeld()) lines.append(IxaAgentService::teamWorkHeldText());
  if (unkept) lines.append(*unkept);
  if (!lines.isEmpty()) emit noticeRequested({lines.join(QLatin1Char('\n')), unkept ? kRefusal : kCancelled});
}

void TeamWorkspaceController::_adoptChangeOfLocalRecord(const Json& reply, qint64 recordId) {
  // A record made here (id below 0) changes without the server; its reply holds the offline
  // overview, so the one on screen is fetched again instead.
  if (recordId > 0 || replyRefused(reply)) {
    // A refusal takes this way whatever the id, so its text reaches the user. Any other reply for
    // a local record leads to the fetch below.
    _adoptOrTellRefusal(reply);
    return;
  }
  fetchOverview(activeGroupId());
}

QCoro::Task<void> TeamWorkspaceController::fetchOverview(std::optional<qint64> groupId) {
  QPointer<TeamWorkspaceController> self(this);
  // Marks the context this fetch belongs to. Say a fetch starts at 5, the user changes group and a
  // second one starts at 6: _latestFetchSeq is then 6, so the first answer finds 5 and is dropped,
  // whichever order they arrive in. Two fetches started in the same context carry the same number,
  // and both are accepted.
  const quint64 seq = _contextSeq;
  _latestFetchSeq = seq;
  ++_loadingCount;
  _isLoading = true;
  emit changed();
  std::shared_ptr<const Json> reply = co_await IxaAgentService::instance().fetchTeamOverview(groupId);
  if (!self || _disposed) co_return;
  const bool mayBeStale = IxaAgentService::instance().lastTeamOverviewMayBeStale();
  // Fetches can overlap, so they are counted: with two out, the first answer leaves the count at 1
  // and the loading state on, and the second ends it.
  _isLoading = --_loadingCount > 0;
  // The user moved to another group meanwhile and its overview was asked for: the answer for the
  // group left, arriving after that one, would take its place.
  if (seq != _latestFetchSeq) {
    emit changed();
    _tellTeamWorkState(true, false);
    co_return;
  }
  _overview = std::move(reply);
  _chatMayBeStale = mayBeStale;
  _syncStateFromOverview(*_overview);
  emit changed();
  _syncOpenChannel();
  if (_options.onOverviewUpdated) _options.onOverviewUpdated(*_overview);
  _withdrawConfirmedNotice();
  emit scrollToEndRequested();
  _tellTeamWorkState(true, mayBeStale);
}

void TeamWorkspaceController::_startPollTimer() {
  _pollTimer.arm(kQuietRefreshMs, [this] { _onPollTick(); }, true);
}

void TeamWorkspaceController::_onPollTick() {
  // A quiet read still in flight answers for this tick too.
  if (_disposed || _isSending || _isLoading || _quietReadInFlight || !_confirmingMessageIds.isEmpty()) return;
  // Away from the chat only work set aside or unsure is worth a read: the server may hold it by now.
  if (_view != QLatin1String("chat") && !_showsUnsentWork()) return;
  // A tick that falls during a send, a full fetch or a preview's confirmation was dropped above
  // rather than postponed. Those requests may bring an overview of their own, and a later tick
  // covers the rest.
  pollQuietly();
}

// Looks through tasks and memories only. Messages need no test here, because in the chat view
// _onPollTick reads without asking this method.
bool TeamWorkspaceController::_showsUnsentWork() const {
  // A deletion on its way shows no mark, as its record is hidden meanwhile.
  if (IxaAgentService::instance().holdsOwnTeamWork()) return true;
  for (const char* list : {"tasks", "memories"})
    if (const Json* records = JsonValues::arrayAt(resolvedOverview(), list))
      for (const Json& record : *records)
        if (!TeamOutbox::markOf(record).isEmpty()) return true;
  return false;
}

QCoro::Task<void> TeamWorkspaceController::pollQuietly() {
  // One quiet read at a time: a server slow to answer would be read again at every tick, and every
  // answer parsed and held at once. Asked for meanwhile, a read runs once after the one in flight,
  // and the asker is done when it is.
  if (_quietReadInFlight) {
    if (!_quietReadAfter) {
      _quietReadAfter = std::make_shared<QPromise<void>>();
      _quietReadAfter->start();
    }
    // The future is kept in a local because the running read moves the promise out of the member
    // before it finishes it.
    const QFuture<void> after = _quietReadAfter->future();
    co_await after;
    co_return;
  }
  QPointer<TeamWorkspaceController> self(this);
  _quietReadInFlight = true;
  co_await _readQuietly();
  while (self && !_disposed && _quietReadAfter) {
    // Moving the promise out empties the member, so someone who asks during this read creates a
    // new promise and gets another round. Otherwise they would be told it is done by a read that
    // began before they asked.
    const std::shared_ptr<QPromise<void>> asked = std::move(_quietReadAfter);
    co_await _readQuietly();
    asked->finish();
  }
  if (!self) co_return;
  _quietReadInFlight = false;
  // A promise can be left here only when disposal stopped the loop. It is finished without a read,
  // so that its askers do not wait forever.
  if (const std::shared_ptr<QPromise<void>> asked = std::move(_quietReadAfter)) asked->finish();
}

QCoro::Task<void> TeamWorkspaceController::_readQuietly() {
  QPointer<TeamWorkspaceController> self(this);
  const Json& before = resolvedOverview();
  const qint64 groupId = Rules::activeGroupId(before);
  const quint64 seq = _contextSeq;
  // The count and the last id are taken before the wait: `before` refers to the overview on
  // screen, which may be replaced and freed while the read is out.
  const qsizetype oldCount = Rules::messagesOf(before).size();
  const qint64 oldLast = Rules::lastMessageId(before);
  std::shared_ptr<const Json> reply = co_await IxaAgentService::instance().fetchTeamOverview(groupId);
  if (!self || _disposed) co_return;
  const bool mayBeStale = IxaAgentService::instance().lastTeamOverviewMayBeStale();
  // The user moved to another group, company or establishment meanwhile: this answer is old news.
  const bool current = seq == _contextSeq && Rules::activeGroupId(resolvedOverview()) == groupId;
  // Read now, because the reply may be moved into adoptOverview before the scroll test at the end
  // needs this id.
  const qint64 newLast = Rules::lastMessageId(*reply);
  // The board's lists change without the chat: a task set aside that the server now shows.
  const auto boardOf = [](const Json& overview) {
    return std::pair(overview.value("tasks", Json()), overview.value("memories", Json()));
  };
  // Nor does a message's mark: one that may have arrived is set aside, or let go, by this read.
  const auto marksOf = [](const Json& overview) {
    QStringList marks;
    for (const Json* message : Rules::messagesOf(overview)) marks.append(TeamOutbox::markOf(*message));
    return marks;
  };
  // The count and the last id are compared with those from before the wait, the board's lists and
  // the marks with what is on screen now. If the answer is the same object as the overview on
  // screen, the pointer test spares those longer comparisons.
  const bool news = current && (Rules::messagesOf(*reply).size() != oldCount || newLast != oldLast ||
                                (reply != sharedOverview() && (boardOf(*reply) != boardOf(resolvedOverview()) ||
                                                               marksOf(*reply) != marksOf(resolvedOverview()))));
  // A change in freshness alone redraws the screen without adopting the overview or calling its
  // listener.
  const bool staleChanged = current && _chatMayBeStale != mayBeStale;
  if (current) _chatMayBeStale = mayBeStale;
  if (news)
    adoptOverview(std::move(reply));
  else if (staleChanged)
    emit changed();
  // The line about a stale chat goes out only together with news, so a server that stays out of
  // reach does not bring the same notice at every tick.
  _tellTeamWorkState(false, news && mayBeStale);
  // Scrolls only when the last id grew, say from 40 to 43. A change on the board alone leaves the
  // reader's place as it was.
  if (news && oldLast < newLast) emit scrollToEndRequested();
}

void TeamWorkspaceController::_onProfileChanged() {
  // Signed out or refused: the company's channels are nobody's to see or write to now.
  if (!_disposed && SessionEpoch::current() != _session) {
    // Disposing first stops the timers and makes pending coroutines give up, so no late answer is
    // shown while the window closes.
    dispose();
    emit closeRequested();
    return;
  }
  const UserProfile& profile = ProfileService::instance().profile();
  const QString scope = QString::number(profile.company.id) + QLatin1Char('/') + profile.currentEstablishment;
  if (scope == _profileScope) return;
  _profileScope = scope;
  // Raising the counter is what makes a quiet read begun under the former company or establishment
  // fail its test in _readQuietly, so its overview is not adopted.
  ++_contextSeq;
}

void TeamWorkspaceController::_syncStateFromOverview(const Json& overview) {
  const std::optional<Json> group = Rules::activeGroup(overview);
  // With no active group the persona and the eyes stay as they were, and the studio is offered
  // nothing.
  if (!group) return;
  const Rules::GroupEyeTheme theme = Rules::groupEyeTheme(*group);
  _activePersona = theme.persona;
  _applyEyeTheme(theme.persona, theme.colorHex, theme.glow,
                 theme.expression.isEmpty() ? Rules::defaultExpressionForPersona(theme.persona) : theme.expression);
  if (_hooks.offerGroupToStudio) _hooks.offerGroupToStudio(*group);
}

void TeamWorkspaceController::_syncOpenChannel() {
  if (_disposed || !_hooks.setOpenChannel) return;
  // Names the group being read only while the chat is the view. Any other view reports no open
  // channel, even though a group is still active.
  _hooks.setOpenChannel(_view == QLatin1String("chat") ? std::optional<qint64>(activeGroupId()) : std::nullopt);
}

// Fills the gaps in a theme: a blank colour becomes the persona's, written like "#059669", a blank
// expression becomes the persona's default, and a missing glow keeps the present one, clamped. So
// choosePersona, which passes only the persona, changes colour and expression but not glow. The
// result is then published to the shared AgentEyeTheme.
void TeamWorkspaceController::_applyEyeTheme(const QString& persona, const QString& hex, std::optional<double> glow,
                                             const QString& expression) {
  const QColor personaColor = Rules::eyeColorForPersona(persona);
  _headerEyeHex = hex.trimmed().isEmpty() ? personaColor.name(QColor::HexRgb).toUpper() : hex.trimmed();
  _headerEyeGlow = TeamCatalogues::clampGlow(glow.value_or(_headerEyeGlow));
  _headerEyeExpression = expression.trimmed().isEmpty() ? Rules::defaultExpressionForPersona(persona)
                                                         : expression.trimmed().toLower();
  AgentEyeTheme::set(IxaAgentService::parseHexColor(_headerEyeHex, personaColor), _headerEyeGlow, _headerEyeExpression);
}

void TeamWorkspaceController::switchToGroup(qint64 groupId) {
  const qint64 current = activeGroupId();
  if (current != groupId) {
    // The text typed for the group being left is stored under its id, and the target's draft takes
    // its place, empty if there is none. Leaving group 2 with "hola" for group 5 and coming back
    // shows "hola" again. Choosing the group already open leaves the composer alone.
    _draftsByGroup.insert(current, _composerText);
    _composerText = _draftsByGroup.value(groupId);
    emit composerTextReplaced();
  }
  // Must rise before fetchOverview below records it, so that reads already out for the former
  // context count as old when they answer.
  ++_contextSeq;
  if (_hooks.clearUnreadForGroup) _hooks.clearUnreadForGroup(groupId);
  // The overview on screen still has the former group as its active one, so the target's theme
  // comes from the list of groups and colours the header without waiting for the fetch. A group
  // not on the list gets the theme of an empty object meanwhile.
  std::optional<Json> target;
  if (const Json* groups = JsonValues::arrayAt(resolvedOverview(), "groups"))
    for (const Json& group : *groups)
      if (group.is_object() && TeamCatalogues::idOf(group, "id", 1) == groupId) target = group;
  const Rules::GroupEyeTheme theme = Rules::groupEyeTheme(target.value_or(Json::object()));
  _activePersona = theme.persona;
  _view = QStringLiteral("chat");
  _applyEyeTheme(theme.persona, theme.colorHex, theme.glow, theme.expression);
  emit changed();
  fetchOverview(groupId);
}

void TeamWorkspaceController::choosePersona(const QString& persona) {
  _activePersona = persona;
  _view = QStringLiteral("chat");
  _applyEyeTheme(persona, {}, std::nullopt, {});
  emit changed();
  for (const Json* group : Rules::groupsOf(resolvedOverview()))
    if (JsonValues::text(*group, {"agent_persona"}) == persona) {
      // Only the first group with this persona is considered. A missing id reads as 0 and starts
      // nothing, and neither does the group that is already active.
      const qint64 id = TeamCatalogues::idOf(*group, "id", 0);
      if (id > 0 && id != activeGroupId()) {
        ++_contextSeq;
        fetchOverview(id);
      }
      break;
    }
}

// ---- View ----

void TeamWorkspaceController::setView(const QString& view) {
  _view = view;
  emit changed();
  _syncOpenChannel();
}

void TeamWorkspaceController::openBoard(const QString& tab) {
  _view = QStringLiteral("hq");
  _hqTab = tab;
  emit changed();
  _syncOpenChannel();
  // Work shown as not sent yet is read again: the server may hold it by now.
  if (_showsUnsentWork()) pollQuietly();
}

void TeamWorkspaceController::openStudio(int step, bool createNew) {
  // The studio is loaded before the view changes to it. A new agent is given no group and is shown
  // from step 0, whatever step was asked for.
  if (_hooks.loadStudio) _hooks.loadStudio(createNew ? std::nullopt : activeGroup(), createNew, step);
  showStudio(createNew ? 0 : step);
}

void TeamWorkspaceController::showStudio(int step) {
  _view = QStringLiteral("studio");
  _studioStep = std::clamp(step, 0, 3);
  emit changed();
  _syncOpenChannel();
}

void TeamWorkspaceController::setStudioStep(int step) {
  // Clamped before the comparison, so asking for step 9 while on step 3 changes nothing and
  // redraws nothing.
  step = std::clamp(step, 0, 3);
  if (step == _studioStep) return;
  _studioStep = step;
  emit changed();
}

// Tries a look on the header and the shared eye theme without making its persona the active one,
// which is what adoptStudioLook does.
void TeamWorkspaceController::showStudioEyes(const QString& persona, const QString& eyeHex, double eyeGlow,
                                             const QString& eyeExpression) {
  _applyEyeTheme(persona, eyeHex, eyeGlow, eyeExpression);
  emit headerChanged();
}

void TeamWorkspaceController::setHqTab(const QString& tab) {
  _hqTab = tab;
  emit changed();
}

// Stores the text without a signal, since composerTextReplaced() is for changes the controller
// makes to the composer itself.
void TeamWorkspaceController::setComposerText(const QString& text) { _composerText = text; }

void TeamWorkspaceController::addMention() {
  if (_composerText.contains(QStringLiteral("@ixa"))) return;
  _composerText = QStringLiteral("@ixa ") + _composerText;
  emit composerTextReplaced();
}

void TeamWorkspaceController::setShowPurchaseForm(bool show) {
  _showPurchaseForm = show;
  emit changed();
}

void TeamWorkspaceController::showMoreText(qint64 messageId) {
  // Each call shows four times as much: 500 characters become 2000, then 8000, so even a very long
  // message opens in a few steps.
  _shownTextLengths.insert(messageId, shownTextLength(messageId) * 4);
  emit changed();
}

void TeamWorkspaceController::toggleTrace(qint64 messageId) {
  // remove() tells whether the id was in the set, so one line closes an open trace and opens a
  // closed one.
  if (!_expandedTraceIds.remove(messageId)) _expandedTraceIds.insert(messageId);
  emit changed();
}

// ---- Sending ----

QCoro::Task<void> TeamWorkspaceController::sendMessage(QString text, std::optional<Json> purchaseData) {
  text = text.trimmed();
  if (text.isEmpty() && !purchaseData) co_return;
  QPointer<TeamWorkspaceController> self(this);
  // Fixed before the wait, because the user may change group meanwhile and a refused text must
  // return to the group it was written for.
  const qint64 groupId = activeGroupId();
  // A purchase counts as a call to ixa even when its text has no mention. The mention is found in
  // any mix of capitals.
  const bool invokesIxa = text.toLower().contains(QStringLiteral("@ixa")) || purchaseData.has_value();
  _draftsByGroup.remove(groupId);
  _sendingClock.cancel();
  _isSending = true;
  _sendingInvokesIxa = invokesIxa;
  _showPurchaseForm = false;
  _sendingSeconds = 0;
  emit changed();
  if (invokesIxa)
    _sendingClock.arm(
        1000,
        [this] {
          if (_disposed || !_isSending) return;
          ++_sendingSeconds;
          emit sendingTicked();
        },
        true);
  emit scrollToEndRequested();
  const Json reply = co_await IxaAgentService::instance().sendTeamMessage(groupId, invokesIxa, text, purchaseData);
  if (!self || _disposed) co_return;
  _sendingClock.cancel();
  _isSending = false;
  // A command the server refused and this PC answered: told as what the answer here did.
  std::optional<TeamLocalWork::Told> answeredHere = TeamLocalWork::toldOf(reply);
  // What was typed goes back where it was written, ahead of anything typed since; not what the
  // server may have carried out or the answer here did, which one more Enter would do again.
  const bool mayHaveBeenDone = JsonValues::isTrue(reply, "uncertain");
  // An answer made on this PC decides for itself whether the text may be sent again. Otherwise
  // only a refusal that is not marked uncertain gives it back.
  const bool sendAgain = answeredHere ? answeredHere->sendAgain : replyRefused(reply) && !mayHaveBeenDone;
  // A purchase's text was built from the form, whose fields submitPurchase has kept, so it is not
  // put into the composer.
  if (sendAgain && !purchaseData) {
    // Points to the composer if the group is still open, or to its stored draft if the user has
    // left it. A refused "hola" with "gracias" typed since becomes "hola", a line break and
    // "gracias".
    QString& draft = groupId == activeGroupId() ? _composerText : _draftsByGroup[groupId];
    draft = draft.trimmed().isEmpty() ? text : text + QLatin1Char('\n') + draft;
    if (groupId == activeGroupId()) emit composerTextReplaced();
    if (answeredHere) answeredHere->notice += QStringLiteral(" Tu texto quedó en el cuadro para enviarlo de nuevo.");
  }
  if (replyRefused(reply)) {
    // One that may have been carried out stays in the chat, set aside, with the chat as it is.
    if (const Json* overview = mayHaveBeenDone ? JsonValues::objectAt(reply, "overview") : nullptr)
      adoptOverview(*overview);
    else
      emit changed();
    emit noticeRequested({refusalText(reply), TeamNotice::notDone(reply)});
    co_return;
  }
  if (const Json* overview = JsonValues::objectAt(reply, "overview"))
    adoptOverview(*overview);
  else
    emit changed();
  emit scrollToEndRequested();
  _tellTeamWorkState();
  // Last, so no other notice hides it, and it stays until dismissed: the local answer goes at the
  // next read of the server's chat.
  if (answeredHere) emit noticeRequested({answeredHere->notice, TeamNotice::warning(), 0});
}

// The fields are stored before they are checked, so a form with an error keeps what was typed.
// True means that the sending has begun, not that the server accepted the purchase, whose outcome
// arrives later as a notice or in the chat.
bool TeamWorkspaceController::submitPurchase(const QString& supplier, const QString& number, const QString& total) {
  purchaseSupplier = supplier;
  purchaseNumber = number;
  purchaseTotal = total;
  const Rules::PurchaseRequest request = Rules::purchaseRequest(supplier, number, total, purchaseDescription);
  if (!request.error.isEmpty()) {
    emit noticeRequested({request.error, kRefusal});
    return false;
  }
  sendMessage(request.text, request.purchaseData);
  return true;
}

// ---- Message actions ----

QCoro::Task<void> TeamWorkspaceController::toggleReaction(Json message, QString emoji) {
  const qint64 messageId = TeamCatalogues::idOf(message);
  if (messageId <= 0) co_return;
  QPointer<TeamWorkspaceController> self(this);
  Json overview = resolvedOverview();
  const qint64 groupId = Rules::activeGroupId(overview);
  const qint64 userId = std::max<qint64>(1, TeamCatalogues::idOf(overview, "current_user_id", 1));
  const QString key = Rules::myReactionKey(overview);
  // Numbers the toggles of each message. After two quick clicks the requests carry 1 and 2, and
  // the answer to 1 is ignored, as it would put back a state the second click has already changed.
  const int request = ++_reactionRequestSeq[messageId];
  bool shownAtOnce = false;
  if (Json* messages = overview.contains("messages") && overview["messages"].is_array() ? &overview["messages"] : nullptr) {
    for (Json& entry : *messages) {
      if (!entry.is_object() || TeamCatalogues::idOf(entry) != messageId) continue;
      Json payload = entry.contains("payload") && entry["payload"].is_object() ? entry["payload"] : Json::object();
      const Json reactions = Rules::toggledReactions(
          IxaAgentService::normalizeTeamReactions(payload.value("reactions", Json())), key, _myDisplayName(), emoji);
      // A message without reactions carries no "reactions" key, rather than an empty list.
      if (reactions.empty())
        payload.erase("reactions");
      else
        payload["reactions"] = reactions;
      entry["payload"] = payload;
      shownAtOnce = true;
      break;
    }
  }
  if (shownAtOnce) {
    _overview = WorkerFreed::shared(std::move(overview));
    emit changed();
  }
  const Json reply = co_await IxaAgentService::instance().reactTeamMessage(userId, emoji, groupId, messageId);
  if (!self || _disposed || _reactionRequestSeq.value(messageId) != request) co_return;
  if (!replyOk(reply)) {
    _tellTeamWorkState();
    co_return;
  }
  if (JsonValues::objectAt(reply, "overview")) {
    _adoptReply(reply);
    co_return;
  }
  // Starts from the overview held now, not from the copy made before the wait, so whatever another
  // read brought meanwhile is kept.
  Json current = resolvedOverview();
  if (current.contains("messages") && current["messages"].is_array())
    for (Json& entry : current["messages"]) {
      if (!entry.is_object() || TeamCatalogues::idOf(entry) != messageId) continue;
      if (!entry.contains("payload") || !entry["payload"].is_object()) entry["payload"] = Json::object();
      const Json reactions = IxaAgentService::normalizeTeamReactions(reply.value("reactions", Json()));
      if (reactions.empty())
        entry["payload"].erase("reactions");
      else
        entry["payload"]["reactions"] = reactions;
      break;
    }
  _overview = WorkerFreed::shared(std::move(current));
  emit changed();
}

QCoro::Task<void> TeamWorkspaceController::createTaskFromMessage(Json message) {
  const QString title = Rules::taskTitleFromMessage(message);
  if (title.isEmpty()) co_return;
  QPointer<TeamWorkspaceController> self(this);
  // The task goes to the persona named in the message, and to the active one when the message
  // names none.
  const QString persona = JsonValues::text(message, {"agent_persona"}, _activePersona);
  const Json reply = co_await IxaAgentService::instance().saveTeamTask(persona, activeGroupId(), title,
                                                                        TeamCatalogues::idOf(message));
  if (!self || _disposed) co_return;
  if (replyRefused(reply)) {
    emit noticeRequested({refusalText(reply), TeamNotice::notDone(reply)});
    co_return;
  }
  _adoptReply(reply);
  // A task still in this computer's outbox is not the server's yet: its card on the board says what
  // became of it.
  const Json* task = JsonValues::objectAt(reply, "task");
  if (task && JsonValues::isTrue(*task, TeamOutbox::kLocalOnly)) {
    // Remembered so that _withdrawConfirmedNotice can take this notice back by its exact text once
    // the title has lost its mark.
    _unconfirmedTask = title;
    _unconfirmedNotice = QStringLiteral("🕓 Aún sin confirmar del servidor: \"") + title +
                         QStringLiteral("\". Mira su estado en Pendientes.");
    emit noticeRequested({_unconfirmedNotice, kCancelled, 0, true});
  } else {
    emit noticeRequested({QStringLiteral("✅ Guardado en Pendientes: \"") + title + QLatin1Char('"'), kSuccess, 0, true});
  }
  _tellTeamWorkState();
}

QCoro::Task<void> TeamWorkspaceController::confirmVoucherPreview(Json message, bool cancel) {
  const qint64 messageId = TeamCatalogues::idOf(message);
  // Each preview is guarded by its own id: a second click while its answer is out issues nothing.
  if (_confirmingMessageIds.contains(messageId)) co_return;
  QPointer<TeamWorkspaceController> self(this);
  const Json* payload = JsonValues::objectAt(message, "payload");
  const Json* voucher = payload ? JsonValues::objectAt(*payload, "voucher") : nullptr;
  const qint64 salePrevId = voucher ? TeamCatalogues::idOf(*voucher, "sale_prev_id", 0) : 0;
  // A preview made offline carries numbers the server may know as another sale: confirming it
  // asks the server for a preview of its own, only while the server answers (nothing is posted
  // or queued without it), and discarding it stays local.
  const bool localPreview = voucher && JsonValues::isTrue(*voucher, "local_preview");
  const QString request = voucher ? JsonValues::text(*voucher, {"request_text"}).trimmed() : QString();
  // Confirming a local preview means sending its original request again, so without that text
  // there is nothing to send. The return stands before the id enters the set, because nothing
  // would take it out again.
  if (localPreview && !cancel && request.isEmpty()) co_return;
  // While the set holds an id, _onPollTick starts no read either.
  _confirmingMessageIds.insert(messageId);
  emit changed();
  IxaAgentService& agent = IxaAgentService::instance();
  Json reply;
  if (localPreview && !cancel) {
    reply = co_await agent.sendTeamCommandOnline(activeGroupId(), QStringLiteral("@ixa ") + request);
  } else if (localPreview) {
    reply = co_await agent._confirmLocalTeamVoucherPreview(true, activeGroupId(), messageId, salePrevId);
  } else {
    reply = co_await agent.confirmTeamVoucherPreview(cancel, activeGroupId(), messageId, salePrevId);
  }
  if (!self || _disposed) co_return;
  _confirmingMessageIds.remove(messageId);
  if (JsonValues::objectAt(reply, "overview"))
    _adoptReply(reply);
  else
    emit changed();
  emit scrollToEndRequested();
  // The server's new preview speaks for itself in the chat; only a refusal is told.
  const bool askedAgain = localPreview && !cancel;
  const QString text = ReplyMarkup::plain(JsonValues::text(reply, {"message"}));
  if (text.isEmpty() || (askedAgain && !replyRefused(reply))) co_return;
  // An answer that is not plainly ok gets the colour for work not done, even when a discard was
  // asked for. Of the ok answers, a discard is slate and a confirmation green.
  const QColor color = !replyOk(reply) ? TeamNotice::notDone(reply) : cancel ? kCancelled : kSuccess;
  emit noticeRequested({text, color});
}

// ---- Board ----

QCoro::Task<void> TeamWorkspaceController::addTask(QString title) {
  title = title.trimmed();
  if (title.isEmpty()) co_return;
  QPointer<TeamWorkspaceController> self(this);
  // The draft is emptied before the answer arrives, which frees the field for the next task.
  taskTitleDraft.clear();
  emit changed();
  const Json reply = co_await IxaAgentService::instance().saveTeamTask(_activePersona, activeGroupId(), title);
  if (!self || _disposed) co_return;
  // A refused title returns only if the field is still empty, so it does not overwrite what was
  // typed during the wait. saveNote treats its draft in the same way.
  if (replyRefused(reply) && taskTitleDraft.isEmpty()) taskTitleDraft = title;
  _adoptOrTellRefusal(reply);
}

QCoro::Task<void> TeamWorkspaceController::updateTask(QString status, qint64 taskId) {
  // Only 0 means that there is no task. Ids below 0 belong to records made on this computer and
  // must pass.
  if (taskId == 0) co_return;
  QPointer<TeamWorkspaceController> self(this);
  const Json reply = co_await IxaAgentService::instance().updateTeamTask(status, taskId);
  if (self && !_disposed) _adoptChangeOfLocalRecord(reply, taskId);
}

QCoro::Task<void> TeamWorkspaceController::saveNote(QString text) {
  text = text.trimmed();
  if (text.isEmpty()) co_return;
  QPointer<TeamWorkspaceController> self(this);
  noteDraft.clear();
  emit changed();
  const Json reply = co_await IxaAgentService::instance().saveTeamMemory(text);
  if (!self || _disposed) co_return;
  if (replyRefused(reply) && noteDraft.isEmpty()) noteDraft = text;
  _adoptOrTellRefusal(reply);
}

QCoro::Task<void> TeamWorkspaceController::deleteNote(qint64 noteId) {
  QPointer<TeamWorkspaceController> self(this);
  const Json reply = co_await IxaAgentService::instance().deleteTeamMemory(noteId);
  if (self && !_disposed) _adoptChangeOfLocalRecord(reply, noteId);
}

QCoro::Task<void> TeamWorkspaceController::resolveSetAside(QString list, qint64 id, bool sendAgain) {
  QPointer<TeamWorkspaceController> self(this);
  co_await IxaAgentService::instance().resolveSetAsideTeamWork(list, id, sendAgain);
  // The overview is fetched again whatever became of the request, since the outcome is read from
  // the records themselves.
  if (self && !_disposed) fetchOverview(activeGroupId());
}

// Passes a card's button to the method that does the work and does not wait for it. The coroutines
// take the message and texts by value, so the card may disappear while they run, and they report
// through signals. The message itself matters only to the two voucher kinds.
void TeamWorkspaceController::runCardAction(const Json& message, const TeamCardAction& action) {
  using Kind = TeamCardAction::Kind;
  switch (action.kind) {
    case Kind::none:
      break;
    case Kind::send:
      sendMessage(action.value);
      break;
    case Kind::confirmVoucher:
    case Kind::cancelVoucher:
      confirmVoucherPreview(message, action.kind == Kind::cancelVoucher);
      break;
    case Kind::setTaskStatus:
      updateTask(action.value, action.id);
      break;
    case Kind::openBoard:
      openBoard(action.value);
      break;
    case Kind::openUrl:
      openLink(action.value);
      break;
    case Kind::whatsapp:
      _tellIfNotOpened(ReportExportService::instance().launchWhatsAppMessage(action.value));
      break;
    case Kind::copy:
      QGuiApplication::clipboard()->setText(action.value);
      emit noticeRequested({QStringLiteral("📋 Borrador de cobranza copiado al portapapeles."), kSuccess});
      break;
  }
}

void TeamWorkspaceController::openLink(const QString& url) { _tellIfNotOpened(ReportExportService::instance().openUrlInBrowser(url)); }

// Awaits an opening already handed over as a task, so links and WhatsApp messages share one
// report: success says nothing, and a failure shows the outcome's own message in red.
QCoro::Task<void> TeamWorkspaceController::_tellIfNotOpened(QCoro::Task<OpenOutcome> opening) {
  QPointer<TeamWorkspaceController> self(this);
  const OpenOutcome opened = co_await std::move(opening);
  if (self && !_disposed && !opened) emit noticeRequested({opened.message, kRefusal});
}
