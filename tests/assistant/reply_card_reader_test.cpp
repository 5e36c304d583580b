/*
 * Feeds JSON replies to the agent's card parser and checks the card models that come back:
 * figures, tables, charts, issued documents and the merging of several cards into the first. Most
 * tests hand literal JSON to one fixture helper, while the one with huge column titles builds its
 * reply as a Json value and calls the parser directly. The tests share no state of their own, so
 * each reply must hold all that its expectations need. Hand-traced cases fix the exact texts and
 * numbers, and a generated property at the end checks that a chart drawn from table rows keeps the
 * table's total.
 */
#include "assistant_fixture.h"

#include "core/number_text.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <rapidcheck/gtest.h>

namespace {

// Adds one helper to the assistant fixture, which supplies the agent. Some tests name a local
// variable after that helper and must then call it through this->.
class ReplyCardReaderTest : public AssistantTest {
 protected:
  // Takes the whole reply as the text of a JSON array, even for a single card. The fixed metadata
  // "ventas" goes in with each reply, which is what lets a test check that a card carries the
  // metadata it was read with.
  QList<InsightCardModel> read(const char* cards) {
    return agent()._parseBackendCards(Json::parse(cards), AiDecisionMetadata{QStringLiteral("ventas")});
  }
};

TEST_F(ReplyCardReaderTest, SkipsEntriesOfOtherKinds) {
  EXPECT_TRUE(read("[]").isEmpty());
  // An entry that is no object, has no type or has an unknown type is dropped without an error.
  // The type is not trimmed: " metric" with its leading blank counts as unknown.
  EXPECT_TRUE(read(R"json([1, "kpi", {"type": " metric"}, {"type": "pie"}, {"title": "x"}])json").isEmpty());
  // Letter case does not matter, so "KPI" gives a metric card. With no title in the entry, the
  // card falls back to the default one checked below.
  const QList<InsightCardModel> cards = read(R"json([{"type": "KPI"}])json");
  ASSERT_EQ(cards.size(), 1);
  EXPECT_EQ(cards[0].title, QStringLiteral("Detalle Ejecutivo"));
  EXPECT_EQ(cards[0].type, CardType::metric);
  // The id is "[#", five lower-case hex digits and "]". The pattern ends in \z because $ would
  // also accept a line break after the bracket.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[#[0-9a-f]{5}\\]\\z")).match(cards[0].id).hasMatch()) << cards[0].id.toStdString();
  EXPECT_EQ(cards[0].decisionMeta->situation, QStringLiteral("ventas"));
}

TEST_F(ReplyCardReaderTest, ReadsFiguresWithMoneyAndTrends) {
  // Each item takes another path: a number with the money format, a trend given as an object, a
  // ready-made text beside a raw value, a trend given as text, and an item with no value at all.
  // The last entry is a bare string and is dropped, so six entries leave five figures.
  const QList<InsightCardModel> cards = read(R"json([{"type": "kpi", "title": "Hoy con `GPT-4`", "subtitle": "Sede",
    "customer_data": {"status": "builder"},
    "items": [
      {"label": "Ventas", "value": 1234.5, "format": "money", "trend": 12.5},
      {"label": "Tickets", "value": 18, "trend": {"pct": 8, "up": false}},
      {"label": "Caída", "formatted_value": "S/ 9", "value": 1, "format": "money", "trend": -3},
      {"label": "Texto", "value": "alto", "trend": "-2% vs ayer"},
      {"label": "Sin", "trend": {"up": true}},
      "no es cifra"
    ]}])json");
  ASSERT_EQ(cards.size(), 1);
  const InsightCardModel& card = cards[0];
  // The model name and its backticks are replaced by the assistant's own name before the title is
  // shown.
  EXPECT_EQ(card.title, QStringLiteral("Hoy con Ixa"));
  EXPECT_EQ(card.subtitle, QStringLiteral("Sede"));
  EXPECT_EQ(card.customerData, Json({{"status", "builder"}}));
  ASSERT_EQ(card.items.size(), 5);
  // Compares the three parts a figure shows. The label is printed on failure because all five
  // calls share these lines.
  const auto expectItem = [](const CardItem& item, const char* value, std::optional<QString> trend, bool positive) {
    EXPECT_EQ(item.value, QString::fromUtf8(value)) << item.label.toStdString();
    EXPECT_EQ(item.trend, trend) << item.label.toStdString();
    EXPECT_EQ(item.isPositive, positive) << item.label.toStdString();
  };
  // A numeric trend gets a sign and one decimal, so 12.5 reads "+12.5%" and -3 reads "-3.0%", and
  // its sign sets the direction.
  expectItem(card.items[0], "S/ 1,234.50", QStringLiteral("+12.5%"), true);
  // In an object trend the direction comes from "up", not from the number: pct 8 with up false
  // shows "8%" without a sign and is not positive.
  expectItem(card.items[1], "18", QStringLiteral("8%"), false);
  // formatted_value wins over value and format: the raw 1 would have read "S/ 1.00".
  expectItem(card.items[2], "S/ 9", QStringLiteral("-3.0%"), false);
  // A trend written as text is shown unchanged, and its leading minus makes the figure not
  // positive.
  expectItem(card.items[3], "alto", QStringLiteral("-2% vs ayer"), false);
  // A figure without a value is kept with an empty text. Its trend object has no pct, so there is
  // no trend to show rather than a "0%".
  expectItem(card.items[4], "", std::nullopt, true);
  // A card that opens an interactive flow gets no chart of its own.
  EXPECT_FALSE(card.chartPoints.has_value());
}

// A server sends a DECIMAL column as text: every card shows it as it shows the same number.
TEST_F(ReplyCardReaderTest, EveryCardShowsADecimalTextAsItsNumber) {
  // Every case is one card template read twice, with the value as a bare number and as a JSON
  // string. The text variant carries its own quotes because %1 stands unquoted in the template.
  const struct {
    const char* card;  // %1 is the value
    const char* number;
    const char* text;
  } cases[] = {
      {R"json({"type": "kpi", "items": [{"label": "Cobrar", "value": %1, "format": "money"}]})json", "2731.5", "\"2731.50\""},
      {R"json({"type": "kpi", "items": [{"label": "Clientes", "value": %1}]})json", "4", "\"4.00\""},
      {R"json({"type": "kpi", "items": [{"label": "Kilos", "formatted_value": %1}]})json", "1.125", "\"1.125\""},
      {R"json({"type": "table", "columns": [{"key": "t", "label": "Total", "format": "money"}],
         "rows": [{"t": %1}]})json", "21455", "\"21,455.00\""},
      {R"json({"type": "chart", "points": [{"label": "Yape", "value": %1}, {"label": "Plin", "value": 1}]})json",
       "1234.5", "\"1,234.50\""},
      {R"json({"type": "document", "total": %1})json", "1250", "\"1,250.00\""},
      {R"json({"type": "document", "total": 1, "voucher": {"items": [{"name": "Camisa", "quantity": 2, "price": 85,
         "subtotal": %1}]}})json", "150", "\"150.00\""},
      {R"json({"type": "document", "total": 1, "voucher": {"items": [{"name": "Queso", "quantity": %1,
         "price": 2}]}})json", "1.125", "\"1.125\""},
  };
  // Gathers what a card displays, its figures, rows and chart points, into one Json so that two
  // readings compare in a single step. Parts the card lacks are left out. The size check matters:
  // if both readings dropped the card, two empty results would compare equal.
  const auto shown = [this](const QString& card) {
    const QList<InsightCardModel> cards = read(("[" + card.toStdString() + "]").c_str());
    EXPECT_EQ(cards.size(), 1);
    Json out = Json::object();
    for (const CardItem& item : cards.value(0).items) out["items"].push_back(item.value.toStdString());
    if (cards.value(0).tableRows) out["rows"] = Json(*cards.value(0).tableRows);
    if (cards.value(0).chartPoints) out["points"] = Json(*cards.value(0).chartPoints);
    return out;
  };
  for (const auto& c : cases) {
    const QString card = QString::fromUtf8(c.card);
    // Only the agreement of the two readings is tested here, not the format itself: 2731.5 and
    // "2731.50" must show the same, whatever that is.
    EXPECT_EQ(shown(card.arg(QString::fromUtf8(c.text))), shown(card.arg(QString::fromUtf8(c.number)))) << c.card;
  }
  // A figure that is no bare decimal, or a code with a leading zero, is shown as written.
  for (const char* written : {"S/ 9", "12%", "00123", "01234567"}) {
    // The value is put between quotes, so the parser receives text in all four cases. Read as a
    // number, "00123" would lose its zeros.
    const std::string card = R"json([{"type": "kpi", "items": [{"label": "x", "value": ")json" + std::string(written) + "\"}]}]";
    EXPECT_EQ(read(card.c_str()).value(0).items.value(0).value, QString::fromUtf8(written));
  }
}

TEST_F(ReplyCardReaderTest, ReadsTablesByColumnTitle) {
  // The columns cover a key with a label, a format in capitals, a label without a key, and a bare
  // string that serves as both. The second row is no object and is dropped.
  const QList<InsightCardModel> cards = read(R"json([{"type": "table", "title": "Deudas",
    "columns": [{"key": "customer", "label": "Cliente"}, {"key": "debt", "label": "Deuda", "format": "MONEY"},
                {"label": "Nota"}, "días"],
    "rows": [{"customer": "Rosa", "debt": 120, "Nota": null, "días": 3, "extra": true}, "x"]}])json");
  ASSERT_EQ(cards.size(), 1);
  EXPECT_EQ(cards[0].type, CardType::table);
  EXPECT_EQ(cards[0].tableColumns, (QStringList{"Cliente", "Deuda", "Nota", "días"}));
  ASSERT_EQ(cards[0].tableRows->size(), 1);
  // Cells are stored under the column's label, not its key, so "debt" becomes "Deuda". A null
  // turns into an empty text, a plain number stays a number, and "extra", which no column names,
  // is kept under its own key.
  EXPECT_EQ(cards[0].tableRows->at(0),
            Json::parse(R"json({"Cliente": "Rosa", "Deuda": "S/ 120.00", "Nota": "", "días": 3, "extra": true})json"));
}

// A DECIMAL column arrives as text: a money column's amount is money whichever way it came, and
// text that is no amount stays as written.
TEST_F(ReplyCardReaderTest, AMoneyColumnReadsItsAmountsWrittenAsText) {
  // Commas that group thousands are accepted, so "1,234.5" becomes "S/ 1,234.50". "1.250,50" uses
  // the separators the other way round and is left alone rather than guessed at.
  const QList<InsightCardModel> cards = read(R"json([{"type": "table", "title": "Ventas",
    "columns": [{"key": "monto", "label": "Monto", "format": "money"}],
    "rows": [{"monto": "24.56"}, {"monto": "1,234.5"}, {"monto": 7}, {"monto": "pendiente"}, {"monto": "1.250,50"}]}])json");
  ASSERT_EQ(cards.size(), 1);
  const std::vector<std::string> shown = {"S/ 24.56", "S/ 1,234.50", "S/ 7.00", "pendiente", "1.250,50"};
  ASSERT_EQ(cards[0].tableRows->size(), static_cast<qsizetype>(shown.size()));
  for (size_t at = 0; at < shown.size(); ++at) EXPECT_EQ(cards[0].tableRows->at(at).at("Monto"), shown[at]) << at;
}

// Twenty columns titled with 200,000 letters over 20,000 rows: every cell was keyed by its whole
// title, converted again for each one. The bound only catches that hang, far above a normal read.
TEST_F(ReplyCardReaderTest, ATableOfHugeColumnTitlesIsReadOnceAndKeepsATitleAHeaderCanShow) {
  // Twenty columns over 20,000 rows make 400,000 cells. Keyed by titles of 200,000 letters, they
  // would hold 80 billion letters of keys.
  constexpr int kColumns = 20;
  constexpr int kRows = 20000;
  Json columns = Json::array();
  // Each title repeats a letter of its own, "a" to "t", so the titles still differ once shortened
  // and no two cells of a row fall on the same key.
  for (int at = 0; at < kColumns; ++at)
    columns.push_back({{"key", "c" + std::to_string(at)}, {"label", std::string(200000, char('a' + at))}, {"format", at == 0 ? "money" : ""}});
  Json rows = Json::array();
  for (int row = 0; row < kRows; ++row) {
    Json cells = Json::object();
    for (int at = 0; at < kColumns; ++at) cells["c" + std::to_string(at)] = row;
    rows.push_back(std::move(cells));
  }
  const Json reply = Json::array({{{"type", "table"}, {"title", "Ancha"}, {"columns", columns}, {"rows", rows}}});
  QElapsedTimer clock;
  clock.start();
  // The parser is called directly with the Json value, so the clock does not count the time to
  // write and parse a text this large.
  const QList<InsightCardModel> cards = agent()._parseBackendCards(reply, AiDecisionMetadata{QStringLiteral("ventas")});
  EXPECT_LT(clock.elapsed(), 60000);
  ASSERT_EQ(cards.size(), 1);
  // A card without columns gives an empty list here, so the size check below fails cleanly instead
  // of reading an unset optional.
  const QStringList titles = cards[0].tableColumns.value_or(QStringList());
  ASSERT_EQ(titles.size(), kColumns);
  for (int at = 0; at < kColumns; ++at) {
    // A long title is cut to at most 1,000 characters, keeps its beginning and ends in an
    // ellipsis.
    EXPECT_LE(titles[at].size(), 1000);
    EXPECT_TRUE(titles[at].startsWith(QString(100, QLatin1Char('a' + at))));
    EXPECT_TRUE(titles[at].endsWith(QChar(0x2026)));
  }
  ASSERT_EQ(cards[0].tableRows->size(), kRows);
  const Json& last = cards[0].tableRows->last();
  // The cells are looked up by the shortened titles, which proves that header and rows were cut
  // alike. The first column is money and shows 19999 as "S/ 19,999.00"; the last has an empty
  // format and keeps the number.
  EXPECT_EQ(last.at(titles[0].toStdString()), "S/ 19,999.00");
  EXPECT_EQ(last.at(titles[kColumns - 1].toStdString()), kRows - 1);
}

TEST_F(ReplyCardReaderTest, ChartPointsKeepEveryValueWhateverItsSign) {
  // Unlike the card's type, the chart kind is trimmed as well as lower-cased. The amount may stand
  // under "total" or "value", and "S/ 120.00" is read as 120.
  const QList<InsightCardModel> three = read(R"json([{"type": "chart", "chart_type": " Donut ", "points": [
    {"method": "Yape", "total": 50}, {"method": "Plin", "total": 0}, {"method": "Efectivo", "value": "S/ 120.00"}]}])json");
  EXPECT_EQ(three[0].type, CardType::chart);
  EXPECT_EQ(three[0].chartPoints, (QList<double>{50, 0, 120}));
  EXPECT_EQ(three[0].chartLabels, (QStringList{"Yape", "Plin", "Efectivo"}));
  EXPECT_EQ(three[0].chartKind, QStringLiteral("donut"));

  // A refund leaves the total, and a day without sales still has its chart.
  const struct {
    const char* points;
    QList<double> kept;
  } cases[] = {{R"json([{"label": "Lun", "value": 80}, {"label": "Mar", "value": -30}, {"label": "Mie", "value": 20}])json",
                {80, -30, 20}},
               {R"json([{"label": "Lun", "value": 0}, {"label": "Mar", "value": 0}, {"label": "Mie", "value": 0}])json",
                {0, 0, 0}}};
  for (const auto& c : cases) {
    const std::string cards = R"json([{"type": "chart", "points": )json" + std::string(c.points) + "}]";
    // The new variable hides the helper of the same name even in its own initializer, so this-> is
    // required.
    const QList<InsightCardModel> read = this->read(cards.c_str());
    EXPECT_EQ(read[0].chartPoints, c.kept) << c.points;
  }

  // The points may also come under "data". The card names no kind, and these two points give a bar
  // chart.
  const QList<InsightCardModel> two = read(R"json([{"type": "chart", "data": [
    {"method": "Yape", "total": 50}, {"method": "Plin", "total": 0}]}])json");
  EXPECT_EQ(two[0].chartPoints, (QList<double>{50, 0}));
  EXPECT_EQ(two[0].chartKind, QStringLiteral("bar"));

  // "x" names the label field and the series key names the value field, so 7 is taken and the 99
  // under "value" ignored. A bare number is a point without a label, while the text "x" is no
  // point and is dropped.
  const QList<InsightCardModel> keyed = read(R"json([{"type": "chart", "x": "dia", "series": [{"key": "neto"}],
    "points": [{"dia": "2026-03-05 14:30:00", "neto": 7, "value": 99}, 4, {"neto": 2}, "x"]}])json");
  EXPECT_EQ(keyed[0].chartPoints, (QList<double>{7, 4, 2}));
  // A timestamp label is shortened to day, month and time, dropping the year and the seconds.
  EXPECT_EQ(keyed[0].chartLabels, (QStringList{"05/03 14:30", "", ""}));

  // A point without a label keeps its place: the next label stays with its own point.
  const QList<InsightCardModel> gap = read(R"json([{"type": "chart", "points": [
    {"label": "Lun", "value": 1}, {"value": 2}, {"label": "Mie", "value": 3}]}])json");
  EXPECT_EQ(gap[0].chartLabels, (QStringList{"Lun", "", "Mie"}));
}

TEST_F(ReplyCardReaderTest, ReadsAnIssuedDocument) {
  // The total is text with blanks around it, one field is empty, and the lines differ in what they
  // leave out: the first has no code, unit or subtotal, the second has them all, and the third is
  // no object and is dropped.
  const QList<InsightCardModel> cards = read(R"json([{"type": "document", "title": "Boleta B001-12", "total": " 170.5 ",
    "pdf_url": "https://x/a4.pdf", "share_text": "Tu boleta",
    "fields": [{"label": "Serie", "value": "B001-12"}, {"label": "Vacío", "value": ""}],
    "voucher": {"customer_name": "Rosa Díaz", "customer_doc": "45678912", "items": [
      {"name": "Camisa", "quantity": 2, "price": 85},
      {"item": "B", "name": "Ajuste", "quantity": "2.5", "price": "0.2", "unit_code": "ZZ", "subtotal": 0.5},
      "no es línea"]}}])json");
  ASSERT_EQ(cards.size(), 1);
  const InsightCardModel& card = cards[0];
  EXPECT_EQ(card.type, CardType::table);
  // With no subtitle in the reply, one is built from the voucher's customer name and document
  // number.
  EXPECT_EQ(card.subtitle, QStringLiteral("Cliente: Rosa Díaz (45678912)"));
  // The empty field is dropped and the total is added after the fields, which leaves "Serie" and
  // "TOTAL".
  ASSERT_EQ(card.items.size(), 2);
  EXPECT_EQ(card.items[0].label, QStringLiteral("Serie"));
  EXPECT_EQ(card.items[1].label, QStringLiteral("TOTAL"));
  EXPECT_EQ(card.items[1].value, QStringLiteral("S/ 170.50"));
  EXPECT_EQ(card.tableColumns, (QStringList{"ITEM", "DESCRIPCIÓN", "CANT.", "U.M", "P.UNIT", "TOTAL"}));
  // Missing parts are filled in: the line's position as its code, "NIU" as its unit, and 2 x 85 =
  // 170.00 as its total. A whole quantity shows no decimals.
  EXPECT_EQ(card.tableRows->at(0), Json::parse(R"json({"ITEM": "1", "DESCRIPCIÓN": "Camisa", "CANT.": "2",
    "U.M": "NIU", "P.UNIT": "85.00", "TOTAL": "170.00"})json"));
  // Values the line brings are kept. The quantity "2.5" is no whole number and so shows two
  // decimals.
  EXPECT_EQ(card.tableRows->at(1), Json::parse(R"json({"ITEM": "B", "DESCRIPCIÓN": "Ajuste", "CANT.": "2.50",
    "U.M": "ZZ", "P.UNIT": "0.20", "TOTAL": "0.50"})json"));
  // The voucher takes over the card's title, total, share text and link, the last under the name
  // pdf_a4_url. The total arrives as the number 170.5, not as the text that was sent.
  const Json& voucher = *card.voucherData;
  EXPECT_EQ(voucher["title"], "Boleta B001-12");
  EXPECT_EQ(voucher["total"], 170.5);
  EXPECT_EQ(voucher["pdf_a4_url"], "https://x/a4.pdf");
  EXPECT_EQ(voucher["share_text"], "Tu boleta");
  EXPECT_FALSE(card.chartPoints.has_value());
}

TEST_F(ReplyCardReaderTest, DocumentWithoutLinesHasNoTable) {
  // The card's total "x" is no amount, so the figure shows zero while the voucher keeps its own
  // total of 5. An empty list of lines leaves rows and columns unset rather than empty.
  const QList<InsightCardModel> cards = read(R"json([{"type": "document", "subtitle": "Nota", "total": "x",
    "voucher": {"total": 5, "items": []}}])json");
  EXPECT_FALSE(cards[0].tableRows.has_value());
  EXPECT_FALSE(cards[0].tableColumns.has_value());
  EXPECT_EQ(cards[0].subtitle, QStringLiteral("Nota"));
  EXPECT_EQ(cards[0].items.size(), 1);
  EXPECT_EQ(cards[0].items[0].value, QStringLiteral("S/ 0.00"));
  EXPECT_EQ((*cards[0].voucherData)["total"], 5);
}

TEST_F(ReplyCardReaderTest, MalformedListsRejectTheWholeReply) {
  // An unknown entry is skipped, but a known card whose list has the wrong shape makes the whole
  // read throw. The last case is well formed and fails on its arithmetic: 1e308 x 10 is beyond
  // what a double can hold.
  for (const char* cards : {R"json([{"type": "kpi", "items": {}}])json", R"json([{"type": "table", "rows": "x"}])json",
                            R"json([{"type": "chart", "points": 3}])json", R"json([{"type": "document", "fields": "x"}])json",
                            R"json([{"type": "document", "voucher": {"items": 1}}])json",
                            R"json([{"type": "document", "voucher": {"items": [{"price": 1e308, "quantity": 10}]}}])json"}) {
    EXPECT_THROW(read(cards), JsonShapeError) << cards;
  }
}

TEST_F(ReplyCardReaderTest, MergesLaterCardsIntoTheFirst) {
  // The first card keeps its own title and type and also receives the chart and the table of the
  // later ones. Those cards stay in the list, so three come back, and the first two are checked to
  // have different ids.
  const QList<InsightCardModel> cards = read(R"json([
    {"type": "kpi", "title": "Resumen", "items": [{"label": "Ventas", "value": "S/ 10"}]},
    {"type": "chart", "title": "Semana", "kind": "line", "points": [1, 2, 3, 4, 5]},
    {"type": "table", "title": "Detalle", "columns": ["a"], "rows": [{"a": 1}]}])json");
  ASSERT_EQ(cards.size(), 3);
  EXPECT_EQ(cards[0].title, QStringLiteral("Resumen"));
  EXPECT_EQ(cards[0].type, CardType::metric);
  EXPECT_EQ(cards[0].chartPoints, (QList<double>{1, 2, 3, 4, 5}));
  EXPECT_EQ(cards[0].chartKind, QStringLiteral("line"));
  EXPECT_EQ(cards[0].tableColumns, QStringList{"a"});
  EXPECT_EQ(cards[1].title, QStringLiteral("Semana"));
  EXPECT_EQ(cards[1].type, CardType::chart);
  EXPECT_NE(cards[0].id, cards[1].id);
}

TEST_F(ReplyCardReaderTest, DocumentInALaterCardTakesOverTheFirst) {
  // A document differs from the chart and table above: its title replaces the first card's, though
  // the type stays metric. Even an empty voucher object counts as voucher data.
  const QList<InsightCardModel> cards = read(R"json([
    {"type": "kpi", "title": "Resumen", "items": [{"label": "Ventas", "value": "S/ 10"}]},
    {"type": "document", "title": "Boleta", "total": 3, "voucher": {}}])json");
  EXPECT_EQ(cards[0].title, QStringLiteral("Boleta"));
  EXPECT_EQ(cards[0].type, CardType::metric);
  EXPECT_EQ(cards[0].items.last().label, QStringLiteral("TOTAL"));
  EXPECT_TRUE(cards[0].voucherData.has_value());
}

TEST_F(ReplyCardReaderTest, DrawsAChartFromTableRowsByLabelColumn) {
  // Rows are grouped by method and their amounts added: Yape is 30 + 20 = 50, Efectivo 50, and the
  // "-" row goes to "Otros" with 9, which makes the table's 109.
  const QList<InsightCardModel> cards = read(R"json([{"type": "table", "title": "Ventas por método de pago",
    "columns": [{"key": "method", "label": "Método"}, {"key": "amount", "label": "Monto"}],
    "rows": [{"method": "Yape", "amount": "S/ 30.00"}, {"method": "Efectivo", "amount": "S/ 50.00"},
             {"method": "Yape", "amount": "S/ 20.00"}, {"method": "-", "amount": "S/ 9.00"}]}])json");
  // The row without a method still counts, so the chart's total is the table's.
  EXPECT_EQ(cards[0].chartPoints, (QList<double>{50, 50, 9}));
  EXPECT_EQ(cards[0].chartLabels, (QStringList{"Yape", "Efectivo", "Otros"}));
  EXPECT_EQ(cards[0].chartKind, QStringLiteral("donut"));
}

// Ten categories, a row without one and a refund: the seven largest are drawn and the rest is one
// more point, so the chart adds up to the table's 62.00.
TEST_F(ReplyCardReaderTest, AChartDrawnFromRowsAddsUpToTheTable) {
  QString rows;
  // One arg call replaces every %1 in the row, so row 3 reads "Cat 3", "P 3" and "3.25". Quarters
  // and halves are exact in a double, which is why the sums can be compared without a tolerance.
  for (int i = 1; i <= 10; ++i) rows += QStringLiteral(R"({"cat": "Cat %1", "prod": "P %1", "monto": "%1.25"},)").arg(i);
  rows += QStringLiteral(R"({"cat": "-", "monto": "7.50"}, {"cat": "Cat 1", "prod": "P 1", "monto": "-3.00"})");
  const QString cards = QStringLiteral(R"([{"type": "table", "title": "Ventas", "columns": [{"key": "cat", "label": "Categoría"},
    {"key": "prod", "label": "Producto"}, {"key": "monto", "label": "Monto"}], "rows": [%1]}])").arg(rows);
  const QList<InsightCardModel> read = this->read(cards.toUtf8().constData());
  // The named categories run from the largest down, and "Otros" stays last although its 11.25 is
  // the largest point of all.
  EXPECT_EQ(read[0].chartLabels, (QStringList{"Cat 10", "Cat 9", "Cat 8", "Cat 7", "Cat 6", "Cat 5", "Cat 4", "Otros"}));
  // The rest: Cat 3 (3.25), Cat 2 (2.25), Cat 1 less its refund (-1.75) and the unnamed row (7.50).
  EXPECT_EQ(read[0].chartPoints, (QList<double>{10.25, 9.25, 8.25, 7.25, 6.25, 5.25, 4.25, 11.25}));
}

TEST_F(ReplyCardReaderTest, DrawsAChartFromFigures) {
  const QList<InsightCardModel> figures = read(R"json([{"type": "kpi", "title": "Top productos", "items": [
    {"label": "Camisa", "value": "S/ 85.00"}, {"label": "Total", "value": "S/ 500"}, {"label": "Traje", "value": "420"},
    {"label": "Nota", "value": "alta"}]}])json");
  // "Total" is left out and "alta" is no amount, so two points remain, in the order written and
  // not sorted by size.
  EXPECT_EQ(figures[0].chartPoints, (QList<double>{85, 420}));
  EXPECT_EQ(figures[0].chartLabels, (QStringList{"Camisa", "Traje"}));
  EXPECT_EQ(figures[0].chartKind, QStringLiteral("ranking"));

  // Two totals are still drawn: totals are skipped only from three figures up.
  const QList<InsightCardModel> totals = read(R"json([{"type": "kpi", "title": "Caja", "items": [
    {"label": "Total ingresos", "value": "S/ 300.00"}, {"label": "Total egresos", "value": "S/ 120.00"}]}])json");
  EXPECT_EQ(totals[0].chartPoints, (QList<double>{300, 120}));
  EXPECT_EQ(totals[0].chartKind, QStringLiteral("bar"));

  // One figure alone gives a single point only to a card without any.
  const QList<InsightCardModel> single = read(R"json([{"type": "table", "title": "Proyección", "columns": ["Sede", "Venta"],
    "rows": [{"Sede": "Centro", "Venta": 40}]}])json");
  EXPECT_EQ(single[0].chartPoints, QList<double>{40});
  EXPECT_EQ(single[0].chartKind, QStringLiteral("line"));
}

// Generated tables of categories (some rows without one), a product per row and amounts of either
// sign, as text or as money numbers: the chart drawn from them adds up to the table's total.
RC_GTEST_FIXTURE_PROP(ReplyCardReaderTest, AChartDrawnFromRowsAlwaysAddsUpToTheTable, ()) {
  // The upper bound of inRange is excluded: 1 to 40 categories here and 1 to 299 rows below, so
  // tables fall on both sides of the seven categories a chart can name.
  const int groups = *rc::gen::inRange(1, 41);
  const int count = *rc::gen::inRange(1, 300);
  Json rows = Json::array();
  // The expected total is summed in whole cents, so it carries no rounding error of its own.
  std::int64_t totalCents = 0;
  for (int i = 0; i < count; ++i) {
    // Amounts run from -200.00 to 1999.99, so a category, or the whole table, can add up to less
    // than zero.
    const std::int64_t cents = *rc::gen::inRange<std::int64_t>(-20000, 200000);
    // -1 stands for a row without a category, written as "-" below.
    const int group = *rc::gen::inRange(-1, groups);
    const double amount = double(cents) / 100;
    rows.push_back(Json{{"cat", group < 0 ? std::string("-") : "Cat " + std::to_string(group)},
                        {"prod", "P" + std::to_string(i)},
                        {"monto", *rc::gen::arbitrary<bool>() ? Json(amount) : Json(NumberText::fixed(amount, 2).toStdString())}});
    totalCents += cents;
  }
  const Json cards = Json::array({Json{{"type", "table"}, {"title", "Ventas"},
                                       {"columns", Json::array({Json{{"key", "cat"}, {"label", "Categoría"}},
                                                                Json{{"key", "prod"}, {"label", "Producto"}},
                                                                Json{{"key", "monto"}, {"label", "Monto"}, {"format", "money"}}})},
                                       {"rows", rows}}});
  const InsightCardModel card = read(cards.dump().c_str()).value(0);
  const QList<double> points = card.chartPoints.value_or(QList<double>());
  // A table for which no chart was drawn passes: the property concerns the charts that are.
  if (points.isEmpty()) return;
  // Seven named categories and "Otros" make eight points at most.
  RC_ASSERT(points.size() <= 8);
  double total = 0;
  for (const double point : points) total += point;
  // Both totals are compared as texts with two decimals, because adding doubles such as 0.1 and
  // 0.2 leaves tiny differences that an exact comparison would report.
  RC_ASSERT(NumberText::fixed(total, 2) == NumberText::fixed(double(totalCents) / 100, 2));
}

}  // namespace
