#include "core/worker_freed.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/session/profile_service.h"
#include "services/team/team_catalogues.h"
#include "services/team/team_unsure_words.h"

#include "services/session/acting_order_gate.h"
#include "services/session/session_epoch.h"

#include <QPromise>
#include <QSet>
#include <QCoro/QCoroFuture>
#include <algorithm>
#include <string_view>

namespace {

using Kind = TeamOutboxItem::Kind;
using State = TeamOutboxItem::State;
using Seen = TeamUnsureWords::Seen;
using TeamCatalogues::idOf;

using Outgoing = TeamOutboxItem::LiveCall;

bool isLocalOnly(const Json& record) { return JsonValues::isTrue(record, TeamOutbox::kLocalOnly); }

// The record made on this machine with that local id.
Json* localRecord(QList<Json>& records, qint64 id) {
  const auto found = std::find_if(records.begin(), records.end(),
                                  [&](const Json& record) { return idOf(record) == id && isLocalOnly(record); });
  return found == records.end() ? nullptr : &*found;
}

// The server's record with that id.
Json* serverRecord(QList<Json>& records, qint64 id) {
  const auto found = std::find_if(records.begin(), records.end(),
                                  [&](const Json& record) { return idOf(record) == id && !isLocalOnly(record); });
  return found == records.end() ? nullptr : &*found;
}

QString textOf(const Json& record, const char* key) { return JsonValues::text(record, {key}); }

// The local record whose outbox item holds `record`: an answer given here to a command the server
// did not take goes with that command.
qint64 carriedId(const Json& record) {
  const bool answerHere = JsonValues::isTrue(record, TeamOutbox::kAnsweredHere) && record.contains("reply_to_id");
  return answerHere ? idOf(record, "reply_to_id", 0) : idOf(record);
}

void unmark(Json& record) {
  record.erase(TeamOutbox::kLocalOnly);
  record.erase(TeamOutbox::kAuthor);
  record.erase(TeamOutbox::kNotSent);
  record.erase(TeamOutbox::kMayHaveArrived);
}

}  // namespace

bool IxaAgentService::_teamSessionMayReachServer() {
  return ProfileService::mayReachServer(ProfileService::ServerUse::Team, ProfileService::instance().profile());
}

Json IxaAgentService::_teamMessageFields(qint64 groupId, const QString& message, const QString& senderName,
                                         const QString& senderRole, bool invokeIxa) {
  return {{"group_id", groupId},
          {"message", message.toStdString()},
          {"sender_name", senderName.toStdString()},
          {"sender_role", senderRole.toStdString()},
          {"invoke_ixa", invokeIxa}};
}

Json IxaAgentService::_teamTaskFields(qint64 groupId, const QString& title, const QString& status,
                                      const QString& persona, qint64 sourceMessageId, const QString& senderName) {
  return {{"group_id", groupId},
          {"title", title.toStdString()},
          {"description", ""},
          {"status", status.toStdString()},
          {"priority", "normal"},
          {"assignee_persona", persona.toStdString()},
          {"assignee_name", ""},
          {"source_message_id", sourceMessageId},
          {"sender_name", senderName.toStdString()}};
}

Json IxaAgentService::_teamMemoryFields(const QString& text, const QString& senderName) {
  return {{"memory_text", text.toStdString()},
          {"category", "general"},
          {"customer_hint", ""},
          {"source_message_id", 0},
          {"sender_name", senderName.toStdString()}};
}

QString IxaAgentService::_pendingTeamWorkAuthor() { return ProfileService::instance().profile().email; }

QList<Json> IxaAgentService::_visibleLocalTeamMessages() const {
  const qint64 scope = _currentCompanyScopeKey();
  const QString author = _pendingTeamWorkAuthor();
  const auto waitsForMe = [&](const Json& message) {
    const TeamOutboxItem* item = teamOutbox.carrying(Kind::Message, scope, carriedId(message));
    return item && item->author == author;
  };
  QList<Json> visible;
  for (const Json& message : localTeamMessages) {
    if (!isLocalOnly(message) || waitsForMe(message)) visible.append(message);
  }
  return visible;
}

void IxaAgentService::_markPendingTeamRecord(Json& record) {
  record[TeamOutbox::kLocalOnly] = true;
  record[TeamOutbox::kAuthor] = _pendingTeamWorkAuthor().toStdString();
}


Json* IxaAgentService::_teamRecord(QList<Json>& records, qint64 id, bool* localOnly) {
  Json* record = id < 0 ? nullptr : serverRecord(records, id);
  *localOnly = !record;
  if (record) return record;
  Json* waiting = localRecord(records, id < 0 ? -id : id);
  return waiting && _isOwnTeamWork(*waiting) ? waiting : nullptr;
}

bool IxaAgentService::_isOwnTeamWork(const Json& record) {
  return !isLocalOnly(record) || JsonValues::text(record, {TeamOutbox::kAuthor}) == _pendingTeamWorkAuthor();
}

QList<Json> IxaAgentService::_withoutOthersTeamWork(const QList<Json>& records) {
  QList<Json> kept;
  for (const Json& record : records)
    if (_isOwnTeamWork(record)) kept.append(record);
  return kept;
}

void IxaAgentService::_restoreTeamOutbox() {
  const QList<TeamOutboxItem> items = teamOutbox.items();
  for (const TeamOutboxItem& item : items) {
    if (item.kind != Kind::Message) continue;
    const Json* present = localRecord(localTeamMessages, item.id);
    if (present && JsonValues::text(*present, {"message_text"}) == textOf(item.record, "message_text")) continue;
    Json bubble = item.record;
    bubble[TeamOutbox::kLocalOnly] = true;
    bubble[TeamOutbox::kAuthor] = item.author.toStdString();
    if (item.state == State::Refused) bubble[TeamOutbox::kNotSent] = item.refusal.toStdString();
    if (item.mayHaveArrived || item.state == State::Unsure) bubble[TeamOutbox::kMayHaveArrived] = true;
    teamOutbox.bySerial(item.serial)->id = idOf(_appendLocalTeamMessage(std::move(bubble)));
  }
  // Tasks and notes a former version kept as pending, without an item of their own.
  const auto adopt = [this](const QMap<qint64, QList<Json>>& lists, Kind kind) {
    for (auto it = lists.begin(); it != lists.end(); ++it) {
      for (auto record = it.value().crbegin(); record != it.value().crend(); ++record) {
        if (!isLocalOnly(*record) || teamOutbox.carrying(kind, it.key(), idOf(*record))) continue;
        TeamOutboxItem item;
        item.kind = kind;
        item.scope = it.key();
        item.author = JsonValues::text(*record, {TeamOutbox::kAuthor});
        item.id = idOf(*record);
        const qint64 serial = teamOutbox.add(std::move(item));
        if (record->contains(TeamOutbox::kNotSent))
          teamOutbox.setState(serial, State::Refused, JsonValues::text(*record, {TeamOutbox::kNotSent}));
      }
    }
  };
  adopt(teamTasks, Kind::Task);
  adopt(teamMemories, Kind::Note);
}

TeamOutboxOverlay IxaAgentService::_teamOutboxOverlay() const {
  const qint64 scope = _currentCompanyScopeKey();
  const QString author = _pendingTeamWorkAuthor();
  const auto ownWaitingOf = [&](const QList<Json>& records) {
    QList<Json> kept;
    for (const Json& record : records)
      if (isLocalOnly(record) && _isOwnTeamWork(record)) kept.append(record);
    return kept;
  };
  TeamOutboxOverlay overlay;
  overlay.tasks = ownWaitingOf(teamTasks.value(scope));
  overlay.notes = ownWaitingOf(teamMemories.value(scope));
  // The chat shows a waiting message only to its author already, after the message it followed.
  for (Json message : _visibleLocalTeamMessages()) {
    if (!isLocalOnly(message)) continue;
    const TeamOutboxItem* item = teamOutbox.carrying(Kind::Message, scope, carriedId(message));
    if (item && item->seenUpTo) message[TeamOutbox::kAfter] = *item->seenUpTo;
    overlay.messages.append(std::move(message));
  }
  for (const TeamOutboxItem& item : teamOutbox.items())
    if (item.scope == scope && item.author == author && (item.kind == Kind::TaskStatus || item.kind == Kind::NoteDeletion))
      overlay.changes.append(item);
  return overlay;
}

Json IxaAgentService::_withOutbox(Json overview, bool fromServer) const {
  return _teamOutboxOverlay().applied(std::move(overview), fromServer);
}

Json IxaAgentService::_withOutboxInReply(Json reply) const {
  if (const Json* overview = JsonValues::objectAt(reply, "overview")) reply["overview"] = _withOutbox(*overview, true);
  return reply;
}

namespace {

bool createsRecord(Kind kind) { return kind == Kind::Message || kind == Kind::Task || kind == Kind::Note; }

// Whether the server's `shown` names the author `typed`: the server may trim, case or shorten it.
bool sameAuthor(const QString& shown, const QString& typed) {
  const QString server = shown.simplified().toCaseFolded();
  const QString here = typed.simplified().toCaseFolded();
  return !server.isEmpty() && (server == here || here.startsWith(server));
}

// The server's copy of a record the item made, in the list `list` of a server overview (its id; 0
// when it holds none): one newer than the newest the item knew of, holding every field the item set.
// A message sent before any read of its chat worked is the one message of its author with its words,
// and none while there are two.
qint64 serverCopy(const TeamOutboxItem& item, const Json& record, const Json& overview, const char* list) {
  const Json* records = JsonValues::arrayAt(overview, list);
  if (!records) return 0;
  // A routine's run set aside: found as the run it was.
  if (item.kind == Kind::Message && record.contains("routine_id"))
    return TeamChangeEffect::routineRun(idOf(record, "group_id", 1), idOf(record, "routine_id", 0),
                                        textOf(record, "message_text"), item.seenUpTo)
        .foundIn(overview);
  // The signed-in user, when the server says who that is: a message carries its author's id.
  const Json* me = JsonValues::firstPresent(overview, {"current_user_id"});
  // A field the server does not show cannot tell one copy from another; an author is matched by
  // id where the server gives one.
  const auto holds = [&](const Json& found, std::initializer_list<const char*> keys) {
    return std::all_of(keys.begin(), keys.end(), [&](const char* key) {
      if (!found.contains(key) || !record.contains(key)) return true;
      const bool author = std::string_view(key) == "sender_name" || std::string_view(key) == "created_by";
      if (!author) return textOf(found, key) == textOf(record, key);
      if (me && found.contains("sender_user_id")) return textOf(found, "sender_user_id") == JsonValues::textForm(*me);
      return sameAuthor(textOf(found, key), textOf(record, key));
    });
  };
  // Without a newest id known before it, a copy must name its author, by id where it can.
  const auto afterOrByAuthor = [&](const Json& found) {
    if (item.seenUpTo) return idOf(found) > *item.seenUpTo;
    if (me && found.contains("sender_user_id")) return textOf(found, "sender_user_id") == JsonValues::textForm(*me);
    return found.contains("sender_name") && sameAuthor(textOf(found, "sender_name"), textOf(record, "sender_name"));
  };
  const auto same = [&](const Json& found) {
    switch (item.kind) {
      case Kind::Message:
        return afterOrByAuthor(found) && textOf(found, "message_text") == textOf(record, "message_text") &&
               holds(found, {"group_id", "sender_name", "sender_role"});
      case Kind::Task:
        return item.seenUpTo && idOf(found) > *item.seenUpTo && textOf(found, "title") == textOf(record, "title") &&
               holds(found, {"group_id", "created_by", "assignee_persona"});
      case Kind::Note:
        // Saving a note again replaces it, so its words and author are enough.
        return textOf(found, "memory_text").trimmed().toLower() == textOf(record, "memory_text").trimmed().toLower() &&
               holds(found, {"created_by"});
      default:
        return false;
    }
  };
  qint64 found = 0;
  int copies = 0;
  for (const Json& candidate : *records)
    if (candidate.is_object() && same(candidate)) {
      found = std::max(found, idOf(candidate));
      ++copies;
    }
  if (item.kind == Kind::Message && !item.seenUpTo && copies != 1) return 0;
  return found;
}

// The id the server gave a record the reply answers for: the reply's own copy (`key`), else the
// newest of its list with the same words.
qint64 createdId(const Json& reply, const char* key, const char* list, const char* textKey, const QString& text) {
  if (const Json* created = JsonValues::objectAt(reply, key)) return idOf(*created);
  const Json* overview = JsonValues::objectAt(reply, "overview");
  const Json* records = overview ? JsonValues::arrayAt(*overview, list) : JsonValues::arrayAt(reply, list);
  qint64 found = 0;
  if (records)
    for (const Json& record : *records)
      if (record.is_object() && textOf(record, textKey) == text) found = std::max(found, idOf(record));
  return found;
}

}  // namespace

void IxaAgentService::_noteSeenTeamMessages(qint64 scope, const Json& reply, qint64 askedGroup) {
  for (const Json* holder : {&reply, JsonValues::objectAt(reply, "overview")}) {
    const Json* messages = holder ? JsonValues::arrayAt(*holder, "messages") : nullptr;
    const qint64 group = holder ? idOf(*holder, "active_group_id", askedGroup) : 0;
    // Only the chat it carries is whole: messages of other groups shown with it may be a few.
    if (!messages || group < 1) continue;
    QMap<qint64, qint64>& seen = teamNewestSeenMessages[scope];
    const std::optional<qint64> before = seen.contains(group) ? std::optional(seen.value(group)) : std::nullopt;
    qint64 newest = before.value_or(0);
    for (const Json& message : *messages)
      if (message.is_object() && idOf(message, "group_id") == group) newest = std::max(newest, idOf(message));
    seen.insert(group, newest);
    if (before != newest) _writeLocalTeamStore();
  }
}

std::optional<qint64> IxaAgentService::_newestTeamMessageId(qint64 groupId) const {
  const QMap<qint64, qint64> seen = teamNewestSeenMessages.value(_currentCompanyScopeKey());
  const auto newest = seen.constFind(groupId);
  if (newest == seen.constEnd()) return std::nullopt;
  return *newest;
}

QCoro::Task<std::optional<qint64>> IxaAgentService::_teamMessageBaseline(qint64 groupId) {
  if (const std::optional<qint64> shown = _newestTeamMessageId(groupId)) co_return shown;
  Json fields = Json::object();
  fields["group_id"] = groupId;
  const TeamExchange read = co_await _teamExchange(_teamOverviewCall(), std::move(fields));
  if (!read.succeeded()) co_return std::nullopt;
  qint64 newest = 0;
  if (const Json* messages = JsonValues::arrayAt(read.reply, "messages"))
    for (const Json& message : *messages)
      if (message.is_object() && idOf(message, "group_id") == groupId) newest = std::max(newest, idOf(message));
  co_return newest;
}

QCoro::Task<std::optional<qint64>> IxaAgentService::_lookUpTeamItem(const TeamOutboxItem& item, const Json& record,
                                                                    Json* overview) {
  Json fields = Json::object();
  if (item.kind == Kind::Message) fields["group_id"] = idOf(record, "group_id", 1);
  const TeamExchange exchange =
      co_await _teamExchange(_teamOverviewCall(), std::move(fields), item.establishmentId > 0 ? std::optional(item.establishmentId) : std::nullopt);
  if (!exchange.succeeded()) co_return std::nullopt;
  *overview = exchange.reply;
  const char* list = item.kind == Kind::Message ? "messages" : item.kind == Kind::Task ? "tasks" : "memories";
  co_return serverCopy(item, record, exchange.reply, list);
}

const Json* IxaAgentService::_unsureSetAsideRecord(const TeamOutboxItem& item) {
  if (item.state != State::Refused || !item.mayHaveArrived) return nullptr;
  if (item.kind == Kind::Message) return localRecord(localTeamMessages, item.id);
  if (item.kind == Kind::Task) return localRecord(teamTasks[item.scope], item.id);
  if (item.kind == Kind::Note) return localRecord(teamMemories[item.scope], item.id);
  return nullptr;
}

void IxaAgentService::_showCommandOf(TeamOutboxItem& item) {
  if (localRecord(localTeamMessages, item.id)) return;
  Json bubble = item.record;
  bubble[TeamOutbox::kLocalOnly] = true;
  bubble[TeamOutbox::kAuthor] = item.author.toStdString();
  item.id = idOf(_appendLocalTeamMessage(std::move(bubble)));
  if (TeamOutboxItem* kept = teamOutbox.bySerial(item.serial)) kept->id = item.id;
}

void IxaAgentService::_keepRunAside(TeamOutboxItem& item) {
  const TeamChangeEffect ran = item.live ? item.live->effect : TeamChangeEffect{};
  item.kind = Kind::Message;
  item.record = _teamMessageBubble(ran.groupId, ran.text, true);
  item.record["routine_id"] = ran.id;
  item.seenUpTo = ran.seenUpTo;
  item.live.reset();
  if (TeamOutboxItem* kept = teamOutbox.bySerial(item.serial)) *kept = item;
  _showCommandOf(item);
}

void IxaAgentService::_dropSetAside(const TeamOutboxItem& item) {
  QList<Json>& records = item.kind == Kind::Message ? localTeamMessages
                         : item.kind == Kind::Note  ? teamMemories[item.scope]
                                                    : teamTasks[item.scope];
  records.removeIf([&](const Json& record) { return carriedId(record) == item.id && isLocalOnly(record); });
  teamOutbox.remove(item.serial);
}

void IxaAgentService::_resolveSetAsideFrom(const Json& overview) {
  const qint64 scope = _currentCompanyScopeKey();
  const QString author = _pendingTeamWorkAuthor();
  const qint64 groupShown = idOf(overview, "active_group_id", 1);
  bool resolved = false;
  const QList<TeamOutboxItem> items = teamOutbox.items();
  for (const TeamOutboxItem& item : items) {
    if (item.scope != scope || item.author != author) continue;
    if ((item.kind == Kind::TaskStatus || item.kind == Kind::NoteDeletion) && item.state == State::Refused &&
        item.mayHaveArrived) {
      if (item.changeEffect().heldIn(overview) != true) continue;
      teamOutbox.remove(item.serial);
      resolved = true;
      continue;
    }
    const Json* record = _unsureSetAsideRecord(item);
    // A chat read of another group says nothing of this message.
    if (!record || (item.kind == Kind::Message && idOf(*record, "group_id", 1) != groupShown)) continue;
    const char* list = item.kind == Kind::Message ? "messages" : item.kind == Kind::Note ? "memories" : "tasks";
    if (serverCopy(item, *record, overview, list) == 0) continue;
    _dropSetAside(item);
    resolved = true;
  }
  if (resolved) _writeLocalTeamStore();
}

QCoro::Task<std::optional<bool>> IxaAgentService::_lookUpLostTeamOrder(TeamOutboxItem item, Json record,
                                                                       std::shared_ptr<Json> overview) {
  if (item.kind == Kind::Message) {
    // Without the newest id known before it went out, an earlier copy could pass for it.
    if (!item.seenUpTo) co_return std::nullopt;
    const std::optional<qint64> copy = co_await _lookUpTeamItem(item, record, overview.get());
    // Its order is carried out by the server's assistant, which may act before its message is in
    // the chat, or without it: a message missing says nothing of the order.
    if (!copy || *copy == 0) co_return std::nullopt;
    co_return true;
  }
  const TeamChangeEffect effect = item.live ? item.live->effect : TeamChangeEffect{};
  if (effect.kind == TeamChangeEffect::Kind::Unreadable) co_return std::nullopt;
  Json fields = Json::object();
  if (effect.groupId > 0) fields["group_id"] = effect.groupId;
  const TeamExchange read = co_await _teamExchange(
      _teamOverviewCall(), std::move(fields), item.establishmentId > 0 ? std::optional(item.establishmentId) : std::nullopt);
  if (!read.succeeded()) co_return std::nullopt;
  *overview = read.reply;
  co_return effect.heldIn(read.reply);
}

QCoro::Task<IxaAgentService::LostTeamOrder> IxaAgentService::_resolveLostTeamOrder(const TeamOutboxItem& item,
                                                                                  const Json& record,
                                                                                  TeamExchange& exchange) {
  const auto overview = std::make_shared<Json>();
  // Named: GCC 12 mishandles temporaries inside a co_await.
  const ActingOrderGate::LookUp lookUp = [this, item, record, overview] {
    return _lookUpLostTeamOrder(item, record, overview);
  };
  const ActingOrderGate::Outcome outcome = co_await ActingOrderGate::instance().resolve(lookUp, exchange.mayStillRun);
  // The overview is kept only when it was read.
  if (outcome == ActingOrderGate::Outcome::Unknown)
    co_return overview->is_object() ? LostTeamOrder::NotSeenYet : LostTeamOrder::Unread;
  // Not on the server: told so, and neither sent again nor done here in its place.
  if (outcome == ActingOrderGate::Outcome::NotDone) {
    exchange.outcome = TeamExchange::Outcome::Refused;
    exchange.reply = {{"message", "Tu orden no se realizó: el servidor no la tiene. Puedes enviarla otra vez."}};
    co_return LostTeamOrder::Told;
  }
  Json reply = {{"ok", true}, {"status", "ok"}, {"message", "Sí se guardó: lo comprobé en el servidor."}};
  if (item.live && item.live->effect.kind == TeamChangeEffect::Kind::NewRecord && item.live->effect.list == QStringLiteral("groups"))
    reply["group_id"] = item.live->effect.foundIn(*overview);
  reply["overview"] = std::move(*overview);
  exchange.outcome = TeamExchange::Outcome::Success;
  exchange.reply = std::move(reply);
  exchange.session = SessionEpoch::current();
  co_return LostTeamOrder::Told;
}

Json IxaAgentService::_serverTaskBefore(qint64 scope, qint64 id) {
  // An earlier change of the task still in the outbox says what the server holds: what it found,
  // when it never reached the server; nothing known, when it may have.
  const TeamOutboxItem* earlier = nullptr;
  for (const TeamOutboxItem& item : teamOutbox.items())
    if (item.kind == Kind::TaskStatus && item.scope == scope && item.id == id) earlier = &item;
  if (earlier) {
    const bool neverReached = earlier->state == State::Pending || (earlier->state == State::Refused && !earlier->mayHaveArrived);
    return neverReached ? earlier->before : Json();
  }
  const Json* task = serverRecord(teamTasks[scope], id);
  if (!task) return Json();
  Json before = *task;
  for (const char* mark : {TeamOutbox::kNotSent, TeamOutbox::kMayHaveArrived, TeamOutbox::kChangeWaits})
    before.erase(mark);
  return before;
}

QCoro::Task<IxaAgentService::TeamWriteResult> IxaAgentService::_teamWrite(TeamOutboxItem item) {
  item.scope = _currentCompanyScopeKey();
  item.establishmentId = ProfileService::instance().profile().currentEstablishmentId();
  item.author = _pendingTeamWorkAuthor();
  if (item.kind == Kind::Message) {
    item.seenUpTo = _newestTeamMessageId(idOf(item.record, "group_id", 1));
  } else if (item.kind == Kind::Task) {
    item.seenUpTo = 0;
    for (const Json& task : teamTasks.value(item.scope))
      if (!isLocalOnly(task)) item.seenUpTo = std::max(*item.seenUpTo, idOf(task));
  } else if (item.kind == Kind::TaskStatus) {
    item.before = _serverTaskBefore(item.scope, item.id);
  }
  const qint64 serial = teamOutbox.add(std::move(item));
  _awaitedTeamWrites.insert(serial);
  _writeLocalTeamStore();
  // A round already out reaches this item after the ones before it; one that stopped short of it
  // because the server could not take an earlier item leaves it waiting.
  bool joined = false;
  if (_sendingPendingTeamWork) {
    co_await _sendPendingTeamWork();
    joined = true;
  }
  if (!_teamWriteResults.contains(serial) && teamOutbox.bySerial(serial) && !(joined && _teamRoundBlocked))
    co_await _sendPendingTeamWork();
  _awaitedTeamWrites.remove(serial);
  TeamWriteResult result = _teamWriteResults.take(serial);
  result.serial = serial;
  const TeamOutboxItem* left = teamOutbox.bySerial(serial);
  if (result.outcome == TeamWriteResult::Outcome::Waiting && left && left->liveOnly) teamOutbox.remove(serial);
  // The user hears of a refusal at once: nothing of it stays to be sent.
  if (result.outcome == TeamWriteResult::Outcome::Refused) {
    teamOutbox.remove(serial);
    _writeLocalTeamStore();
  }
  co_return result;
}

QCoro::Task<IxaAgentService::TeamWriteResult> IxaAgentService::_teamWriteWhenReachable(TeamOutboxItem item) {
  if (!_teamSessionMayReachServer()) co_return TeamWriteResult{};
  co_return co_await _teamWrite(std::move(item));
}

QCoro::Task<bool> IxaAgentService::_sendPendingTeamWork() {
  if (_sendingPendingTeamWork) {
    // Joins the round that is out: one sender, one order.
    const QFuture<void> done = _teamRoundDone->future();
    co_await done;
    co_return false;
  }
  _sendingPendingTeamWork = true;
  const std::shared_ptr<QPromise<void>> round = std::make_shared<QPromise<void>>();
  round->start();
  _teamRoundDone = round;
  _teamRoundBlocked = false;
  _teamRoundHeldBy = 0;
  const qint64 scope = _currentCompanyScopeKey();
  const QString author = _pendingTeamWorkAuthor();
  bool accepted = false;
  const auto answer = [this](qint64 serial, TeamWriteResult::Outcome outcome, const TeamExchange& exchange) {
    if (_awaitedTeamWrites.contains(serial) && !_teamWriteResults.contains(serial))
      _teamWriteResults.insert(serial, {outcome,
                                        outcome == TeamWriteResult::Outcome::Refused ? exchange.refusalResult()
                                                                                     : exchange.reply,
                                        serial, exchange.session, exchange.answered});
  };
  // Signed out or switched meanwhile: the rest waits for its own session.
  while (_currentCompanyScopeKey() == scope && _pendingTeamWorkAuthor() == author) {
    std::optional<TeamOutboxItem> next = teamOutbox.nextToSend(scope, author);
    if (!next) break;
    QList<Json>& tasks = teamTasks[scope];
    QList<Json>& notes = teamMemories[scope];
    std::optional<Outgoing> outgoing;
    Json record;
    switch (next->kind) {
      case Kind::Message: {
        record = next->record;
        Json fields = _teamMessageFields(idOf(record, "group_id", 1), textOf(record, "message_text"),
                                         textOf(record, "sender_name"), textOf(record, "sender_role"),
                                         JsonValues::isTrue(record, "invoke_ixa"));
        if (const Json* purchase = JsonValues::objectAt(record, "purchase_data")) fields["purchase_data"] = *purchase;
        outgoing = Outgoing{TeamCalls::sendMessage(), std::move(fields), TeamMirror::Overview};
        break;
      }
      case Kind::Task:
        if (const Json* task = localRecord(tasks, next->id)) {
          record = *task;
          outgoing = Outgoing{TeamCalls::saveTask(),
                              _teamTaskFields(idOf(*task, "group_id", 1), textOf(*task, "title"),
                                              textOf(*task, "status"), textOf(*task, "assignee_persona"),
                                              std::max<qint64>(0, idOf(*task, "source_message_id", 0)),
                                              textOf(*task, "created_by")),
                              TeamMirror::OverviewElseTasks};
        }
        break;
      case Kind::Note:
        if (const Json* note = localRecord(notes, next->id)) {
          record = *note;
          outgoing = Outgoing{TeamCalls::saveMemory(),
                              _teamMemoryFields(textOf(*note, "memory_text"), textOf(*note, "created_by")),
                              TeamMirror::OverviewElseMemories};
        }
        break;
      case Kind::TaskStatus:
        outgoing = Outgoing{TeamCalls::updateTask(),
                            {{"task_id", next->id}, {"status", next->status.toStdString()}},
                            TeamMirror::OverviewElseTasks};
        break;
      case Kind::NoteDeletion:
        outgoing = Outgoing{TeamCalls::deleteMemory(), {{"memory_id", next->id}}, TeamMirror::OverviewElseMemories};
        break;
      case Kind::Change:
        outgoing = next->live;
        break;
    }
    if (!outgoing) {  // its record was deleted meanwhile: nothing left to send
      teamOutbox.remove(next->serial);
      _writeLocalTeamStore();
      continue;
    }
    const std::optional<qint64> establishment =
        next->establishmentId > 0 ? std::optional(next->establishmentId) : std::nullopt;

    // The record made here that the item carries, as shown.
    const auto shownRecord = [&]() -> Json* {
      QList<Json>& records = next->kind == Kind::Message ? localTeamMessages
                             : next->kind == Kind::Note  ? teamMemories[scope]
                                                         : teamTasks[scope];
      return createsRecord(next->kind) ? localRecord(records, next->id) : nullptr;
    };
    // Shown as not sent with `why`, left for the user to let go, or to send again when it
    // provably did not reach the server.
    const auto setAside = [&](const QString& why, bool mayHaveArrived = false) {
      teamOutbox.setState(next->serial, State::Refused, why, mayHaveArrived);
      if (Json* shown = shownRecord()) {
        (*shown)[TeamOutbox::kNotSent] = why.toStdString();
        if (mayHaveArrived) (*shown)[TeamOutbox::kMayHaveArrived] = true;
      }
      _writeLocalTeamStore();
    };

    // One that may have arrived already is looked for on the server and never goes again by
    // itself: a copy missing now may still arrive through a late forward.
    TeamExchange exchange;
    qint64 serverId = 0;
    if (next->state == State::Unsure && createsRecord(next->kind)) {
      Json overview;
      // Without the newest id known before it went out, no copy counts as it (0).
      const std::optional<qint64> found = co_await _lookUpTeamItem(*next, record, &overview);
      if (!found) {
        _teamRoundBlocked = true;
        _teamRoundHeldBy = next->serial;
        break;
      }
      if (*found == 0) {
        setAside(TeamUnsureWords::line(*next, Seen::Missing), true);
        exchange.reply = TeamUnsureWords::reply(*next, Seen::Missing);
        answer(next->serial, TeamWriteResult::Outcome::Uncertain, exchange);
        continue;
      }
      serverId = *found;
      exchange.outcome = TeamExchange::Outcome::Success;
      exchange.reply = Json{{"status", "ok"}, {"ok", true}, {"overview", std::move(overview)}};
      exchange.session = SessionEpoch::current();
    }
    if (next->state == State::Unsure && (next->kind == Kind::TaskStatus || next->kind == Kind::NoteDeletion)) {
      const TeamExchange read = co_await _teamExchange(_teamOverviewCall(), Json::object(), establishment);
      if (!teamOutbox.bySerial(next->serial)) continue;  // let go by the user meanwhile
      if (!read.succeeded() || read.unchanged) {
        _teamRoundBlocked = true;
        _teamRoundHeldBy = next->serial;
        break;
      }
      std::optional<bool> held = next->changeEffect().heldIn(read.reply);
      // Not there yet says nothing while the request may still reach the server.
      const Seen seen = held == false ? Seen::AsBefore : Seen::Unclear;
      if (held == false && next->mayStillRun) held.reset();
      if (!held) {
        setAside(TeamUnsureWords::line(*next, seen), true);
        exchange.reply = TeamUnsureWords::reply(*next, seen);
        answer(next->serial, TeamWriteResult::Outcome::Uncertain, exchange);
        continue;
      }
      if (!*held) {
        exchange.outcome = TeamExchange::Outcome::Refused;
        exchange.reply = {{"message", "No se hizo: el servidor lo tiene como antes. Puedes enviarlo otra vez."}};
        setAside(JsonValues::text(exchange.refusalResult(), {"message"}));
        answer(next->serial, TeamWriteResult::Outcome::Refused, exchange);
        continue;
      }
      exchange.outcome = TeamExchange::Outcome::Success;
      exchange.reply = Json{{"status", "ok"}, {"ok", true}, {"overview", read.reply}};
      exchange.session = read.session;
    }
    if (!exchange.succeeded()) {
      // The newest message before it, so a copy found later is one written after it.
      if (next->kind == Kind::Message && !next->seenUpTo) {
        next->seenUpTo = co_await _teamMessageBaseline(idOf(record, "group_id", 1));
        if (!teamOutbox.bySerial(next->serial)) continue;  // let go by the user meanwhile
        teamOutbox.bySerial(next->serial)->seenUpTo = next->seenUpTo;
      }
      if (TeamOutboxItem* out = teamOutbox.bySerial(next->serial)) out->state = State::Sending;
      _writeLocalTeamStore();
      exchange = co_await _teamExchange(outgoing->call, outgoing->fields, establishment);
    }
    if (!teamOutbox.bySerial(next->serial)) continue;  // let go by the user meanwhile
    // A command or change whose answer was lost is looked up on the server: never sent again, nor
    // done here in its place while it may have been carried out.
    LostTeamOrder lost = LostTeamOrder::Told;
    if (next->liveOnly && exchange.mayHaveArrived && !exchange.succeeded() && !exchange.refused())
      lost = co_await _resolveLostTeamOrder(*next, record, exchange);
    if (lost != LostTeamOrder::Told) {
      const Seen seen = lost == LostTeamOrder::NotSeenYet ? Seen::Missing : Seen::Unread;
      if (next->kind == Kind::Message) {
        // An order to the assistant stays where it was written until the server's state says what
        // became of it.
        _showCommandOf(*next);
        setAside(TeamUnsureWords::line(*next, seen), true);
      } else if (next->live && next->live->effect.kind == TeamChangeEffect::Kind::Message) {
        // So does a routine's run.
        _keepRunAside(*next);
        setAside(TeamUnsureWords::line(*next, seen), true);
      } else {
        teamOutbox.remove(next->serial);
        _writeLocalTeamStore();
      }
      exchange.reply = TeamUnsureWords::reply(*next, seen);
      answer(next->serial, TeamWriteResult::Outcome::Uncertain, exchange);
      _teamRoundBlocked = true;
      break;
    }
    if (exchange.refused()) {
      setAside(JsonValues::text(exchange.refusalResult(), {"message"}));
      answer(next->serial, TeamWriteResult::Outcome::Refused, exchange);
      continue;
    }
    if (!exchange.succeeded()) {
      // What may have reached the server is looked for there, never sent again by itself.
      const bool unsure = exchange.mayHaveArrived && next->kind != Kind::Change;
      teamOutbox.setState(next->serial, unsure ? State::Unsure : State::Pending);
      teamOutbox.bySerial(next->serial)->mayStillRun = unsure && exchange.mayStillRun;
      if (Json* shown = unsure ? shownRecord() : nullptr) (*shown)[TeamOutbox::kMayHaveArrived] = true;
      // A command answered here goes; one already shown (sent again) stays aside, not sent.
      if (next->liveOnly && next->kind == Kind::Message && localRecord(localTeamMessages, next->id))
        setAside(QStringLiteral("Sin conexión"));
      else if (next->liveOnly)
        teamOutbox.remove(next->serial);
      _writeLocalTeamStore();
      answer(next->serial, TeamWriteResult::Outcome::Waiting, exchange);
      _teamRoundBlocked = true;
      break;
    }
    accepted = true;
    // What the user did to the record while it was out follows it: a task done meanwhile, or a
    // task or note deleted meanwhile.
    const TeamOutboxItem sent = *teamOutbox.bySerial(next->serial);
    QString then = sent.status;
    if (then.isEmpty() && sent.kind == Kind::Task)
      if (const Json* task = localRecord(teamTasks[scope], next->id)) then = textOf(*task, "status");
    if (sent.kind == Kind::Task && serverId == 0)
      serverId = createdId(exchange.reply, "task", "tasks", "title", textOf(record, "title"));
    if (sent.kind == Kind::Note && serverId == 0)
      serverId = createdId(exchange.reply, "memory", "memories", "memory_text", textOf(record, "memory_text"));
    const bool followUp = (sent.kind == Kind::Task && !then.isEmpty() && then != QStringLiteral("working")) ||
                          (sent.kind == Kind::Note && then == QStringLiteral("delete"));
    if (sent.kind == Kind::Message) {
      if (Json* message = localRecord(localTeamMessages, next->id)) unmark(*message);
    } else if (sent.kind == Kind::Task || sent.kind == Kind::Note) {
      // The server's copy replaces the local one.
      QList<Json>& records = sent.kind == Kind::Task ? teamTasks[scope] : teamMemories[scope];
      records.removeIf([&](const Json& local) { return idOf(local) == next->id && isLocalOnly(local); });
    }
    if (followUp && serverId > 0) {
      TeamOutboxItem* change = teamOutbox.bySerial(next->serial);
      change->kind = sent.kind == Kind::Task ? Kind::TaskStatus : Kind::NoteDeletion;
      change->id = serverId;
      change->status = sent.kind == Kind::Task ? then : QString();
      change->state = State::Pending;
      change->record = Json();
    } else {
      teamOutbox.remove(next->serial);
    }
    _writeLocalTeamStore();
    answer(next->serial, TeamWriteResult::Outcome::Accepted, exchange);
    // A reply for another branch than the one on screen is not this branch's to keep.
    if (!establishment || *establishment == ProfileService::instance().profile().currentEstablishmentId()) {
      if (sent.kind == Kind::Message)
        if (const Json* overview = JsonValues::objectAt(exchange.reply, "overview")) {
          co_await _syncTeamCredits(*overview, exchange.session);
          // The chat that holds it is the group's newest read: shown while later reads fail.
          if (_lastTeamOverview && _lastTeamOverview->scope == scope &&
              idOf(_lastTeamOverview->fields, "group_id") == idOf(record, "group_id", 1) &&
              idOf(*overview, "active_group_id", 1) == idOf(record, "group_id", 1))
            _lastTeamOverview = LastTeamOverview{scope, _lastTeamOverview->fields, {}, WorkerFreed::shared(Json(*overview))};
        }
      _keepNewestTeamBoard(exchange.reply, scope);
      co_await _mirrorTeamChange(exchange.reply, outgoing->mirror);
    }
  }
  _sendingPendingTeamWork = false;
  round->finish();
  co_return accepted;
}

bool IxaAgentService::isTeamWorkHeld() const {
  if (_teamRoundHeldBy == 0) return false;
  const std::optional<TeamOutboxItem> next = teamOutbox.nextToSend(_currentCompanyScopeKey(), _pendingTeamWorkAuthor());
  return next && next->serial == _teamRoundHeldBy && next->state == State::Unsure;
}

QCoro::Task<void> IxaAgentService::resolveSetAsideTeamWork(QString list, qint64 shownId, bool sendAgain) {
  co_await _ensureLocalTeamStoreLoaded();
  const qint64 scope = _currentCompanyScopeKey();
  // A record made here is shown with its id below 0; a change waits on the server's record.
  const bool madeHere = shownId < 0;
  qint64 id = madeHere ? -shownId : shownId;
  const bool messages = list == QStringLiteral("messages");
  const bool tasks = list == QStringLiteral("tasks");
  if (!messages && !tasks && list != QStringLiteral("memories")) co_return;
  const Kind kind = messages ? Kind::Message
                    : tasks  ? (madeHere ? Kind::Task : Kind::TaskStatus)
                             : (madeHere ? Kind::Note : Kind::NoteDeletion);
  QList<Json>& records = messages ? localTeamMessages : tasks ? teamTasks[scope] : teamMemories[scope];
  const Json* shown = madeHere ? localRecord(records, id) : nullptr;
  if (shown) id = carriedId(*shown);
  const TeamOutboxItem* item = teamOutbox.carrying(kind, scope, id);
  if (!item || item->state != State::Refused) co_return;
  const qint64 serial = item->serial;
  // What may have reached the server never goes again, even where it is not found yet: a held
  // request may still arrive. It stays until the server shows it or the user lets it go. Nor does
  // a command answered here: what the answer did must not happen twice.
  if (sendAgain && (item->mayHaveArrived || (shown && JsonValues::isTrue(*shown, TeamOutbox::kAnsweredHere)))) co_return;
  if (sendAgain) {
    teamOutbox.retry(serial);
    if (Json* record = madeHere ? localRecord(records, id) : nullptr) record->erase(TeamOutbox::kNotSent);
  } else {
    teamOutbox.remove(serial);
    if (madeHere) records.removeIf([&](const Json& record) { return carriedId(record) == id && isLocalOnly(record); });
  }
  _writeLocalTeamStore();
  if (sendAgain) co_await _sendPendingTeamWork();
}
