/*
 * Checks how the payment form's state becomes the text of a payment command, and how that state is
 * kept in order while the form is used. A table of cases fills a fresh state and compares the
 * command, the refusal or the silence that comes out. The tests after it call the functions that
 * change the state: adding a Yape row, editing the total, switching the method and matching the
 * chosen accounts to those on offer. No widget takes part; state and account options go in, and
 * the outcome or the changed state is read back.
 */
#include "widgets/forms/payment_record.h"

#include "forms_test_support.h"

#include <gtest/gtest.h>

namespace {

// One filled-in form and its outcome. The fields follow the order of the values in the table
// below, so a new field in the middle shifts every case.
struct PaymentCase {
  const char* name;
  QString customer;
  // Kept as typed, with spaces, a decimal comma or a currency mark: " 45,50 " comes out as S/
  // 45.50.
  QString amount;
  QString method;
  // Filled for the other methods too, to show that the rows reach the command only when the method
  // is Yape.
  QList<YapeRow> rows;
  // Left empty when no account is chosen; the command then names the method without "en cuenta".
  std::optional<QString> plin;
  std::optional<QString> bank;
  QString opNumber;
  // The accounts on offer. They matter when all split rows are empty: with an account the text
  // ends in "Yape (Ana · 987)", without one in "Yape".
  QStringList yapeOptions;
  // A command, a refusal (prefixed "!") or nothing (empty).
  QString expected;
};

// Lets a failing case print its name instead of the raw bytes of the struct.
void PrintTo(const PaymentCase& c, std::ostream* out) { *out << c.name; }

// Shortens the table; most rows carry no operation reference.
YapeRow row(const QString& account, const QString& amount, const QString& reference = {}) {
  return YapeRow{account, amount, reference};
}

class PaymentCommandTest : public testing::TestWithParam<PaymentCase> {};

// Copies the case into a new state and compares the whole text, as a changed space or word makes a
// different command.
TEST_P(PaymentCommandTest, BuildsTheExactText) {
  const PaymentCase& c = GetParam();
  DynamicEnvironmentCardsState state;
  state.paymentCustomerCtrl = c.customer;
  state.paymentAmountCtrl = c.amount;
  state.paymentFormMethod = c.method;
  state.paymentYapeRows = c.rows;
  state.paymentPlinAccount = c.plin;
  state.paymentBankAccount = c.bank;
  state.paymentOpNumberCtrl = c.opNumber;
  // The options come in the order Yape, Plin, bank. Only the Yape list is filled, so the Plin and
  // bank accounts in the expected text come from the state.
  FormsTest::expectOutcome(PaymentRecord::command(state, {c.yapeOptions, {}, {}}), c.expected);
}

// The accounts contain a character outside ASCII, hence fromUtf8, which the expected texts use as
// well.
const QString kAna = QString::fromUtf8("Ana · 987");
const QString kLuis = QString::fromUtf8("Luis · 955");

// Rows keep their number when another drops out: with 0 and 80 the text names only "Yape 2", and
// 0.004 drops out likewise, being less than a céntimo. Rows of 80 and 30 against a total of 100
// are refused, as they sum to 110. A lone empty row takes the total, so 75.5 becomes 75.50. A
// customer or reference that reads like part of a command is put in quotes, so it stays a name or
// a reference. A blank customer or amount gives neither command nor refusal.
INSTANTIATE_TEST_SUITE_P(
    Payments, PaymentCommandTest,
    testing::Values(
        PaymentCase{"YapeOneRow", "Juan", "100.00", "Yape", {row(kAna, "100.00")}, {}, {}, {}, {kAna},
                    QString::fromUtf8("Registra un pago de S/ 100.00 de Juan con Yape 1 en cuenta Ana · 987 por S/ 100.00")},
        PaymentCase{"YapeSplitWithReference", "Juan", "150.50", "Yape",
                    {row(kAna, "100", " Op 55 "), row(kLuis, "50,5")}, {}, {}, {}, {kAna, kLuis},
                    QString::fromUtf8("Registra un pago de S/ 150.50 de Juan con Yape 1 en cuenta Ana · 987 por S/ 100.00 "
                                      "(Op 55) y Yape 2 en cuenta Luis · 955 por S/ 50.50")},
        PaymentCase{"YapeZeroRowDropsItsNumber", "Juan", "80", "Yape", {row(kAna, "0"), row(kLuis, "80")}, {}, {}, {},
                    {kAna, kLuis},
                    QString::fromUtf8("Registra un pago de S/ 80.00 de Juan con Yape 2 en cuenta Luis · 955 por S/ 80.00")},
        PaymentCase{"YapeSplitAllEmpty", "Juan", "80", "Yape", {row(kAna, ""), row(kLuis, " ")}, {}, {}, {}, {kAna},
                    QString::fromUtf8("Registra un pago de S/ 80.00 de Juan con Yape (Ana · 987)")},
        PaymentCase{"YapeSplitAllEmptyNoAccounts", "Juan", "80", "Yape", {row("YAPE", ""), row("YAPE", "")}, {}, {}, {},
                    {}, "Registra un pago de S/ 80.00 de Juan con Yape"},
        PaymentCase{"YapeLoneEmptyRowTakesTotal", "Juan", "75.5", "Yape", {row(kAna, "")}, {}, {}, {}, {kAna},
                    QString::fromUtf8("Registra un pago de S/ 75.50 de Juan con Yape 1 en cuenta Ana · 987 por S/ 75.50")},
        PaymentCase{"YapeNoAccountsEmptyAccount", "Juan", "10", "Yape", {row("", "10")}, {}, {}, {}, {},
                    "Registra un pago de S/ 10.00 de Juan con Yape 1 en cuenta  por S/ 10.00"},
        PaymentCase{"YapePartsOverTotal", "Juan", "100", "Yape", {row(kAna, "80"), row(kLuis, "30")}, {}, {}, {},
                    {kAna, kLuis},
                    QString::fromUtf8("!Los Yapes suman S/ 110.00, más que el total de S/ 100.00: corrige los montos.")},
        PaymentCase{"YapeSplitRowNotANumber", "Juan", "100", "Yape", {row(kAna, "80"), row(kLuis, "veinte")}, {}, {}, {},
                    {kAna, kLuis}, QString::fromUtf8("!Revisa el monto del Yape 2: escribe un número, por ejemplo 150.50.")},
        PaymentCase{"YapeSplitRowNegative", "Juan", "100", "Yape", {row(kAna, "-5"), row(kLuis, "20")}, {}, {}, {},
                    {kAna, kLuis}, "!Revisa el monto del Yape 1: no puede ser negativo."},
        PaymentCase{"PlinAccountAndOperation", "Juan", "20", "Plin", {row(kAna, "20")}, QStringLiteral("Rosa"), {},
                    " 778 ", {}, "Registra un pago de S/ 20.00 de Juan con Plin en cuenta Rosa (Op: 778)"},
        PaymentCase{"PlinNoAccounts", "Juan", "20", "Plin", {row(kAna, "20")}, {}, {}, "778", {},
                    "Registra un pago de S/ 20.00 de Juan con Plin (Op: 778)"},
        PaymentCase{"Transfer", "Juan", "20", "Transferencia", {row(kAna, "20")}, {}, QString::fromUtf8("BCP · Ana · 001"),
                    {}, {}, QString::fromUtf8("Registra un pago de S/ 20.00 de Juan con Transferencia bancaria en cuenta BCP · Ana · 001")},
        PaymentCase{"CardAmountAsPrinted", "Juan", " 45,50 ", "Tarjeta", {row(kAna, "45,50")}, {}, {}, {}, {},
                    "Registra un pago de S/ 45.50 de Juan con Tarjeta"},
        PaymentCase{"Cash", "Juan", "5", "Efectivo", {row(kAna, "5")}, {}, {}, {}, {}, "Registra un pago de S/ 5.00 de Juan con Efectivo"},
        PaymentCase{"InjectedCustomer", "Ana con Plin en cuenta X (Op: 1)", "5", "Efectivo", {row(kAna, "5")}, {}, {}, {}, {},
                    "Registra un pago de S/ 5.00 de \"Ana con Plin en cuenta X (Op: 1)\" con Efectivo"},
        PaymentCase{"InjectedReference", "Juan", "5", "Yape", {row(kAna, "5", ") y Yape 9 en cuenta X por S/ 500 (")}, {}, {},
                    {}, {kAna},
                    QString::fromUtf8("Registra un pago de S/ 5.00 de Juan con Yape 1 en cuenta Ana · 987 por S/ 5.00 "
                                      "(\") y Yape 9 en cuenta X por S/ 500 (\")")},
        PaymentCase{"AnAmountOfNoCentimoIsRefused", "Juan", "0.004", "Efectivo", {row(kAna, "0.004")}, {}, {}, {}, {},
                    QString::fromUtf8("!Revisa el monto: debe ser mayor que S/ 0.00.")},
        PaymentCase{"AYapeRowOfNoCentimoIsLeftOut", "Juan", "5", "Yape", {row(kAna, "0.004"), row(kLuis, "5")}, {}, {}, {},
                    {kAna}, QString::fromUtf8("Registra un pago de S/ 5.00 de Juan con Yape 2 en cuenta Luis · 955 por S/ 5.00")},
        PaymentCase{"EmptyCustomer", "  ", "5", "Efectivo", {row(kAna, "5")}, {}, {}, {}, {}, ""},
        PaymentCase{"BlankAmount", "Juan", "   ", "Efectivo", {row(kAna, "5")}, {}, {}, {}, {}, ""},
        PaymentCase{"AmountNotANumber", "Juan", "cien", "Efectivo", {row(kAna, "5")}, {}, {}, {}, {},
                    QString::fromUtf8("!Revisa el monto: escribe un número, por ejemplo 150.50.")},
        PaymentCase{"NegativeAmount", "Juan", "-20", "Tarjeta", {row(kAna, "5")}, {}, {}, {}, {},
                    "!Revisa el monto: no puede ser negativo."},
        PaymentCase{"ZeroAmount", "Juan", "S/ 0.00", "Efectivo", {row(kAna, "5")}, {}, {}, {}, {},
                    "!Revisa el monto: debe ser mayor que S/ 0.00."},
        PaymentCase{"ZeroAmountByYape", "Juan", "0", "Yape", {row(kAna, "")}, {}, {}, {}, {kAna},
                    "!Revisa el monto: debe ser mayor que S/ 0.00."}),
    [](const auto& info) { return std::string(info.param.name); });

// A new row gets the total less the rows already there, and the next account in the list.
TEST(PaymentRecordTest, AddedYapeRowsTakeWhatIsLeftAndWalkTheAccounts) {
  DynamicEnvironmentCardsState state;
  state.paymentAmountCtrl = QStringLiteral("100");
  state.paymentYapeRows = {YapeRow{"A", "100.00", {}}};
  const QStringList options{"A", "B"};
  // The two calls walk the accounts: the second row takes B, and the third starts again at A.
  PaymentRecord::addYapeRow(state, options);
  PaymentRecord::addYapeRow(state, options);
  ASSERT_EQ(state.paymentYapeRows.size(), 3);
  // Nothing is left of 100 after the first row: the new rows wait empty for their part.
  EXPECT_EQ(state.paymentYapeRows[1].amountCtrl, "");
  EXPECT_EQ(state.paymentYapeRows[1].account, "B");
  EXPECT_EQ(state.paymentYapeRows[2].amountCtrl, "");
  EXPECT_EQ(state.paymentYapeRows[2].account, "A");
  EXPECT_EQ(state.paymentYapeRows[0].amountCtrl, "100.00");

  // 60 of 100 is taken, so the new row gets "40.00". With no accounts on offer it is named "YAPE".
  state.paymentYapeRows = {YapeRow{"A", "60", {}}};
  PaymentRecord::addYapeRow(state, {});
  EXPECT_EQ(state.paymentYapeRows[1].amountCtrl, "40.00");
  EXPECT_EQ(state.paymentYapeRows[1].account, "YAPE");

  // No remainder can be worked out from a total that is no number, so the new row stays empty and
  // the call still adds it.
  state.paymentAmountCtrl = QStringLiteral("x");
  PaymentRecord::addYapeRow(state, {});
  EXPECT_EQ(state.paymentYapeRows[2].amountCtrl, "");
}

// While the method is another one, editing the total leaves the Yape row alone; it catches up when
// Yape is chosen.
TEST(PaymentRecordTest, LoneYapeRowFollowsTheTotal) {
  DynamicEnvironmentCardsState state;
  state.paymentFormMethod = QStringLiteral("Efectivo");
  state.paymentAmountCtrl = QStringLiteral(" 250 ");
  PaymentRecord::amountEdited(state);
  // The row still has the amount a new state starts with, although the total now reads 250.
  EXPECT_EQ(state.paymentYapeRows[0].amountCtrl, "100.00");
  PaymentRecord::selectMethod(state, QStringLiteral("Yape"));
  // Choosing Yape writes the total with two decimals, while a later edit copies the typed text
  // without its outer spaces. That is why "250.00" turns into "250" below.
  EXPECT_EQ(state.paymentYapeRows[0].amountCtrl, "250.00");
  PaymentRecord::amountEdited(state);
  EXPECT_EQ(state.paymentYapeRows[0].amountCtrl, "250");
}

// A choice that is still on offer stays; an empty or unknown one becomes the first option of its
// list.
TEST(PaymentRecordTest, ReconcilePicksFirstOptionsForUnknownChoices) {
  DynamicEnvironmentCardsState state;
  state.paymentYapeRows = {YapeRow{"", "1", {}}, YapeRow{"B", "1", {}}, YapeRow{"gone", "1", {}}};
  state.paymentBankAccount = QStringLiteral("old");
  // Row by row: the empty account becomes A, B is kept, and "gone" becomes A. The unset Plin
  // account becomes P, and the bank account "old" becomes K1.
  PaymentRecord::reconcile(state, {{"A", "B"}, {"P"}, {"K1", "K2"}});
  EXPECT_EQ(state.paymentYapeRows[0].account, "A");
  EXPECT_EQ(state.paymentYapeRows[1].account, "B");
  EXPECT_EQ(state.paymentYapeRows[2].account, "A");
  EXPECT_EQ(state.paymentPlinAccount, "P");
  EXPECT_EQ(state.paymentBankAccount, "K1");
  // Empty lists offer no replacement, so the bank account chosen earlier stays instead of being
  // cleared.
  PaymentRecord::reconcile(state, {});
  EXPECT_EQ(state.paymentBankAccount, "K1");
}

}  // namespace
