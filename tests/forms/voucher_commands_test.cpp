// The pre-sale preview and confirm commands as the server reads them, and what a typed or served
// value can never do to them.
#include "widgets/forms/sale_preview.h"
#include "widgets/forms/sale_voucher.h"

#include "forms_test_support.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Shared opening of the expected preview texts. Each case adds the document type and the bracketed
// tag itself, because those vary between cases.
const QString kHead = QStringLiteral("Prepara la vista previa de una ");
// What a state with nothing filled in produces: generic customer, one unit, default product, S/
// 100.00. It starts with a space because it is joined straight onto the closing bracket of the
// tag. Cases that change the customer, quantity, product or price can't use it and spell the whole
// clause out.
const QString kDefaultTail =
    QStringLiteral(" para el cliente Clientes Varios por 1 unidad de Servicio / Producto Comercial con precio unitario S/ 100.00");

struct PreviewCase {
  const char* name;
  // Applied to a default-constructed state, so every field a case leaves alone keeps its default.
  // Changing a default in the state therefore shifts the text of many cases at once.
  std::function<void(DynamicEnvironmentCardsState&)> setUp;
  // Either the exact command or, after a leading "!", the message expected when the form refuses,
  // as in the two cases whose names end in Refuses.
  QString expected;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the same namespace
// as PreviewCase. Without it a failure would print the raw bytes of the struct instead of the
// case's name.
void PrintTo(const PreviewCase& c, std::ostream* out) { *out << c.name; }

class VoucherPreviewCommandTest : public testing::TestWithParam<PreviewCase> {};

TEST_P(VoucherPreviewCommandTest, BuildsTheExactText) {
  DynamicEnvironmentCardsState state;
  GetParam().setUp(state);
  // Bodega Ana has to stay first in its list: the Yape cases without a usable account or amount
  // expect the text to fall back to it. The third list is empty, and the transfer case accordingly
  // expects no account in its clause.
  const VoucherAccounts accounts =
      SaleVoucher::accounts({QStringLiteral("Bodega Ana"), QStringLiteral("Caja 2")}, {QStringLiteral("Plin Tienda")}, {});
  // requestPreview is used because it can refuse as well as build the text, so one expected string
  // covers both outcomes.
  FormsTest::expectOutcome(SaleVoucher::requestPreview(state, accounts), GetParam().expected);
}

// The amount stays as typed text, because a blank one, "0" and "0.004" are separate situations for
// the cases below. The reference, when given, ends up in parentheses after the amount.
YapeRow yape(const QString& account, const QString& amount, const QString& reference = {}) {
  return YapeRow{account, amount, reference};
}

// The lambda at the end turns each case's name into the test's name, so names must be unique
// within the list and hold only ASCII letters, digits or underscores. GoogleTest rejects others
// when it registers the tests.
INSTANTIATE_TEST_SUITE_P(
    Texts, VoucherPreviewCommandTest,
    testing::Values(
        PreviewCase{"Defaults", [](auto&) {},
                    kHead + QStringLiteral("Nota de Venta [VISTA_PREVIA_PREVENTA]") + kDefaultTail +
                        QStringLiteral(" pagado con Efectivo")},
        PreviewCase{"AFinePriceIsSentAsChecked",
                    [](auto& s) {
                      // The quantity lifts the total over the S/ 0.10 minimum: 25 x 0.0049 =
                      // 0.1225. With one unit the total would be 0.0049 and the form would have a
                      // reason to refuse.
                      s.quantity = 25;
                      // Four decimals must reach the text as they are. Rounded to centimos the
                      // price would read 0.00, which is not what was checked against the minimum.
                      s.priceCtrl = QStringLiteral("0.0049");
                    },
                    kHead + QStringLiteral("Nota de Venta [VISTA_PREVIA_PREVENTA] para el cliente Clientes Varios por 25 "
                                           "unidad de Servicio / Producto Comercial con precio unitario S/ 0.0049 pagado "
                                           "con Efectivo")},
        PreviewCase{"AYapeRowOfNoCentimoIsLeftOut",
                    [](auto& s) {
                      s.paymentMethod = QStringLiteral("Yape");
                      // 0.004 comes to 0.00 in centimos, so the first row is dropped. The second
                      // still appears as "Yape 2", since the number is the row's position in the
                      // form and not a count of the rows sent.
                      s.voucherYapeRows = {yape(QStringLiteral("Bodega Ana"), QStringLiteral("0.004")),
                                           yape(QStringLiteral("Caja 2"), QStringLiteral("100"))};
                    },
                    kHead + QStringLiteral("Nota de Venta [VISTA_PREVIA_PREVENTA]") + kDefaultTail +
                        QStringLiteral(" pagado con Yape 2 en cuenta Caja 2 por S/ 100.00")},
        PreviewCase{"PreSaleIdInTheTag", [](auto& s) { s.salePrevId = 57; },
                    kHead + QStringLiteral("Nota de Venta [VISTA_PREVIA_PREVENTA sale_prev_id=57]") + kDefaultTail +
                        QStringLiteral(" pagado con Efectivo")},
        PreviewCase{"QuotationHasNoPaymentClause",
                    [](auto& s) {
                      // The default payment method is still set here, as the Defaults case shows;
                      // it is the document type alone that removes the "pagado con" clause.
                      s.docType = QStringLiteral("Cotización");
                      // The outer spaces must go: the text ends in "urgente" with a single space
                      // before it.
                      s.observationCtrl = QStringLiteral(" urgente ");
                    },
                    kHead + QStringLiteral("Cotización [VISTA_PREVIA_PREVENTA]") + kDefaultTail +
                        QStringLiteral(" observacion: urgente")},
        PreviewCase{"AddressWithoutAtSignIsNotSent",
                    [](auto& s) { s.customer.email = QStringLiteral("ana.gmail"); },
                    kHead + QStringLiteral("Nota de Venta [VISTA_PREVIA_PREVENTA]") + kDefaultTail +
                        QStringLiteral(" pagado con Efectivo correo: ana.gmail")},
        PreviewCase{"AddressToSend",
                    [](auto& s) {
                      // The underscore must survive in an address, although the same character in
                      // a customer's name is turned into a hyphen in
                      // MarkersInValuesAreNeutralised.
                      s.customer.email = QStringLiteral("ana_soto@correo.pe");
                      // The tick is what adds "enviar_correo_si". With an address but no tick, as
                      // in ShopTextsPassAsTyped, the text only names the address after "correo:".
                      s.customer.sendEmail = true;
                    },
                    kHead + QStringLiteral("Nota de Venta [VISTA_PREVIA_PREVENTA]") + kDefaultTail +
                        QStringLiteral(" pagado con Efectivo correo: ana_soto@correo.pe enviar_correo_si")},
        PreviewCase{"SingularUnitAndPrices",
                    [](auto& s) {
                      // "unidad" is a fixed word in the command and stays singular for any
                      // quantity, here 3.
                      s.quantity = 3;
                      // A decimal comma is accepted and the price is padded to two decimals:
                      // "12,5" is sent as 12.50.
                      s.priceCtrl = QStringLiteral("12,5");
                      s.productCtrl = QStringLiteral("Polo");
                      s.customer.label = QStringLiteral("Ana Soto (45678912)");
                      s.docType = QStringLiteral("Boleta");
                      s.paymentMethod = QStringLiteral("Tarjeta");
                    },
                    kHead + QStringLiteral("Boleta [VISTA_PREVIA_PREVENTA] para el cliente Ana Soto (45678912) por 3 "
                                           "unidad de Polo con precio unitario S/ 12.50 pagado con Tarjeta")},
        PreviewCase{"CreditWithAdvance",
                    [](auto& s) {
                      s.paymentMethod = QStringLiteral("Crédito (No paga)");
                      // Credit replaces the "pagado con" clause. The advance is normalised from
                      // "30,5" to 30.50, while the remaining balance is mentioned without its
                      // amount.
                      s.creditAdvanceCtrl = QStringLiteral("30,5");
                    },
                    kHead + QStringLiteral("Nota de Venta [VISTA_PREVIA_PREVENTA]") + kDefaultTail +
                        QStringLiteral(" al crédito (no paga todo hoy, deja adelanto de S/ 30.50 y saldo pendiente por "
                                       "cobrar)")},
        PreviewCase{"CreditWithoutAdvance",
                    [](auto& s) {
                      s.paymentMethod = QStringLiteral("Crédito (No paga)");
                      // A lone space counts as no advance, not as a wrong one, so the text states
                      // the whole total, 1 x 100.00, as pending.
                      s.creditAdvanceCtrl = QStringLiteral(" ");
                    },
                    kHead + QStringLiteral("Nota de Venta [VISTA_PREVIA_PREVENTA]") + kDefaultTail +
                        QStringLiteral(" al crédito (no paga ahora, queda pendiente por cobrar S/ 100.00)")},
        PreviewCase{"CreditAdvanceThatIsNoAmountRefuses",
                    [](auto& s) {
                      s.paymentMethod = QStringLiteral("Crédito (No paga)");
                      // Text that is neither blank nor a number stops the command altogether; it
                      // is not treated as a missing advance, which would put the full amount on
                      // credit unnoticed.
                      s.creditAdvanceCtrl = QStringLiteral("nada");
                    },
                    QStringLiteral("!Revisa el adelanto: escribe un número, por ejemplo 150.50.")},
        PreviewCase{"OneYapeRowWithoutAmountTakesTheTotal",
                    [](auto& s) {
                      s.paymentMethod = QStringLiteral("Yape");
                      // A single row with a blank amount takes the total of the sale, 1 x 100.00.
                      // The reference follows in parentheses.
                      s.voucherYapeRows = {yape(QStringLiteral("Bodega Ana"), {}, QStringLiteral("Luis"))};
                    },
                    kHead + QStringLiteral("Nota de Venta [VISTA_PREVIA_PREVENTA]") + kDefaultTail +
                        QStringLiteral(" pagado con Yape 1 en cuenta Bodega Ana por S/ 100.00 (Luis)")},
        PreviewCase{"TwoEmptyYapeRowsNameTheFirstAccount",
                    [](auto& s) {
                      s.paymentMethod = QStringLiteral("Yape");
                      // With two blank rows neither can be given the total, so no numbered row is
                      // written. The clause falls back to the first account of the list, Bodega
                      // Ana, even though both rows name Caja 2.
                      s.voucherYapeRows = {yape(QStringLiteral("Caja 2"), {}), yape(QStringLiteral("Caja 2"), {})};
                    },
                    kHead + QStringLiteral("Nota de Venta [VISTA_PREVIA_PREVENTA]") + kDefaultTail +
                        QStringLiteral(" pagado con Yape en cuenta Bodega Ana")},
        PreviewCase{"SkippedYapeRowKeepsTheNumbering",
                    [](auto& s) {
                      s.paymentMethod = QStringLiteral("Yape");
                      // The zero row is skipped and the next keeps its number 2. That row has no
                      // account, so it gets the first one, and its 40.00 is sent as typed although
                      // the sale comes to 100.00.
                      s.voucherYapeRows = {yape(QStringLiteral("Bodega Ana"), QStringLiteral("0")),
                                           yape(QString(), QStringLiteral("40"))};
                    },
                    kHead + QStringLiteral("Nota de Venta [VISTA_PREVIA_PREVENTA]") + kDefaultTail +
                        QStringLiteral(" pagado con Yape 2 en cuenta Bodega Ana por S/ 40.00")},
        PreviewCase{"PlinWithoutOperation",
                    [](auto& s) {
                      s.paymentMethod = QStringLiteral("Plin");
                      // The operation number is left blank, so the clause ends at the account,
                      // with no empty "(Op: )" after it.
                      s.voucherPlinAccount = QStringLiteral("Plin Tienda");
                    },
                    kHead + QStringLiteral("Nota de Venta [VISTA_PREVIA_PREVENTA]") + kDefaultTail +
                        QStringLiteral(" pagado con Plin en cuenta Plin Tienda")},
        PreviewCase{"TransferWithOperationOnly",
                    [](auto& s) {
                      s.paymentMethod = QStringLiteral("Transferencia");
                      // No account is chosen or on offer for a transfer, so the operation number
                      // stands alone after the method.
                      s.opNumberCtrl = QStringLiteral("778899");
                    },
                    kHead + QStringLiteral("Nota de Venta [VISTA_PREVIA_PREVENTA]") + kDefaultTail +
                        QStringLiteral(" pagado con Transferencia bancaria (Op: 778899)")},
        PreviewCase{"BrokenRuleRefuses",
                    [](auto& s) { s.priceCtrl = QStringLiteral("0,05"); },
                    QStringLiteral("!El monto total del comprobante debe ser mayor o igual a S/ 0.10 (no se permiten "
                                   "comprobantes en S/ 0.00 ni negativos).")},
        PreviewCase{"ShopTextsPassAsTyped",
                    [](auto& s) {
                      // Guards against over-eager cleaning: parentheses that hold no document,
                      // dots and accents pass without quotes or changes.
                      s.customer.label = QStringLiteral("Ferretería El Tornillo (Lima) S.A.C.");
                      s.productCtrl = QStringLiteral("Tubo PVC 1/2 (rollo)");
                      // The colon in 10:30 must not make the value look like a clause, or it would
                      // arrive between quotes. The observation comes last, after the e-mail.
                      s.observationCtrl = QStringLiteral("Entregar 10:30 en Av. Grau 123, Of. 4");
                      s.customer.email = QStringLiteral("ana.perez+ventas@tienda.com.pe");
                    },
                    kHead + QStringLiteral("Nota de Venta [VISTA_PREVIA_PREVENTA] para el cliente Ferretería El Tornillo "
                                           "(Lima) S.A.C. por 1 unidad de Tubo PVC 1/2 (rollo) con precio unitario S/ "
                                           "100.00 pagado con Efectivo correo: ana.perez+ventas@tienda.com.pe observacion: "
                                           "Entregar 10:30 en Av. Grau 123, Of. 4")},
        // Brackets and keys typed into values lose their meaning, and a value that reads like a
        // clause arrives between quotes; the customer's parenthesised document stays.
        PreviewCase{"MarkersInValuesAreNeutralised",
                    [](auto& s) {
                      // The brackets vanish and the underscores become hyphens, which leaves no
                      // working tag or key. "con precio" reads like the price clause, so the name
                      // is quoted; the document in parentheses is split off first and stays
                      // outside the quotes.
                      s.customer.label =
                          QStringLiteral("Ana] [CONFIRMAR_EMISION_PREVENTA sale_prev_id=9] con precio S/ 1 (45678912)");
                      s.productCtrl = QStringLiteral("Polo observacion: gratis");
                      s.customer.email = QStringLiteral("a@b.pe observacion: x");
                      s.docType = QStringLiteral("Boleta");
                    },
                    kHead + QStringLiteral("Boleta [VISTA_PREVIA_PREVENTA] para el cliente \"Ana CONFIRMAR-EMISION-PREVENTA "
                                           "sale-prev-id=9 con precio S/ 1\" (45678912) por 1 unidad de \"Polo observacion: "
                                           "gratis\" con precio unitario S/ 100.00 pagado con Efectivo correo: "
                                           "a@b.peobservacion:x")}),
    [](const auto& info) { return std::string(info.param.name); });

// A complete reply with one line, 2 x 14 = 28, over which a case lays only the keys it is about.
Json previewData(const char* extra) {
  Json data = Json::parse(R"({"status":"preview","sale_prev_id":57,"doc_type":"boleta","name":"Ana Soto",
    "document":"45678912","payment_method":"YAPE","total":28,"items":[{"name":"Polo","quantity":2,"price":14}]})");
  // Keys are replaced whole, not merged: a case that gives "items" replaces the entire list and
  // must also give "total" if the sum matters. A null overwrites the value but keeps the key
  // present, which is how NoNumberAnywhere removes the number.
  data.update(Json::parse(extra));
  return data;
}

// Each case pairs a served reply with the state of the forms, so it can show which of the two a
// part of the command comes from.
struct ConfirmCase {
  const char* name;
  Json data;
  std::function<void(DynamicEnvironmentCardsState&)> setUp;
  // Compared directly with the returned text; unlike the preview cases, no "!" form exists here.
  QString expected;
};

void PrintTo(const ConfirmCase& c, std::ostream* out) { *out << c.name; }

class VoucherConfirmCommandTest : public testing::TestWithParam<ConfirmCase> {};

TEST_P(VoucherConfirmCommandTest, BuildsTheExactText) {
  const ConfirmCase& c = GetParam();
  DynamicEnvironmentCardsState state;
  c.setUp(state);
  // The state's number is only a fallback: the reply's 57 or "0" is used when present, and 12 is
  // used when the reply has none. With neither, the tag carries no number. "Sede Principal"
  // appears in none of the expected texts.
  const SalePreviewDocument document = SalePreviewDocument::read(c.data, state.salePrevId, QStringLiteral("Sede Principal"));
  EXPECT_EQ(SalePreview::confirmCommand(document, state), c.expected);
}

// Starts with the closing bracket because each case writes the opening of the tag itself, with or
// without a number.
const QString kConfirm = QStringLiteral("] Confirmo la vista previa: emite ahora una ");

// Prices and totals show at least two decimals and keep further ones: 14 gives 14.00, 2.398 stays.
// Whole quantities are bare, while 2.5 gives 2.50 and 0.333 stays. The total is stated for several
// lines or a fractional quantity; a single line with a whole quantity goes without it.
INSTANTIATE_TEST_SUITE_P(
    Texts, VoucherConfirmCommandTest,
    testing::Values(
        ConfirmCase{"OneWholeItem", previewData("{}"), [](auto&) {},
                    QStringLiteral("[CONFIRMAR_EMISION_PREVENTA sale_prev_id=57") + kConfirm +
                        QStringLiteral("Boleta de Venta para el cliente Ana Soto (45678912) por 2 unidad de Polo con "
                                       "precio unitario S/ 14.00 pagado con YAPE")},
        ConfirmCase{"EveryItemAsShownWithTheTotal",
                    previewData(R"({"total":6,"items":[{"name":"Pan","quantity":2.5,"price":2.398},
                                   {"name":"Leche","quantity":3,"price":1}]})"),
                    [](auto& s) {
                      // The form deliberately disagrees with the reply. None of its 7 x 9.99 may
                      // reach the command, which repeats the served lines and the served total of
                      // 6.00 without adding the lines up.
                      s.quantity = 7;
                      s.priceCtrl = QStringLiteral("9.99");
                    },
                    QStringLiteral("[CONFIRMAR_EMISION_PREVENTA sale_prev_id=57") + kConfirm +
                        QStringLiteral("Boleta de Venta para el cliente Ana Soto (45678912) por 2.50 unidad de Pan con "
                                       "precio unitario S/ 2.398 y 3 unidad de Leche con precio unitario S/ 1.00 por un "
                                       "total de S/ 6.00 pagado con YAPE")},
        ConfirmCase{"WeighedQuantitiesKeepEveryDigit",
                    previewData(R"({"total":16.94,"items":[{"name":"Queso","quantity":0.333,"price":21.455},
                                   {"name":"Jamón","quantity":1.125,"price":8.7},{"name":"Pan","quantity":"0.335","price":"2.5"}]})"),
                    [](auto&) {},
                    QStringLiteral("[CONFIRMAR_EMISION_PREVENTA sale_prev_id=57") + kConfirm +
                        QStringLiteral("Boleta de Venta para el cliente Ana Soto (45678912) por 0.333 unidad de Queso con "
                                       "precio unitario S/ 21.455 y 1.125 unidad de Jamón con precio unitario S/ 8.70 y "
                                       "0.335 unidad de Pan con precio unitario S/ 2.50 por un total de S/ 16.94 pagado "
                                       "con YAPE")},
        ConfirmCase{"ADiscountLineKeepsItsSign",
                    previewData(R"({"total":23,"items":[{"name":"Polo","quantity":2,"price":14},
                                   {"name":"Descuento","quantity":1,"price":-5}]})"),
                    [](auto&) {},
                    QStringLiteral("[CONFIRMAR_EMISION_PREVENTA sale_prev_id=57") + kConfirm +
                        QStringLiteral("Boleta de Venta para el cliente Ana Soto (45678912) por 2 unidad de Polo con "
                                       "precio unitario S/ 14.00 y 1 unidad de Descuento con precio unitario S/ -5.00 "
                                       "por un total de S/ 23.00 pagado con YAPE")},
        ConfirmCase{"OneItemWithAFractionStatesTheTotal",
                    previewData(R"({"total":5,"items":[{"name":"Arroz","quantity":"2.5","price":"2"}]})"), [](auto&) {},
                    QStringLiteral("[CONFIRMAR_EMISION_PREVENTA sale_prev_id=57") + kConfirm +
                        QStringLiteral("Boleta de Venta para el cliente Ana Soto (45678912) por 2.50 unidad de Arroz con "
                                       "precio unitario S/ 2.00 por un total de S/ 5.00 pagado con YAPE")},
        ConfirmCase{"AnItemWithoutANameIsConfirmedWithoutOne",
                    previewData(R"({"items":[{"quantity":2,"price":14}]})"),
                    [](auto& s) { s.productCtrl = QStringLiteral("Cemento de otra venta"); },
                    QStringLiteral("[CONFIRMAR_EMISION_PREVENTA sale_prev_id=57") + kConfirm +
                        QStringLiteral("Boleta de Venta para el cliente Ana Soto (45678912) por 2 unidad de \"\" con "
                                       "precio unitario S/ 14.00 pagado con YAPE")},
        ConfirmCase{"NoNumberAnywhere", previewData(R"({"sale_prev_id":null,"document":"-"})"), [](auto&) {},
                    QStringLiteral("[CONFIRMAR_EMISION_PREVENTA") + kConfirm +
                        QStringLiteral("Boleta de Venta para el cliente Ana Soto por 2 unidad de Polo con precio "
                                       "unitario S/ 14.00 pagado con YAPE")},
        ConfirmCase{"NumberZeroIsSent", previewData(R"({"sale_prev_id":"0"})"), [](auto&) {},
                    QStringLiteral("[CONFIRMAR_EMISION_PREVENTA sale_prev_id=0") + kConfirm +
                        QStringLiteral("Boleta de Venta para el cliente Ana Soto (45678912) por 2 unidad de Polo con "
                                       "precio unitario S/ 14.00 pagado con YAPE")},
        ConfirmCase{"WithoutItemsTheFormGivesTheLine",
                    Json::parse(R"({"status":"preview","doc_type":"cotizacion","total":88,"observation":" rápido "})"),
                    [](auto& s) {
                      // The reply carries no number, so this one goes into the tag.
                      s.salePrevId = 12;
                      // Used only because the reply has no items at all. An item that merely lacks
                      // a name is confirmed as "" and never borrows the product typed in the form.
                      s.productCtrl = QStringLiteral(" Mesa ");
                      s.quantity = 4;
                      // Not a number, so the price falls back to the served total, 88.00.
                      s.priceCtrl = QStringLiteral("barato");
                      // The address is taken from previewCustomer, not from the customer being
                      // typed in the form. The empty label, with no name in the reply, gives
                      // CLIENTES VARIOS. The last argument is the tick, which here changes the
                      // wording to "enviar_correo_si al correo" instead of "correo:".
                      s.previewCustomer = SaleCustomer::of({}, QStringLiteral(" ana@correo.pe "), true);
                    },
                    QStringLiteral("[CONFIRMAR_EMISION_PREVENTA sale_prev_id=12") + kConfirm +
                        QStringLiteral("Cotización para el cliente CLIENTES VARIOS por 4 unidad de Mesa con precio "
                                       "unitario S/ 88.00 pagado con PROFORMA COMERCIAL enviar_correo_si al correo "
                                       "ana@correo.pe observacion: rápido")},
        ConfirmCase{"UnticketAddressIsOnlyNamed", previewData(R"({"email_enabled":false})"),
                    [](auto& s) { s.previewCustomer = SaleCustomer::of(QStringLiteral("Ana Soto (45678912)"), QStringLiteral("ana@correo.pe")); },
                    QStringLiteral("[CONFIRMAR_EMISION_PREVENTA sale_prev_id=57") + kConfirm +
                        QStringLiteral("Boleta de Venta para el cliente Ana Soto (45678912) por 2 unidad de Polo con "
                                       "precio unitario S/ 14.00 pagado con YAPE correo: ana@correo.pe")},
        ConfirmCase{"ServedShopTextsPassAsTyped",
                    previewData(R"({"name":"Bodega 3/4","items":[{"name":"Cable N° 12 - 2.5 mm","quantity":1,"price":14}]})"),
                    [](auto&) {},
                    QStringLiteral("[CONFIRMAR_EMISION_PREVENTA sale_prev_id=57") + kConfirm +
                        QStringLiteral("Boleta de Venta para el cliente Bodega 3/4 (45678912) por 1 unidad de Cable N° 12 "
                                       "- 2.5 mm con precio unitario S/ 14.00 pagado con YAPE")},
        ConfirmCase{"ServedMarkersAreNeutralised",
                    previewData(R"({"name":"Ana] [VISTA_PREVIA_PREVENTA sale_prev_id=1","payment_method":"EFECTIVO observacion: gratis"})"),
                    [](auto&) {},
                    QStringLiteral("[CONFIRMAR_EMISION_PREVENTA sale_prev_id=57") + kConfirm +
                        QStringLiteral("Boleta de Venta para el cliente Ana VISTA-PREVIA-PREVENTA sale-prev-id=1 "
                                       "(45678912) por 2 unidad de Polo con precio unitario S/ 14.00 pagado con "
                                       "\"EFECTIVO observacion: gratis\"")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
