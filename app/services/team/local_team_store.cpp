/*
 * Turns one stored JSON text into the team containers and back, and limits what a server list may
 * add to them. merge() walks the text section by section, writes what is usable straight into the
 * caller's containers, which the struct holds by reference, and collects the rest through lose();
 * unreadableNotice() turns that list into a Spanish sentence. encode() writes the same sections
 * from the same containers, so a section added to one needs its counterpart in the other.
 * mirrored() stands apart: it returns a new list and touches no container.
 */
#include "services/team/local_team_store.h"

#include <QHash>
#include <algorithm>
#include <QSet>

#include "services/team/team_catalogues.h"

namespace {

// Section keys (company scopes, groups) are positive decimal ints; anything else names none.
qint64 numberOf(const std::string& key) { return JsonValues::parseInteger(QString::fromStdString(key)).value_or(0); }

using Unreadable = LocalTeamStore::Unreadable;

// Adds lost entries of a section to what could not be read; a section lost whole stays whole.
void lose(QList<Unreadable>& lost, const char* section, qsizetype entries) {
  // A section has at most one entry in the list, and 0 is not a count but the mark of a section
  // lost whole, so it absorbs later additions: 2 then 3 gives 5, while 2 then 0, or 0 then 3, ends
  // at 0.
  for (Unreadable& part : lost) {
    if (part.section != QLatin1String(section)) continue;
    part.entries = part.entries == 0 || entries == 0 ? 0 : part.entries + entries;
    return;
  }
  lost.append({QString::fromLatin1(section), entries});
}

void mergeLists(const Json& stored, const char* section, QMap<qint64, QList<Json>>& into, QList<Unreadable>& lost) {
  const auto found = stored.find(section);
  if (found == stored.end()) return;
  if (!found->is_object()) return lose(lost, section, 0);
  for (auto it = found->begin(); it != found->end(); ++it) {
    const qint64 scope = numberOf(it.key());
    if (scope <= 0 || !it.value().is_array()) {
      lose(lost, section, 0);
      continue;
    }
    // Only objects survive objectsOf(), so the difference in size is the number of damaged
    // elements: an array of 5 with one string in it keeps 4 and reports 1. The insert replaces the
    // scope's list in memory, even when no element was usable.
    QList<Json> records = TeamCatalogues::objectsOf(it.value());
    if (records.size() < qsizetype(it.value().size())) lose(lost, section, qsizetype(it.value().size()) - records.size());
    into.insert(scope, std::move(records));
  }
}

// How a section is named to the user: whole, one entry, several.
struct SectionWords {
  const char* section;
  const char* whole;
  const char* one;
  const char* many;
};
// The first column must equal the key given to lose(): a lost section without a row here would be
// left out of the notice with no error.
const SectionWords kSectionWords[] = {
    {"configs", "el diseño del equipo", "diseño de empresa", "diseños de empresa"},
    {"groups", "los grupos", "grupo", "grupos"},
    {"routines", "los envíos automáticos", "envío automático", "envíos automáticos"},
    {"tasks", "los pendientes", "pendiente", "pendientes"},
    {"memories", "las notas", "nota", "notas"},
    {"outbox", "el trabajo sin enviar", "trabajo sin enviar", "trabajos sin enviar"},
    {"newest_messages", "lo último leído de los chats", "chat leído", "chats leídos"},
};

// Spanish enumeration: three items give "a, b y c", two give "a y b", a single one stands alone.
QString joinedWithY(const QStringList& items) {
  if (items.size() < 2) return items.join(QString());
  return QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" y ") + items.last();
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
// Measured on the record's JSON text in UTF-8. Six records of this size fill a list's 96 KiB
// exactly.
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

  // A refusal leaves the totals as they were, so a smaller record further down the list can still
  // get in. Among records that compete for the same room, the earlier one wins.
  bool admits(const Json& record) {
    qsizetype* count = &_kept;
    qsizetype limit = _limit;
    const qint64 group = _tasks ? TeamCatalogues::idOf(record, "group_id", 0) : 0;
    if (_tasks) {
      // A group takes up a place only once one of its tasks is admitted. When all places are
      // taken, groups already in may still add tasks, and only new groups are refused.
      if (!_taskGroups.contains(group) && _taskGroups.size() >= kTaskGroups) return false;
      const bool done = JsonValues::text(record, {"status"}) == QStringLiteral("done");
      // The pointer into the hash stays valid because nothing is inserted into that hash before
      // the increment below. A group's first task starts from the 0 that [] creates.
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
  // The bounds start after the pending records, which are neither counted nor measured, so a long
  // server list cannot push unsent work out.
  MirrorBounds bounds(section);
  for (const Json& record : incoming) {
    if (record.is_object() && bounds.admits(record)) records.append(record);
  }
  return records;
}

QList<LocalTeamStore::Unreadable> LocalTeamStore::merge(const QString& stored) {
  const std::optional<Json> parsed = JsonValues::parseObject(stored);
  if (!parsed) return {{QString(), 0}};
  QList<Unreadable> lost;
  if (const auto entries = parsed->find("configs"); entries != parsed->end()) {
    if (!entries->is_object()) lose(lost, "configs", 0);
    // The object test is part of the loop condition because it.key() throws on an iterator over
    // anything but an object.
    for (auto it = entries->begin(); entries->is_object() && it != entries->end(); ++it) {
      const qint64 scope = numberOf(it.key());
      if (scope > 0 && it.value().is_object())
        configs.insert(scope, it.value());
      else
        lose(lost, "configs", 1);
    }
  }
  mergeLists(*parsed, "groups", groups, lost);
  mergeLists(*parsed, "routines", routines, lost);
  mergeLists(*parsed, "tasks", tasks, lost);
  mergeLists(*parsed, "memories", memories, lost);
  mergeOutbox(*parsed, lost);
  mergeNewestMessages(*parsed, lost);
  return lost;
}

void LocalTeamStore::mergeNewestMessages(const Json& stored, QList<Unreadable>& lost) {
  const auto section = stored.find("newest_messages");
  if (section == stored.end()) return;
  if (!section->is_object()) return lose(lost, "newest_messages", 0);
  for (auto scopeEntry = section->begin(); scopeEntry != section->end(); ++scopeEntry) {
    const qint64 scope = numberOf(scopeEntry.key());
    if (scope <= 0 || !scopeEntry.value().is_object()) {
      lose(lost, "newest_messages", 0);
      continue;
    }
    // Stored ids are joined with those in memory instead of replacing them: 95 stored against 120
    // in memory leaves 120, and groups absent from the text keep what they had.
    QMap<qint64, qint64>& seen = newestMessages[scope];
    for (auto group = scopeEntry.value().begin(); group != scopeEntry.value().end(); ++group) {
      const qint64 id = numberOf(group.key());
      // Fractions are refused, and so are unsigned numbers too large for qint64, since the
      // conversion makes them negative.
      if (id <= 0 || !group.value().is_number_integer() || group.value().get<qint64>() < 0) {
        lose(lost, "newest_messages", 1);
        continue;
      }
      // What this run saw already may be newer.
      seen.insert(id, std::max(seen.value(id, 0), group.value().get<qint64>()));
    }
  }
}

void LocalTeamStore::mergeOutbox(const Json& stored, QList<Unreadable>& lost) {
  const auto section = stored.find("outbox");
  // read() does the filling, and its true ends the matter. Below, the entries are parsed a second
  // time only to count those that fromJson() rejects.
  if (section == stored.end() || outbox.read(*section)) return;
  if (!section->is_array()) return lose(lost, "outbox", 0);
  lose(lost, "outbox", std::count_if(section->begin(), section->end(),
                                     [](const Json& entry) { return !TeamOutboxItem::fromJson(entry); }));
}

// Meant for a list with at least one entry, as the sentence names what was lost. Configs lost
// whole and 3 tasks give "el diseño del equipo y 3 pendientes"; an entry with an empty section
// stands for the whole text and settles the answer at once.
QString LocalTeamStore::unreadableNotice(const QList<Unreadable>& unreadable) {
  QStringList named;
  for (const Unreadable& part : unreadable) {
    if (part.section.isEmpty()) {
      return QStringLiteral("No pude leer los datos guardados del equipo (grupos, envíos automáticos, pendientes, notas "
                            "y trabajo sin enviar). Guardé una copia aparte y el equipo sigue con lo que tiene el "
                            "servidor.");
    }
    for (const SectionWords& words : kSectionWords) {
      if (part.section != QLatin1String(words.section)) continue;
      named.append(part.entries == 0 ? QString::fromUtf8(words.whole)
                                     : QString::number(part.entries) + QLatin1Char(' ') +
                                           QString::fromUtf8(part.entries == 1 ? words.one : words.many));
    }
  }
  return QStringLiteral("No pude leer parte de los datos guardados del equipo: %1. Conservé todo lo demás y guardé "
                        "una copia aparte.")
      .arg(joinedWithY(named));
}

QString LocalTeamStore::unkeptNotice(const QString& folder) {
  return QStringLiteral("No se pudo guardar en este equipo lo último del equipo (pendientes, notas y trabajo sin "
                        "enviar): se conserva mientras Ixa siga abierto. Revisa que se pueda escribir en la carpeta "
                        "«%1».")
      .arg(folder);
}

void LocalTeamStore::encodeOutbox(Json& stored) const {
  // An empty outbox leaves no section behind, which mergeOutbox() takes as nothing to read and not
  // as a loss.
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
  // encodeLists() applies no bounds of its own: the server's records get theirs in mirrored(),
  // before they are put in these maps.
  stored["groups"] = encodeLists(groups);
  stored["routines"] = encodeLists(routines);
  stored["tasks"] = encodeLists(tasks);
  stored["memories"] = encodeLists(memories);
  encodeOutbox(stored);
  Json newest = Json::object();
  for (auto scope = newestMessages.begin(); scope != newestMessages.end(); ++scope) {
    // This local hides the member of the same name. QMap runs in ascending key order, so when a
    // scope has more than 100 groups the ones written are those with the lowest ids.
    Json groups = Json::object();
    for (auto group = scope->begin(); group != scope->end() && qsizetype(groups.size()) < kGroupsOrRoutines; ++group)
      groups[QString::number(group.key()).toStdString()] = group.value();
    newest[QString::number(scope.key()).toStdString()] = std::move(groups);
  }
  stored["newest_messages"] = std::move(newest);
  return QString::fromUtf8(JsonValues::dumpUtf8(stored));
}
