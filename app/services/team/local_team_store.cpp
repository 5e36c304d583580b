#include "services/team/local_team_store.h"

#include <QHash>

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

constexpr qsizetype kOpenTasksPerGroup = 200;
constexpr qsizetype kDoneTasksPerGroup = 20;
constexpr qsizetype kNotes = 300;
constexpr qsizetype kGroupsOrRoutines = 100;
constexpr qsizetype kRecordBytes = 16 * 1024;

// Whether one more record of the server's list fits; tasks are counted per group and state.
class MirrorBounds {
 public:
  explicit MirrorBounds(const char* section)
      : _tasks(qstrcmp(section, "tasks") == 0), _limit(qstrcmp(section, "memories") == 0 ? kNotes : kGroupsOrRoutines) {}

  bool admits(const Json& record) {
    qsizetype* count = &_kept;
    qsizetype limit = _limit;
    if (_tasks) {
      const bool done = JsonValues::text(record, {"status"}) == QStringLiteral("done");
      count = &(done ? _done : _open)[TeamCatalogues::idOf(record, "group_id", 0)];
      limit = done ? kDoneTasksPerGroup : kOpenTasksPerGroup;
    }
    if (*count >= limit || JsonValues::dumpUtf8(record).size() > kRecordBytes) return false;
    ++*count;
    return true;
  }

 private:
  bool _tasks;
  qsizetype _limit;
  qsizetype _kept = 0;
  QHash<qint64, qsizetype> _open;
  QHash<qint64, qsizetype> _done;
};

}  // namespace

QList<Json> LocalTeamStore::mirrored(const QList<Json>& local, const Json& incoming, const char* section) {
  QList<Json> records;
  for (const Json& record : local) {
    if (JsonValues::isTrue(record, "pending")) records.append(record);
  }
  MirrorBounds bounds(section);
  for (const Json& record : incoming) {
    if (record.is_object() && bounds.admits(record)) records.append(record);
  }
  return records;
}

bool LocalTeamStore::merge(const QString& stored) {
  const std::optional<Json> parsed = JsonValues::parseObject(stored);
  if (!parsed) return true;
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
  return mergeOutbox(*parsed);
}

bool LocalTeamStore::mergeOutbox(const Json& stored) {
  const auto section = stored.find("outbox");
  return section == stored.end() || outbox.read(*section);
}

void LocalTeamStore::encodeOutbox(Json& stored) const {
  if (!outbox.items().isEmpty()) stored["outbox"] = outbox.toJson();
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
  encodeOutbox(stored);
  return QString::fromUtf8(JsonValues::dumpUtf8(stored));
}
