/*
 * Keeps, per company scope, the lists from which a team overview can be built locally, and
 * refreshes them from overview payloads. The ensure methods hand out references into shared maps,
 * seeding empty groups and routines with defaults. Building drops other authors' pending work and
 * lays the outbox over the result. Syncing runs the other way, from payload to maps, then writes
 * the store.
 */
#include "services/assistant/ixa_agent_service.h"
#include "services/session/profile_service.h"
#include "services/team/local_team_store.h"
#include "services/team/team_catalogues.h"
#include "services/team/team_overview_builder.h"

namespace {

// A copied list replaces the company's list only when it holds at least one record.
void replaceWhenAny(QMap<qint64, QList<Json>>& lists, qint64 scope, const Json& array, const char* section) {
  // The empty first argument means no record of the current list is carried over, unlike tasks and
  // memories in the sync below.
  QList<Json> records = LocalTeamStore::mirrored({}, array, section);
  if (!records.isEmpty()) lists.insert(scope, std::move(records));
}

}  // namespace

QList<Json>& IxaAgentService::_ensureCompanyLocalGroups(qint64 scope) {
  // Indexing creates the entry for a new scope, so the returned reference edits the stored list
  // itself.
  QList<Json>& groups = teamGroups[scope];
  if (groups.isEmpty()) groups = TeamCatalogues::defaultGroups();
  return groups;
}

QList<Json>& IxaAgentService::_ensureCompanyLocalRoutines(qint64 scope) {
  if (teamRoutines.value(scope).isEmpty()) {
    // Default routines are derived from the groups, so this call seeds those first if they are
    // empty.
    teamRoutines.insert(scope, TeamCatalogues::defaultRoutines(_ensureCompanyLocalGroups(scope)));
  }
  return teamRoutines[scope];
}

QList<Json>& IxaAgentService::_ensureCompanyLocalTasks(qint64 scope) { return teamTasks[scope]; }

QList<Json>& IxaAgentService::_ensureCompanyLocalMemories(qint64 scope) { return teamMemories[scope]; }

Json IxaAgentService::_buildLocalTasksSummary(const QList<Json>& tasks) {
  return TeamOverviewBuilder::tasksSummary(tasks);
}

Json IxaAgentService::_buildLocalLibraryItems(qint64 scope) {
  return TeamOverviewBuilder::libraryItems(_visibleLocalTeamMessages(), _ensureCompanyLocalGroups(scope));
}

Json IxaAgentService::_buildLocalTeamOverview(std::optional<qint64> groupId) {
  const qint64 scope = _currentCompanyScopeKey();
  QList<Json>& groups = _ensureCompanyLocalGroups(scope);
  const QList<Json>& routines = _ensureCompanyLocalRoutines(scope);
  // Inserted only when missing, so a config already synced for this scope is kept.
  if (!teamConfigs.contains(scope)) teamConfigs.insert(scope, _defaultCompanyIxaConfigFor(scope));
  // Every local overview puts the company's eye look back on the mascot.
  applyCompanyIxaThemeFromMap(teamConfigs.value(scope));
  return _withOutbox(
      TeamOverviewBuilder::build({ProfileService::instance().profile(), teamConfigs.value(scope), groups, routines,
                                  _withoutOthersTeamWork(_ensureCompanyLocalTasks(scope)),
                                  _withoutOthersTeamWork(_ensureCompanyLocalMemories(scope)),
                                  _visibleLocalTeamMessages(), _localActiveGroupId, groupId}),
      false);
}

// Sections are independent: one that is absent leaves its map untouched, and a payload that is no
// object changes and writes nothing.
void IxaAgentService::_syncLocalFromOverviewPayload(const Json& overview) {
  if (!overview.is_object()) return;
  const qint64 scope = _currentCompanyScopeKey();
  if (const Json* config = JsonValues::objectAt(overview, "company_ixa_config")) {
    teamConfigs.insert(scope, *config);
    applyCompanyIxaThemeFromMap(*config);
  }
  if (const Json* groups = JsonValues::arrayAt(overview, "groups")) {
    replaceWhenAny(teamGroups, scope, *groups, "groups");
  }
  if (const Json* routines = JsonValues::arrayAt(overview, "routines")) {
    replaceWhenAny(teamRoutines, scope, *routines, "routines");
  }
  // Work still waiting for the server stays.
  if (const Json* tasks = JsonValues::arrayAt(overview, "tasks")) {
    // Unlike groups and routines, an empty array is applied here too, so finished server tasks can
    // disappear.
    teamTasks.insert(scope, LocalTeamStore::mirrored(teamTasks.value(scope), *tasks, "tasks"));
  }
  if (const Json* memories = JsonValues::arrayAt(overview, "memories")) {
    teamMemories.insert(scope, LocalTeamStore::mirrored(teamMemories.value(scope), *memories, "memories"));
  }
  _writeLocalTeamStore();
}
