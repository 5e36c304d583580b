#include "services/assistant/ixa_agent_service.h"
#include "services/session/profile_service.h"
#include "services/team/team_catalogues.h"

#include "core/clock.h"

#include <algorithm>

namespace {

using Kind = TeamOutboxItem::Kind;
using State = TeamOutboxItem::State;
using TeamCatalogues::idOf;

struct Outgoing {
  TeamCall call;
  Json fields;
  TeamMirror mirror;
};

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

void unmark(Json& record) {
  record.erase(TeamOutbox::kLocalOnly);
  record.erase(TeamOutbox::kAuthor);
  record.erase(TeamOutbox::kNotSent);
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
    const TeamOutboxItem* item = teamOutbox.carrying(Kind::Message, scope, idOf(message));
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

void IxaAgentService::_queueTeamWork(Kind kind, qint64 id, const QString& status, Json record) {
  TeamOutboxItem item;
  item.kind = kind;
  item.scope = _currentCompanyScopeKey();
  item.author = _pendingTeamWorkAuthor();
  item.typedAtMs = Clock::instance().nowMs();
  item.id = id;
  item.status = status;
  item.record = std::move(record);
  teamOutbox.add(std::move(item));
}

Json* IxaAgentService::_teamRecord(QList<Json>& records, qint64 id, bool* localOnly) {
  Json* record = id < 0 ? nullptr : serverRecord(records, id);
  *localOnly = !record;
  return record ? record : localRecord(records, id < 0 ? -id : id);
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

void IxaAgentService::_applyQueuedChanges(qint64 scope) {
  for (const TeamOutboxItem& item : teamOutbox.items()) {
    if (item.scope != scope || item.state == State::Refused) continue;
    if (item.kind == Kind::TaskStatus) {
      QList<Json>& tasks = teamTasks[scope];
      if (item.deletes())
        tasks.removeIf([&](const Json& task) { return idOf(task) == item.id && !isLocalOnly(task); });
      else if (Json* task = serverRecord(tasks, item.id))
        (*task)["status"] = item.status.toStdString();
    } else if (item.kind == Kind::NoteDeletion) {
      teamMemories[scope].removeIf([&](const Json& note) { return idOf(note) == item.id && !isLocalOnly(note); });
    }
  }
}

TeamOutboxOverlay IxaAgentService::_teamOutboxOverlay() const {
  const qint64 scope = _currentCompanyScopeKey();
  const auto localOnlyOf = [](const QList<Json>& records) {
    QList<Json> kept;
    for (const Json& record : records)
      if (isLocalOnly(record)) kept.append(record);
    return kept;
  };
  TeamOutboxOverlay overlay;
  overlay.tasks = localOnlyOf(teamTasks.value(scope));
  overlay.notes = localOnlyOf(teamMemories.value(scope));
  overlay.messages = localOnlyOf(_visibleLocalTeamMessages());
  for (const TeamOutboxItem& item : teamOutbox.items())
    if (item.scope == scope && (item.kind == Kind::TaskStatus || item.kind == Kind::NoteDeletion)) overlay.changes.append(item);
  return overlay;
}

Json IxaAgentService::_withOutbox(Json overview, bool fromServer) const {
  return _teamOutboxOverlay().applied(std::move(overview), fromServer);
}

Json IxaAgentService::_withOutboxInReply(Json reply) const {
  if (const Json* overview = JsonValues::objectAt(reply, "overview")) reply["overview"] = _withOutbox(*overview, true);
  return reply;
}

QCoro::Task<bool> IxaAgentService::_sendPendingTeamWork() {
  if (_sendingPendingTeamWork) co_return false;
  _sendingPendingTeamWork = true;
  const qint64 scope = _currentCompanyScopeKey();
  const QString author = _pendingTeamWorkAuthor();
  bool accepted = false;
  bool changed = false;
  // Signed out or switched meanwhile: the rest waits for its own session.
  while (_currentCompanyScopeKey() == scope && _pendingTeamWorkAuthor() == author) {
    const std::optional<TeamOutboxItem> next = teamOutbox.nextToSend(scope, author);
    if (!next) break;
    QList<Json>& tasks = teamTasks[scope];
    QList<Json>& notes = teamMemories[scope];
    std::optional<Outgoing> outgoing;
    switch (next->kind) {
      case Kind::Message:
        // Sent as the words the user wrote; only plain messages are ever queued.
        outgoing = Outgoing{TeamCalls::sendMessage(),
                            _teamMessageFields(idOf(next->record, "group_id", 1), textOf(next->record, "message_text"),
                                               textOf(next->record, "sender_name"),
                                               textOf(next->record, "sender_role"), false),
                            TeamMirror::Overview};
        break;
      case Kind::Task:
        if (const Json* task = localRecord(tasks, next->id))
          outgoing = Outgoing{TeamCalls::saveTask(),
                              _teamTaskFields(idOf(*task, "group_id", 1), textOf(*task, "title"),
                                              textOf(*task, "status"), textOf(*task, "assignee_persona"),
                                              std::max<qint64>(0, idOf(*task, "source_message_id", 0)),
                                              textOf(*task, "created_by")),
                              TeamMirror::OverviewElseTasks};
        break;
      case Kind::Note:
        if (const Json* note = localRecord(notes, next->id))
          outgoing = Outgoing{TeamCalls::saveMemory(),
                              _teamMemoryFields(textOf(*note, "memory_text"), textOf(*note, "created_by")),
                              TeamMirror::OverviewElseMemories};
        break;
      case Kind::TaskStatus:
        outgoing = Outgoing{TeamCalls::updateTask(),
                            {{"task_id", next->id}, {"status", next->status.toStdString()}},
                            TeamMirror::OverviewElseTasks};
        break;
      case Kind::NoteDeletion:
        outgoing = Outgoing{TeamCalls::deleteMemory(), {{"memory_id", next->id}}, TeamMirror::OverviewElseMemories};
        break;
    }
    changed = true;
    if (!outgoing) {  // its record was deleted meanwhile: nothing left to send
      teamOutbox.remove(next->serial);
      continue;
    }
    teamOutbox.setState(next->serial, State::Sending);
    const TeamExchange exchange = co_await _teamExchange(outgoing->call, outgoing->fields);
    if (exchange.refused()) {
      const QString refusal = JsonValues::text(exchange.refusalResult(), {"message"});
      teamOutbox.setState(next->serial, State::Refused, refusal);
      QList<Json>& records = next->kind == Kind::Message ? localTeamMessages
                             : next->kind == Kind::Note  ? teamMemories[scope]
                                                         : teamTasks[scope];
      if (Json* record = localRecord(records, next->id)) (*record)[TeamOutbox::kNotSent] = refusal.toStdString();
      continue;
    }
    if (!exchange.succeeded()) {
      teamOutbox.setState(next->serial, State::Pending);
      break;
    }
    teamOutbox.remove(next->serial);
    accepted = true;
    if (next->kind == Kind::Message) {
      if (Json* message = localRecord(localTeamMessages, next->id)) unmark(*message);
    } else if (next->kind == Kind::Task || next->kind == Kind::Note) {
      // The server's copy replaces the local one.
      QList<Json>& records = next->kind == Kind::Task ? teamTasks[scope] : teamMemories[scope];
      records.removeIf([&](const Json& record) { return idOf(record) == next->id && isLocalOnly(record); });
    }
    co_await _mirrorTeamChange(exchange.reply, outgoing->mirror);
  }
  _sendingPendingTeamWork = false;
  if (changed) _writeLocalTeamStore();
  co_return accepted;
}
