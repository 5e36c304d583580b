/*
 * Pins how a panel card is chosen and worded: the view a model and reply lead to, that view's key
 * and titles, the tab that can really be shown, the excerpt beside a chart and the fields of a row
 * tile. The wide rules are tables, where each case struct feeds one parameterised body and the
 * case name becomes the test name. Small one-off rules sit in plain tests between them. The keys
 * checked here are the object names by which the panel's widget tests look up the built views, so
 * renaming one touches both.
 */
#include "widgets/panel/card_router.h"

#include "widgets/panel/chartable_rows_cache.h"

#include "panel_test_support.h"
#include "services/assistant/ixa_agent_service.h"

#include <gtest/gtest.h>

using namespace PanelTest;
using CardRouter::Route;

// A null customerData leaves the model's field unset, which is a different case from data with an
// unknown status. The keys assume card id k1 and message id m7, both fixed in the test body.
struct RouteCase {
  const char* name;
  bool voucher;
  const char* customerData;
  const char* replyText;
  Route expected;
  const char* viewKey;
};
// GoogleTest finds this by argument lookup and prints the case name on failure; without it the
// struct would be dumped as raw bytes, pointers included.
void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class Routing : public ::testing::TestWithParam<RouteCase> {};

TEST_P(Routing, ChoosesTheViewByContent) {
  const RouteCase& c = GetParam();
  InsightCardModel model = card(QStringLiteral("k1"));
  // An empty object is enough to count as a voucher: what matters is that the field is set.
  if (c.voucher) model.voucherData = Json::object();
  if (c.customerData) model.customerData = Json::parse(c.customerData);
  const ChatMessage message = reply(QString::fromUtf8(c.replyText), QStringLiteral("m7"));
  EXPECT_EQ(CardRouter::route(model, &message), c.expected);
  // The key is built from the expected route, not the computed one, so a wrong route and a wrong
  // key fail separately.
  EXPECT_EQ(CardRouter::viewKey(c.expected, model, &message, false), QString::fromUtf8(c.viewKey));
}

// Several rows carry two rival signals to fix which wins: a voucher beats a preview status, and
// not_found beats a reply that asks for products. Only the data and conversational keys end in the
// message id, so a new reply gives those views a new key while the forms keep theirs. The preview
// key ends in the flag passed to viewKey, here false.
INSTANTIATE_TEST_SUITE_P(
    Panel, Routing,
    ::testing::Values(
        RouteCase{"ReceiptBeforePreview", true, R"({"status":"preview"})", "", Route::voucherReceipt, "voucher_card_k1"},
        RouteCase{"Preview", false, R"({"status":"preview"})", "", Route::salePreview, "sale_prev_card_k1_false"},
        RouteCase{"VerifiedCustomer", false, R"({"status":"ok"})", "", Route::customerVerified, "cust_ok_card_k1"},
        RouteCase{"NotFoundBeforeItems", false, R"({"status":"not_found"})", "indícame el producto o servicio",
                  Route::customerRegistration, "cust_reg_card_k1"},
        RouteCase{"AskingDniWithoutData", false, nullptr, "Vamos a registrar al cliente", Route::customerRegistration,
                  "cust_reg_card_k1"},
        RouteCase{"Builder", false, R"({"status":"builder"})", "", Route::saleItems, "sale_items_card_k1"},
        RouteCase{"CashOpen", false, nullptr, "¿Con qué monto inicial abres la caja?", Route::cashOpen,
                  "cash_open_card_k1"},
        RouteCase{"OtherStatusFallsToDataCard", false, R"({"status":"other"})", "Hola", Route::dataCard,
                  "live_card_k1_m7"},
        RouteCase{"TalkWithoutFigures", false, nullptr, "Hola", Route::conversational, "conv_card_k1_m7"}),
    [](const auto& info) { return std::string(info.param.name); });

// A single chart point is enough for a data card. With no message the key keeps its separator and
// ends in a bare underscore.
TEST(PanelCardRouter, FiguresMakeADataCard) {
  InsightCardModel model = card(QStringLiteral("k2"));
  model.chartPoints = QList<double>{1};
  EXPECT_EQ(CardRouter::route(model, nullptr), Route::dataCard);
  EXPECT_EQ(CardRouter::viewKey(Route::dataCard, model, nullptr, false), QStringLiteral("live_card_k2_"));
}

// A sale_prev_id of 0 counts as no number, so the title has no # part. The second argument
// supplies the number when the data has none, and the third switches to the editing title, which
// says Preventa even for COTIZACION data.
TEST(PanelCardRouter, PreviewTitles) {
  InsightCardModel model = card(QStringLiteral("p"));
  model.customerData = json(R"({"status":"preview","sale_prev_id":0})");
  EXPECT_EQ(CardRouter::previewTitle(model, std::nullopt, false), QString::fromUtf8("Vista Previa · Preventa"));
  model.customerData = json(R"({"status":"preview","sale_prev_id":418})");
  EXPECT_EQ(CardRouter::previewTitle(model, std::nullopt, false), QString::fromUtf8("Vista Previa · Preventa #418"));
  model.customerData = json(R"({"status":"preview","doc_type":"COTIZACION"})");
  EXPECT_EQ(CardRouter::previewTitle(model, 12, false), QString::fromUtf8("Vista Previa de Cotización #12"));
  EXPECT_EQ(CardRouter::previewTitle(model, 12, true), QStringLiteral("Modificar Preventa #12"));
  EXPECT_EQ(CardRouter::saleItemsTitle(QStringLiteral("Nota de Venta")), QStringLiteral("Emitir Nota de Venta Interactiva"));
  EXPECT_EQ(CardRouter::saleItemsTitle(QString::fromUtf8("Cotización")), QString::fromUtf8("Generar Cotización Interactiva"));
}

// The wanted tab is kept when it can be shown, otherwise another takes its place: chart gives way
// to table when there are rows, then to summary. A wanted summary stays even with the third flag
// false. The switch needs more than one view to offer, so text alone hides it.
TEST(PanelCardRouter, EffectiveViewFallsBackWithoutWritingTheTab) {
  using CardRouter::Availability;
  EXPECT_EQ(CardRouter::effectiveView("chart", Availability{false, true, true, 3}), QStringLiteral("table"));
  EXPECT_EQ(CardRouter::effectiveView("chart", Availability{false, false, true, 0}), QStringLiteral("summary"));
  EXPECT_EQ(CardRouter::effectiveView("table", Availability{true, false, false, 0}), QStringLiteral("chart"));
  EXPECT_EQ(CardRouter::effectiveView("summary", Availability{true, true, false, 2}), QStringLiteral("summary"));
  EXPECT_FALSE(CardRouter::showsViewSwitch(Availability{false, false, true, 0}));
  EXPECT_TRUE(CardRouter::showsViewSwitch(Availability{false, true, true, 40}));
}

TEST(PanelCardRouter, ManyRowsWithoutAmountsHaveNoChart) {
  InsightCardModel model = card(QStringLiteral("k3"));
  QList<Json> list;
  // Names such as C7 contain a digit but are not amounts, so forty of them still give nothing to
  // plot.
  for (int i = 0; i < 40; ++i) list.append(Json{{"Cliente", "C" + std::to_string(i)}});
  model.tableRows = list;
  const ChatMessage message = reply(QStringLiteral("Tus clientes"));
  ChartableRowsCache chartableRows;
  const auto available = CardRouter::availability(model, &message, chartableRows);
  EXPECT_FALSE(available.hasChart);
  EXPECT_TRUE(available.hasList);
  EXPECT_EQ(available.rowCount, 40);
}

// Without spoken text the excerpt is the first line of the reply with its bold marks removed;
// spoken text, once set, takes over completely.
TEST(PanelCardRouter, ChartExcerptPrefersSpokenText) {
  ChatMessage message = reply(QStringLiteral("**Ventas:** S/ 10\nDetalle"));
  EXPECT_EQ(CardRouter::chartExcerpt(message), QStringLiteral("Ventas: S/ 10"));
  message.spokenText = QStringLiteral("Vendiste diez soles");
  EXPECT_EQ(CardRouter::chartExcerpt(message), QStringLiteral("Vendiste diez soles"));
}

// The suffix is added after the summary is extracted, for a spoken sentence that the written reply
// does not contain.
struct ExcerptCase {
  const char* reply;
  const char* spokenSuffix;
  const char* excerpt;
};
void PrintTo(const ExcerptCase& c, std::ostream* os) { *os << c.reply; }

class ChartExcerptAmounts : public ::testing::TestWithParam<ExcerptCase> {};

// The reply carries its summary spoken as the assistant builds it; the reader sees the amounts as written.
TEST_P(ChartExcerptAmounts, ShowsTheAmountAsWritten) {
  const ExcerptCase& c = GetParam();
  ChatMessage message = reply(QString::fromUtf8(c.reply));
  // The spoken text comes from the assistant's own extractor instead of a literal, so a change in
  // how it speaks amounts is caught here too.
  message.spokenText = IxaAgentService::_extractSpokenSummary(message.text) + QString::fromUtf8(c.spokenSuffix);
  EXPECT_EQ(CardRouter::chartExcerpt(message), QString::fromUtf8(c.excerpt));
}

// Dots inside amounts must not end a sentence: "Vendiste S/ 3,420.00 hoy. Bien. Sigue así." keeps
// two sentences and stops after "Bien.", whereas the dot after "S/ 500" does end one.
INSTANTIATE_TEST_SUITE_P(
    Panel, ChartExcerptAmounts,
    ::testing::Values(
        ExcerptCase{"Vendiste S/ 3,420.00 hoy. Bien. Sigue así.", "", "Vendiste S/ 3,420.00 hoy. Bien."},
        ExcerptCase{"**Total:** S/ 0.50 en 2 ventas. Poco. Ánimo.", "", "Total: S/ 0.50 en 2 ventas. Poco."},
        ExcerptCase{"Cobraste S/ 1,234,567.89 y 12.5 kg. Fin. Ok.", "", "Cobraste S/ 1,234,567.89 y 12.5 kg. Fin."},
        ExcerptCase{"Hoy vendiste S/ 500. Buen día. Sigue.", "", "Hoy vendiste S/ 500. Buen día."},
        ExcerptCase{"Ventas S/ 99.90 y S/ 10.10 hoy", "", "Ventas S/ 99.90 y S/ 10.10 hoy"},
        ExcerptCase{"Vendiste S/ 3,420.00 hoy. Bien. Sigue así.", " Además, ya dejé el Excel en el Escritorio.",
                    "Vendiste S/ 3,420.00 hoy. Bien. Además, ya dejé el Excel en el Escritorio."}));

// An empty expected string means that the tile leaves that field blank, and all five fields are
// compared in each case.
struct TileCase {
  const char* name;
  const char* row;
  const char* title;
  const char* amount;
  const char* meta;
  const char* badge;
  const char* detail;
};
void PrintTo(const TileCase& c, std::ostream* os) { *os << c.name; }

class RowTiles : public ::testing::TestWithParam<TileCase> {};

TEST_P(RowTiles, ReadTheColumns) {
  const TileCase& c = GetParam();
  const CardRouter::RowTile tile = CardRouter::rowTile(Json::parse(c.row));
  EXPECT_EQ(tile.title, QString::fromUtf8(c.title));
  EXPECT_EQ(tile.amount, QString::fromUtf8(c.amount));
  EXPECT_EQ(tile.meta, QString::fromUtf8(c.meta));
  EXPECT_EQ(tile.badge, QString::fromUtf8(c.badge));
  EXPECT_EQ(tile.detail, QString::fromUtf8(c.detail));
}

// Amounts are normalised, so 350 becomes "S/ 350.00" and "1,234.50" loses its comma. An amount is
// also known by its value, as under the key x. With no amount column the last value fills in,
// which is why stock 12 shows as both amount and meta. A long state moves from badge to detail,
// and blank values are passed over when the title is picked.
INSTANTIATE_TEST_SUITE_P(
    Panel, RowTiles,
    ::testing::Values(
        TileCase{"CustomerRow", R"({"Cliente":"ACME SAC","Total":350,"Estado":"Pendiente","Fecha":"12/05/25"})",
                 "ACME SAC", "S/ 350.00", "12/05/25", "Pendiente", ""},
        TileCase{"StockFallsBackToLastValue", R"({"Producto":"Arroz","Stock":12})", "Arroz", "12", "12", "", ""},
        TileCase{"MethodFirstIsTitle", R"({"Método":"Yape","Monto":"S/ 50.00"})", "Yape", "S/ 50.00", "", "", ""},
        TileCase{"LongStateGoesToDetail", R"({"Cliente":"A","Estado":"Pendiente de revisión total X"})", "A", "", "",
                 "", "Pendiente de revisión total X"},
        TileCase{"GroupedMoneyReadAsAmount", R"({"Cliente":"B","Saldo":"1,234.50"})", "B", "S/ 1234.50", "", "", ""},
        TileCase{"SecondNameIsDetail", R"({"Cliente":"A","Razón social":"A SAC","Total":"5"})", "A", "S/ 5.00", "", "",
                 "A SAC"},
        TileCase{"ReferencesJoin", R"({"Comprobante":"B001-1","Fecha":"hoy","x":"S/ 1"})", "B001-1", "S/ 1",
                 "B001-1 · hoy", "", ""},
        TileCase{"EmptyValuesSkipped", R"({"Nota":"  ","Concepto":"Luz"})", "Luz", "", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });
