/*
 * Carries the team workspace's calls to the server and settles what is shown when a call fails.
 * _teamExchange builds a request from the profile, sends it, judges the reply and tags it with the
 * session it left under; the poll and the overview read both use it. Changes go through
 * _teamChange and the wrapper that refuses them offline. The shared state is _lastTeamOverview: a
 * server reply with the scope, fields and body hash it was read with, plus the form shaped with
 * pending work, which later reads reuse while all of these still match.
 */
#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include "core/worker_freed.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/session/acting_order_gate.h"
#include "services/session/backend_request.h"
#include "services/session/profile_service.h"
#include "services/session/session_epoch.h"
#include "services/team/local_team_store.h"
#include "services/team/team_catalogues.h"

namespace {
const QString kEndpoint = QStringLiteral("businessapi");

// A long overview is shaped on a worker, which holds the overview shared and its own overlay.
QFuture<std::shared_ptr<const Json>> shapedOnWorker(std::shared_ptr<const Json> overview, TeamOutboxOverlay overlay) {
  return QtConcurrent::run(
      [overview = std::move(overview), overlay = std::move(overlay)] { return overlay.applied(overview); });
}
}  // namespace

// Makes one call and returns its judged reply. The arguments are taken by value, so they live in
// the coroutine's frame across the await. A session that may not use the server gets a default
// TeamExchange and nothing is sent.
QCoro::Task<TeamExchange> IxaAgentService::_teamExchange(TeamCall call, Json fields,
                                                         std::optional<qint64> establishmentId) {
  const UserProfile profile = ProfileService::instance().profile();
  if (!ProfileService::mayReachServer(ProfileService::ServerUse::Team, profile)) co_return TeamExchange{};
  BackendRequest request = BackendRequest::post(kEndpoint, call.actionType, BackendRequest::NameIn::UrlAndBody);
  request.bearer(profile.token.value_or(QString()))
      .field("establishment_id", establishmentId.value_or(profile.currentEstablishmentId()))
      .deadline(call.deadlineMs)
      .skipIfBodyHash(call.knownBodyHash);
  for (auto it = fields.begin(); it != fields.end(); ++it) request.field(it.key().c_str(), it.value());
  if (call.background) request.background();
  if (!call.logName.isEmpty())
    request.logAs(QStringLiteral("IxaAgentService"), call.logName + QLatin1Char(' ') + call.logSuffix);
  // Session and scope are read before the await, as the user may sign out or switch company while
  // the call is out. The reply then belongs to the session and company it was asked for.
  const quint64 session = SessionEpoch::current();
  const qint64 scope = _currentCompanyScopeKey();
  ActingOrderGate& gate = ActingOrderGate::instance();
  BackendReply reply;
  // A call marked once goes through the gate with a press taken from it. The overview and poll
  // reads set once to false and are sent directly.
  if (call.once)
    reply = co_await gate.send(gate.press(), std::move(request));
  else
    reply = co_await request.send();
  TeamExchange exchange = TeamExchange::judge(std::move(reply), call.rule);
  // Cut before the reply is noted or returned, so everything that reads it further on gets the
  // same cut names.
  TeamCatalogues::cutSenderNames(exchange.reply);
  exchange.session = session;
  if (exchange.succeeded()) _noteSeenTeamMessages(scope, exchange.reply, TeamCatalogues::idOf(fields, "group_id", 0));
  co_return exchange;
}

TeamCall IxaAgentService::_teamOverviewCall() {
  TeamCall call = {QStringLiteral("team_overview"), 12000, TeamSuccessRule::StatusOnly,
                   QStringLiteral("fetchTeamOverview")};
  call.once = false;
  return call;
}

QCoro::Task<void> IxaAgentService::_syncTeamCredits(const Json& holder, quint64 session) {
  // Figures for a session that ended while the call was out belong to nobody signed in now.
  if (SessionEpoch::current() != session) co_return;
  if (const Json* credits = JsonValues::objectAt(holder, "credits")) co_await ProfileService::instance().syncCreditsFromMap(*credits);
}

// Queues the change as an outbox item and returns the server's word on it, or empty when there is
// none. An answer may also be a failure, so callers have to look at its content.
QCoro::Task<std::optional<Json>> IxaAgentService::_teamChange(TeamCall call, Json fields, TeamMirror mirror,
                                                              TeamChangeEffect effect) {
  co_return _serverWordOn(co_await _teamWriteWhenReachable(
      TeamOutboxItem::change(std::move(call), std::move(fields), mirror, std::move(effect))));
}

// Leaves callers one meaning for an empty result: the session may not use the server, so the
// change is theirs to make locally. A session that may use it gets either the server's answer or a
// refusal, and must not change the local store itself.
QCoro::Task<std::optional<Json>> IxaAgentService::_teamChangeOrRefuseOffline(TeamCall call, Json fields,
                                                                             TeamMirror mirror, TeamChangeEffect effect) {
  std::optional<Json> answered = co_await _teamChange(std::move(call), std::move(fields), mirror, std::move(effect));
  if (answered || !_teamSessionMayReachServer()) co_return answered;
  // A change goes now or never: behind a write that cannot be checked, it is not saved.
  if (isTeamWorkHeld())
    co_return Json{{"ok", false},
                   {"message", "No se guardó el cambio: no sé si llegó un envío anterior y aún no puedo comprobarlo con el "
                               "servidor."}};
  co_return _offlineTeamRefusal();
}

Json IxaAgentService::_offlineTeamRefusal() { return {{"ok", false}, {"message", "Sin conexión: no se guardó el cambio"}}; }

// Reads the server's reply and not the shaped form, so work still pending in the outbox is not
// among these messages. Without an overview the list is empty.
QList<Json> IxaAgentService::_lastShownTeamMessages(qint64 groupId) const {
  QList<Json> messages;
  const Json* shown = _lastTeamOverview ? JsonValues::arrayAt(*_lastTeamOverview->reply, "messages") : nullptr;
  if (shown)
    for (const Json& message : *shown)
      if (message.is_object() && TeamCatalogues::idOf(message, "group_id") == groupId) messages.append(message);
  return messages;
}

// Copies what the server confirmed into the local store. A whole overview in the reply wins; the
// single list named by the mirror is used only without one.
QCoro::Task<void> IxaAgentService::_mirrorTeamChange(const Json& reply, TeamMirror mirror) {
  if (mirror == TeamMirror::Nothing) co_return;
  if (const Json* overview = JsonValues::objectAt(reply, "overview")) {
    _syncLocalFromOverviewPayload(*overview);
    co_return;
  }
  // Pairs the reply's key with the map it belongs to. For TeamMirror::Overview both are null, so a
  // reply without an overview stores nothing.
  const std::pair<const char*, QMap<qint64, QList<Json>>*> list =
      mirror == TeamMirror::OverviewElseTasks      ? std::pair("tasks", &teamTasks)
      : mirror == TeamMirror::OverviewElseMemories ? std::pair("memories", &teamMemories)
      : mirror == TeamMirror::OverviewElseRoutines
          ? std::pair("routines", &teamRoutines)
          : std::pair<const char*, QMap<qint64, QList<Json>>*>(nullptr, nullptr);
  const Json* records = list.first ? JsonValues::arrayAt(reply, list.first) : nullptr;
  if (records) {
    const qint64 scope = _currentCompanyScopeKey();
    list.second->insert(scope, LocalTeamStore::mirrored(list.second->value(scope), *records, list.first));
    co_await _persistLocalTeamStore();
  }
}

// Asks for the summary alone and leaves the stored overview untouched. A failed poll still returns
// groups_meta, as an empty list, beside ok false.
QCoro::Task<Json> IxaAgentService::pollTeamSummary() {
  Json fields = Json::object();
  fields["summary_only"] = 1;
  TeamCall poll = {QStringLiteral("team_poll"), 9000, TeamSuccessRule::Either, QStringLiteral("pollTeamSummary"),
                   QStringLiteral("warning")};
  poll.once = false;
  poll.background = true;
  const TeamExchange exchange = co_await _teamExchange(poll, std::move(fields));
  if (!exchange.succeeded()) {
    Json local = Json::object();
    local["ok"] = false;
    local["groups_meta"] = Json::array();
    co_return local;
  }
  co_await _syncTeamCredits(exchange.reply, exchange.session);
  co_return exchange.reply;
}

// Reads the overview, stores it, sends pending work and reads again if any was sent. When the read
// fails it falls back on the last server reply or on an overview built from the local store.
QCoro::Task<std::shared_ptr<const Json>> IxaAgentService::fetchTeamOverview(std::optional<qint64> groupId) {
  co_await _ensureLocalTeamStoreLoaded();
  Json fields = Json::object();
  if (groupId && *groupId > 0) fields["group_id"] = *groupId;
  TeamCall overviewCall = _teamOverviewCall();
  const qint64 scope = _currentCompanyScopeKey();
  std::shared_ptr<const Json> known;
  // The hash is valid only for the same company and the same fields. It is set together with
  // known, so a reply reported as unchanged has an overview to stand for it.
  if (_lastTeamOverview && _lastTeamOverview->scope == scope && _lastTeamOverview->fields == fields) {
    overviewCall.knownBodyHash = _lastTeamOverview->bodyHash;
    known = _lastTeamOverview->reply;
  }
  TeamExchange exchange = co_await _teamExchange(overviewCall, fields);
  _lastTeamOverviewMayBeStale = !exchange.succeeded() && _teamSessionMayReachServer();
  // A refused read changes nothing, so the workspace still gets the overview it can show: the
  // server's chat read last, while the server should answer, else the one kept here.
  if (!exchange.succeeded()) {
    // Read last with other fields, for the same group: still the server's chat of that group.
    if (!known && _lastTeamOverviewMayBeStale && groupId && _lastTeamOverview && _lastTeamOverview->scope == scope &&
        TeamCatalogues::idOf(*_lastTeamOverview->reply, "active_group_id", 1) == *groupId)
      known = _lastTeamOverview->reply;
    if (known && _lastTeamOverviewMayBeStale) co_return co_await _shownTeamOverview(std::move(known));
    co_return WorkerFreed::shared(_buildLocalTeamOverview(groupId));
  }
  // The same bytes as the overview read last time: nothing in it is new to read or store.
  if (!exchange.unchanged) {
    co_await _syncTeamCredits(exchange.reply, exchange.session);
    _syncLocalFromOverviewPayload(exchange.reply);
    known = WorkerFreed::shared(std::move(exchange.reply));
    // The new entry starts without a shaped form, so _shownTeamOverview shapes this reply afresh.
    _lastTeamOverview = LastTeamOverview{scope, fields, exchange.bodyHash, known};
  }
  // Work set aside since the last read may be in it, changed or not.
  _resolveSetAsideFrom(*known);
  // The server answers again: what was done offline goes first, then the overview that holds it.
  const bool sentPending = co_await _sendPendingTeamWork();
  if (sentPending) {
    // Without a hash this read brings a whole body, which the branch below needs, as it takes the
    // reply without testing unchanged. If the read fails, the first overview stays in use.
    overviewCall.knownBodyHash.clear();
    TeamExchange after = co_await _teamExchange(overviewCall, fields);
    if (after.succeeded()) {
      _syncLocalFromOverviewPayload(after.reply);
      _resolveSetAsideFrom(after.reply);
      known = WorkerFreed::shared(std::move(after.reply));
    }
  }
  co_return co_await _shownTeamOverview(std::move(known));
}

// Lays the pending work over an overview. The shaped form is reused only for the very same reply
// object with an equal overlay; a change in either one shapes it again.
QCoro::Task<std::shared_ptr<const Json>> IxaAgentService::_shownTeamOverview(std::shared_ptr<const Json> overview) {
  TeamOutboxOverlay overlay = _teamOutboxOverlay();
  if (_lastTeamOverview && _lastTeamOverview->reply == overview && _lastTeamOverview->shown &&
      _lastTeamOverview->overlay == overlay)
    co_return _lastTeamOverview->shown;
  // The future is a named local, as GCC 12 mishandles temporaries inside a co_await.
  const QFuture<std::shared_ptr<const Json>> shaping = shapedOnWorker(overview, overlay);
  std::shared_ptr<const Json> shown = co_await shaping;
  // Tested again because another read may have replaced the entry during the await; a result
  // shaped from the older reply must not be stored with the newer one.
  if (_lastTeamOverview && _lastTeamOverview->reply == overview) {
    _lastTeamOverview->overlay = std::move(overlay);
    _lastTeamOverview->shown = shown;
  }
  co_return shown;
}
