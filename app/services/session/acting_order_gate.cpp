#include "services/session/acting_order_gate.h"

#include "core/ecma_pattern.h"
#include "services/session/usage_statistics.h"

#include <QRegularExpression>

ActingOrderGate& ActingOrderGate::instance() {
  static ActingOrderGate* gate = new ActingOrderGate;
  return *gate;
}

QCoro::Task<BackendReply> ActingOrderGate::send(qint64 press, BackendRequest request) {
  if (_spent.contains(press)) {
    BackendReply repeated;
    repeated.failure = QStringLiteral("this order already went out");
    repeated.mayHaveBeenTaken = true;
    co_return repeated;
  }
  // Spent before it leaves: a second send of the press while this one is out goes nowhere.
  _spent.insert(press);
  request.once();
  BackendReply reply = co_await request.send();
  // Provably not taken (no connection, or a server that says it took nothing): the press may go again.
  if (!reply.mayHaveBeenTaken) _spent.remove(press);
  co_return reply;
}

QCoro::Task<ActingOrderGate::Outcome> ActingOrderGate::resolve(LookUp lookUp, bool mayStillRun) {
  emit checking(checkingText());
  const std::optional<bool> held = co_await lookUp();
  if (!held || (!*held && mayStillRun)) co_return Outcome::Unknown;
  co_return *held ? Outcome::Done : Outcome::NotDone;
}

bool ActingOrderGate::isActingChatOrder(const QString& text) { return UsageStatistics::isActingCommand(text); }

bool ActingOrderGate::readsAsQuestion(const QString& text) {
  if (text.contains(QLatin1Char('?')) || text.contains(QChar(0x00BF))) return true;
  // Unmarked, a question opens with its word; "como", "cuando" and "que" also open orders.
  static const QRegularExpression opening = EcmaPattern::compile(
      QString::fromUtf8("^(?:[@\uFF20]\\s*ixa\\S*[\\s,:]*)?(?:qué|cuánt[oa]s?|cuant[oa]s?|cómo|cuál(?:es)?|cual(?:es)?|"
                        "quién(?:es)?|quien(?:es)?|dónde|donde|cuándo)(?![A-Za-z\u00C0-\u00FF])"),
      EcmaPattern::Flag::IgnoreCase);
  return opening.match(text.trimmed()).hasMatch();
}
