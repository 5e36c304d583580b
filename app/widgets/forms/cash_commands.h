#pragma once
// The cash drawer forms' rules: the opening form's quick amounts and command, and the closing
// form's two fixed commands.
#include "widgets/forms/command_values.h"

#include <QString>
#include <QStringList>

namespace CashCommands {

inline const QStringList& quickAmounts() {
  static const QStringList amounts{QStringLiteral("0.00"), QStringLiteral("100.00"), QStringLiteral("200.00"),
                                   QStringLiteral("300.00"), QStringLiteral("500.00")};
  return amounts;
}
// "S/" and the whole part: "S/200".
QString quickAmountLabel(const QString& amount);
// A quick amount is marked only when the typed text is exactly its text.
bool isQuickAmountMarked(const QString& typed, const QString& amount);

// "Abrir Caja Ahora": the opening command, or a refusal for an amount that is empty, no number or
// negative (a drawer never opens on a guessed amount).
CommandOutcome openCommand(const QString& typed);

inline QString summaryCommand() { return QStringLiteral("Dame el resumen de caja actual antes de cerrar"); }
inline QString closeCommand() { return QStringLiteral("Cierra mi caja actual"); }

}  // namespace CashCommands
