#include "services/team/team_outbox_overlay.h"

#include <QHash>
#include <vector>

#include "core/worker_freed.h"
#include "services/team/team_catalogues.h"
#include "services/team/team_overview_builder.h"

namespace {

using State = TeamOutboxItem::State;
using TeamCatalogues::idOf;

bool isLocalOnly(const Json& record) { return JsonValues::isTrue(record, TeamOutbox::kLocalOnly); }

// Sets `key`; true when that changed the record.
bool put(Json& record, const char* key, Json value) {
  const auto present = record.find(key);
  if (present != record.end() && *present == value) return false;
  record[key] = std::move(value);
  return true;
}

// Shown ids of records made here are below 0: a server id is never taken for one.
bool showIdBelowZero(Json& record) { return isLocalOnly(record) && put(record, "id", -idOf(record)); }

struct Shaped {
  // Some record changed or went, or records were added.
  bool changed = false;
  // A task status changed, a task went or tasks were added (the summary no longer holds).
  bool countsChanged = false;
};

// One list of an overview (tasks, memories or messages) with the overlay's part: `ahead` put
// before the server's records, `behind` among them after the record each followed, `changes`
// applied to the server's records.
// Each change finds its record through one index, so the list is read once whatever it holds.
// A list that changed keeps only its objects; one that did not is left as it was.
Shaped shapeList(Json& overview, const char* key, const QList<Json>& ahead, const QList<Json>& behind,
                 const QList<const TeamOutboxItem*>& changes) {
  Shaped shaped;
  shaped.countsChanged = !ahead.isEmpty();
  const auto found = overview.find(key);
  Json::array_t none;
  Json::array_t& records = found != overview.end() && found->is_array() ? found->get_ref<Json::array_t&>() : none;

  QHash<qint64, QList<size_t>> positions;
  for (const TeamOutboxItem* item : changes) positions.insert(item->id, {});
  if (!positions.isEmpty()) {
    for (size_t at = 0; at < records.size(); ++at) {
      if (!records[at].is_object() || isLocalOnly(records[at])) continue;
      const auto named = positions.find(idOf(records[at]));
      if (named != positions.end()) named->append(at);
    }
  }
  std::vector<bool> gone;
  for (const TeamOutboxItem* item : changes) {
    QList<size_t>& at = positions[item->id];
    if (at.isEmpty()) continue;
    Json& target = records[at.first()];
    if (item->state == State::Refused) {
      shaped.changed |= put(target, TeamOutbox::kNotSent, item->refusal.toStdString());
      if (item->mayHaveArrived) shaped.changed |= put(target, TeamOutbox::kMayHaveArrived, true);
    } else if (item->deletes()) {
      if (gone.empty()) gone.resize(records.size());
      gone[at.first()] = true;
      at.removeFirst();
      shaped.changed = shaped.countsChanged = true;
    } else {
      shaped.changed |= put(target, "status", item->status.toStdString());
      shaped.changed |= put(target, TeamOutbox::kChangeWaits, true);
      // It went out and no answer came: it is looked up, not sent again.
      if (item->state == State::Unsure) shaped.changed |= put(target, TeamOutbox::kMayHaveArrived, true);
      shaped.countsChanged = true;
    }
  }
  for (Json& record : records)
    if (record.is_object()) shaped.changed |= showIdBelowZero(record);
  if (!shaped.changed && ahead.isEmpty() && behind.isEmpty()) return shaped;

  Json::array_t shown;
  shown.reserve(ahead.size() + records.size() + behind.size());
  for (Json record : ahead) {
    showIdBelowZero(record);
    shown.push_back(std::move(record));
  }
  for (size_t at = 0; at < records.size(); ++at)
    if (records[at].is_object() && (gone.empty() || !gone[at])) shown.push_back(std::move(records[at]));
  // A record made here follows the newest server record known when it was typed (the server's
  // ids, never a clock that may be minutes or hours off); one typed before any was known goes last.
  for (Json record : behind) {
    const Json* after = JsonValues::firstPresent(record, {TeamOutbox::kAfter});
    showIdBelowZero(record);
    auto at = shown.end();
    if (after && after->is_number_integer())
      while (at != shown.begin() && !isLocalOnly(*(at - 1)) && idOf(*(at - 1)) > after->get<qint64>()) --at;
    shown.insert(at, std::move(record));
  }
  overview[key] = std::move(shown);
  shaped.changed = true;
  return shaped;
}

// Whether the server's overview holds a record marked as made here (shown with its id below 0).
bool holdsLocalRecords(const Json& overview) {
  for (const char* key : {"tasks", "memories", "messages"}) {
    const Json* records = JsonValues::arrayAt(overview, key);
    if (!records) continue;
    for (const Json& record : *records)
      if (record.is_object() && isLocalOnly(record)) return true;
  }
  return false;
}

}  // namespace

Json TeamOutboxOverlay::applied(Json overview, bool fromServer) const {
  if (!overview.is_object()) return overview;
  QList<const TeamOutboxItem*> taskChanges;
  QList<const TeamOutboxItem*> noteChanges;
  for (const TeamOutboxItem& item : changes)
    (item.kind == TeamOutboxItem::Kind::TaskStatus ? taskChanges : noteChanges).append(&item);
  QList<Json> groupMessages;
  if (fromServer) {
    const qint64 groupId = idOf(overview, "active_group_id", 1);
    for (const Json& message : messages)
      if (idOf(message, "group_id", 1) == groupId) groupMessages.append(message);
  }
  const Shaped shapedTasks = shapeList(overview, "tasks", fromServer ? tasks : QList<Json>(), {}, taskChanges);
  shapeList(overview, "memories", fromServer ? notes : QList<Json>(), {}, noteChanges);
  shapeList(overview, "messages", {}, groupMessages, {});
  if (shapedTasks.countsChanged) {
    const Json* shownTasks = JsonValues::arrayAt(overview, "tasks");
    overview["tasks_summary"] = TeamOverviewBuilder::tasksSummary(shownTasks ? *shownTasks : Json::array());
  }
  return overview;
}

std::shared_ptr<const Json> TeamOutboxOverlay::applied(std::shared_ptr<const Json> overview) const {
  const bool leavesAsIs = tasks.isEmpty() && notes.isEmpty() && messages.isEmpty() && changes.isEmpty();
  if (leavesAsIs && !holdsLocalRecords(*overview)) return overview;
  return WorkerFreed::shared(applied(*overview, true));
}
