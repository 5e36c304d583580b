/*
 * Turns the payment form's fields into one command sentence, or into a refusal when an amount
 * cannot stand. The editing functions change the shared panel state in place and leave notifying
 * to their caller, while command only reads that state. As long as there is one Yape row, its
 * amount is filled from the total; with more rows each has its own amount, and their sum is
 * checked against the total. Amounts are rounded before they are checked and written, so the
 * checks judge the figures that the sentence shows.
 */
#include "widgets/forms/payment_record.h"

#include "core/field_amount.h"
#include "core/written_number.h"
#include "widgets/panel/dynamic_environment_cards_state.h"

#include <cmath>

namespace {

using CommandValues::neutralised;
using WrittenNumber::Kind;

QString amountText(double amount) { return WrittenNumber::plain(amount, Kind::Amount); }
// A typed amount as the command will carry it: to the céntimo.
std::optional<double> sentAmount(const QString& typed) {
  // Text that cannot be read gives nothing, which callers must keep apart from a readable zero.
  const std::optional<double> amount = FieldAmount::read(typed);
  return amount ? std::optional(WrittenNumber::asWritten(*amount, Kind::Amount)) : std::nullopt;
}

const QString kYape = QStringLiteral("Yape");

// An empty or unreadable total counts as 0, which the callers treat as no total to share out.
double totalOf(const DynamicEnvironmentCardsState& state) {
  return FieldAmount::read(state.paymentAmountCtrl).value_or(0);
}

// Whole céntimos make sums comparable: 0.1 + 0.2 is slightly more than 0.3 as doubles, but both
// sides come to 30 here.
qint64 cents(double amount) { return std::llround(amount * 100); }

// Holds either a refusal or a text. When the refusal is set, the text is empty and the sum covers
// only the rows before the bad one.
struct YapePart {
  QString text;
  double sum = 0;
  std::optional<QString> refusal;
};

YapePart yapePart(const DynamicEnvironmentCardsState& state, const QStringList& options) {
  const QList<YapeRow>& rows = state.paymentYapeRows;
  YapePart part;
  QStringList kept;
  for (int i = 0; i < rows.size(); ++i) {
    const YapeRow& row = rows[i];
    // Numbered by place on screen and not by rows kept: if row 1 is blank and row 2 holds 30, the
    // sentence speaks of "Yape 2", as does a refusal.
    const QString position = QString::number(i + 1);
    // A lone row's amount input is not on screen: it stands for the total.
    std::optional<double> amount = sentAmount(row.amountCtrl);
    if (!amount && rows.size() == 1) amount = sentAmount(state.paymentAmountCtrl);
    // Only split rows with something typed can be refused; a blank one is passed over below. For a
    // lone row, command has already checked the total.
    if (rows.size() > 1 && !row.amountCtrl.trimmed().isEmpty()) {
      if (auto refusal = CommandValues::amountRefusal(row.amountCtrl, QStringLiteral("el monto del Yape ") + position)) {
        part.refusal = refusal;
        return part;
      }
    }
    // Rows with no amount, or with one not above zero, stay out of both the sentence and the sum.
    if (!amount || !(*amount > 0)) continue;
    part.sum += *amount;
    QString piece = QStringLiteral("Yape ") + position + QStringLiteral(" en cuenta ") + neutralised(row.account) +
                    QStringLiteral(" por S/ ") + amountText(*amount);
    const QString reference = neutralised(row.refCtrl);
    if (!reference.isEmpty()) piece += QStringLiteral(" (") + reference + QLatin1Char(')');
    kept.append(piece);
  }
  if (!kept.isEmpty()) {
    part.text = QStringLiteral("con ") + kept.join(QStringLiteral(" y "));
  } else {
    // No row carried an amount, so the sentence names the method alone, with the first account in
    // brackets if there is one.
    part.text = QStringLiteral("con Yape");
    if (!options.isEmpty()) part.text += QStringLiteral(" (") + neutralised(options.first()) + QLatin1Char(')');
  }
  return part;
}

QString accountTail(const std::optional<QString>& account) {
  const QString text = neutralised(account.value_or(QString()));
  return text.isEmpty() ? QString() : QStringLiteral(" en cuenta ") + text;
}

}  // namespace

namespace PaymentRecord {

unsigned methodColor(const QString& method) {
  if (method == kYape) return 0xFF7C3AED;
  if (method == QLatin1String("Plin")) return 0xFF0EA5E9;
  if (method == QLatin1String("Transferencia")) return 0xFF2563EB;
  return 0xFF8B5CF6;
}

// An empty option list leaves the stored choice as it is, so accounts that are unavailable for a
// while do not wipe it.
void reconcile(DynamicEnvironmentCardsState& state, const PaymentAccounts& accounts) {
  if (!accounts.yape.isEmpty()) {
    for (YapeRow& row : state.paymentYapeRows) {
      if (row.account.isEmpty() || !accounts.yape.contains(row.account)) row.account = accounts.yape.first();
    }
  }
  if (!accounts.plin.isEmpty() && (!state.paymentPlinAccount || !accounts.plin.contains(*state.paymentPlinAccount))) {
    state.paymentPlinAccount = accounts.plin.first();
  }
  if (!accounts.bankLabels.isEmpty() &&
      (!state.paymentBankAccount || !accounts.bankLabels.contains(*state.paymentBankAccount))) {
    state.paymentBankAccount = accounts.bankLabels.first();
  }
}

// amountEdited updates the row only while Yape is chosen, so a total typed under another method is
// copied here on the switch. Without a total above zero the row keeps its amount.
void selectMethod(DynamicEnvironmentCardsState& state, const QString& method) {
  state.paymentFormMethod = method;
  const double total = totalOf(state);
  if (method == kYape && state.paymentYapeRows.size() == 1 && total > 0) {
    state.paymentYapeRows.first().amountCtrl = amountText(total);
  }
}

// Copies the text as typed, unformatted and even when empty, so the row follows each edit.
void amountEdited(DynamicEnvironmentCardsState& state) {
  if (state.paymentFormMethod == kYape && state.paymentYapeRows.size() == 1) {
    state.paymentYapeRows.first().amountCtrl = state.paymentAmountCtrl.trimmed();
  }
}

void addYapeRow(DynamicEnvironmentCardsState& state, const QStringList& yapeOptions) {
  const double total = totalOf(state);
  const qsizetype before = state.paymentYapeRows.size();
  double sum = 0;
  for (const YapeRow& row : state.paymentYapeRows) sum += FieldAmount::read(row.amountCtrl).value_or(0);
  // What is left of the total, so the rows never add up to more than the payment.
  const double left = total - sum;
  YapeRow row;
  // The remainder picks the account in turn: with two options and one row present the second is
  // taken, with two rows the first again. For a total of 100 and rows adding up to 60, the new row
  // gets 40; a further one starts blank.
  row.account = yapeOptions.isEmpty() ? QStringLiteral("YAPE") : yapeOptions.at(before % yapeOptions.size());
  row.amountCtrl = left > 0 ? amountText(left) : QString();
  state.paymentYapeRows.append(row);
}

CommandOutcome command(const DynamicEnvironmentCardsState& state, const PaymentAccounts& accounts) {
  const QString customer = neutralised(state.paymentCustomerCtrl);
  const QString typed = state.paymentAmountCtrl.trimmed();
  // Neither a refusal nor a command: the form does nothing on this result.
  if (customer.isEmpty() || typed.isEmpty()) return {};
  if (auto refusal = CommandValues::amountRefusal(typed, QStringLiteral("el monto"))) {
    return CommandOutcome::refuse(*refusal);
  }
  // The amount as the document will print it, whatever the cashier typed around it ("S/ 50", "1.250").
  const double total = *sentAmount(typed);
  if (!(total > 0)) return CommandOutcome::refuse(QStringLiteral("Revisa el monto: debe ser mayor que S/ 0.00."));
  const QString head = QStringLiteral("Registra un pago de S/ ") + amountText(total) + QStringLiteral(" de ") + customer;
  const QString& method = state.paymentFormMethod;
  const QString opNumber = neutralised(state.paymentOpNumberCtrl);
  const QString operationTail = opNumber.isEmpty() ? QString() : QStringLiteral(" (Op: ") + opNumber + QLatin1Char(')');
  if (method == QLatin1String("Plin")) {
    return CommandOutcome::send(head + QStringLiteral(" con Plin") + accountTail(state.paymentPlinAccount) + operationTail);
  }
  if (method == QLatin1String("Transferencia")) {
    return CommandOutcome::send(head + QStringLiteral(" con Transferencia bancaria") +
                                accountTail(state.paymentBankAccount) + operationTail);
  }
  if (method == kYape) {
    const YapePart part = yapePart(state, accounts.yape);
    if (part.refusal) return CommandOutcome::refuse(*part.refusal);
    // Only an excess is refused. Against a total of 60, rows of 30 and 20 pass and the sentence
    // still gives 60 as the payment, while rows of 40 and 30 are turned down.
    if (cents(part.sum) > cents(total)) {
      return CommandOutcome::refuse(QString::fromUtf8("Los Yapes suman S/ %1, más que el total de S/ %2: corrige los montos.")
                                        .arg(amountText(part.sum), amountText(total)));
    }
    return CommandOutcome::send(head + QLatin1Char(' ') + part.text);
  }
  // Efectivo and Tarjeta end here, with neither account nor operation number.
  return CommandOutcome::send(head + QStringLiteral(" con ") + method);
}

}  // namespace PaymentRecord
