#include "services/team/local_team_store.h"

#include <QHash>
#include <QSet>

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
// Groups whose tasks are kept: as many as groups are.
constexpr qsizetype kTaskGroups = kGroupsOrRoutines;
// One list's records together, so the four lists stay well under half a megabyte.
constexpr qsizetype kListBytes = 96 * 1024;

// Whether one more record of the server's list fits; tasks are counted per group and state, and
// only for so many groups.
class MirrorBounds {
 public:
  explicit MirrorBounds(const char* section)
      : _tasks(qstrcmp(section, "tasks") == 0), _limit(qstrcmp(section, "memories") == 0 ? kNotes : kGroupsOrRoutines) {}

  bool admits(const Json& record) {
    qsizetype* count = &_kept;
    qsizetype limit = _limit;
    const qint64 group = _tasks ? TeamCatalogues::idOf(record, "group_id", 0) : 0;
    if (_tasks) {
      if (!_taskGroups.contains(group) && _taskGroups.size() >= kTaskGroups) return false;
      const bool done = JsonValues::text(record, {"status"}) == QStringLiteral("done");
      count = &(done ? _done : _open)[group];
      limit = done ? kDoneTasksPerGroup : kOpenTasksPerGroup;
    }
    const qsizetype bytes = JsonValues::dumpUtf8(record).size();
    if (*count >= limit || bytes > kRecordBytes || _bytes + bytes > kListBytes) return false;
    ++*count;
    _bytes += bytes;
    if (_tasks) _taskGroups.insert(group);
    return true;
  }

 private:
  bool _tasks;
  qsizetype _limit;
  qsizetype _kept = 0;
  qsizetype _bytes = 0;
  QHash<qint64, qsizetype> _open;
  QHash<qint64, qsizetype> _done;
  QSet<qint64> _taskGroups;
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
    // A server's outsized set-up is used for the session but not kept.
    if (JsonValues::dumpUtf8(it.value()).size() > kRecordBytes) continue;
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
