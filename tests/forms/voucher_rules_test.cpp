// The voucher's tax-rule check: each rule, the first failing message, and the limits.
#include "widgets/forms/sale_voucher.h"

#include "forms_test_support.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// The expected messages are written out in full and compared whole, so a change of wording, amount
// or accent in the rule check fails here until both sides agree.
const QString kAmount = QStringLiteral("El monto total del comprobante debe ser mayor o igual a S/ 0.10 (no se permiten "
                                       "comprobantes en S/ 0.00 ni negativos).");
const QString kFacturaGeneric = QStringLiteral("Normativa SUNAT: No se puede emitir Factura Electrónica a Clientes Varios "
                                               "o Sin DNI (00000000). Ingresa un RUC de 11 dígitos.");
const QString kFacturaRuc = QStringLiteral("Normativa SUNAT: Para emitir Factura Electrónica el cliente debe tener un RUC "
                                           "peruano válido de 11 dígitos (iniciado en 10, 15, 16, 17 o 20).");
const QString kBoletaIdentified = QStringLiteral("Normativa SUNAT: Toda Boleta de Venta igual o mayor a S/ 700.00 requiere "
                                                 "identificar al cliente con DNI válido (8 dígitos), CE o Pasaporte.");
const QString kNotaVenta =
    QStringLiteral("Las Notas de Venta desde S/ 700.00 requieren especificar el nombre y documento del cliente.");

// One row of the rule table: what goes into the check and the message that must come out. The name
// becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct RuleCase {
  const char* name;
  double total;
  QString docType;
  QString customer;
  // Empty: the data passes.
  QString message;
};

// gtest finds this overload through the type and uses it for the parameter in reports; without it
// a failing row would be shown as raw bytes.
void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }

class VoucherRuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(VoucherRuleTest, GivesTheFirstFailingMessage) {
  const RuleCase& c = GetParam();
  // No message becomes an empty string, which lets a passing row leave its message empty. Qt
  // treats a null and an empty QString as equal.
  EXPECT_EQ(SaleVoucher::sunatRuleMessage(c.total, c.docType, c.customer).value_or(QString()), c.message);
}

const QString kNota = QStringLiteral("Nota de Venta");
const QString kQuote = QStringLiteral("Cotización");
const QString kBoleta = QStringLiteral("Boleta");
const QString kFactura = QStringLiteral("Factura");
// A NaN gives false in each ordered comparison, so a plain "below 0.10" test would let it pass.
// The table therefore has its own rows for NaN and infinity.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Totals are tried on both sides of each limit after rounding: 0.0999 prints as 0.10 and passes,
// 0.0949 prints as 0.09 and fails, 500000.004 still prints as the maximum. Order matters too: a
// Factura over the maximum with no customer breaks two rules and must get the maximum's message.
// For a Boleta from 700.00, "CE-00123" identifies the customer in brackets and "X12345" as the
// whole text, but a code loose after a name does not.
INSTANTIATE_TEST_SUITE_P(
    Rules, VoucherRuleTest,
    testing::Values(
        RuleCase{"MinimumPasses", 0.10, kNota, {}, {}},
        RuleCase{"BelowMinimum", 0.09, kNota, {}, kAmount},
        RuleCase{"Zero", 0, kQuote, {}, kAmount},
        RuleCase{"Negative", -5, kNota, QStringLiteral("Ana"), kAmount},
        RuleCase{"NotANumber", kNaN, kNota, {}, kAmount},
        RuleCase{"Infinite", kInf, kNota, {}, kAmount},
        RuleCase{"MaximumPasses", 500000.00, kQuote, {}, {}},
        // The rules weigh the total the document prints, to the céntimo.
        RuleCase{"PrintedAsTheMaximum", 500000.004, kQuote, {}, {}},
        RuleCase{"PrintedAsTheMinimum", 0.0999, kNota, {}, {}},
        RuleCase{"PrintedBelowTheMinimum", 0.0949, kNota, {}, kAmount},
        RuleCase{"AboveMaximumBeforeAnyDocumentRule", 500000.01, kFactura, {},
                 QStringLiteral("Por seguridad contable, el monto (S/ 500000.01) supera el límite máximo permitido por "
                                "chat (S/ 500,000.00).")},
        RuleCase{"QuotationForAnyone", 100000, kQuote, QStringLiteral("clientes varios"), {}},
        RuleCase{"FacturaEmpty", 50, kFactura, QStringLiteral("   "), kFacturaGeneric},
        RuleCase{"FacturaGenericAnyCase", 50, kFactura, QStringLiteral("CLIENTES Varios"), kFacturaGeneric},
        RuleCase{"FacturaZeroDni", 50, kFactura, QStringLiteral("00000000"), kFacturaGeneric},
        RuleCase{"FacturaWithDni", 50, kFactura, QStringLiteral("Ana Soto 45678912"),
                 QStringLiteral("Normativa SUNAT: No se puede emitir Factura Electrónica con un DNI de 8 dígitos "
                                "(45678912). Ingresa un RUC de 11 dígitos o cambia a Boleta.")},
        RuleCase{"FacturaValidRuc", 50, kFactura, QStringLiteral("Comercial Sur SAC (20601234567)"), {}},
        RuleCase{"FacturaRucOfWrongPrefix", 50, kFactura, QStringLiteral("Comercial Sur SAC (30601234567)"), kFacturaRuc},
        RuleCase{"FacturaRucOfNineZeros", 50, kFactura, QStringLiteral("Comercial Sur SAC (20000000000)"), kFacturaRuc},
        RuleCase{"FacturaTwelveDigits", 50, kFactura, QStringLiteral("206012345678"), kFacturaRuc},
        RuleCase{"FacturaDigitsInsideAWord", 50, kFactura, QStringLiteral("Cod_20601234567"), kFacturaRuc},
        RuleCase{"BoletaWithRucAtAnyTotal", 10, kBoleta, QStringLiteral("20601234567"),
                 QStringLiteral("El cliente tiene RUC de 11 dígitos (20601234567). Para RUC corresponde emitir Factura "
                                "Electrónica.")},
        RuleCase{"BoletaGenericBelowLimit", 699.99, kBoleta, {}, {}},
        RuleCase{"BoletaGenericAtLimit", 700.00, kBoleta, {}, kBoletaIdentified},
        RuleCase{"BoletaRepeatedDigits", 700, kBoleta, QStringLiteral("Ana 11111111"), kBoletaIdentified},
        RuleCase{"BoletaZeroDni", 900, kBoleta, QStringLiteral("Ana (00000000)"), kBoletaIdentified},
        RuleCase{"BoletaValidDni", 700, kBoleta, QStringLiteral("Ana Soto (45678912)"), {}},
        RuleCase{"BoletaForeignerCard", 700, kBoleta, QStringLiteral("John Smith (CE-00123)"), {}},
        RuleCase{"BoletaUnenclosedCode", 700, kBoleta, QStringLiteral("John Smith CE-00123"), kBoletaIdentified},
        RuleCase{"BoletaWholeCode", 700, kBoleta, QStringLiteral("X12345"), {}},
        RuleCase{"NotaPlainName", 5000, kNota, QStringLiteral("Ana Soto"), {}},
        RuleCase{"NotaPublicoGeneral", 5000, kNota, QStringLiteral("Público General"), kNotaVenta},
        RuleCase{"NotaGenericBelowLimit", 699.99, kNota, QStringLiteral("sin nombre"), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// One edit of the customer: the document kind before it, the text now in the field, and the kind
// expected after it.
struct CustomerEditCase {
  const char* name;
  QString docType;
  QString customer;
  QString expected;
};

void PrintTo(const CustomerEditCase& c, std::ostream* out) { *out << c.name; }

class VoucherCustomerEditTest : public testing::TestWithParam<CustomerEditCase> {};

// The document kind is set first and the customer after it, as when someone has chosen a kind and
// then types. Nothing but customerEdited may change the kind.
TEST_P(VoucherCustomerEditTest, TheDocumentKindFollowsTheCustomer) {
  const CustomerEditCase& c = GetParam();
  DynamicEnvironmentCardsState state;
  state.docType = c.docType;
  // An error left from an earlier press. It must be gone after the edit in each row, including
  // those where the document kind stays as it was.
  state.voucherError = QStringLiteral("old");
  state.customer.label = c.customer;
  SaleVoucher::customerEdited(state);
  EXPECT_EQ(state.docType, c.expected);
  EXPECT_FALSE(state.voucherError);
}

// 11 digits lead to a Factura and a usable DNI to a Boleta, while the all-zero DNI leads to a Nota
// de Venta. Clearing the customer moves only the Factura, which cannot stand without one; a Boleta
// stays. A quotation is kept even when a RUC is typed.
INSTANTIATE_TEST_SUITE_P(
    Edits, VoucherCustomerEditTest,
    testing::Values(CustomerEditCase{"RucMakesFactura", kBoleta, QStringLiteral("Sur SAC 20601234567"), kFactura},
                    CustomerEditCase{"DniMakesBoleta", kFactura, QStringLiteral("45678912"), kBoleta},
                    CustomerEditCase{"ZeroDniMakesNota", kFactura, QStringLiteral("00000000"), kNota},
                    CustomerEditCase{"ClearedFacturaBecomesNota", kFactura, QString(), kNota},
                    CustomerEditCase{"ClearedBoletaStays", kBoleta, QString(), kBoleta},
                    CustomerEditCase{"QuotationStays", kQuote, QStringLiteral("20601234567"), kQuote}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
