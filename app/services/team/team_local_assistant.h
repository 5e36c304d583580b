#pragma once
// The team chat's own assistant, used when the server cannot answer an "@ixa" command: the
// capability gate, the command router and every reply, as pure functions of the command, the
// group and what the caller read from the store, the business context and the clock.
#include <QList>
#include <QString>
#include <optional>

#include "core/json.h"
#include "services/context/sample_business_dataset.h"

namespace TeamLocalAssistant {

// The figures of the current establishment as the business context gives them.
struct Business {
  QString establishment;
  QString companyName;
  QString firstName;
  bool cashOpen = true;
  double expectedCash = 0;
  double initialFund = 0;
  double expensesToday = 0;
  double salesToday = 0;
  qint64 ticketsToday = 0;
  qint64 cashSessionId = 0;
  QList<CustomerDebt> debtors;
  QList<YapePayment> yapePayments;
  // Answering without the server: figures are marked as samples, changes to the business are
  // drafts, previews are local.
  bool offline = true;
  // The server was reached and did not take the command: it is not out of reach.
  bool serverDidNotTake = false;
};

// Commands the caller carries out itself before the reply can be written (they reach the server
// or the store).
enum class Route {
  Reply,     // the outcome is complete
  SaveNote,  // `argument` is the note
  ListNotes,
  CompleteTask,  // `number` is the task
  CreateTask,    // `argument` is the title, `persona` the assignee
  ListTasks,
};

struct Request {
  QString text;
  std::optional<Json> purchaseData;
  // The group the message was written in (the company's first group when it no longer exists).
  Json group;
  // The company's business notes, in store order.
  QList<Json> notes;
  Business business;
  // Every local message of the run, the user's command last.
  QList<Json> messages;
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
  Route route = Route::Reply;
  QString argument;
  qint64 number = 0;
  // The drawer's new state when the command opened or closed it.
  std::optional<bool> cashOpenAfter;
};

// The capability gate and the router; an outcome whose route is not Reply is finished by the
// caller with one of the replies below and then with `finish`.
Outcome answer(const Request& request);
// Adds the recalled notes and the work trace.
void finish(Outcome& outcome, const Request& request);

Outcome noteSaved(const QString& note, const Json& saveResult);
Outcome notesListed(const QList<Json>& notes, const QString& establishment);
Outcome taskCompleted(qint64 number, const Json& updateResult);
Outcome taskCreated(const QString& persona, const Json& saveResult);
Outcome tasksListed(const QList<Json>& tasks);

// The customer a payment question asks about: a DNI or RUC, a name, or "" for everybody.
QString extractCustomerFromPaymentPrompt(const QString& text);
// A ready-to-send collection reminder for one customer.
Json buildLocalCollectionDraft(const QString& customerText, const Business& business);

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
