#pragma once
// The team chat's own assistant, used when the server cannot answer an "@ixa" command: the
// capability gate, the command router and every reply, as pure functions of the command, the
// group and what the caller read from the store, the business context and the clock.
#include <QList>
#include <QString>
#include <optional>

#include "core/json.h"

namespace TeamLocalAssistant {

struct Request {
  QString text;
  std::optional<Json> purchaseData;
  // The group the message was written in (the company's first group when it no longer exists).
  Json group;
  // The company's business notes, in store order.
  QList<Json> notes;
};

struct Outcome {
  QString text;
  Json payload;
  QString actionType;
  qint64 credits = 0;
  QString persona;
  QString senderName;
  QString senderRole;
  // The group does not allow what was asked: the reply carries no notes and no trace.
  bool capabilityBlocked = false;
};

Outcome answer(const Request& request);

// The group capability a message that calls the assistant needs.
QString detectRequiredCapability(bool hasPurchaseData, const QString& text);
// At most two notes that share a word of four or more letters with the message, in store order.
QList<Json> matchLocalMemories(const QList<Json>& notes, const QString& text);
// Who answered, whom it coordinated with and the steps it took.
Json buildLocalWorkTrace(const QString& actionType, const QString& groupPersona, const QList<Json>& recalledNotes,
                         const QString& replyPersona);
// The reply record, tied to the command it answers by `reply_to_id`.
Json replyMessage(const Outcome& outcome, qint64 groupId, qint64 commandId, const QString& time);

}  // namespace TeamLocalAssistant
