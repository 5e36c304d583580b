// Money read by where it came from: the server's preview, receipt or catalogue write numbers as
// this system does ("1,250.00", "21.455", "S/ 50": the point is the decimal mark), and so does a
// form's number field, where a shop may also type a decimal comma; what is not a number is refused
// instead of becoming another figure.
#include "core/number_text.h"
#include "core/written_number.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/team/team_catalogues.h"
#include "services/team/team_local_replies.h"
#include "services/team/team_overview_builder.h"
#include "widgets/forms/cash_commands.h"
#include "widgets/forms/issued_voucher.h"
#include "widgets/forms/payment_record.h"
#include "widgets/forms/sale_preview.h"
#include "widgets/forms/sale_voucher.h"
#include "widgets/panel/card_synchronisation.h"
#include "widgets/team/team_payload_card.h"


#include "forms_test_support.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

namespace {

struct AmountCase {
  const char* name;
  // "payment" (the amount input, paid in cash), "cash" (the opening amount) or "price" (the
  // voucher's unit price, on a quotation): the command sent or the refusal ("!").
  const char* where;
  const char* typed;
  const char* expected;
};

void PrintTo(const AmountCase& c, std::ostream* out) { *out << c.name; }

// One fixture serves the three inputs, so a row is added by naming its input in `where`.
class TypedAmountInFormsTest : public testing::TestWithParam<AmountCase> {};

// Routes the typed text to the command builder that `where` names. A word other than "payment" or
// "cash" falls into the price branch, so a misspelt `where` would be tested as a price.
TEST_P(TypedAmountInFormsTest, SendsTheNumberAsTheDocumentPrintsIt) {
  const AmountCase& c = GetParam();
  const QString typed = QString::fromUtf8(c.typed);
  const QString where = QString::fromLatin1(c.where);
  DynamicEnvironmentCardsState state;
  CommandOutcome outcome;
  if (where == QLatin1String("payment")) {
    // Customer and method are the same for each payment row, so the typed amount alone decides
    // between a command and a refusal.
    state.paymentCustomerCtrl = QStringLiteral("Ana");
    state.paymentFormMethod = QStringLiteral("Efectivo");
    state.paymentAmountCtrl = typed;
    outcome = PaymentRecord::command(state, {});
  } else if (where == QLatin1String("cash")) {
    outcome = CashCommands::openCommand(typed);
  } else {
    // Customer, product and quantity stay at the state's defaults, which is why the expected
    // sentence names "Clientes Varios", 1 unit and "Servicio / Producto Comercial".
    state.docType = QString::fromUtf8("Cotización");
    state.priceCtrl = typed;
    outcome = SaleVoucher::requestPreview(state, SaleVoucher::accounts({}, {}, {}));
  }
  QString expected = QString::fromUtf8(c.expected);
  // A quotation's command ends with its price.
  if (where == QLatin1String("price") && !expected.startsWith(u'!')) {
    // A price row lists just the tail, such as "S/ 21.455", and the fixed start of the sentence is
    // put in front here. Refusals are compared as they stand, since they carry no such start.
    expected = QString::fromUtf8("Prepara la vista previa de una Cotización [VISTA_PREVIA_PREVENTA] para el cliente "
                                 "Clientes Varios por 1 unidad de Servicio / Producto Comercial con precio unitario ") +
               expected;
  }
  FormsTest::expectOutcome(outcome, expected);
}

// The comma groups in "1,120.50" but is a decimal mark in "12,5", while "1.500" is one and a half,
// not fifteen hundred. Text that fits neither reading, such as "1.120,50" or "1,5,5", is refused.
// Payments and opening amounts are written with two decimals; a price keeps a third one that
// counts, so "21.455" stays whole and "0.500" becomes "0.50".
INSTANTIATE_TEST_SUITE_P(
    Typed, TypedAmountInFormsTest,
    testing::Values(
        AmountCase{"PaymentWithCurrency", "payment", "S/ 50", "Registra un pago de S/ 50.00 de Ana con Efectivo"},
        AmountCase{"PaymentGrouped", "payment", "1,120.50", "Registra un pago de S/ 1120.50 de Ana con Efectivo"},
        AmountCase{"PaymentPointIsDecimal", "payment", "1.500", "Registra un pago de S/ 1.50 de Ana con Efectivo"},
        AmountCase{"PaymentPointGroupsRefused", "payment", "1.120,50",
                   "!Revisa el monto: escribe un número, por ejemplo 150.50."},
        AmountCase{"PaymentDecimalComma", "payment", "12,5", "Registra un pago de S/ 12.50 de Ana con Efectivo"},
        AmountCase{"PaymentInWords", "payment", "2 mil", "Registra un pago de S/ 2000.00 de Ana con Efectivo"},
        AmountCase{"PaymentExponentRefused", "payment", "1e3", "!Revisa el monto: escribe un número, por ejemplo 150.50."},
        AmountCase{"CashBlankThousands", "cash", "1 250", "Abre mi caja con S/ 1250.00"},
        AmountCase{"CashTwoDecimalMarksRefused", "cash", "1,5,5",
                   "!Revisa el monto inicial: escribe un número, por ejemplo 150.50."},
        AmountCase{"PriceThousands", "price", "S/ 1,250.00", "S/ 1250.00"},
        AmountCase{"PriceThreeDecimals", "price", "21.455", "S/ 21.455"},
        AmountCase{"PriceLoneZeroPoint", "price", "0.500", "S/ 0.50"},
        AmountCase{"PriceExponentRefused", "price", "1e3",
                   "!Revisa el precio unitario: escribe un número, por ejemplo 150.50."},
        AmountCase{"PriceLettersRefused", "price", "cien",
                   "!Revisa el precio unitario: escribe un número, por ejemplo 150.50."}),
    [](const auto& info) { return std::string(info.param.name); });

struct ServerAmountCase {
  const char* name;
  // A money value as the server wrote it, JSON.
  const char* value;
  double expected;
  // The price as the form and the confirm write it.
  const char* priceText;
};

void PrintTo(const ServerAmountCase& c, std::ostream* out) { *out << c.name; }

class ServerAmountTest : public testing::TestWithParam<ServerAmountCase> {};

// The issued receipt, the pre-sale preview, the preview's confirm command, the catalogue and the
// form's price all read the same figure from the same value.
TEST_P(ServerAmountTest, EveryDocumentReadsTheSameFigure) {
  const ServerAmountCase& c = GetParam();
  // The one parsed value is placed in the price, subtotal, total, pending and payment fields
  // below, so a reader that treats its text differently from the others shows up as a differing
  // figure.
  const Json value = Json::parse(c.value);
  const Json item = {{"name", "Cemento"}, {"quantity", 1}, {"price", value}, {"subtotal", value}};

  // `items` and `payments` are built with Json::array so that a single entry stays a one-element
  // list; bare braces could be taken for an object or for the entry itself.
  const Json voucher = {{"total", value}, {"pending_amount", value}, {"items", Json::array({item})},
                        {"payments", Json::array({{{"label", "Yape"}, {"amount", value}}})}};
  const IssuedVoucherDocument receipt = IssuedVoucherDocument::read(voucher, QStringLiteral("B001-1"), {});
  EXPECT_DOUBLE_EQ(receipt.total, c.expected);
  EXPECT_DOUBLE_EQ(receipt.pending, c.expected);
  // The size is asserted, not just expected, before items[0] is read: with an empty list the test
  // stops here instead of indexing out of range.
  ASSERT_EQ(receipt.items.size(), 1);
  EXPECT_DOUBLE_EQ(receipt.items[0].price, c.expected);
  EXPECT_DOUBLE_EQ(receipt.items[0].subtotal, c.expected);
  ASSERT_EQ(receipt.payments.size(), 1);
  EXPECT_DOUBLE_EQ(receipt.payments[0].amount, c.expected);

  const Json preview = {{"status", "preview"}, {"total", value}, {"pending_amount", value}, {"items", Json::array({item})},
                        {"catalog_products", Json::array({item})}};
  // The preview is read straight from the JSON here, and the same JSON goes into the card below,
  // so document and form state start from one source.
  const SalePreviewDocument document = SalePreviewDocument::read(preview, std::nullopt, QStringLiteral("Centro"));
  EXPECT_DOUBLE_EQ(document.total, c.expected);
  EXPECT_DOUBLE_EQ(document.pending, c.expected);
  ASSERT_EQ(document.items.size(), 1);
  EXPECT_DOUBLE_EQ(document.items[0].price, c.expected);
  EXPECT_DOUBLE_EQ(document.items[0].subtotal, c.expected);

  DynamicEnvironmentCardsState state;
  InsightCardModel card;
  card.id = QStringLiteral("preview");
  card.customerData = preview;
  // Copies the preview's price into the form's price field. It has to run before confirmCommand,
  // which is given this state together with the document.
  CardSynchronisation::apply(state, {&card, nullptr, {}, true});
  EXPECT_EQ(state.priceCtrl, QString::fromLatin1(c.priceText));
  // The command must end with the price as the form spells it, so "21.455" keeps its three
  // decimals and 1250 is written "1250.00". Matching the end also proves that nothing follows the
  // payment method.
  const QString confirm = SalePreview::confirmCommand(document, state);
  EXPECT_TRUE(confirm.endsWith(QStringLiteral("con precio unitario S/ ") + QString::fromLatin1(c.priceText) +
                               QStringLiteral(" pagado con EFECTIVO")))
      << confirm.toStdString();
  // The catalogue comes from the same card, whose `catalog_products` holds the one item built
  // above.
  const QList<CatalogueProduct> catalogue = SaleVoucher::catalogue(&card);
  ASSERT_EQ(catalogue.size(), 1);
  EXPECT_DOUBLE_EQ(catalogue[0].price, c.expected);
}

// What the check before a voucher is issued, the team chat's cards, its file library and its guard
// against a purchase registered twice make of a server's `value`, where it is not `expected`.
QStringList misreadings(const Json& value, double expected) {
  QStringList wrong;
  // Notes a mismatch as "reader: what it showed" instead of failing at once, so one run names
  // every reader that went wrong, and both the table test and the property can judge the returned
  // list.
  const auto expect = [&wrong](bool read, const char* reader, const QString& seen) {
    if (!read) wrong << QString::fromLatin1(reader) + QStringLiteral(": ") + seen;
  };
  // With a quantity of 1, the line's price and the total passed as `expected` agree only if the
  // price's text is read correctly; "1,250.00" read as 1.25 would not match 1250. The check must
  // then report no errors.
  const Json check = IxaAgentService::validateSunatVoucherData(
      QStringLiteral("45678912"), QStringLiteral("Ana Soto"), QStringLiteral("boleta"),
      {Json{{"name", "Cemento"}, {"quantity", 1}, {"price", value}}}, expected);
  expect(check["errors"].empty(), "voucher check", JsonValues::toQString(check["errors"].dump()));

  // The cards expose finished text rather than numbers, so the expected amount is put through the
  // same kind of formatting and compared as a string.
  const QString money = NumberText::money(expected);
  const TeamPayloadCard voucher = buildTeamPayloadCard(
      {{"card_type", "voucher_preview"},
       {"voucher", {{"is_preview", true}, {"total", value}, {"items", Json::array({{{"name", "Cemento"}, {"subtotal", value}}})}}}},
      QColor());
  expect(voucher.headingTrailing == money, "team voucher total", voucher.headingTrailing);
  // A card without rows gives an empty string, which is reported as a mismatch instead of reading
  // rows[0] out of range. The purchase rows and the library entry below are guarded in the same
  // way.
  const QString line = voucher.rows.isEmpty() ? QString() : voucher.rows[0].trailing;
  expect(line == money, "team voucher line", line);
  // This object is used twice: as the purchase card's payload here, and further down as the
  // purchase already registered.
  const Json purchase = {{"supplier_name", "Norvia"}, {"voucher_number", "F001-4820"}, {"total", value}};
  const TeamPayloadCard bought = buildTeamPayloadCard({{"card_type", "purchase_expense"}, {"purchase", purchase}}, QColor());
  const QString boughtTotal = bought.rows.isEmpty() ? QString() : bought.rows[0].trailing;
  expect(boughtTotal == money, "team purchase", boughtTotal);

  // The voucher is marked as emitted, and the subtitle expected for it starts with "SUNAT OK". The
  // amount is compared through formatCurrency, not NumberText::money as on the cards.
  const Json library = TeamOverviewBuilder::libraryItems(
      {{{"id", 7}, {"group_id", 1}, {"payload", {{"voucher", {{"emitted", true}, {"total", value}}}}}}},
      TeamCatalogues::defaultGroups());
  const QString subtitle = library.empty() ? QString() : JsonValues::text(library[0], {"subtitle"});
  expect(subtitle == QStringLiteral("SUNAT OK · S/ ") + IxaAgentService::formatCurrency(expected), "team library", subtitle);

  TeamLocalAssistant::Business business;
  business.offline = false;
  // The earlier registration keeps the total as the server wrote it, while the new attempt carries
  // it as a plain number. For "1,250.00" against 1250 the reply must still say that the purchase
  // was already registered, with supplier and voucher number the same on both sides.
  const Json registered = {{"action_type", "purchase_processed"}, {"payload", {{"purchase", purchase}}}};
  Json again = purchase;
  again["total"] = expected;
  const TeamLocalAssistant::Outcome twice = TeamLocalAssistant::purchaseVoucher(
      QStringLiteral("@ixa registra la compra F001-4820 de Norvia"), again, {registered}, business);
  expect(twice.text.contains(QStringLiteral("ya fue registrado")), "purchase registered twice", twice.text);
  return wrong;
}

// Comparing with an empty list, instead of testing for emptiness, makes a failure print the
// readers that disagreed and what they showed.
TEST_P(ServerAmountTest, ChecksAndTeamCardsReadTheSameFigure) {
  EXPECT_EQ(misreadings(Json::parse(GetParam().value), GetParam().expected), QStringList());
}

// `expected` is the figure as a number and `priceText` its spelling in the form, with at least two
// decimals: 35.5 becomes "35.50" and 80 becomes "80.00", while 21.455 keeps its third decimal.
INSTANTIATE_TEST_SUITE_P(Values, ServerAmountTest,
                         testing::Values(ServerAmountCase{"Number", "1250", 1250, "1250.00"},
                                         ServerAmountCase{"CommaThousands", R"("1,250.00")", 1250, "1250.00"},
                                         ServerAmountCase{"DecimalText", R"("21.455")", 21.455, "21.455"},
                                         ServerAmountCase{"Currency", R"("S/ 80")", 80, "80.00"},
                                         ServerAmountCase{"PlainText", R"("35.5")", 35.5, "35.50"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Any amount a server writes, as a JSON number or as the text a machine writes for it, plain or
// grouped, with or without the currency, is read as itself by every reader of a server's figure.
RC_GTEST_PROP(ServerAmountProperty, EveryReaderTakesTheWrittenValue, ()) {
  // Draws whole cents and divides, so the amount never has more than two decimals. The upper bound
  // is excluded: 10 to 24,999,999 cents is 0.10 to 249,999.99.
  const double amount = double(*rc::gen::inRange<qint64>(10, 25'000'000)) / 100;
  const QString grouped = WrittenNumber::grouped(amount, WrittenNumber::Kind::Amount);
  // Picks one of four spellings of the same amount: a JSON number, plain text, grouped text, or
  // grouped text after "S/ ".
  const Json value = *rc::gen::element(Json(amount), JsonValues::fromQString(WrittenNumber::plain(amount, WrittenNumber::Kind::Amount)),
                                       JsonValues::fromQString(grouped), JsonValues::fromQString(QStringLiteral("S/ ") + grouped));
  const QStringList wrong = misreadings(value, amount);
  // RapidCheck shows this log with a failing case, so the counterexample comes with the readers
  // that misread it. It has to precede the assertion, which ends the case.
  RC_LOG() << wrong.join(QStringLiteral("; ")).toStdString();
  RC_ASSERT(wrong.isEmpty());
}

}  // namespace
