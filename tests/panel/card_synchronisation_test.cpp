/*
 * Checks what the panel's state becomes when a card and its reply are applied to it: view tab,
 * dock tab, chart style, remembered query, business situation and the sale and customer forms. The
 * tests go through a small holder that owns one state, so applying several cards in a row shows
 * what is reset and what survives. Applying the same card again only resets things when the call
 * is forced, which stands for a new reply version. The situation lookup is tested directly, since
 * it needs only an id and a title.
 */
#include "widgets/panel/card_synchronisation.h"

#include "panel_test_support.h"
#include "widgets/panel/dynamic_environment_cards_state.h"

#include <gtest/gtest.h>

using namespace PanelTest;

namespace {

// Owns the state across calls. A test that needs a clean start makes a new one; a test about
// leftovers reuses the same one.
struct Sync {
  DynamicEnvironmentCardsState state;

  // Forcing is the default, so a test must pass false to see how a repeated card without a new
  // version is treated.
  std::optional<QString> run(const InsightCardModel& card, const QString& query, const ChatMessage* message = nullptr,
                             bool force = true) {
    // Card and message are handed over as pointers, so both must outlive the call; a null message
    // means there is no reply.
    return CardSynchronisation::apply(state, {&card, message, query, force});
  }
};

}  // namespace

// The two flags choose whether the card gets chart points and rows, so each row of the table
// removes one candidate view at a time.
struct ViewCase {
  const char* name;
  const char* query;
  bool points;
  bool rows;
  const char* replyText;
  const char* expectedView;
};
void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class SyncViewTab : public ::testing::TestWithParam<ViewCase> {};

TEST_P(SyncViewTab, PicksTheFirstViewOfTheCard) {
  const ViewCase& c = GetParam();
  // The id must not start with conv_, because such a card goes to the text view whatever it holds.
  InsightCardModel model = card(QStringLiteral("live_1"), QStringLiteral("Ventas de hoy"));
  if (c.points) model.chartPoints = QList<double>{3, 4};
  if (c.rows) model.tableRows = rows(R"([{"Cliente": "A"}])");
  const ChatMessage message = reply(QString::fromUtf8(c.replyText));
  Sync sync;
  sync.run(model, QString::fromUtf8(c.query), &message);
  EXPECT_EQ(sync.state.viewTab, QString::fromUtf8(c.expectedView));
}

// With a query, a chart word plus points gives the chart, then rows give the table, then non-blank
// text gives the summary, and the chart is what remains. "ventas de hoy" with points and no rows
// therefore opens the summary, but with a reply of two spaces it opens the chart. An empty query
// changes the order: the chart comes before the table.
INSTANTIATE_TEST_SUITE_P(
    Panel, SyncViewTab,
    ::testing::Values(ViewCase{"ChartWordWithPoints", "dame el Gráfico de ventas", true, true, "Aquí va", "chart"},
                      ViewCase{"RowsWithoutChartWord", "ventas de hoy", true, true, "Aquí va", "table"},
                      ViewCase{"ReplyTextWithoutRows", "ventas de hoy", true, false, "Aquí va", "summary"},
                      ViewCase{"NeitherRowsNorText", "ventas de hoy", true, false, "  ", "chart"},
                      ViewCase{"NoQueryPrefersChart", "", true, true, "Aquí va", "chart"},
                      ViewCase{"NoQueryRowsOnly", "", false, true, "Aquí va", "table"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PanelCardSync, ConversationalCardShowsTextWhateverItCarries) {
  InsightCardModel model = card(QStringLiteral("conv_9"));
  // Points and a query asking for a chart both pull towards the chart tab, so the summary can only
  // come from the card being conversational.
  model.chartPoints = QList<double>{1, 2, 3};
  Sync sync;
  sync.run(model, QStringLiteral("gráfico"));
  EXPECT_EQ(sync.state.viewTab, QStringLiteral("summary"));
  EXPECT_EQ(sync.state.dockTab, QStringLiteral("preguntar"));
  EXPECT_EQ(sync.state.rememberedQuery, QString::fromUtf8("gráfico"));
}

TEST(PanelCardSync, ChartStyleFollowsTheKindOrStays) {
  Sync sync;
  InsightCardModel donut = card(QStringLiteral("a"));
  // The mixed case is deliberate input: the kind has to match without regard to capitals.
  donut.chartKind = QStringLiteral("Payment_Breakdown");
  sync.run(donut, {});
  EXPECT_EQ(sync.state.chart->chartStyle, QStringLiteral("donut"));
  // This card has a new id and no chart kind, so the donut of the card before it stays. The next
  // one, of kind area, is drawn as a line.
  sync.run(card(QStringLiteral("b")), {});
  EXPECT_EQ(sync.state.chart->chartStyle, QStringLiteral("donut"));
  InsightCardModel trend = card(QStringLiteral("c"));
  trend.chartKind = QStringLiteral("area");
  sync.run(trend, {});
  EXPECT_EQ(sync.state.chart->chartStyle, QStringLiteral("line"));
}

TEST(PanelCardSync, SameCardWithoutNewVersionKeepsTheUsersChanges) {
  Sync sync;
  InsightCardModel model = card(QStringLiteral("caja_1"), QStringLiteral("Caja"));
  model.tableRows = rows(R"([{"Cliente": "A"}])");
  sync.run(model, QStringLiteral("caja"));
  // Stands for the user leaving the table tab that the first run chose. The unforced run must not
  // put it back.
  sync.state.viewTab = QStringLiteral("summary");
  sync.state.situation = QStringLiteral("ventas");
  // The skipped reset still hands back the query, so a caller gets the same answer whether or not
  // the state was rebuilt.
  EXPECT_EQ(sync.run(model, QStringLiteral("caja"), nullptr, false), QStringLiteral("caja"));
  EXPECT_EQ(sync.state.viewTab, QStringLiteral("summary"));
  sync.run(model, QStringLiteral("caja"), nullptr, true);
  EXPECT_EQ(sync.state.viewTab, QStringLiteral("table")) << "a new version resets even with the same id";
}

// The question in the reply is enough to start the flow, as the card itself carries no data. The
// next card has no such reply and brings the dock back to asking, but does not touch the pin.
TEST(PanelCardSync, ActionFlowMovesTheDockToDoing) {
  Sync sync;
  const ChatMessage asking = reply(QStringLiteral("¿Con qué monto inicial abres la caja?"));
  sync.run(card(QStringLiteral("x")), {}, &asking);
  EXPECT_EQ(sync.state.dockTab, QStringLiteral("hacer"));
  EXPECT_TRUE(sync.state.actionPinned);
  sync.run(card(QStringLiteral("y")), {});
  EXPECT_EQ(sync.state.dockTab, QStringLiteral("preguntar"));
  EXPECT_TRUE(sync.state.actionPinned) << "pinning is left as it was";
}

struct SituationCase {
  const char* name;
  const char* id;
  const char* title;
  const char* expected;
};
void PrintTo(const SituationCase& c, std::ostream* os) { *os << c.name; }

class SyncSituation : public ::testing::TestWithParam<SituationCase> {};

TEST_P(SyncSituation, NamesTheCardsSituation) {
  const auto situation =
      CardSynchronisation::situationFor(QString::fromUtf8(GetParam().id), QString::fromUtf8(GetParam().title));
  EXPECT_EQ(situation.value_or(QStringLiteral("<none>")), QString::fromUtf8(GetParam().expected));
}

// Words are tried in a fixed order and the first hit wins: "Venta por método" is metodos_pago and
// "Ventas por pagar" is ventas. Ids match on any part, so "exposicion" counts as pos because those
// letters occur inside it. Titles match despite capitals and accents. The id x matches nothing and
// leaves the decision to the title.
INSTANTIATE_TEST_SUITE_P(
    Panel, SyncSituation,
    ::testing::Values(SituationCase{"MethodsBeforeSales", "metodos_1", "Venta por método", "metodos_pago"},
                      SituationCase{"PosAnywhereInId", "exposicion", "", "pos"},
                      SituationCase{"SalesBeforePayables", "x", "Ventas por pagar", "ventas"},
                      SituationCase{"AccentedTitle", "x", "PROYECCIÓN del mes", "proyeccion"},
                      SituationCase{"Debtors", "debt_list", "", "receivables"},
                      SituationCase{"Nothing", "x", "Resumen", "<none>"}),
    [](const auto& info) { return std::string(info.param.name); });

// The field is given by name and resolved by fieldOf, so a new form field needs a branch there
// before a case can use it.
struct FormCase {
  const char* name;
  const char* customerData;
  const char* field;
  const char* expected;
};
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class SyncForms : public ::testing::TestWithParam<FormCase> {};

QString fieldOf(const DynamicEnvironmentCardsState& s, const QString& name) {
  if (name == "docType") return s.docType;
  if (name == "customerDocType") return s.customerDocType;
  if (name == "docNumberCtrl") return s.docNumberCtrl;
  if (name == "customerNameCtrl") return s.customerNameCtrl;
  if (name == "voucherCustomerCtrl") return s.customer.label;
  if (name == "paymentMethod") return s.paymentMethod;
  if (name == "productCtrl") return s.productCtrl;
  if (name == "priceCtrl") return s.priceCtrl;
  if (name == "quantity") return QString::number(s.quantity);
  if (name == "emailCtrl") return s.customer.email;
  if (name == "sendEmail") return s.customer.sendEmail ? QStringLiteral("true") : QStringLiteral("false");
  if (name == "salePrevId") return s.salePrevId ? QString::number(*s.salePrevId) : QStringLiteral("<none>");
  return QStringLiteral("<unknown field>");
}

TEST_P(SyncForms, FillsTheFormsFromTheReply) {
  Sync sync;
  // The form starts filled, so the cases can tell a field that was overwritten from one left
  // alone: "Previo" must survive items that are not a list and a builder reply with a catalogue.
  sync.state.productCtrl = QStringLiteral("Previo");
  // An explicit price of 0 keeps this 7.00, while a missing or unreadable price replaces it with
  // 100.00.
  sync.state.priceCtrl = QStringLiteral("7.00");
  InsightCardModel model = card(QStringLiteral("c"));
  model.customerData = Json::parse(GetParam().customerData);
  sync.run(model, {});
  EXPECT_EQ(fieldOf(sync.state, QString::fromUtf8(GetParam().field)), QString::fromUtf8(GetParam().expected));
}

// An unknown customer's query is sorted by its shape: eight digits give DNI, nine give RUC,
// letters mixed with digits give a foreign document in capitals, and plain words give a name. Two
// values are exceptions: 00000000 is SIN_DNI although it has eight digits, and NUEVO leaves the
// name blank. For a known customer the document picks the voucher, so 20123456789 makes a Factura
// and "-" a Nota de Venta, unless the reply asks for a quotation. Quantity "0" is raised to 1.
INSTANTIATE_TEST_SUITE_P(
    Panel, SyncForms,
    ::testing::Values(
        FormCase{"NotFoundEightDigits", R"({"status":"not_found","query":"12345678"})", "customerDocType", "DNI"},
        FormCase{"NotFoundNineDigits", R"({"status":"not_found","query":"123456789"})", "customerDocType", "RUC"},
        FormCase{"NotFoundForeign", R"({"status":"not_found","query":"ab12"})", "docNumberCtrl", "AB12"},
        FormCase{"NotFoundForeignKind", R"({"status":"not_found","query":"ab12"})", "customerDocType", "EXTRANJERO"},
        FormCase{"NotFoundName", R"({"status":"not_found","query":"Rosa Díaz"})", "customerNameCtrl", "Rosa Díaz"},
        FormCase{"NotFoundNuevo", R"({"status":"not_found","query":"NUEVO"})", "customerNameCtrl", ""},
        FormCase{"NotFoundNoDocument", R"({"status":"not_found","query":"00000000"})", "customerDocType", "SIN_DNI"},
        FormCase{"OkRucMakesFactura", R"({"status":"ok","name":"ACME","document":"20123456789"})", "docType", "Factura"},
        FormCase{"OkDashMakesNota", R"({"status":"ok","name":"ACME","document":"-"})", "docType", "Nota de Venta"},
        FormCase{"OkDniMakesBoleta", R"({"status":"ok","name":"Ana","document":"12345678"})", "docType", "Boleta"},
        FormCase{"OkQuotationStays", R"({"status":"ok","doc_type":"cotizacion","document":"20123456789"})", "docType",
                 "Cotización"},
        FormCase{"OkCustomerLabel", R"({"status":"ok","name":"Ana","document":"12345678"})", "voucherCustomerCtrl",
                 "Ana (12345678)"},
        FormCase{"OkEmailSends", R"({"status":"ok","email":" a@b.pe "})", "sendEmail", "true"},
        FormCase{"PreviewCredit", R"({"status":"preview","payment_method":"crédito"})", "paymentMethod",
                 "Crédito (No paga)"},
        FormCase{"PreviewYapeBeforePlin", R"({"status":"preview","payment_method":"plin o yape"})", "paymentMethod",
                 "Yape"},
        FormCase{"PreviewNoMethod", R"({"status":"preview"})", "paymentMethod", "Efectivo"},
        FormCase{"PreviewDashDocument", R"({"status":"preview","name":"Ana","document":"-"})", "voucherCustomerCtrl",
                 "Ana"},
        FormCase{"PreviewNumberText", R"({"status":"preview","sale_prev_id":"418"})", "salePrevId", "418"},
        FormCase{"PreviewNumberUnreadable", R"({"status":"preview","sale_prev_id":"x"})", "salePrevId", "<none>"},
        FormCase{"ItemQuantityZero", R"({"status":"preview","items":[{"name":"Arroz","quantity":"0"}]})", "quantity",
                 "1"},
        FormCase{"ItemSkipsNonMaps", R"({"status":"preview","items":[5,{"name":"Arroz","price":12.5}]})", "priceCtrl",
                 "12.50"},
        FormCase{"ItemUnreadablePriceIsHundred", R"({"status":"preview","items":[{"name":"Arroz","price":"abc"}]})",
                 "priceCtrl", "100.00"},
        FormCase{"ItemMissingPriceIsHundred", R"({"status":"preview","items":[{"name":"Arroz"}]})", "priceCtrl",
                 "100.00"},
        FormCase{"CatalogueMissingPriceIsHundred", R"({"status":"ok","catalog_products":[{"name":"Pan"}]})", "priceCtrl",
                 "100.00"},
        FormCase{"ItemZeroPriceKeepsPrice", R"({"status":"preview","items":[{"name":"Arroz","price":0}]})", "priceCtrl",
                 "7.00"},
        FormCase{"ItemsNotAListIgnored", R"({"status":"preview","items":"Arroz"})", "productCtrl", "Previo"},
        FormCase{"BuilderKeepsAFilledProduct", R"({"status":"builder","catalog_products":[{"name":"Pan","price":1}]})",
                 "productCtrl", "Previo"},
        FormCase{"DocTypeFromReply", R"({"status":"x","doc_type":"NOTA_VENTA"})", "docType", "Nota de Venta"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PanelCardSync, IssuedDocumentEmailLine) {
  Sync sync;
  InsightCardModel issued = card(QStringLiteral("doc"));
  // The address has spaces around it on purpose: both the receipt field and the status line must
  // show it trimmed.
  issued.voucherData = json(R"({"customer_email": " ana@x.pe ", "email_sent": true})");
  sync.run(issued, {});
  EXPECT_TRUE(sync.state.emailSent);
  EXPECT_EQ(sync.state.receiptEmail, QStringLiteral("ana@x.pe"));
  EXPECT_EQ(sync.state.emailStatusMessage, QString::fromUtf8("Comprobante enviado por correo a ana@x.pe ✅"));
  EXPECT_EQ(sync.state.dockTab, QStringLiteral("hacer"));

  issued.voucherData = json(R"({"email_sent": true})");
  // The card id is still doc; the forced run is what has the changed voucher read again.
  sync.run(issued, {});
  EXPECT_EQ(sync.state.emailStatusMessage, QString::fromUtf8("Comprobante enviado por correo a  ✅"));
}

// Without customer data the document type is read from the words. The reply names both a proforma
// and a FACTURA, and the quotation wins; the query contributes neither word.
TEST(PanelCardSync, DocumentTypeFromTheWordsWithoutCustomerData) {
  Sync sync;
  const ChatMessage message = reply(QStringLiteral("Preparo tu proforma y la FACTURA"));
  sync.run(card(QStringLiteral("a")), QStringLiteral("hazme algo"), &message);
  EXPECT_EQ(sync.state.docType, QString::fromUtf8("Cotización"));
}
