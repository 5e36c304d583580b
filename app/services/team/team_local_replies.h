#pragma once
// The local assistant's replies, one function per command, as pure functions of the command's
// texts and the business figures. Internal to the team assistant.
#include <initializer_list>

#include "core/ecma_pattern.h"
#include "services/team/team_local_assistant.h"

namespace TeamLocalAssistant {

struct Sender {
  const char* persona;
  const char* name;
  const char* role;
};

Outcome outcomeFrom(const Sender& sender, const QString& actionType, qint64 credits, QString text, Json payload);
// Patterns come from EcmaPattern::compile, compiled once where they are used.
bool matches(const QRegularExpression& pattern, const QString& text);
bool containsAny(const QString& text, std::initializer_list<const char*> words);
// An amount as the replies write it (1,234.50), 0.00 for a value that is not finite.
QString money(double amount);
// The note that marks sample figures on the local path; empty when a server answers.
QString sampleNote(const Business& business);
// A pattern group that takes a whole amount as a person types it ("1,120.50", "1.120,50", "1 250",
// "2 mil"), for TypedAmount::read.
QString amountPattern();
// An amount a command states: the text typed for it (empty when none) and its value, none when
// that text is not an amount.
struct StatedAmount {
  QString typed;
  std::optional<double> value;
  bool unreadable() const { return !typed.isEmpty() && !value; }
};
// Group 1 of the first match.
StatedAmount amountAfter(const QRegularExpression& pattern, const QString& text);
// The total a command states: after "por", "total", "monto" or "S/", else before "soles".
StatedAmount statedTotal(const QString& text);
// A customer's name as typed, without the title or article in front ("la señora", "el cliente", "don").
QString withoutCustomerTitle(const QString& name);

Outcome closeCashDrawer(const QString& raw, const Business& business);
Outcome openCashDrawer(const QString& raw, const Business& business);
Outcome cashStatus(const Business& business);
Outcome salesRanking(const Business& business);
Outcome paymentsAndDebts(const QString& raw, const Business& business);
Outcome collectionMessage(const QString& raw, const Business& business);
Outcome purchaseVoucher(const QString& raw, const std::optional<Json>& purchaseData, const QList<Json>& messages,
                        const Business& business);
// `request` is the command without the mention.
Outcome voucherPreview(const QString& request, const QString& cleaned, qsizetype messageCount, const Business& business);

}  // namespace TeamLocalAssistant
