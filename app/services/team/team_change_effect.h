#pragma once
// What a team change leaves in the server's overview, so that a change whose answer was lost is
// looked up there instead of being sent again or done locally: a record holding the saved values,
// a record that was not there before, a record gone, a group's chat cleared, a reaction, a preview
// issued or discarded, or a message newer than the newest one seen before the change went out.
// Each is matched on every field the change sets, and by the server's own ids, never by a clock.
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
  // Reaction: the emoji, whose reaction, and whether it is there after the change. Message: its
  // author's name in `person`, the newest id seen before in `id`.
  QString emoji;
  QString person;
  bool present = true;
  // Message: its text.
  QString text;

  static TeamChangeEffect record(const QString& list, qint64 id, Json values, Json before = Json::object());
  static TeamChangeEffect newRecord(const QString& list, QList<qint64> knownIds, Json values);
  static TeamChangeEffect recordGone(const QString& list, qint64 id);
  static TeamChangeEffect chatCleared(qint64 groupId, QList<qint64> knownMessageIds);
  static TeamChangeEffect reaction(qint64 groupId, qint64 messageId, const QString& emoji, const QString& person,
                                   bool present);
  static TeamChangeEffect voucher(qint64 groupId, qint64 messageId, qint64 salePrevId, const QString& mark);
  // `seenUpTo`: the newest message id of the group known before the change went out.
  static TeamChangeEffect message(qint64 groupId, qint64 seenUpTo, const QString& text, const QString& person);

  // Whether `overview` shows the change: nothing when it cannot tell (a field the server does not
  // show, a record gone meanwhile, a new record unlike the one made, a run's message missing).
  // False only where that kind of effect would show.
  std::optional<bool> heldIn(const Json& overview) const;
  // The id of the record a NewRecord found in `overview`, 0 when none.
  qint64 foundIn(const Json& overview) const;

  bool operator==(const TeamChangeEffect& other) const = default;
};
