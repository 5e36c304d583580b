/*
 * Keeps the line of team writes, its stored JSON form and the marks shown on records. add numbers
 * an item and puts it last as Pending; nextToSend hands out a copy, and the caller reports back by
 * serial through setState or remove. Refused items stay in the same list but are passed over until
 * retry adds them anew. toJson and read carry the list across runs, with read placing stored items
 * ahead of those already added in this run.
 */
#include "services/team/team_outbox.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Indexed by Kind: toJson picks the name by the enum's value and kindNamed casts the position
// back, so the order here must match the enum (3 is "task_status" and Kind::TaskStatus). Renaming
// one makes items already stored under the old name unreadable.
constexpr std::array<const char*, 6> kKindNames = {"message", "task", "note", "task_status", "note_deletion", "change"};

std::optional<TeamOutboxItem::Kind> kindNamed(const QString& name) {
  for (size_t at = 0; at < kKindNames.size(); ++at)
    if (name == QLatin1String(kKindNames[at])) return static_cast<TeamOutboxItem::Kind>(at);
  return std::nullopt;
}

}  // namespace

// Scope, branch and author keep their defaults here; the caller fills them in, since nextToSend
// matches on scope and author.
TeamOutboxItem TeamOutboxItem::change(TeamCall call, Json fields, TeamMirror mirror, TeamChangeEffect effect) {
  TeamOutboxItem item;
  item.kind = Kind::Change;
  item.liveOnly = true;
  item.live = LiveCall{std::move(call), std::move(fields), mirror, std::move(effect)};
  return item;
}

// The kind is tested first because a Task or Note can also carry the status "delete", and that
// item is still a creation.
bool TeamOutboxItem::deletes() const {
  return kind == Kind::NoteDeletion ||
         (kind == Kind::TaskStatus && (status == QStringLiteral("delete") || status == QStringLiteral("deleted")));
}

// Message, Task and Note give an empty effect, and so does a Change, whose own effect is in
// `live`. A deleting status must be caught before the last return, which would otherwise describe
// it as a task with status "delete".
TeamChangeEffect TeamOutboxItem::changeEffect() const {
  if (kind == Kind::NoteDeletion) return TeamChangeEffect::recordGone(QStringLiteral("memories"), id);
  if (kind != Kind::TaskStatus) return {};
  if (deletes()) return TeamChangeEffect::recordGone(QStringLiteral("tasks"), id);
  return TeamChangeEffect::record(QStringLiteral("tasks"), id, {{"status", status.toStdString()}},
                                  before.is_object() ? before : Json::object());
}

Json TeamOutboxItem::toJson() const {
  Json stored = {{"serial", serial},
                 {"kind", kKindNames[static_cast<size_t>(kind)]},
                 {"scope", scope},
                 {"establishment_id", establishmentId},
                 {"author", author.toStdString()},
                 {"refused", state == State::Refused},
                 {"id", id}};
  // Written while it is out: should the application close now, it may have arrived.
  if (state == State::Sending || state == State::Unsure) stored["on_its_way"] = true;
  // Cut off while it is out, it may still arrive.
  if (state == State::Sending || mayStillRun) stored["may_still_run"] = true;
  if (before.is_object()) stored["before"] = before;
  if (!status.isEmpty()) stored["status"] = status.toStdString();
  if (seenUpTo) stored["seen_up_to"] = *seenUpTo;
  if (kind == Kind::Message) stored["record"] = record;
  if (state == State::Refused) stored["refusal"] = refusal.toStdString();
  if (state == State::Refused) stored["may_have_arrived"] = mayHaveArrived;
  if (liveOnly) stored["command"] = true;
  return stored;
}

// Kind, serial, scope and id are required, and for a Message its record too; lacking one, the
// whole item is given up. The other fields fall back to defaults.
std::optional<TeamOutboxItem> TeamOutboxItem::fromJson(const Json& stored) {
  if (!stored.is_object()) return std::nullopt;
  TeamOutboxItem item;
  const std::optional<Kind> kind = kindNamed(JsonValues::text(stored, {"kind"}));
  const Json* serial = JsonValues::firstPresent(stored, {"serial"});
  const Json* scope = JsonValues::firstPresent(stored, {"scope"});
  const Json* id = JsonValues::firstPresent(stored, {"id"});
  // A change is never kept, so a stored one cannot be sent.
  if (!kind || *kind == Kind::Change || !serial || !serial->is_number_integer() || !scope || !scope->is_number_integer() || !id ||
      !id->is_number_integer())
    return std::nullopt;
  item.kind = *kind;
  item.serial = serial->get<qint64>();
  item.scope = scope->get<qint64>();
  item.id = id->get<qint64>();
  item.establishmentId = JsonValues::integer(stored, {"establishment_id"}, 0);
  item.author = JsonValues::text(stored, {"author"});
  if (const Json* seen = JsonValues::firstPresent(stored, {"seen_up_to"}); seen && seen->is_number_integer())
    item.seenUpTo = seen->get<qint64>();
  item.status = JsonValues::text(stored, {"status"});
  // Sending is not restored as such. An item stored while out has both "on_its_way" and
  // "may_still_run", so it comes back Unsure with mayStillRun set; "refused" wins over both.
  item.state = JsonValues::isTrue(stored, "refused")      ? State::Refused
               : JsonValues::isTrue(stored, "on_its_way") ? State::Unsure
                                                          : State::Pending;
  item.refusal = JsonValues::text(stored, {"refusal"});
  // Stored before the flag was: its words told it apart.
  const Json* arrived = JsonValues::firstPresent(stored, {"may_have_arrived"});
  item.mayHaveArrived = item.state == State::Refused && (arrived ? JsonValues::isTrue(stored, "may_have_arrived")
                                                                 : item.refusal.startsWith(QStringLiteral("No sé si llegó")));
  item.mayStillRun = JsonValues::isTrue(stored, "may_still_run");
  if (const Json* before = JsonValues::objectAt(stored, "before")) item.before = *before;
  item.liveOnly = item.kind == Kind::Message && JsonValues::isTrue(stored, "command");
  if (item.kind == Kind::Message) {
    const Json* record = JsonValues::objectAt(stored, "record");
    if (!record) return std::nullopt;
    item.record = *record;
  }
  return item;
}

// Older changes of the same task that are Sending or Unsure stay, because they may already have
// reached the server. The state is forced to Pending, but refusal and the two arrival flags are
// kept as passed, which is why retry clears them first.
qint64 TeamOutbox::add(TeamOutboxItem item) {
  if (item.kind == Kind::TaskStatus)
    _items.removeIf([&](const TeamOutboxItem& older) {
      return older.kind == Kind::TaskStatus && older.scope == item.scope && older.id == item.id && older.author == item.author &&
             (older.state == State::Pending || older.state == State::Refused);
    });
  item.serial = ++_lastSerial;
  item.state = State::Pending;
  _items.append(std::move(item));
  return _lastSerial;
}

// Unsure items are handed out as well, so the caller has to look at the state. A Sending item is
// skipped, not waited for: asking again while one is out returns the item behind it.
std::optional<TeamOutboxItem> TeamOutbox::nextToSend(qint64 scope, const QString& author) const {
  for (const TeamOutboxItem& item : _items)
    if (item.scope == scope && item.author == author && (item.state == State::Pending || item.state == State::Unsure))
      return item;
  return std::nullopt;
}

// Unlike nextToSend, this counts an item that is Sending.
bool TeamOutbox::holdsWaiting(qint64 scope, const QString& author) const {
  return std::any_of(_items.begin(), _items.end(), [&](const TeamOutboxItem& item) {
    return item.scope == scope && item.author == author && item.state != State::Refused;
  });
}

void TeamOutbox::retry(qint64 serial) {
  TeamOutboxItem* item = bySerial(serial);
  if (!item || item->state != State::Refused) return;
  // Copied before remove, which destroys the item the pointer refers to. The copy gets a new
  // serial from add, so the old one finds nothing afterwards.
  TeamOutboxItem again = *item;
  remove(serial);
  again.refusal.clear();
  again.mayHaveArrived = false;
  again.mayStillRun = false;
  add(std::move(again));
}

// An omitted refusal clears the earlier one, and mayHaveArrived holds only together with Refused.
// Setting Refused may also drop older refused items, so pointers into the list must not be used
// after it.
void TeamOutbox::setState(qint64 serial, State state, const QString& refusal, bool mayHaveArrived) {
  for (TeamOutboxItem& item : _items)
    if (item.serial == serial) {
      item.state = state;
      item.refusal = refusal;
      item.mayHaveArrived = state == State::Refused && mayHaveArrived;
    }
  if (state != State::Refused) return;
  qsizetype refused = std::count_if(_items.begin(), _items.end(),
                                    [](const TeamOutboxItem& item) { return item.state == State::Refused; });
  // Walks from the oldest, and the count falls only at refused items. With 51 refused, the first
  // test is 51 > 50 and removes that one; the next is 50 > 50 and keeps the rest. The limit is
  // shared by all scopes and authors.
  _items.removeIf([&](const TeamOutboxItem& item) { return item.state == State::Refused && refused-- > kRefusedKept; });
}

void TeamOutbox::remove(qint64 serial) {
  _items.removeIf([&](const TeamOutboxItem& item) { return item.serial == serial; });
}

// The first match in line order, or null. The pointer holds only until the list is changed.
const TeamOutboxItem* TeamOutbox::carrying(Kind kind, qint64 scope, qint64 id) const {
  const auto found = std::find_if(_items.begin(), _items.end(), [&](const TeamOutboxItem& item) {
    return item.kind == kind && item.scope == scope && item.id == id;
  });
  return found == _items.end() ? nullptr : &*found;
}

TeamOutboxItem* TeamOutbox::carrying(Kind kind, qint64 scope, qint64 id) {
  // as_const selects the const overload; without it this function would call itself.
  return const_cast<TeamOutboxItem*>(std::as_const(*this).carrying(kind, scope, id));
}

TeamOutboxItem* TeamOutbox::bySerial(qint64 serial) {
  const auto found =
      std::find_if(_items.begin(), _items.end(), [&](const TeamOutboxItem& item) { return item.serial == serial; });
  return found == _items.end() ? nullptr : &*found;
}

// A command is stored only once Refused, and a Change not even then.
Json TeamOutbox::toJson() const {
  Json stored = Json::array();
  for (const TeamOutboxItem& item : _items)
    if (!item.liveOnly || (item.kind == Kind::Message && item.state == State::Refused)) stored.push_back(item.toJson());
  return stored;
}

bool TeamOutbox::read(const Json& stored) {
  // Leaves the current items untouched when the stored value is not a list.
  if (!stored.is_array()) return false;
  // What was stored is older than anything done in this run before the store could be read.
  const QList<TeamOutboxItem> madeMeanwhile = std::exchange(_items, {});
  // Counting restarts from the largest stored serial, so this run's items are renumbered behind
  // the stored ones: with 3 and 7 stored, items made as 1 and 2 become 8 and 9. Serials given out
  // before the read no longer identify them.
  _lastSerial = 0;
  bool whole = true;
  for (const Json& entry : stored) {
    std::optional<TeamOutboxItem> item = TeamOutboxItem::fromJson(entry);
    if (!item) {
      // One unreadable entry is skipped and reported through the result; the others are still
      // taken.
      whole = false;
      continue;
    }
    _lastSerial = std::max(_lastSerial, item->serial);
    _items.append(std::move(*item));
  }
  std::stable_sort(_items.begin(), _items.end(),
                   [](const TeamOutboxItem& a, const TeamOutboxItem& b) { return a.serial < b.serial; });
  for (const TeamOutboxItem& item : madeMeanwhile) {
    const State state = item.state;
    // add resets the state to Pending, so it is put back afterwards. Going through add also lets a
    // task status made in this run replace a stored one of the same author that is Pending or
    // Refused.
    setState(add(item), state, item.refusal, item.mayHaveArrived);
  }
  return whole;
}

// The order of the tests decides when several keys are present: uncertainty wins over "not sent",
// and that over "answered here" and "waiting". A may-have-arrived record with the reason "corte"
// reads " · No sé si llegó: corte".
QString TeamOutbox::markOf(const Json& record) {
  if (!record.is_object()) return {};
  if (JsonValues::isTrue(record, kMayHaveArrived)) {
    const QString unsure = QStringLiteral("No sé si llegó");
    const QString reason = JsonValues::text(record, {kNotSent}).trimmed();
    // Its reason may say already what is not known (whether a run ran).
    return QStringLiteral(" · ") + (reason.startsWith(QStringLiteral("No sé si")) ? reason
                                    : reason.isEmpty()                              ? unsure
                                                                                    : unsure + QStringLiteral(": ") + reason);
  }
  // Presence of the key is enough, so an empty reason still gives " · No enviado".
  if (record.contains(kNotSent)) {
    const QString reason = JsonValues::text(record, {kNotSent}).trimmed();
    return QStringLiteral(" · No enviado") + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
  }
  if (JsonValues::isTrue(record, kAnsweredHere)) return QStringLiteral(" · Respuesta solo de este equipo");
  if (JsonValues::isTrue(record, kLocalOnly) || JsonValues::isTrue(record, kChangeWaits))
    return QStringLiteral(" · 🕓 Sin enviar");
  return {};
}

// A record that mentions the assistant counts only while kLocalOnly is true; for others, having
// kNotSent suffices.
bool TeamOutbox::isSetAside(const Json& record) {
  return record.is_object() && record.contains(kNotSent) &&
         (JsonValues::isTrue(record, kLocalOnly) || !JsonValues::isTrue(record, "mentions_ixa"));
}

bool TeamOutbox::maySendAgain(const Json& record) {
  return isSetAside(record) && !JsonValues::isTrue(record, kMayHaveArrived) && !JsonValues::isTrue(record, kAnsweredHere);
}
