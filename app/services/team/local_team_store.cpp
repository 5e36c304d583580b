#include "services/team/local_team_store.h"

#include "services/team/team_catalogues.h"

namespace {

// Scope keys are positive decimal ints; anything else names no company.
qint64 scopeOf(const std::string& key) { return JsonValues::parseInteger(QString::fromStdString(key)).value_or(0); }

void mergeLists(const Json& stored, const char* section, QMap<qint64, QList<Json>>& into) {
  const Json* entries = JsonValues::objectAt(stored, section);
  if (!entries) return;
  for (auto it = entries->begin(); it != entries->end(); ++it) {
    const qint64 scope = scopeOf(it.key());
    if (scope <= 0 || !it.value().is_array()) continue;
    into.insert(scope, TeamCatalogues::objectsOf(it.value()));
  }
}

Json encodeLists(const QMap<qint64, QList<Json>>& lists) {
  Json section = Json::object();
  for (auto it = lists.begin(); it != lists.end(); ++it) {
    section[QString::number(it.key()).toStdString()] = TeamCatalogues::arrayOf(it.value());
  }
  return section;
}

}  // namespace

void LocalTeamStore::merge(const QString& stored) {
  const std::optional<Json> parsed = JsonValues::parseObject(stored);
  if (!parsed) return;
  if (const Json* entries = JsonValues::objectAt(*parsed, "configs")) {
    for (auto it = entries->begin(); it != entries->end(); ++it) {
      const qint64 scope = scopeOf(it.key());
      if (scope > 0 && it.value().is_object()) configs.insert(scope, it.value());
    }
  }
  mergeLists(*parsed, "groups", groups);
  mergeLists(*parsed, "routines", routines);
  mergeLists(*parsed, "tasks", tasks);
  mergeLists(*parsed, "memories", memories);
}

QString LocalTeamStore::encode() const {
  Json stored = Json::object();
  Json configSection = Json::object();
  for (auto it = configs.begin(); it != configs.end(); ++it) {
    configSection[QString::number(it.key()).toStdString()] = it.value();
  }
  stored["configs"] = std::move(configSection);
  stored["groups"] = encodeLists(groups);
  stored["routines"] = encodeLists(routines);
  stored["tasks"] = encodeLists(tasks);
  stored["memories"] = encodeLists(memories);
  return QString::fromUtf8(JsonValues::dumpUtf8(stored));
}
