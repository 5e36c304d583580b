/*
 * Creates, changes and deletes a company's team tasks and notes, through an outbox when the server
 * may be reached and directly in the local lists otherwise. A new record is put in its list marked
 * as pending and then written; a change to a server record goes out by id without touching the
 * local copy. The outcome becomes either a final reply or nothing, and in the second case the
 * method finishes locally, persists and builds its own reply. The lists can change during a wait,
 * so records are looked up again after each one.
 */
#include <string_view>

#include "core/clock.h"
#include "core/worker_freed.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/session/profile_service.h"
#include "services/team/team_catalogues.h"
#include "services/team/team_overview_builder.h"

namespace {

using TeamCatalogues::idOf;

// The statuses a local task may hold. Any other that is not a deletion is stored as "working".
const QString kTaskStatuses[] = {QStringLiteral("working"), QStringLiteral("needs_input"), QStringLiteral("done")};

// Both spellings are accepted, but the match is exact: no trimming and no change of case.
bool deletes(const QString& status) { return status == QStringLiteral("delete") || status == QStringLiteral("deleted"); }

}  // namespace

// The title is checked before anything is stored or sent, so a blank one leaves no trace. The task
// is then built in full, since the same record is listed, written and returned.
QCoro::Task<Json> IxaAgentService::saveTeamTask(QString assigneePersona, qint64 groupId, QString title,
                                                qint64 sourceMessageId) {
  co_await _ensureLocalTeamStoreLoaded();
  const QString trimmedTitle = title.trimmed();
  if (trimmedTitle.isEmpty()) co_return Json{{"ok", false}, {"message", "Escribe el título de la tarea."}};
  // An id below 1 stands for no particular group, so 0 puts the task in the active one.
  const qint64 taskGroupId = groupId >= 1 ? groupId : _localActiveGroupId;
  const QString createdBy = ProfileService::instance().profile().friendlyUserName();
  // A message made here has no id on the server yet.
  sourceMessageId = std::max<qint64>(0, sourceMessageId);

  const qint64 scope = _currentCompanyScopeKey();
  const QList<Json>& groups = _ensureCompanyLocalGroups(scope);
  const qsizetype groupAt = TeamCatalogues::indexOfId(groups, taskGroupId);
  // An unknown group borrows the name and emoji of the first in the list, while the task keeps the
  // id it was given. This needs at least one group to exist. The reference is used up before the
  // first wait that follows.
  const Json& group = groups.at(groupAt >= 0 ? groupAt : 0);
  Json task = {
      {"id", TeamCatalogues::nextId(_ensureCompanyLocalTasks(scope))},
      {"group_id", taskGroupId},
      {"group_name", JsonValues::text(group, {"name"}, QStringLiteral("General")).toStdString()},
      {"group_emoji", JsonValues::text(group, {"icon_emoji"}, QStringLiteral("🌿")).toStdString()},
      {"title", trimmedTitle.toStdString()},
      {"description", ""},
      {"status", "working"},
      {"priority", "normal"},
      {"assignee_persona", assigneePersona.toStdString()},
      {"assignee_name", TeamCatalogues::personaTitle(assigneePersona).toStdString()},
      {"source_message_id", sourceMessageId},
      {"created_by", createdBy.toStdString()},
      {"updated_at", Clock::instance().nowLocal().toString(QStringLiteral("dd/MM HH:mm")).toStdString()}};
  if (_teamSessionMayReachServer()) {
    // The task waits here as the outbox's until the server has its own copy.
    if (std::optional<Json> answered = co_await _teamWriteOfLocalRecord(TeamOutboxItem::Kind::Task, task))
      co_return *answered;
  } else {
    _ensureCompanyLocalTasks(scope).prepend(task);
  }
  // A copy, because the list may change while the store is being persisted and the reply should
  // describe one state.
  const QList<Json> snapshot = _ensureCompanyLocalTasks(scope);
  co_await _persistLocalTeamStore();
  co_return Json{{"ok", true},
                 {"task", task},
                 {"tasks", TeamCatalogues::arrayOf(snapshot)},
                 {"tasks_summary", _buildLocalTasksSummary(snapshot)},
                 {"overview", _teamChatAfterWaitingWrite(_localActiveGroupId)}};
}

// Lists a new record and tries to write it. The record belongs to the caller, which must keep it
// alive until this finishes, and it comes back marked as pending. An empty result means the write
// is still waiting, and the caller then persists and answers.
QCoro::Task<std::optional<Json>> IxaAgentService::_teamWriteOfLocalRecord(TeamOutboxItem::Kind kind, Json& record) {
  const qint64 scope = _currentCompanyScopeKey();
  // Looked up again after each wait: the lists may have changed meanwhile.
  const auto records = [this, kind, scope]() -> QList<Json>& {
    return kind == TeamOutboxItem::Kind::Task ? _ensureCompanyLocalTasks(scope) : _ensureCompanyLocalMemories(scope);
  };
  const qint64 localId = idOf(record);
  // Marked before it is copied into the list, so the listed copy and the caller's record both
  // carry the mark. The outbox item holds just the kind and id, so the record has to be in the
  // list before the write starts.
  _markPendingTeamRecord(record);
  records().prepend(record);
  TeamOutboxItem item;
  item.kind = kind;
  item.id = localId;
  const TeamWriteResult written = co_await _teamWrite(std::move(item));
  if (written.outcome == TeamWriteResult::Outcome::Refused) {
    // The id alone is not enough: a server record may have the same number as one made here. With
    // two records numbered 7, only the one marked as local goes.
    records().removeIf([&](const Json& kept) { return idOf(kept) == localId && JsonValues::isTrue(kept, TeamOutbox::kLocalOnly); });
    // Saved here because a refusal is returned straight to the user, and the caller never gets to
    // its own persisting step.
    _writeLocalTeamStore();
  }
  co_return _serverWordOn(written);
}

// Sends a change to a record the server already has. The local lists are not edited here, and the
// status is left empty for a note's deletion, where the kind says it all.
QCoro::Task<std::optional<Json>> IxaAgentService::_teamChangeOfServerRecord(TeamOutboxItem::Kind kind, qint64 id,
                                                                           QString status) {
  TeamOutboxItem item;
  item.kind = kind;
  item.id = id;
  item.status = status;
  co_return _serverWordOn(co_await _teamWriteWhenReachable(std::move(item)));
}

// A refused item may still be in the outbox but no longer counts as waiting, so it does not hold
// back a local change. No item at all gives false.
bool IxaAgentService::_waitsInOutbox(TeamOutboxItem::Kind kind, qint64 scope, qint64 id) const {
  const TeamOutboxItem* item = teamOutbox.carrying(kind, scope, id);
  return item && item->state != TeamOutboxItem::State::Refused;
}

std::optional<Json> IxaAgentService::_lastTeamChatWithOutbox() const {
  // An overview kept for another company must not be shown after a switch, so the scope is
  // compared on each call.
  if (!_lastTeamOverview || _lastTeamOverview->scope != _currentCompanyScopeKey()) return std::nullopt;
  return _withOutbox(*_lastTeamOverview->reply, true);
}

// Brings the tasks and notes of a newer reply into the kept overview, leaving the rest of that
// chat alone. It does nothing unless an overview is kept for the same company.
void IxaAgentService::_keepNewestTeamBoard(const Json& reply, qint64 scope) {
  if (!_lastTeamOverview || _lastTeamOverview->scope != scope) return;
  // Tasks and notes are the company's, whichever group a reply's overview is of.
  const Json* overview = JsonValues::objectAt(reply, "overview");
  // The kept reply is shared, so a copy is changed and then swapped in whole instead of editing it
  // under other holders.
  Json chat = *_lastTeamOverview->reply;
  bool newer = false;
  for (const char* list : {"tasks", "memories"}) {
    const Json* records = overview ? JsonValues::arrayAt(*overview, list) : nullptr;
    // The list inside the reply's overview comes first, and one at the top level is the fallback.
    // A list found in neither place, or equal to the kept one, changes nothing.
    if (!records) records = JsonValues::arrayAt(reply, list);
    if (!records || chat.value(list, Json()) == *records) continue;
    chat[list] = *records;
    // The summary is derived from the tasks, so it must be rebuilt with them. The string_view
    // makes this a comparison of text, not of pointers.
    if (std::string_view(list) == "tasks") chat["tasks_summary"] = TeamOverviewBuilder::tasksSummary(*records);
    newer = true;
  }
  // No body hash: the next read is taken whole, whatever bytes it repeats.
  if (newer)
    _lastTeamOverview = LastTeamOverview{scope, _lastTeamOverview->fields, {}, WorkerFreed::shared(std::move(chat))};
}

// Prefers the server's last chat with the waiting items laid over it, but only if that chat is of
// the group asked for. Otherwise the overview is built from the local store.
Json IxaAgentService::_teamChatAfterWaitingWrite(qint64 groupId) {
  if (_teamSessionMayReachServer())
    if (std::optional<Json> last = _lastTeamChatWithOutbox(); last && idOf(*last, "active_group_id", 1) == groupId)
      return *last;
  return _buildLocalTeamOverview(groupId);
}

// Turns a write's outcome into the reply to give. Accepted and refused writes answer with their
// own reply, the first with the outbox applied. An uncertain one has its overview replaced by the
// last known chat, if there is one. Nothing is returned for a write still waiting, which tells the
// caller to go on locally.
std::optional<Json> IxaAgentService::_serverWordOn(const TeamWriteResult& written) const {
  if (written.outcome == TeamWriteResult::Outcome::Accepted) return _withOutboxInReply(written.reply);
  if (written.outcome == TeamWriteResult::Outcome::Uncertain) {
    Json reply = written.reply;
    if (std::optional<Json> shown = _lastTeamChatWithOutbox()) reply["overview"] = std::move(*shown);
    return reply;
  }
  if (written.outcome == TeamWriteResult::Outcome::Refused) return written.reply;
  return std::nullopt;
}

// Settles only the outbox side of a deletion. The callers take the record out of its list
// themselves right afterwards.
void IxaAgentService::_dropLocalRecordOfOutbox(TeamOutboxItem::Kind kind, qint64 scope, qint64 localId) {
  TeamOutboxItem* item = teamOutbox.carrying(kind, scope, localId);
  if (!item) return;
  // Not sent yet (or refused): it never reaches the server. On its way: the server's copy goes
  // too once it is known.
  if (item->state == TeamOutboxItem::State::Sending || item->state == TeamOutboxItem::State::Unsure)
    item->status = QStringLiteral("delete");
  else
    teamOutbox.remove(item->serial);
}

// A server task is offered to the server first, while one made here, or a negative id, goes
// straight to the local part. There a deletion, a new status or a change still waiting in the
// outbox each take their own way.
QCoro::Task<Json> IxaAgentService::updateTeamTask(QString status, qint64 taskId) {
  co_await _ensureLocalTeamStoreLoaded();
  const qint64 scope = _currentCompanyScopeKey();
  {
    // This block keeps the first lookup's pointer from being used after the wait, when the list
    // may have changed. The found record's own id is sent; if none was found, the id asked for is
    // sent as it is.
    bool madeHere = false;
    const Json* task = _teamRecord(_ensureCompanyLocalTasks(scope), taskId, &madeHere);
    // A task made here is not on the server yet: the change stays with it.
    if (taskId >= 0 && !(task && madeHere)) {
      if (std::optional<Json> answered = co_await _teamChangeOfServerRecord(TeamOutboxItem::Kind::TaskStatus,
                                                                           task ? idOf(*task) : taskId, status))
        co_return *answered;
    }
  }

  QList<Json>& tasks = _ensureCompanyLocalTasks(scope);
  bool madeHere = false;
  Json* task = _teamRecord(tasks, taskId, &madeHere);
  // Copied out now because the pointer leads into the list, and removing records would leave it
  // dangling.
  const qint64 localId = task ? idOf(*task) : 0;
  // A change of a server task waiting in the outbox is shown from there, to its author alone: the
  // copy kept here stays the server's.
  const bool waits = task && !madeHere && _waitsInOutbox(TeamOutboxItem::Kind::TaskStatus, scope, localId);
  if (task && !waits && deletes(status)) {
    if (madeHere) _dropLocalRecordOfOutbox(TeamOutboxItem::Kind::Task, scope, localId);
    const bool localOnly = madeHere;
    // Matches both id and origin, so deleting a local task 7 leaves a server task 7 in place, and
    // the other way round.
    tasks.removeIf([&](const Json& record) {
      return idOf(record) == localId && JsonValues::isTrue(record, TeamOutbox::kLocalOnly) == localOnly;
    });
  } else if (task && !waits) {
    // A status outside the three known ones falls back: "paused" is stored as "working".
    const bool known = std::find(std::begin(kTaskStatuses), std::end(kTaskStatuses), status) != std::end(kTaskStatuses);
    (*task)["status"] = (known ? status : QStringLiteral("working")).toStdString();
  }
  const QList<Json> snapshot = tasks;
  co_await _persistLocalTeamStore();
  const Json overview = _teamChatAfterWaitingWrite(_localActiveGroupId);
  // While the change waits, the local snapshot still has the server's old status, so the tasks and
  // their summary come from the overview instead. The snapshot serves if that has no task list.
  // The pointer leads into the overview, which lives until the reply is built.
  const Json* shownTasks = waits ? JsonValues::arrayAt(overview, "tasks") : nullptr;
  co_return Json{{"ok", true},
                 {"tasks", shownTasks ? *shownTasks : TeamCatalogues::arrayOf(snapshot)},
                 {"tasks_summary", shownTasks ? TeamOverviewBuilder::tasksSummary(*shownTasks) : _buildLocalTasksSummary(snapshot)},
                 {"overview", overview}};
}

// Saves a note, with its text serving as its identity: saving the same text again replaces the
// earlier note instead of adding another.
QCoro::Task<Json> IxaAgentService::saveTeamMemory(QString memoryText) {
  co_await _ensureLocalTeamStoreLoaded();
  const QString text = memoryText.trimmed();
  if (text.isEmpty()) co_return Json{{"ok", false}, {"message", "Escribe el dato o regla que @ixa debe recordar."}};
  const QString createdBy = ProfileService::instance().profile().friendlyUserName();
  const qint64 scope = _currentCompanyScopeKey();
  Json memory = {
      {"id", TeamCatalogues::nextId(_ensureCompanyLocalMemories(scope))},
      {"category", "general"},
      {"memory_text", text.toStdString()},
      {"customer_hint", ""},
      {"created_by", createdBy.toStdString()},
      {"created_at", Clock::instance().localDate().toString(QStringLiteral("dd/MM/yyyy")).toStdString()}};
  const qint64 localId = idOf(memory);
  // Compares without outer spaces or case, so "Cierre 20:00" and " cierre 20:00 " are one note.
  const auto sameText = [&](const Json& note) {
    return JsonValues::text(note, {"memory_text"}).trimmed().toLower() == text.toLower();
  };
  if (_teamSessionMayReachServer()) {
    if (std::optional<Json> answered = co_await _teamWriteOfLocalRecord(TeamOutboxItem::Kind::Note, memory))
      co_return *answered;
    // Saving a note again replaces it.
    _ensureCompanyLocalMemories(scope).removeIf([&](const Json& note) {
      // The new note is already in the list and matches its own text, so it is spared by id and
      // local mark. Without that, this step would remove it along with the older ones.
      return sameText(note) && !(idOf(note) == localId && JsonValues::isTrue(note, TeamOutbox::kLocalOnly));
    });
  } else {
    // Duplicates go before the new note is added; in the other order it would be removed too.
    _ensureCompanyLocalMemories(scope).removeIf(sameText);
    _ensureCompanyLocalMemories(scope).prepend(memory);
  }
  const QList<Json> snapshot = _ensureCompanyLocalMemories(scope);
  co_await _persistLocalTeamStore();
  co_return Json{{"ok", true},
                 {"memory", memory},
                 {"memories", TeamCatalogues::arrayOf(snapshot)},
                 {"overview", _teamChatAfterWaitingWrite(_localActiveGroupId)}};
}

// Follows the same path as a task's deletion: server notes are offered to the server first, and
// those made here are dropped locally along with their outbox item.
QCoro::Task<Json> IxaAgentService::deleteTeamMemory(qint64 memoryId) {
  co_await _ensureLocalTeamStoreLoaded();
  const qint64 scope = _currentCompanyScopeKey();
  {
    bool madeHere = false;
    const Json* note = _teamRecord(_ensureCompanyLocalMemories(scope), memoryId, &madeHere);
    if (memoryId >= 0 && !(note && madeHere)) {
      if (std::optional<Json> answered = co_await _teamChangeOfServerRecord(TeamOutboxItem::Kind::NoteDeletion,
                                                                           note ? idOf(*note) : memoryId, {}))
        co_return *answered;
    }
  }

  QList<Json>& memories = _ensureCompanyLocalMemories(scope);
  bool madeHere = false;
  const Json* note = _teamRecord(memories, memoryId, &madeHere);
  // As with a task: a deletion of a server note waiting in the outbox is shown from there.
  const bool waits = note && !madeHere && _waitsInOutbox(TeamOutboxItem::Kind::NoteDeletion, scope, idOf(*note));
  if (note && !waits) {
    // Taken before the removal, since the note pointer leads into the list being changed.
    const qint64 localId = idOf(*note);
    if (madeHere) _dropLocalRecordOfOutbox(TeamOutboxItem::Kind::Note, scope, localId);
    memories.removeIf([&](const Json& record) {
      return idOf(record) == localId && JsonValues::isTrue(record, TeamOutbox::kLocalOnly) == madeHere;
    });
  }
  const QList<Json> snapshot = memories;
  co_await _persistLocalTeamStore();
  const Json overview = _teamChatAfterWaitingWrite(_localActiveGroupId);
  // A deletion still waiting leaves the note in the local list, so the reply shows the overview's
  // notes, with the snapshot as fallback.
  const Json* shownNotes = waits ? JsonValues::arrayAt(overview, "memories") : nullptr;
  co_return Json{{"ok", true},
                 {"memories", shownNotes ? *shownNotes : TeamCatalogues::arrayOf(snapshot)},
                 {"overview", overview}};
}
