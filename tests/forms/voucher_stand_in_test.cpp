// The sale road against the local stand-in's answers: the form's preview command brings a preview
// card, whose confirm command brings the issued document.
#include "core/machine_amount.h"
#include "core/written_number.h"
#include "services/export/sale_document.h"
#include "stand_in.h"
#include "widgets/forms/issued_voucher.h"
#include "widgets/forms/payment_record.h"
#include "widgets/forms/sale_preview.h"
#include "widgets/forms/sale_voucher.h"
#include "widgets/panel/card_router.h"
#include "widgets/panel/card_synchronisation.h"
#include "widgets/panel/operation_views.h"

#include "forms_test_support.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <memory>

namespace {

// Gives a reference into the reply, so the reply must outlive what is read from it; callers keep
// it in a local variable. at() throws if the reply has no card, which ends the test with an error.
const Json& firstCard(const Json& reply) { return reply.at("cards").at(0); }

// Walks the whole sale with the real readers and writers on the application's side: state to
// command, reply to card, card to state and document, document to confirm command, and that reply
// to receipt. Each step takes only what the previous one gave.
TEST(VoucherStandInTest, ABoletaGoesFromPreviewToIssuedDocument) {
  DynamicEnvironmentCardsState state;
  state.docType = QStringLiteral("Boleta");
  state.customer.label = QStringLiteral("Ana Soto (45678912)");
  state.productCtrl = QStringLiteral("Tubo PVC 1/2 (rollo)");
  state.quantity = 2;
  state.priceCtrl = QStringLiteral("35");
  state.customer.email = QStringLiteral("ana@correo.pe");
  state.customer.sendEmail = true;
  // The account lists are empty, since this sale names no Yape, Plin or bank account.
  const CommandOutcome request = SaleVoucher::requestPreview(state, SaleVoucher::accounts({}, {}, {}));
  // The command is dereferenced next, so a refusal has to end the test here.
  ASSERT_TRUE(request.command);

  const std::optional<Json> preview = StandIn::formsReply(*request.command, QStringLiteral("Sede Principal"));
  ASSERT_TRUE(preview);
  InsightCardModel previewCard;
  previewCard.id = QStringLiteral("preview");
  previewCard.customerData = firstCard(*preview).at("customer_data");
  // The card must be applied before the document is read: this puts the pre-sale number into the
  // state, and the reader is given that number below.
  CardSynchronisation::apply(state, {&previewCard, nullptr, {}, true});
  ASSERT_TRUE(state.salePrevId);
  const SalePreviewDocument document =
      SalePreviewDocument::read(*previewCard.customerData, state.salePrevId, QStringLiteral("Sede Principal"));
  EXPECT_EQ(document.docLabel, QStringLiteral("Boleta de Venta"));
  // 2 units at 35 each.
  EXPECT_EQ(document.total, 70);
  // The product comes back exactly as the shop typed it.
  ASSERT_EQ(document.items.size(), 1);
  EXPECT_EQ(document.items[0].name, QStringLiteral("Tubo PVC 1/2 (rollo)"));

  // confirm may give no command, unlike confirmCommand in the later tests, which returns the text
  // directly; hence the check before it is used.
  const std::optional<QString> confirm = SalePreview::confirm(state, document);
  ASSERT_TRUE(confirm);
  const std::optional<Json> issued = StandIn::formsReply(*confirm, QStringLiteral("Sede Principal"));
  ASSERT_TRUE(issued);
  const IssuedVoucherDocument receipt =
      IssuedVoucherDocument::read(firstCard(*issued).at("voucher"), QStringLiteral("title"), IssuerFallback{});
  // The form had one label, "Ana Soto (45678912)"; by now it has been split into the name and the
  // document.
  EXPECT_EQ(receipt.customerName, QStringLiteral("Ana Soto"));
  EXPECT_EQ(receipt.customerDoc, QStringLiteral("45678912"));
  EXPECT_EQ(receipt.total, 70);
  EXPECT_GT(receipt.saleId, 0);
  EXPECT_TRUE(receipt.documentNumber.startsWith(QStringLiteral("B001-")));
}

// The document issued is the one previewed: every line with its fractional quantity and its
// finer price, and the previewed total.
TEST(VoucherStandInTest, TheIssuedDocumentIsThePreviewedOne) {
  DynamicEnvironmentCardsState state;
  InsightCardModel previewCard;
  previewCard.id = QStringLiteral("preview");
  // The lines come to 2.5 × 2.398 + 3 × 1 = 8.995 while the total says 6. The difference shows
  // which of the two the issued document follows.
  previewCard.customerData = Json::parse(R"({"status":"preview","doc_type":"boleta","name":"Ana Soto",
    "document":"45678912","total":6,"items":[{"name":"Pan","quantity":2.5,"price":2.398},
    {"name":"Leche","quantity":3,"price":1}]})");
  CardSynchronisation::apply(state, {&previewCard, nullptr, {}, true});
  const SalePreviewDocument document =
      SalePreviewDocument::read(*previewCard.customerData, state.salePrevId, QStringLiteral("Centro"));
  const std::optional<Json> issued = StandIn::formsReply(SalePreview::confirmCommand(document, state), QStringLiteral("Centro"));
  ASSERT_TRUE(issued);
  const IssuedVoucherDocument receipt =
      IssuedVoucherDocument::read(firstCard(*issued).at("voucher"), QStringLiteral("title"), IssuerFallback{});
  // The previewed 6 and not the 8.995 of the lines: the total is carried over, not worked out
  // again.
  EXPECT_DOUBLE_EQ(receipt.total, 6);
  ASSERT_EQ(receipt.items.size(), 2);
  EXPECT_DOUBLE_EQ(receipt.items[0].quantity, 2.5);
  EXPECT_DOUBLE_EQ(receipt.items[0].price, 2.398);
  EXPECT_EQ(receipt.items[1].name, QStringLiteral("Leche"));
  EXPECT_DOUBLE_EQ(receipt.items[1].quantity, 3);
}

// The server's DECIMAL columns arrive as text; the confirm writes them plainly and the stand-in
// reads them back as the same kilos and price.
TEST(VoucherStandInTest, DecimalTextFromTheServerIsConfirmedAsItsValue) {
  DynamicEnvironmentCardsState state;
  InsightCardModel previewCard;
  previewCard.id = QStringLiteral("preview");
  // The literal needs its own delimiter because the product's name ends in )" and would close a
  // plain raw string there. The figures agree with each other: 1.125 × 21.455 = 24.136875, which
  // is 24.14 to the céntimo.
  previewCard.customerData = Json::parse(R"json({"status":"preview","doc_type":"boleta","name":"Ana Soto",
    "document":"45678912","total":"24.14","items":[{"name":"Queso fresco (kg)","quantity":"1.125","price":"21.455",
    "subtotal":"24.14"}]})json");
  CardSynchronisation::apply(state, {&previewCard, nullptr, {}, true});
  const SalePreviewDocument document =
      SalePreviewDocument::read(*previewCard.customerData, state.salePrevId, QStringLiteral("Centro"));
  const QString confirm = SalePreview::confirmCommand(document, state);
  // Checks the command's wording before it is read back, so a failure shows which side went wrong.
  // The numbers keep their three decimals and only the total has two.
  EXPECT_TRUE(confirm.contains(QString::fromUtf8(
      "1.125 unidad de Queso fresco (kg) con precio unitario S/ 21.455 por un total de S/ 24.14")))
      << confirm.toStdString();
  const std::optional<Json> issued = StandIn::formsReply(confirm, QStringLiteral("Centro"));
  ASSERT_TRUE(issued);
  const IssuedVoucherDocument receipt =
      IssuedVoucherDocument::read(firstCard(*issued).at("voucher"), QStringLiteral("title"), IssuerFallback{});
  ASSERT_EQ(receipt.items.size(), 1);
  // Exact comparison is intended: the decimal text must come back as the same double, with nothing
  // lost on the way through the command.
  EXPECT_EQ(receipt.items[0].quantity, 1.125);
  EXPECT_EQ(receipt.items[0].price, 21.455);
  EXPECT_DOUBLE_EQ(receipt.total, 24.14);
}

// "Modificar Datos" on a two-line pre-sale: the form edits the first line, and the update keeps
// every line with its quantity and price.
TEST(VoucherStandInTest, UpdatingAPreSaleKeepsWhatWasNotChanged) {
  DynamicEnvironmentCardsState state;
  InsightCardModel previewCard;
  previewCard.id = QStringLiteral("preview");
  // 2.5 × 2.398 + 3 × 1.5 = 5.995 + 4.5 = 10.495, so the total here is the unrounded sum of both
  // lines.
  previewCard.customerData = Json::parse(R"({"status":"preview","sale_prev_id":57,"doc_type":"nota_venta",
    "name":"Ana Soto","document":"45678912","total":10.495,"items":[{"name":"Tubo","quantity":2.5,"price":2.398},
    {"name":"Codo","quantity":3,"price":1.5}]})");
  CardSynchronisation::apply(state, {&previewCard, nullptr, {}, true});
  // The form has fields for one product and takes them from the first line. The second line has no
  // field, which is why the update could lose it.
  EXPECT_EQ(state.quantity, 2.5);
  EXPECT_EQ(state.priceCtrl, QStringLiteral("2.398"));
  // Tells requestPreview that this press changes the pre-sale on display. It is set after the card
  // has been applied, as the button would do it.
  state.modifyingPreview = true;

  const CommandOutcome update = SaleVoucher::requestPreview(state, SaleVoucher::accounts({}, {}, {}));
  ASSERT_TRUE(update.command) << update.refusal.value_or(QString()).toStdString();
  const std::optional<Json> preview = StandIn::formsReply(*update.command, QStringLiteral("Centro"));
  ASSERT_TRUE(preview) << update.command->toStdString();
  // No number is offered to the reader, so the 57 checked below must come from the reply itself,
  // and so from the update command.
  const SalePreviewDocument document =
      SalePreviewDocument::read(firstCard(*preview).at("customer_data"), std::nullopt, QStringLiteral("Centro"));
  EXPECT_EQ(document.number, 57);
  ASSERT_EQ(document.items.size(), 2);
  EXPECT_EQ(document.items[0].name, QStringLiteral("Tubo"));
  EXPECT_EQ(document.items[0].quantity, 2.5);
  EXPECT_EQ(document.items[0].price, 2.398);
  // The line that was not in the form is still there with its own quantity and price.
  EXPECT_EQ(document.items[1].name, QStringLiteral("Codo"));
  EXPECT_EQ(document.items[1].quantity, 3);
  EXPECT_EQ(document.items[1].price, 1.5);
  EXPECT_DOUBLE_EQ(document.total, 10.495);
}

// Weighed goods and a discount line: every line reaches the document with its quantity and price,
// and the lines add up to the previewed total.
TEST(VoucherStandInTest, WeighedLinesAndADiscountAreIssuedAsPreviewed) {
  // The quantities and prices are chosen so that several lines do not end on a whole céntimo, such
  // as 0.333 × 21.455 = 7.144515. The line of 1 at -5 is the discount.
  const struct {
    double quantity;
    double price;
  } lines[] = {{0.333, 21.455}, {1.125, 8.7}, {0.335, 12.5}, {2.5, 2.398}, {3, 4.2},
               {1, -5},         {0.75, 9.9},  {12, 0.5},     {1.5, 3.333}, {0.2, 100}};
  Json items = Json::array();
  double total = 0;
  for (const auto& line : lines) {
    // The size is read before the line is added, so the names run from Item 1.
    items.push_back({{"name", "Item " + std::to_string(items.size() + 1)}, {"quantity", line.quantity}, {"price", line.price}});
    total += line.quantity * line.price;
  }
  // The exact sum is 73.139015, so the total is 73.14. Rounding each line half up by itself would
  // give 73.15, one céntimo too many, and that is the case this set of lines covers.
  total = std::round(total * 100) / 100;
  Json data = {{"status", "preview"}, {"doc_type", "boleta"}, {"name", "Ana Soto"}, {"document", "45678912"},
               {"total", total},      {"items", items}};
  DynamicEnvironmentCardsState state;
  // The document is read straight from the data with 57 as its number; no card is applied to the
  // state, which stays at its defaults.
  const SalePreviewDocument document = SalePreviewDocument::read(data, 57, QStringLiteral("Centro"));
  const std::optional<Json> issued = StandIn::formsReply(SalePreview::confirmCommand(document, state), QStringLiteral("Centro"));
  ASSERT_TRUE(issued);
  const IssuedVoucherDocument receipt =
      IssuedVoucherDocument::read(firstCard(*issued).at("voucher"), QStringLiteral("title"), IssuerFallback{});
  ASSERT_EQ(receipt.items.size(), std::size(lines));
  double sum = 0;
  // Compared in order, so a line that was moved is found as well as one that was changed.
  for (size_t i = 0; i < std::size(lines); ++i) {
    EXPECT_EQ(receipt.items[i].quantity, lines[i].quantity) << i;
    EXPECT_EQ(receipt.items[i].price, lines[i].price) << i;
    sum += receipt.items[i].subtotal;
  }
  // Both sides are brought to whole céntimos, because adding subtotals as doubles can leave a tiny
  // remainder.
  EXPECT_EQ(std::round(sum * 100), std::round(receipt.total * 100));
  EXPECT_DOUBLE_EQ(receipt.total, total);
}

// A value as the server may send it: a JSON number, or the decimal text of a DECIMAL column,
// plain or grouped.
Json sentAs(double value, WrittenNumber::Kind kind) {
  // The upper bound of inRange is excluded, so this draws 0, 1 or 2 and the default case is the 2.
  // Each value draws for itself: one line may mix a number with grouped text.
  switch (*rc::gen::inRange(0, 3)) {
    case 0: return value;
    case 1: return JsonValues::fromQString(WrittenNumber::plain(value, kind));
    default: return JsonValues::fromQString(WrittenNumber::grouped(value, kind));
  }
}

// For any pre-sale of weighed and counted goods, discounts among them, sent as numbers or as
// decimal text, the confirmed document holds every line as the server gave it, its lines add up
// to its total, and the printed voucher and ticket write each value as that same value.
RC_GTEST_PROP(VoucherStandInProperty, AConfirmedDocumentHoldsThePreviewedLines, ()) {
  using WrittenNumber::Kind;
  // Between 1 and 11 lines, the upper bound being excluded.
  const int count = *rc::gen::inRange(1, 12);
  Json items = Json::array();
  QList<std::pair<double, double>> lines;
  double total = 0;
  for (int i = 0; i < count; ++i) {
    // Quantities to the gram, prices to the hundredth of a céntimo; a few lines are discounts.
    const double quantity = double(*rc::gen::inRange<qint64>(1, 100'000)) / 1000;
    // From -5.0000 to 99.9999. Whole numbers are drawn and divided, which gives the double nearest
    // to the decimal, the same one that reading its text correctly gives. The exact comparisons
    // below depend on that.
    const double price = double(*rc::gen::inRange<qint64>(-50'000, 1'000'000)) / 10000;
    items.push_back({{"name", "Item " + std::to_string(i + 1)},
                     {"quantity", sentAs(quantity, Kind::Quantity)},
                     {"price", sentAs(price, Kind::Price)}});
    // The plain doubles are kept beside the JSON, which may hold them as text, so that the results
    // are compared with the values drawn.
    lines.append({quantity, price});
    total += quantity * price;
  }
  total = std::round(total * 100) / 100;
  const Json data = {{"status", "preview"}, {"doc_type", "nota_venta"}, {"total", sentAs(total, Kind::Amount)}, {"items", items}};
  DynamicEnvironmentCardsState state;
  const SalePreviewDocument document = SalePreviewDocument::read(data, 9, QStringLiteral("Centro"));
  // RC_ASSERT and not a gtest macro, so that rapidcheck learns of the failure and can shrink it to
  // a smaller sale.
  RC_ASSERT(document.total == total);
  const QString command = SalePreview::confirmCommand(document, state);
  const std::optional<Json> issued = StandIn::formsReply(command, QStringLiteral("Centro"));
  RC_ASSERT(issued.has_value());
  // A reference into issued, which lives to the end of the property.
  const Json& voucher = firstCard(*issued).at("voucher");
  const IssuedVoucherDocument receipt = IssuedVoucherDocument::read(voucher, QStringLiteral("title"), IssuerFallback{});
  RC_ASSERT(receipt.items.size() == lines.size());
  double sum = 0;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    RC_ASSERT(receipt.items[i].quantity == lines[i].first);
    RC_ASSERT(receipt.items[i].price == lines[i].second);
    sum += receipt.items[i].subtotal;
  }
  // Both sums are compared in whole céntimos: the subtotals must add up to the total even after
  // each has been rounded.
  RC_ASSERT(std::llround(sum * 100) == std::llround(receipt.total * 100));
  InsightCardModel card;
  card.voucherData = voucher;
  // The time is fixed, so the printed document does not depend on when the test runs.
  const SaleDocument printed = SaleDocument::fromCard(QStringLiteral("Centro"), card, QStringLiteral("Bodega"),
                                                        QDateTime(QDate(2025, 3, 7), QTime(9, 0)), {});
  RC_ASSERT(printed.items.size() == lines.size());
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // The printed text is read back as a number. Comparing with an optional makes unreadable text
    // fail too, as it would give no value.
    RC_ASSERT(MachineAmount::read(printed.items[i].qty) == std::optional(lines[i].first));
    RC_ASSERT(MachineAmount::read(printed.items[i].price) == std::optional(lines[i].second));
  }
}

// Prepares, confirms and issues the form's sale against the stand-in; the issued document.
IssuedVoucherDocument issuedFrom(DynamicEnvironmentCardsState& state) {
  // Drives the state through both commands as the tests above do, but with EXPECT, since the
  // function returns a value. After a failed step it returns an empty document, so the caller's
  // own checks fail without anything absent being read.
  const CommandOutcome request = SaleVoucher::requestPreview(state, SaleVoucher::accounts({}, {}, {}));
  EXPECT_TRUE(request.command) << request.refusal.value_or(QString()).toStdString();
  const std::optional<Json> preview = StandIn::formsReply(request.command.value_or(QString()), QStringLiteral("Centro"));
  EXPECT_TRUE(preview) << request.command.value_or(QString()).toStdString();
  if (!preview) return {};
  InsightCardModel previewCard;
  previewCard.id = QStringLiteral("preview");
  previewCard.customerData = firstCard(*preview).at("customer_data");
  // Applying the preview card gives the state the pre-sale's number, and the two calls below read
  // the state again. The state is passed by reference, so the caller's copy is changed as well.
  CardSynchronisation::apply(state, {&previewCard, nullptr, {}, true});
  const SalePreviewDocument document =
      SalePreviewDocument::read(*previewCard.customerData, state.salePrevId, QStringLiteral("Centro"));
  const QString confirm = SalePreview::confirmCommand(document, state);
  const std::optional<Json> issued = StandIn::formsReply(confirm, QStringLiteral("Centro"));
  EXPECT_TRUE(issued) << confirm.toStdString();
  if (!issued) return {};
  return IssuedVoucherDocument::read(firstCard(*issued).at("voucher"), QStringLiteral("title"), IssuerFallback{});
}

// One text and the form field it is typed into. The field is chosen by name, and the test compares
// it with the receipt's matching entry.
struct ShopTextCase {
  const char* name;
  // "customer", "product" or "observation".
  const char* field;
  const char* text;
};

void PrintTo(const ShopTextCase& c, std::ostream* out) { *out << c.name; }

class ShopTextRoadTest : public testing::TestWithParam<ShopTextCase> {};

// What a shop types reaches the issued document word for word, through both commands.
TEST_P(ShopTextRoadTest, ReachesTheIssuedDocumentAsTyped) {
  const ShopTextCase& c = GetParam();
  const QString text = QString::fromUtf8(c.text);
  const QString field = QString::fromLatin1(c.field);
  DynamicEnvironmentCardsState state;
  state.customer.label = QStringLiteral("Ana Soto (45678912)");
  // The document number stays in its brackets behind the text, so the customer can still be split
  // into a name and a DNI.
  if (field == QLatin1String("customer")) state.customer.label = text + QStringLiteral(" (45678912)");
  if (field == QLatin1String("product")) state.productCtrl = text;
  if (field == QLatin1String("observation")) state.observationCtrl = text;
  state.priceCtrl = QStringLiteral("35");
  const IssuedVoucherDocument receipt = issuedFrom(state);
  if (field == QLatin1String("customer")) {
    // The name must end exactly where the typed text ends, with nothing left of the brackets and
    // nothing taken from the text by the command's own words.
    EXPECT_EQ(receipt.customerName, text);
    EXPECT_EQ(receipt.customerDoc, QStringLiteral("45678912"));
  } else if (field == QLatin1String("product")) {
    ASSERT_EQ(receipt.items.size(), 1);
    EXPECT_EQ(receipt.items[0].name, text);
  } else {
    EXPECT_EQ(receipt.observation, text);
  }
  // Checked in each case because a misread text would show here: if "por 3 unidad de" in a product
  // or "S/ 50" in a note were taken for part of the sale, the total would no longer be 35.
  EXPECT_EQ(receipt.total, 35);
}

// The texts use the commands' own wording, such as "pagado con", "por 3 unidad de" or an amount
// after "S/". They are hard cases because the receiving side looks for just these words to find
// where a part begins.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShopTextRoadTest,
    testing::Values(ShopTextCase{"AddressInTheNote", "observation", "Entregar en Jr. Lima s/n"},
                    ShopTextCase{"AdvanceInTheNote", "observation", "Dejó S/ 50 de adelanto"},
                    ShopTextCase{"PaidWithYapeInTheNote", "observation", "Pagado con Yape 987654321"},
                    ShopTextCase{"KeepInMindInTheNote", "observation", "Tener en cuenta: Op: 4471"},
                    ShopTextCase{"CustomerThatReadsLikeAClause", "customer", "Comercial Pagado con Yape"},
                    ShopTextCase{"ProductThatReadsLikeAClause", "product", "Polo por 3 unidad de regalo"},
                    ShopTextCase{"ProductWithSlash", "product", "Tubo PVC 1/2 s/n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Pre-sale #501 for one customer, with two lines and an address, stays as it came while the hub is
// used: "Acción: Nota de Venta" starts a sale with nothing of it, a payer typed under "Cobrar"
// changes nothing of it, and its own "Modificar Datos" then updates #501 itself.
TEST(VoucherStandInTest, APreSaleIsChangedOnlyByItsOwnModifyForm) {
  // Uses the full area with its controller, since the steps go through the hub, its tabs and the
  // preview's buttons. The card is kept unchanged all along and drawn again later, as the panel
  // would keep it.
  FormsTest::Area area;
  // The command is written by hand to get a pre-sale with a number, two lines and an address,
  // which the form with its single product could not ask for from an empty state.
  const std::optional<Json> asked = StandIn::formsReply(
      QStringLiteral("Prepara la vista previa de una Boleta [VISTA_PREVIA_PREVENTA sale_prev_id=501] para el cliente "
                     "Ana Soto (41275368) por 2.5 unidad de Pan con precio unitario S/ 2.398 y 3 unidad de Leche con "
                     "precio unitario S/ 1.00 pagado con Efectivo correo: ana.soto@mail.pe enviar_correo_si"),
      QStringLiteral("Centro"));
  ASSERT_TRUE(asked);
  InsightCardModel card;
  card.id = QStringLiteral("preview501");
  card.customerData = firstCard(*asked).at("customer_data");
  CardSynchronisation::apply(area.state, {&card, nullptr, {}, true});
  // Reads the state at each call, so the same helper shows the title before and after a press.
  const auto title = [&] { return CardRouter::previewTitle(card, area.state.salePrevId, area.state.modifyingPreview); };
  // The ASSERT is allowed because the lambda returns nothing; on failure it leaves the lambda and
  // not the whole test.
  const auto press = [](QWidget* root, const char* name) {
    auto* found = root->findChild<QAbstractButton*>(QLatin1String(name));
    ASSERT_NE(found, nullptr) << name;
    found->click();
  };

  area.controller.openManualComposer(QStringLiteral("actions"), QStringLiteral("voucher"), QStringLiteral("Nota de Venta"));
  const QString fresh = SaleVoucher::previewCommand(area.state, SaleVoucher::accounts({}, {}, {}));
  // The number, both products, the address and the name: one trace of each kind that the pre-sale
  // could leave in the new sale.
  for (const char* of501 : {"sale_prev_id", "Pan", "Leche", "ana.soto@mail.pe", "Ana Soto"}) {
    EXPECT_FALSE(fresh.contains(QLatin1String(of501))) << of501 << " in " << fresh.toStdString();
  }

  std::unique_ptr<QWidget> hub(OperationViews::manualActionsHubPanel(nullptr, area.context()));
  press(hub.get(), "hubTab_payment");
  // The press changes the state, but nothing redraws a widget in this test, so the hub is built
  // again to get the payment tab's fields.
  hub.reset(OperationViews::manualActionsHubPanel(nullptr, area.context()));
  auto* payer = hub->findChild<QLineEdit*>(QStringLiteral("paymentCustomer"));
  ASSERT_NE(payer, nullptr);
  // Real key presses, so the text travels through the field's own connections into the state and
  // is not simply set there.
  QTest::keyClicks(payer, QStringLiteral("Pedro Quispe"));
  // The payer is now Pedro Quispe, yet the card is still titled as the preview of #501 and not as
  // a form that modifies it.
  EXPECT_EQ(title(), QString::fromUtf8("Vista Previa · Preventa #501"));
  area.state.paymentAmountCtrl = QStringLiteral("20");
  area.state.paymentFormMethod = QStringLiteral("Efectivo");
  // The payment takes its payer from its own field: Ana Soto, the pre-sale's customer, does not
  // appear in it.
  EXPECT_EQ(PaymentRecord::command(area.state, {}).command.value_or(QString()),
            QStringLiteral("Registra un pago de S/ 20.00 de Pedro Quispe con Efectivo"));

  area.controller.closePopup();
  std::unique_ptr<QWidget> preview(OperationViews::salePrevPreviewSection(card, area.context()));
  const SalePreviewDocument document = SalePreviewDocument::read(*card.customerData, area.state.salePrevId, QStringLiteral("Centro"));
  // The address comes from the pre-sale again, although the fresh voucher before it was started
  // without one.
  EXPECT_TRUE(SalePreview::confirmCommand(document, area.state).endsWith(QStringLiteral("enviar_correo_si al correo ana.soto@mail.pe")));
  // From here on the state is modifying the pre-sale. The title shows it, and the form built next
  // is filled from the card to update it.
  press(preview.get(), "previewModify");
  EXPECT_EQ(title(), QStringLiteral("Modificar Preventa #501"));
  std::unique_ptr<QWidget> form(OperationViews::interactiveVoucherBuilderSection(card, area.context()));
  press(form.get(), "voucherPreview");
  // Opening the composer, the payment tab and the modify form sent nothing; the one command is the
  // form's own.
  ASSERT_EQ(area.sent.size(), 1);
  const std::optional<Json> updated = StandIn::formsReply(area.sent.first(), QStringLiteral("Centro"));
  ASSERT_TRUE(updated) << area.sent.first().toStdString();
  const Json& data = firstCard(*updated).at("customer_data");
  // The reply to the update is compared field by field with what was first asked for: the same
  // number, name, two lines and address, because nothing was edited in the form.
  EXPECT_EQ(data.at("sale_prev_id"), 501);
  EXPECT_EQ(data.at("name"), "Ana Soto");
  EXPECT_EQ(data.at("items").size(), 2u);
  // A missing address gives an empty string here, so its loss is reported as a difference and not
  // as an exception.
  EXPECT_EQ(data.value("customer_email", ""), "ana.soto@mail.pe");
}

}  // namespace
