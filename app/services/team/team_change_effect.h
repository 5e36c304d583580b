#pragma once
// What a team change leaves in the server's overview, so that a change whose answer was lost is
// looked up there instead of being sent again or done locally: a record holding the saved values,
// a record that was not there before, a record gone, a group's chat cleared, a reaction, a preview
// issued or discarded, or a routine's run: its message, written for the signed-in user after the
// newest one seen before the run went out. Each is matched on every field the change sets, and by
// the server's own ids, never by a clock.
#include "core/json.h"

#include <QList>
#include <QString>
#include <optional>

struct TeamChangeEffect {
  // Unreadable: no overview shows it, so a lost answer stays uncertain.
  enum class Kind { Unreadable, Record, NewRecord, RecordGone, ChatCleared, Reaction, Voucher, Message };
  Kind kind = Kind::Unreadable;
  // The overview's list that shows it: "groups", "routines" or "messages".
  QString list;
  qint64 id = 0;
  // The group whose overview is read (0: any).
  qint64 groupId = 0;
  // Record and NewRecord: values it holds. Voucher: the mark it gets ("emitted" or "cancelled").
  Json values = Json::object();
  // Record: the values the record held before the change (empty when unknown). Only a record that
  // still holds every one of them shows the change was not made: any other value may be a later
  // change by someone else.
  Json before = Json::object();
  // NewRecord: the ids the list held before. ChatCleared: the group's messages known before.
  QList<qint64> knownIds;
  // Reaction: the emoji, whose reaction, and whether it is there after the change.
  QString emoji;
  QString person;
  bool present = true;
  // Message: its text, its routine in `id`, and the newest message id of the group seen before it
  // went out (none when no read of the group's chat ever worked).
  QString text;
  std::optional<qint64> seenUpTo;

  static TeamChangeEffect record(const QString& list, qint64 id, Json values, Json before = Json::object());
  static TeamChangeEffect newRecord(const QString& list, QList<qint64> knownIds, Json values);
  static TeamChangeEffect recordGone(const QString& list, qint64 id);
  static TeamChangeEffect chatCleared(qint64 groupId, QList<qint64> knownMessageIds);
  static TeamChangeEffect reaction(qint64 groupId, qint64 messageId, const QString& emoji, const QString& person,
                                   bool present);
  static TeamChangeEffect voucher(qint64 groupId, qint64 messageId, qint64 salePrevId, const QString& mark);
  // The run of routine `routineId`, which writes `command` in the group.
  static TeamChangeEffect routineRun(qint64 groupId, qint64 routineId, const QString& command,
                                     std::optional<qint64> seenUpTo);

  // Whether `overview` shows the change: nothing when it cannot tell (a field the server does not
  // show, a record gone meanwhile, a new record unlike the one made, a run's message missing or
  // not written for the signed-in user). False only where that kind of effect would show.
  std::optional<bool> heldIn(const Json& overview) const;
  // The id of the record a NewRecord or the message a Message found in `overview`, 0 when none.
  qint64 foundIn(const Json& overview) const;

  bool operator==(const TeamChangeEffect& other) const = default;
};
