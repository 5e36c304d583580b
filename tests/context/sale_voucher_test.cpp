/*
 * These tests fix what the voucher validation answers for a customer document, name, voucher type,
 * list of items and total: the error texts in their order, the valid flag, the normalised customer
 * data and the split of the total into base and tax. The expected messages are rebuilt by small
 * helpers, so a table row states just the values that vary. The tables hold everything but the
 * tested inputs at values that pass, which lets each row name its complete list of errors. The
 * validation is called as a static function, so no service or fixture is set up.
 */
#include "core/json.h"
#include "core/number_text.h"
#include "services/assistant/ixa_agent_service.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The fields are Json and not numbers or strings, so the item rules can be fed texts, booleans,
// null and non-finite numbers through the same helper.
Json item(const Json& name, const Json& quantity, const Json& price) {
  return Json{{"name", name}, {"quantity", quantity}, {"price", price}};
}

// A single item that breaks no item rule. Its value is 10 x 28 = 280, yet it also serves rows with
// totals such as 50 or 700 that expect no error: the total is not compared with the sum of the
// items.
const QList<Json> kCement{item("Cemento", 10, 28)};

Json check(const QString& doc, const QString& name, const QString& type, double total,
           const QList<Json>& items = kCement) {
  return IxaAgentService::validateSunatVoucherData(doc, name, type, items, total);
}

// Keeps the order of the errors, which the tests compare along with the texts.
QStringList errorsOf(const Json& result) {
  QStringList errors;
  for (const Json& error : result.at("errors")) errors << JsonValues::toQString(error);
  return errors;
}

const QString kRuc = QStringLiteral("20100070970");
const QString kFirm = QStringLiteral("Ferretería Los Andes SAC");
const QString kDni = QStringLiteral("45678912");
const QString kPerson = QStringLiteral("Rosa Quispe Mamani");

QString dniForFactura(const QString& doc) {
  return QStringLiteral("Normativa SUNAT: No se puede emitir FACTURA ELECTRÓNICA con un DNI de 8 dígitos (") + doc +
         QStringLiteral("). Usa un RUC de 11 dígitos (iniciado en 10 o 20) o cambia a BOLETA DE VENTA.");
}
// The received value is shown as text, and an empty document is shown as the word "vacío" instead
// of an empty pair of quotes.
QString rucRequired(const QString& shown) {
  return QStringLiteral("Normativa SUNAT: La Factura Electrónica exige un RUC peruano válido de 11 dígitos (iniciado en "
                        "10, 15, 16, 17 o 20). Valor recibido: \"") +
         shown + QStringLiteral("\".");
}
const QString kFirmName = QStringLiteral(
    "Normativa SUNAT: La Factura Electrónica requiere la Razón Social real del adquirente (no se permite \"CLIENTE "
    "VARIOS\").");
// The amount arrives already written, with two decimals and a comma between thousands: 1234.5 is
// expected as "1,234.50".
QString boletaDocument(const QString& amount) {
  return QStringLiteral("Normativa SUNAT: Toda Boleta de Venta igual o mayor a S/ 700.00 (monto actual: S/ ") + amount +
         QStringLiteral(") exige obligatoriamente un DNI válido de 8 dígitos o RUC del cliente.");
}
const QString kBoletaName = QStringLiteral(
    "Normativa SUNAT: Para Boletas desde S/ 700.00 es obligatorio consignar el nombre completo del cliente "
    "identificado.");
QString badDocument(const QString& doc) {
  return QStringLiteral("El documento del cliente (") + doc +
         QStringLiteral(") no tiene formato válido de DNI (8 dígitos) ni RUC (11 dígitos).");
}
QString tooSmall(const QString& amount) {
  return QStringLiteral("El monto total (S/ ") + amount +
         QStringLiteral(") debe ser mayor o igual a S/ 0.10. No se permiten comprobantes en S/ 0.00 ni negativos.");
}
// The name and the quantity are put in by one call, so a percent sign followed by a digit inside
// the name is not taken for the next placeholder.
QString badQuantity(int k, const QString& name, const QString& quantity) {
  return QStringLiteral("La cantidad del ítem #%1 (%2) es inválida (%3).").arg(k).arg(name, quantity);
}
QString badPrice(int k, const QString& name) {
  return QStringLiteral("El precio unitario del ítem #%1 (%2) debe ser mayor a S/ 0.00.").arg(k).arg(name);
}

// The document loses its spaces and hyphens and the name its outer spaces. 280 / 1.18 = 237.288,
// so the base is 237.29 and the tax is the remainder, 42.71. The whole answer is compared as
// bytes, which also fixes the order of its keys and the way 280.0 is written.
TEST(SaleVoucherTest, ValidFacturaGivesItsCleanDataAndTaxSplit) {
  const Json result = check(QStringLiteral(" 20-10007097-0 "), QStringLiteral("  ") + kFirm + QStringLiteral(" "),
                            QStringLiteral("Factura"), 280);
  EXPECT_EQ(JsonValues::dumpUtf8(result),
            QByteArray(R"({"valid":true,"errors":[],"clean_doc":"20100070970","clean_name":")") + kFirm.toUtf8() +
                R"(","subtotal_gravado":237.29,"igv_amount":42.71,"total":280.0})");
}

// The base is rounded first and the tax is rounded from what remains. For 1.005 the base is
// 0.8517, so 0.85; the rest is 0.155, so 0.16; together they give the rounded total, 1.01.
// Negative and non-finite totals give zeros in the three amounts.
TEST(SaleVoucherTest, TaxSplitRoundsTheWrittenDecimals) {
  struct Case {
    double total;
    double base;
    double igv;
    double rounded;
  };
  const Case cases[] = {
      {280, 237.29, 42.71, 280},     {480, 406.78, 73.22, 480},
      {700, 593.22, 106.78, 700},    {1180, 1000, 180, 1180},
      {0.05, 0.04, 0.01, 0.05},      {500000.01, 423728.82, 76271.19, 500000.01},
      // Ties of the written decimals go up though 1.005 and 0.125 - 0.11 lie just below them as
      // doubles, so the base and the tax add up to the total.
      {0.125, 0.11, 0.02, 0.13},     {1.005, 0.85, 0.16, 1.01},
      {-5, 0, 0, 0},                 {kNaN, 0, 0, 0},
      {kInfinity, 0, 0, 0},          {-kInfinity, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    const Json result = check(kRuc, kFirm, QStringLiteral("factura"), c.total);
    // Exact equality of doubles is meant: both sides must be the double nearest to the same
    // two-decimal amount, with no residue from the subtraction.
    EXPECT_EQ(result.at("subtotal_gravado").get<double>(), c.base);
    EXPECT_EQ(result.at("igv_amount").get<double>(), c.igv);
    EXPECT_EQ(result.at("total").get<double>(), c.rounded);
  }
}

// Each row lists every error its input must give, so a rule that fires where it should not fails
// the row just as a missing one does.
TEST(SaleVoucherTest, DocumentNameAndTotalRules) {
  struct Case {
    QString doc;
    QString name;
    QString type;
    double total;
    QStringList errors;
  };
  // Limits are tested against the total as given, not as shown: 0.0999 is refused although its
  // message reads 0.10. Digits are taken out of a document before it is judged, so "DNI 4567-8912"
  // counts as eight digits. Below 700 a boleta accepts eight zeros but not eight twos; from 700
  // on, eight zeros and eight ones are both refused as identification. NaN and either infinity are
  // written as 0.00.
  const Case cases[] = {
      // Factura: a DNI gets its own text only.
      {kDni, kFirm, "factura", 280, {dniForFactura(kDni)}},
      {"20000000000", kFirm, "factura", 280, {"El RUC ingresado (20000000000) no es un número tributario válido."}},
      {"", kFirm, "factura", 280, {rucRequired("vacío")}},
      {"30100070970", kFirm, "factura", 280, {rucRequired("30100070970")}},
      {"2010007097", kFirm, "factura", 280, {rucRequired("2010007097")}},
      {"10456789123", kFirm, "FACTURA", 280, {}},
      // The upper-cased name keeps its accent, so this one is not the generic public.
      {kRuc, "Público General", "factura", 280, {}},
      {kRuc, "sin nombre", "factura", 280, {kFirmName}},
      {kRuc, "  clientes varios ", "factura", 280, {kFirmName}},
      {kRuc, "AB", "factura", 280, {kFirmName}},
      {"", "", "factura", 280, {rucRequired("vacío"), kFirmName}},
      // Boleta from 700, 700 included.
      {"00000000", "CLIENTES VARIOS", "boleta", 699.99, {}},
      {"00000000", "CLIENTES VARIOS", "boleta", 700, {boletaDocument("700.00"), kBoletaName}},
      {"11111111", kPerson, "boleta", 700, {boletaDocument("700.00")}},
      {"10456789123", kPerson, "boleta", 700, {}},
      {"20000000000", kPerson, "boleta", 700, {}},
      {kDni, "SIN NOMBRE", "Boleta", 900, {}},
      {kDni, "Público general", "boleta", 1234.5, {}},
      {"", "publico general", "boleta", 1234.5, {boletaDocument("1,234.50"), kBoletaName}},
      {"DNI 4567-8912", "Ana", "boleta", 700, {}},
      // Boleta below 700: an empty document and the no-document convention pass.
      {"1234567", "", "boleta", 50, {badDocument("1234567")}},
      {"", "", "boleta", 50, {}},
      {"00000000", "", "boleta", 50, {}},
      {"22222222", "", "boleta", 50, {badDocument("22222222")}},
      {"123456789012", "", "boleta", kNaN, {tooSmall("0.00"), badDocument("123456789012")}},
      // Other kinds of document have no document rules.
      {"1234567", "", "nota de venta", 50, {}},
      // Total limits.
      {"", "", "nota de venta", 0.10, {}},
      {"", "", "nota de venta", 0, {tooSmall("0.00")}},
      {"", "", "nota de venta", 0.0999, {tooSmall("0.10")}},
      {"", "", "nota de venta", -5, {tooSmall("-5.00")}},
      {"", "", "nota de venta", -kInfinity, {tooSmall("0.00")}},
      {"", "", "nota de venta", 500000, {}},
      {"",
       "",
       "nota de venta",
       500000.01,
       {"Por seguridad contable, el monto (S/ 500,000.01) supera el límite máximo por chat (S/ 500,000.00). Emítelo "
        "desde Korvalis Admin."}},
      // An infinite total is refused once, and never shown as an amount it is not.
      {"", kPerson, "boleta", kInfinity, {tooSmall("0.00"), boletaDocument("0.00")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.type + " / " + c.doc + " / " + c.name + " / " + NumberText::shortest(c.total)).toStdString());
    const Json result = check(c.doc, c.name, c.type, c.total);
    EXPECT_EQ(errorsOf(result), c.errors);
    // The flag must agree with the list: valid exactly when no error is reported.
    EXPECT_EQ(result.at("valid").get<bool>(), c.errors.isEmpty());
  }
}

// The customer and the total are valid in each row, so the errors that appear come from the items
// alone.
TEST(SaleVoucherTest, ItemRules) {
  struct Case {
    const char* label;
    QList<Json> items;
    QStringList errors;
  };
  const Json noQuantity{{"name", "Arena fina"}, {"qty", 3}, {"price", 12.5}};
  // A null quantity counts as absent and lets "qty" be used, while the zero in the next item is a
  // real value and hides the 3 in "qty".
  const Json nullQuantity{{"name", "Arena fina"}, {"quantity", nullptr}, {"qty", 3}, {"price", 12.5}};
  const Json zeroQuantity{{"name", "Arena fina"}, {"quantity", 0}, {"qty", 3}, {"price", 12.5}};
  const Json noAmounts{{"name", "Arena fina"}};
  const Json noName{{"quantity", 1}, {"price", 5}};
  // A refused quantity is echoed in the message: numbers always carry a decimal part, so 60000
  // reads "60000.0", and texts are shown as they came. 50000 is the last quantity accepted. Names
  // are trimmed before their length is judged, so " a " is one letter.
  const Case cases[] = {
      {"qty when quantity is absent", {noQuantity}, {}},
      {"qty when quantity is null", {nullQuantity}, {}},
      {"quantity 0 wins over qty", {zeroQuantity}, {badQuantity(1, "Arena fina", "0.0")}},
      {"no quantity and no price", {noAmounts}, {badQuantity(1, "Arena fina", "0.0"), badPrice(1, "Arena fina")}},
      {"quantity at the limit", {item("Arena", 50000, 1)}, {}},
      {"quantity over the limit", {item("Arena", 50000.5, 1)}, {badQuantity(1, "Arena", "50000.5")}},
      {"whole quantity over the limit", {item("Arena", 60000, 1)}, {badQuantity(1, "Arena", "60000.0")}},
      {"negative quantity and price", {item("Arena", -2.5, -1)}, {badQuantity(1, "Arena", "-2.5"), badPrice(1, "Arena")}},
      {"one-letter name", {item(" a ", 0, 1)},
       {"El ítem #1 no tiene descripción válida.", badQuantity(1, "a", "0.0")}},
      {"missing name", {noName}, {"El ítem #1 no tiene descripción válida."}},
      {"numeric name", {item(12, 1, 1)}, {}},
      {"numbered from one", {item("Arena", 1, 1), item("Yeso", 1, 0)}, {badPrice(2, "Yeso")}},
      {"no items", {}, {}},
      // An amount that cannot be read never passes, whatever form it came in.
      {"numeric texts", {item("Arena", " 2 ", "3.50")}, {}},
      {"NaN quantity", {item("Arena", kNaN, 1)}, {badQuantity(1, "Arena", "NaN")}},
      {"infinite quantity", {item("Arena", kInfinity, 1)}, {badQuantity(1, "Arena", "Infinity")}},
      {"text quantity", {item("Arena", "dos", 1)}, {badQuantity(1, "Arena", "dos")}},
      {"NaN text quantity", {item("Arena", "nan", 1)}, {badQuantity(1, "Arena", "nan")}},
      {"boolean quantity", {item("Arena", true, 1)}, {badQuantity(1, "Arena", "true")}},
      {"NaN price", {item("Arena", 1, kNaN)}, {badPrice(1, "Arena")}},
      {"infinite price", {item("Arena", 1, kInfinity)}, {badPrice(1, "Arena")}},
      {"text price", {item("Arena", 1, "gratis")}, {badPrice(1, "Arena")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Json result = check(kRuc, kFirm, QStringLiteral("factura"), 280, c.items);
    EXPECT_EQ(errorsOf(result), c.errors);
    EXPECT_EQ(result.at("valid").get<bool>(), c.errors.isEmpty());
  }
}

// One input that breaks many rules at once shows the sequence: the total first, then each item's
// description, quantity and price, then the customer's document and last the name.
TEST(SaleVoucherTest, ErrorsComeInRuleOrder) {
  const Json result = check(kDni, "x", "factura", 0, {item("", 0, 0)});
  EXPECT_EQ(errorsOf(result), (QStringList{tooSmall("0.00"), "El ítem #1 no tiene descripción válida.",
                                           badQuantity(1, "", "0.0"), badPrice(1, ""), dniForFactura(kDni),
                                           kFirmName}));
}

}  // namespace
