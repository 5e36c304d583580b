#include "core/clock.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/session/profile_service.h"
#include "services/team/team_catalogues.h"

namespace {

using TeamCatalogues::idOf;

const QString kTaskStatuses[] = {QStringLiteral("working"), QStringLiteral("needs_input"), QStringLiteral("done")};

}  // namespace

QCoro::Task<Json> IxaAgentService::saveTeamTask(QString assigneePersona, qint64 groupId, QString title,
                                                qint64 sourceMessageId) {
  co_await _ensureLocalTeamStoreLoaded();
  const QString trimmedTitle = title.trimmed();
  if (trimmedTitle.isEmpty()) co_return Json{{"ok", false}, {"message", "Escribe el título de la tarea."}};
  const qint64 taskGroupId = groupId >= 1 ? groupId : _localActiveGroupId;
  const QString createdBy = ProfileService::instance().profile().friendlyUserName();
  // A message made here has no id on the server yet.
  sourceMessageId = std::max<qint64>(0, sourceMessageId);
  const Json fields = _teamTaskFields(taskGroupId, trimmedTitle, QStringLiteral("working"), assigneePersona,
                                      sourceMessageId, createdBy);
  if (std::optional<Json> answered = co_await _teamChange(TeamCalls::saveTask(), fields, TeamMirror::OverviewElseTasks)) {
    co_return *answered;
  }

  const qint64 scope = _currentCompanyScopeKey();
  const QList<Json>& groups = _ensureCompanyLocalGroups(scope);
  const qsizetype groupAt = TeamCatalogues::indexOfId(groups, taskGroupId);
  const Json& group = groups.at(groupAt >= 0 ? groupAt : 0);
  QList<Json>& tasks = _ensureCompanyLocalTasks(scope);
  Json task = {
      {"id", TeamCatalogues::nextId(tasks)},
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
    _markPendingTeamRecord(task);
    _queueTeamWork(TeamOutboxItem::Kind::Task, idOf(task));
  }
  tasks.prepend(task);
  const QList<Json> snapshot = tasks;
  co_await _persistLocalTeamStore();
  co_return Json{{"ok", true},
                 {"task", task},
                 {"tasks", TeamCatalogues::arrayOf(snapshot)},
                 {"tasks_summary", _buildLocalTasksSummary(snapshot)},
                 {"overview", _buildLocalTeamOverview(_localActiveGroupId)}};
}

QCoro::Task<Json> IxaAgentService::updateTeamTask(QString status, qint64 taskId) {
  co_await _ensureLocalTeamStoreLoaded();
  const qint64 scope = _currentCompanyScopeKey();
  // A task made here is not on the server yet: the change stays with it.
  if (taskId >= 0) {
    const Json fields = {{"task_id", taskId}, {"status", status.toStdString()}};
    if (std::optional<Json> answered =
            co_await _teamChange(TeamCalls::updateTask(), fields, TeamMirror::OverviewElseTasks)) {
      co_return *answered;
    }
  }

  QList<Json>& tasks = _ensureCompanyLocalTasks(scope);
  bool madeHere = false;
  Json* task = _teamRecord(tasks, taskId, &madeHere);
  const qint64 localId = task ? idOf(*task) : 0;
  if (task && !madeHere && _teamSessionMayReachServer())
    _queueTeamWork(TeamOutboxItem::Kind::TaskStatus, localId, status);
  if (task && (status == QStringLiteral("delete") || status == QStringLiteral("deleted"))) {
    if (madeHere) {
      if (const TeamOutboxItem* item = teamOutbox.carrying(TeamOutboxItem::Kind::Task, scope, localId))
        teamOutbox.remove(item->serial);
    }
    const bool localOnly = madeHere;
    tasks.removeIf([&](const Json& record) {
      return idOf(record) == localId && JsonValues::isTrue(record, TeamOutbox::kLocalOnly) == localOnly;
    });
  } else if (task) {
    const bool known = std::find(std::begin(kTaskStatuses), std::end(kTaskStatuses), status) != std::end(kTaskStatuses);
    (*task)["status"] = (known ? status : QStringLiteral("working")).toStdString();
  }
  const QList<Json> snapshot = tasks;
  co_await _persistLocalTeamStore();
  co_return Json{{"ok", true},
                 {"tasks", TeamCatalogues::arrayOf(snapshot)},
                 {"tasks_summary", _buildLocalTasksSummary(snapshot)},
                 {"overview", _buildLocalTeamOverview(_localActiveGroupId)}};
}

QCoro::Task<Json> IxaAgentService::saveTeamMemory(QString memoryText) {
  co_await _ensureLocalTeamStoreLoaded();
  const QString text = memoryText.trimmed();
  if (text.isEmpty()) co_return Json{{"ok", false}, {"message", "Escribe el dato o regla que @ixa debe recordar."}};
  const QString createdBy = ProfileService::instance().profile().friendlyUserName();
  if (std::optional<Json> answered = co_await _teamChange(
          TeamCalls::saveMemory(), _teamMemoryFields(text, createdBy), TeamMirror::OverviewElseMemories)) {
    co_return *answered;
  }

  QList<Json>& memories = _ensureCompanyLocalMemories(_currentCompanyScopeKey());
  Json memory = {
      {"id", TeamCatalogues::nextId(memories)},
      {"category", "general"},
      {"memory_text", text.toStdString()},
      {"customer_hint", ""},
      {"created_by", createdBy.toStdString()},
      {"created_at", Clock::instance().localDate().toString(QStringLiteral("dd/MM/yyyy")).toStdString()}};
  if (_teamSessionMayReachServer()) {
    _markPendingTeamRecord(memory);
    _queueTeamWork(TeamOutboxItem::Kind::Note, idOf(memory));
  }
  // Saving a note again replaces it.
  memories.removeIf(
      [&](const Json& note) { return JsonValues::text(note, {"memory_text"}).trimmed().toLower() == text.toLower(); });
  memories.prepend(memory);
  const QList<Json> snapshot = memories;
  co_await _persistLocalTeamStore();
  co_return Json{{"ok", true},
                 {"memory", memory},
                 {"memories", TeamCatalogues::arrayOf(snapshot)},
                 {"overview", _buildLocalTeamOverview(_localActiveGroupId)}};
}

QCoro::Task<Json> IxaAgentService::deleteTeamMemory(qint64 memoryId) {
  co_await _ensureLocalTeamStoreLoaded();
  const qint64 scope = _currentCompanyScopeKey();
  if (memoryId >= 0) {
    const Json fields = {{"memory_id", memoryId}};
    if (std::optional<Json> answered =
            co_await _teamChange(TeamCalls::deleteMemory(), fields, TeamMirror::OverviewElseMemories)) {
      co_return *answered;
    }
  }

  QList<Json>& memories = _ensureCompanyLocalMemories(scope);
  bool madeHere = false;
  if (const Json* note = _teamRecord(memories, memoryId, &madeHere)) {
    const qint64 localId = idOf(*note);
    if (madeHere) {
      if (const TeamOutboxItem* item = teamOutbox.carrying(TeamOutboxItem::Kind::Note, scope, localId))
        teamOutbox.remove(item->serial);
    } else if (_teamSessionMayReachServer()) {
      _queueTeamWork(TeamOutboxItem::Kind::NoteDeletion, localId);
    }
    memories.removeIf([&](const Json& record) {
      return idOf(record) == localId && JsonValues::isTrue(record, TeamOutbox::kLocalOnly) == madeHere;
    });
  }
  const QList<Json> snapshot = memories;
  co_await _persistLocalTeamStore();
  co_return Json{{"ok", true},
                 {"memories", TeamCatalogues::arrayOf(snapshot)},
                 {"overview", _buildLocalTeamOverview(_localActiveGroupId)}};
}
