#pragma once
// The payment record form's rules on the panel's state: reconciling the chosen accounts, the
// method chips, the Yape split rows, and the command text of "Registrar Cobro".
#include "widgets/forms/command_values.h"

#include <QString>
#include <QStringList>

class DynamicEnvironmentCardsState;

struct PaymentAccounts {
  QStringList yape;
  QStringList plin;
  // The bank choices' labels.
  QStringList bankLabels;
};

namespace PaymentRecord {

inline const QStringList& methods() {
  static const QStringList list{QStringLiteral("Efectivo"), QStringLiteral("Yape"), QStringLiteral("Plin"),
                                QStringLiteral("Transferencia"), QStringLiteral("Tarjeta")};
  return list;
}
// ARGB colour of a method chip and section.
unsigned methodColor(const QString& method);

// Rows without a known Yape account take the first option; an unknown Plin or bank choice becomes
// the first one. Changes the fields in place (no rebuild of its own).
void reconcile(DynamicEnvironmentCardsState& state, const PaymentAccounts& accounts);

// The method chip: a single Yape row takes the total with two decimals.
void selectMethod(DynamicEnvironmentCardsState& state, const QString& method);
// The amount input changed: a single Yape row follows it.
void amountEdited(DynamicEnvironmentCardsState& state);
// "+ Otro Yape": what is left of the total (nothing when the rows cover it) on the next account in turn.
void addYapeRow(DynamicEnvironmentCardsState& state, const QStringList& yapeOptions);

// "Registrar Cobro" for the payer. Nothing when the customer or the amount is empty; a
// refusal for an amount that is no number or not above zero, a bad split row or split rows over
// the total.
CommandOutcome command(const DynamicEnvironmentCardsState& state, const PaymentAccounts& accounts);

inline QString debtorsQuestion() { return QString::fromUtf8("¿Quiénes me deben actualmente?"); }

}  // namespace PaymentRecord
