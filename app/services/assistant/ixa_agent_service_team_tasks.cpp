#include "core/clock.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/session/profile_service.h"
#include "services/team/team_catalogues.h"

namespace {

using TeamCatalogues::idOf;

const QString kTaskStatuses[] = {QStringLiteral("working"), QStringLiteral("needs_input"), QStringLiteral("done")};

void removeWithId(QList<Json>& records, qint64 id) {
  records.removeIf([&](const Json& record) { return idOf(record) == id; });
}

}  // namespace

QCoro::Task<Json> IxaAgentService::saveTeamTask(QString assigneePersona, qint64 groupId, QString title,
                                                qint64 sourceMessageId) {
  co_await _ensureLocalTeamStoreLoaded();
  const QString trimmedTitle = title.trimmed();
  if (trimmedTitle.isEmpty()) co_return Json{{"ok", false}, {"message", "Escribe el título de la tarea."}};
  const qint64 taskGroupId = groupId >= 1 ? groupId : _localActiveGroupId;
  const QString createdBy = ProfileService::instance().profile().friendlyUserName();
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
    _queuePendingTeamWork(PendingTeamWork::Kind::Task, idOf(task));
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
  const Json fields = {{"task_id", taskId}, {"status", status.toStdString()}};
  if (std::optional<Json> answered = co_await _teamChange(TeamCalls::updateTask(), fields, TeamMirror::OverviewElseTasks)) {
    co_return *answered;
  }

  QList<Json>& tasks = _ensureCompanyLocalTasks(_currentCompanyScopeKey());
  // A task the server holds gets the change later; a pending one goes out as it is then.
  const qsizetype known = TeamCatalogues::indexOfId(tasks, taskId);
  if (known >= 0 && !JsonValues::isTrue(tasks.at(known), "pending") && _teamSessionMayReachServer())
    _queuePendingTeamWork(PendingTeamWork::Kind::TaskStatus, taskId, status);
  if (status == QStringLiteral("delete") || status == QStringLiteral("deleted")) {
    removeWithId(tasks, taskId);
  } else if (const qsizetype at = TeamCatalogues::indexOfId(tasks, taskId); at >= 0) {
    const bool known = std::find(std::begin(kTaskStatuses), std::end(kTaskStatuses), status) != std::end(kTaskStatuses);
    tasks[at]["status"] = (known ? status : QStringLiteral("working")).toStdString();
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
    _queuePendingTeamWork(PendingTeamWork::Kind::Note, idOf(memory));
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
  const Json fields = {{"memory_id", memoryId}};
  if (std::optional<Json> answered =
          co_await _teamChange(TeamCalls::deleteMemory(), fields, TeamMirror::OverviewElseMemories)) {
    co_return *answered;
  }

  QList<Json>& memories = _ensureCompanyLocalMemories(_currentCompanyScopeKey());
  const qsizetype known = TeamCatalogues::indexOfId(memories, memoryId);
  if (known >= 0 && !JsonValues::isTrue(memories.at(known), "pending") && _teamSessionMayReachServer())
    _queuePendingTeamWork(PendingTeamWork::Kind::NoteDeletion, memoryId);
  removeWithId(memories, memoryId);
  const QList<Json> snapshot = memories;
  co_await _persistLocalTeamStore();
  co_return Json{{"ok", true},
                 {"memories", TeamCatalogues::arrayOf(snapshot)},
                 {"overview", _buildLocalTeamOverview(_localActiveGroupId)}};
}
