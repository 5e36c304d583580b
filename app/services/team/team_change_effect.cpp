#include "services/team/team_change_effect.h"

#include "services/team/team_catalogues.h"

#include <algorithm>

namespace {

using TeamCatalogues::idOf;

const Json* listIn(const Json& overview, const QString& list) {
  return JsonValues::arrayAt(overview, list.toStdString().c_str());
}

const Json* recordIn(const Json& records, qint64 id) {
  for (const Json& record : records)
    if (record.is_object() && idOf(record) == id) return &record;
  return nullptr;
}

// Values compare by their text, as the server may write a number as text or a flag as 0 and 1;
// lists item by item, objects on every key the change sets.
bool sameValue(const Json& held, const Json& wanted) {
  if (wanted.is_object()) {
    if (!held.is_object()) return false;
    for (auto it = wanted.begin(); it != wanted.end(); ++it) {
      const auto found = held.find(it.key());
      if (found == held.end() || !sameValue(*found, it.value())) return false;
    }
    return true;
  }
  if (wanted.is_array()) {
    if (!held.is_array() || held.size() != wanted.size()) return false;
    for (std::size_t at = 0; at < wanted.size(); ++at)
      if (!sameValue(held[at], wanted[at])) return false;
    return true;
  }
  const QString heldText = JsonValues::textForm(held);
  if (wanted.is_boolean()) return heldText == (wanted.get<bool>() ? QStringLiteral("1") : QStringLiteral("0")) ||
                                  heldText == JsonValues::textForm(wanted);
  return heldText == JsonValues::textForm(wanted);
}

// Whether `record` holds every value the change set; nothing when the server does not show one.
std::optional<bool> holdsValues(const Json& record, const Json& values) {
  for (auto it = values.begin(); it != values.end(); ++it) {
    const Json* held = JsonValues::firstPresent(record, {it.key().c_str()});
    if (!held) return std::nullopt;
    if (!sameValue(*held, it.value())) return false;
  }
  return true;
}

// Whose reactions hold `person` for `emoji`, in the object form or the list form of a payload.
bool reacts(const Json& message, const QString& emoji, const QString& person) {
  const Json* payload = JsonValues::objectAt(message, "payload");
  const Json* reactions = payload ? JsonValues::objectAt(*payload, "reactions") : nullptr;
  if (!reactions) return false;
  const auto found = reactions->find(emoji.toStdString());
  if (found == reactions->end()) return false;
  if (found->is_object()) return found->contains(person.toStdString());
  if (!found->is_array()) return false;
  return std::any_of(found->begin(), found->end(), [&](const Json& entry) {
    const Json* uid = entry.is_object() ? JsonValues::firstPresent(entry, {"uid"}) : nullptr;
    return uid && QStringLiteral("u") + JsonValues::textForm(*uid) == person;
  });
}

// The run's messages in `records`: written for the signed-in user the overview names (by id: a
// name is the routine's sender, whoever ran it), under its routine and group when the server says
// which, with its words, after the newest message seen before it. With nothing seen before, only
// one such message tells it: two may be an earlier run's and this one's.
QList<qint64> runsIn(const Json& overview, const Json& records, const TeamChangeEffect& run) {
  const Json* me = JsonValues::firstPresent(overview, {"current_user_id"});
  if (!me) return {};
  const auto names = [](const Json& message, const char* key, qint64 wanted) {
    const Json* held = JsonValues::firstPresent(message, {key});
    return !held || JsonValues::textForm(*held) == QString::number(wanted);
  };
  QList<qint64> found;
  for (const Json& message : records) {
    if (!message.is_object() || (run.seenUpTo && idOf(message) <= *run.seenUpTo)) continue;
    const Json* author = JsonValues::firstPresent(message, {"sender_user_id"});
    if (!author || JsonValues::textForm(*author) != JsonValues::textForm(*me)) continue;
    if (JsonValues::text(message, {"message_text"}) != run.text || !names(message, "routine_id", run.id) ||
        (run.groupId > 0 && !names(message, "group_id", run.groupId)))
      continue;
    found.append(idOf(message));
  }
  if (!run.seenUpTo && found.size() != 1) return {};
  return found;
}

}  // namespace

TeamChangeEffect TeamChangeEffect::record(const QString& list, qint64 id, Json values, Json before) {
  TeamChangeEffect effect;
  effect.kind = Kind::Record;
  effect.list = list;
  effect.id = id;
  effect.values = std::move(values);
  effect.before = std::move(before);
  return effect;
}

TeamChangeEffect TeamChangeEffect::newRecord(const QString& list, QList<qint64> knownIds, Json values) {
  TeamChangeEffect effect;
  effect.kind = Kind::NewRecord;
  effect.list = list;
  effect.knownIds = std::move(knownIds);
  effect.values = std::move(values);
  return effect;
}

TeamChangeEffect TeamChangeEffect::recordGone(const QString& list, qint64 id) {
  TeamChangeEffect effect;
  effect.kind = Kind::RecordGone;
  effect.list = list;
  effect.id = id;
  return effect;
}

TeamChangeEffect TeamChangeEffect::chatCleared(qint64 groupId, QList<qint64> knownMessageIds) {
  TeamChangeEffect effect;
  effect.kind = Kind::ChatCleared;
  effect.list = QStringLiteral("messages");
  effect.groupId = groupId;
  effect.knownIds = std::move(knownMessageIds);
  return effect;
}

TeamChangeEffect TeamChangeEffect::reaction(qint64 groupId, qint64 messageId, const QString& emoji,
                                            const QString& person, bool present) {
  TeamChangeEffect effect;
  effect.kind = Kind::Reaction;
  effect.list = QStringLiteral("messages");
  effect.groupId = groupId;
  effect.id = messageId;
  effect.emoji = emoji;
  effect.person = person;
  effect.present = present;
  return effect;
}

TeamChangeEffect TeamChangeEffect::voucher(qint64 groupId, qint64 messageId, qint64 salePrevId, const QString& mark) {
  TeamChangeEffect effect;
  effect.kind = Kind::Voucher;
  effect.list = QStringLiteral("messages");
  effect.groupId = groupId;
  effect.id = messageId;
  effect.values = {{"sale_prev_id", salePrevId}, {"mark", mark.toStdString()}};
  return effect;
}

TeamChangeEffect TeamChangeEffect::routineRun(qint64 groupId, qint64 routineId, const QString& command,
                                              std::optional<qint64> seenUpTo) {
  TeamChangeEffect effect;
  effect.kind = Kind::Message;
  effect.list = QStringLiteral("messages");
  effect.groupId = groupId;
  effect.id = routineId;
  effect.text = command;
  effect.seenUpTo = seenUpTo;
  return effect;
}

std::optional<bool> TeamChangeEffect::heldIn(const Json& overview) const {
  if (kind == Kind::Unreadable) return std::nullopt;
  const Json* records = listIn(overview, list);
  if (!records) return std::nullopt;
  switch (kind) {
    case Kind::Record: {
      // A record gone meanwhile says nothing about whether this change reached it.
      const Json* record = recordIn(*records, id);
      if (!record) return std::nullopt;
      const std::optional<bool> held = holdsValues(*record, values);
      if (held != false) return held;
      if (!before.empty() && holdsValues(*record, before) == true) return false;
      return std::nullopt;
    }
    case Kind::NewRecord: {
      if (foundIn(overview) > 0) return true;
      // A new record that differs in a field (one the server trims or cases, say) may still be
      // this one: only a list with nothing new shows it was not made.
      const bool anyNew = std::any_of(records->begin(), records->end(), [&](const Json& record) {
        return record.is_object() && !knownIds.contains(idOf(record));
      });
      if (anyNew) return std::nullopt;
      return false;
    }
    case Kind::RecordGone:
      return recordIn(*records, id) == nullptr;
    case Kind::ChatCleared:
      return std::none_of(records->begin(), records->end(), [&](const Json& message) {
        return message.is_object() && idOf(message, "group_id") == groupId && knownIds.contains(idOf(message)) &&
               !JsonValues::isTrue(message, "is_chat_cleared");
      });
    case Kind::Reaction: {
      const Json* message = recordIn(*records, id);
      if (!message) return std::nullopt;
      return reacts(*message, emoji, person) == present;
    }
    case Kind::Voucher: {
      const qint64 salePrevId = JsonValues::integer(values, {"sale_prev_id"}, 0);
      for (const Json& message : *records) {
        const Json* payload = message.is_object() ? JsonValues::objectAt(message, "payload") : nullptr;
        const Json* voucher = payload ? JsonValues::objectAt(*payload, "voucher") : nullptr;
        if (!voucher || !((id > 0 && idOf(message) == id) || (salePrevId > 0 && idOf(*voucher, "sale_prev_id") == salePrevId)))
          continue;
        return JsonValues::isTrue(*voucher, JsonValues::text(values, {"mark"}).toStdString().c_str());
      }
      return std::nullopt;
    }
    case Kind::Message:
      // The server's assistant does the work, and may do it before the message is in the chat or
      // without it: no message says nothing.
      if (!runsIn(overview, *records, *this).isEmpty()) return true;
      return std::nullopt;
    case Kind::Unreadable:
      break;
  }
  return std::nullopt;
}

qint64 TeamChangeEffect::foundIn(const Json& overview) const {
  const Json* records = kind == Kind::NewRecord || kind == Kind::Message ? listIn(overview, list) : nullptr;
  if (!records) return 0;
  if (kind == Kind::Message) {
    const QList<qint64> runs = runsIn(overview, *records, *this);
    return runs.isEmpty() ? 0 : *std::max_element(runs.begin(), runs.end());
  }
  for (const Json& record : *records)
    if (record.is_object() && !knownIds.contains(idOf(record)) && holdsValues(record, values) == true) return idOf(record);
  return 0;
}
