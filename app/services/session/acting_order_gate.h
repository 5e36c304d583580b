#pragma once
// The one road of a press that may act on the business (every chat text, whatever its words; a
// form's command, a team write, a routine run, a confirm, a clearing). Each press gets an id and
// goes on the wire at most once: once it may have been taken (BackendReply::mayHaveBeenTaken) it is
// never sent again nor done locally instead, and what became of it is read back from the server.
// Only a press the server provably did not take may go again, under the same id.
//
//   const qint64 press = ActingOrderGate::instance().press();
//   const BackendReply reply = co_await ActingOrderGate::instance().send(press, request);
//   if (reply.takenWithoutWord())
//     outcome = co_await ActingOrderGate::instance().resolve(lookUpInTheServersState, reply.mayStillRun);
#include "services/session/backend_request.h"

#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

class ActingOrderGate : public QObject {
  Q_OBJECT

 public:
  // What became of an order whose answer was lost.
  enum class Outcome { Done, NotDone, Unknown };
  // Reads the server's state: true when it holds the order's effect, false when it does not,
  // nothing when it could not be read.
  using LookUp = std::function<QCoro::Task<std::optional<bool>>()>;

  static ActingOrderGate& instance();

  // A fresh id for one press of a control that acts.
  qint64 press() { return ++_lastPress; }
  // Sends the press's order once on the wire (the network layer may not repeat it either). A press
  // that may already have been taken (see BackendReply::mayHaveBeenTaken) sends nothing: it comes
  // back failed, taken and without word. Only a press provably not taken may go again.
  QCoro::Task<BackendReply> send(qint64 press, BackendRequest request);
  // Says the order is uncertain, then reads the server's state once. An order that may still run
  // (see BackendReply::mayStillRun) and is not there yet stays unknown: it may come true later.
  QCoro::Task<Outcome> resolve(LookUp lookUp, bool mayStillRun);

  // A chat text that orders a change (a form's command, or the same typed or spoken) rather than
  // asks a question.
  static bool isActingChatOrder(const QString& text);
  // Whether a text's own words ask ("¿cuánto vendimos?", "cuanto vendimos hoy", "@ixa qué falta"): a
  // question mark, or an opening question word. Alone it decides nothing that acts.
  static bool readsAsQuestion(const QString& text);

  // What the user hears while an uncertain order is looked up.
  static QString checkingText() { return QStringLiteral("No sé si se guardó; lo estoy comprobando…"); }

  void resetForTests() { _spent.clear(); }

 signals:
  // An order's answer was lost and the server is being asked what became of it.
  void checking(const QString& text);

 private:
  ActingOrderGate() = default;

  qint64 _lastPress = 0;
  // Presses that reached the server, or may have.
  QSet<qint64> _spent;
};
