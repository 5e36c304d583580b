/*
 * Turns the opening amount typed in the cash drawer form into either a refusal or the command
 * text, and says which quick amount counts as marked.
 */
#include "widgets/forms/cash_commands.h"

#include "core/field_amount.h"
#include "core/written_number.h"

namespace CashCommands {

QString quickAmountLabel(const QString& amount) { return QStringLiteral("S/") + amount.section(QLatin1Char('.'), 0, 0); }

// Outer blanks are ignored but the decimals count: " 100.00 " marks the 100.00 amount, "100" marks
// none.
bool isQuickAmountMarked(const QString& typed, const QString& amount) { return typed.trimmed() == amount; }

CommandOutcome openCommand(const QString& typed) {
  if (auto refusal = CommandValues::amountRefusal(typed, QStringLiteral("el monto inicial"))) {
    return CommandOutcome::refuse(*refusal);
  }
  // Reading the text again gives a number here, because amountRefusal has already refused what
  // FieldAmount::read can't read.
  return CommandOutcome::send(QStringLiteral("Abre mi caja con S/ ") +
                              WrittenNumber::plain(*FieldAmount::read(typed), WrittenNumber::Kind::Amount));
}

}  // namespace CashCommands
