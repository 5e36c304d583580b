#include "services/assistant/ixa_agent_service.h"
#include "services/session/profile_service.h"
#include "services/team/team_catalogues.h"

#include <algorithm>

namespace {

using Kind = IxaAgentService::PendingTeamWork::Kind;
using TeamCatalogues::idOf;

struct Outgoing {
  TeamCall call;
  Json fields;
  TeamMirror mirror;
};

Json* pendingRecord(QList<Json>& records, qint64 id) {
  const qsizetype at = TeamCatalogues::indexOfId(records, id);
  return at >= 0 && JsonValues::isTrue(records[at], "pending") ? &records[at] : nullptr;
}

QString textOf(const Json& record, const char* key) { return JsonValues::text(record, {key}); }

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
  const auto waitsForMe = [&](qint64 id) {
    return std::any_of(pendingTeamWork.begin(), pendingTeamWork.end(), [&](const PendingTeamWork& work) {
      return work.kind == PendingTeamWork::Kind::Message && work.id == id && work.scope == scope && work.author == author;
    });
  };
  QList<Json> visible;
  for (const Json& message : localTeamMessages) {
    if (!JsonValues::isTrue(message, "pending") || waitsForMe(JsonValues::integer(message, {"id"}, 0)))
      visible.append(message);
  }
  return visible;
}

void IxaAgentService::_markPendingTeamRecord(Json& record) {
  record["pending"] = true;
  record["pending_author"] = _pendingTeamWorkAuthor().toStdString();
}

void IxaAgentService::_queuePendingTeamWork(PendingTeamWork::Kind kind, qint64 id, const QString& status) {
  pendingTeamWork.append({kind, _currentCompanyScopeKey(), id, status, _pendingTeamWorkAuthor()});
}

QCoro::Task<bool> IxaAgentService::_sendPendingTeamWork() {
  if (_sendingPendingTeamWork || pendingTeamWork.isEmpty()) co_return false;
  _sendingPendingTeamWork = true;
  const qint64 scope = _currentCompanyScopeKey();
  const QString author = _pendingTeamWorkAuthor();
  bool accepted = false;
  qsizetype at = 0;
  // Only this loop removes entries; others append, so `at` stays valid across the awaits.
  while (at < pendingTeamWork.size()) {
    // Signed out or switched meanwhile: the rest waits for its own session.
    if (_currentCompanyScopeKey() != scope || _pendingTeamWorkAuthor() != author) break;
    const PendingTeamWork work = pendingTeamWork.at(at);
    if (work.scope != scope || work.author != author) {
      ++at;
      continue;
    }
    std::optional<Outgoing> outgoing;
    switch (work.kind) {
      case Kind::Message:
        // Sent as the words the user wrote: what the assistant answered offline is not asked again.
        if (const Json* message = pendingRecord(localTeamMessages, work.id))
          outgoing =
              Outgoing{TeamCalls::sendMessage(),
                       _teamMessageFields(idOf(*message, "group_id", 1), textOf(*message, "message_text"),
                                          textOf(*message, "sender_name"), textOf(*message, "sender_role"), false),
                       TeamMirror::Overview};
        break;
      case Kind::Task:
        if (const Json* task = pendingRecord(teamTasks[scope], work.id))
          outgoing = Outgoing{TeamCalls::saveTask(),
                              _teamTaskFields(idOf(*task, "group_id", 1), textOf(*task, "title"),
                                              textOf(*task, "status"), textOf(*task, "assignee_persona"),
                                              idOf(*task, "source_message_id", 0), textOf(*task, "created_by")),
                              TeamMirror::OverviewElseTasks};
        break;
      case Kind::Note:
        if (const Json* note = pendingRecord(teamMemories[scope], work.id))
          outgoing = Outgoing{TeamCalls::saveMemory(),
                              _teamMemoryFields(textOf(*note, "memory_text"), textOf(*note, "created_by")),
                              TeamMirror::OverviewElseMemories};
        break;
      case Kind::TaskStatus:
        outgoing = Outgoing{TeamCalls::updateTask(),
                            {{"task_id", work.id}, {"status", work.status.toStdString()}},
                            TeamMirror::OverviewElseTasks};
        break;
      case Kind::NoteDeletion:
        outgoing = Outgoing{TeamCalls::deleteMemory(), {{"memory_id", work.id}}, TeamMirror::OverviewElseMemories};
        break;
    }
    if (!outgoing) {  // its record was deleted meanwhile: nothing left to send
      pendingTeamWork.removeAt(at);
      continue;
    }
    const TeamExchange exchange = co_await _teamExchange(outgoing->call, outgoing->fields);
    if (!exchange.succeeded()) break;
    pendingTeamWork.removeAt(at);
    accepted = true;
    if (work.kind == Kind::Message) {
      if (Json* message = pendingRecord(localTeamMessages, work.id)) {
        message->erase("pending");
        message->erase("pending_author");
      }
    } else if (work.kind == Kind::Task || work.kind == Kind::Note) {
      // The server's copy replaces the local one.
      QList<Json>& records = work.kind == Kind::Task ? teamTasks[scope] : teamMemories[scope];
      records.removeIf(
          [&](const Json& record) { return idOf(record) == work.id && JsonValues::isTrue(record, "pending"); });
    }
    co_await _mirrorTeamChange(exchange.reply, outgoing->mirror);
  }
  _sendingPendingTeamWork = false;
  if (accepted) _writeLocalTeamStore();
  co_return accepted;
}
