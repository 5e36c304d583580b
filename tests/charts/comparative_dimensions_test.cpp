/*
 * Checks how a chart card's own series and its table rows become named groupings of points and
 * labels, and that those groupings keep the table's money total. The tests build a card, pass it
 * to extract with the panel's own labels, points and period, and read the resulting ordered map,
 * whose first entry is the one a chart opens on. Others call rowDimensions directly on the rows,
 * including a property test over generated tables. The last two start from server JSON, so the
 * amounts go through the reply reader before they are grouped.
 */
#include <gtest/gtest.h>

#include "chart_test_support.h"
#include "core/number_text.h"
#include "services/assistant/ixa_agent_service_reply.h"
#include "widgets/charts/chart_figures.h"
#include "widgets/charts/comparative_dimensions.h"

#include <QSet>
#include <rapidcheck/gtest.h>

namespace {

using ComparativeDimensions::extract;

// Keeps the map's own order, so comparing the result with a list checks which entry comes first as
// well as which entries exist.
QStringList keysOf(const ChartDimensionMap& map) {
  QStringList keys;
  for (const auto& [key, entry] : map) keys.append(key);
  return keys;
}

// Sets only the table rows. The card's chartPoints and chartLabels stay unset, so the own series
// in these tests is just what the caller hands to extract.
InsightCardModel rowsCard(const char* title, const char* rowsJson) {
  InsightCardModel card = chartCard(QStringLiteral("rows"), u(title));
  QList<Json> rows;
  for (const Json& row : Json::parse(rowsJson)) rows.append(row);
  card.tableRows = rows;
  return card;
}

// The period that leaves amounts as they are for the cards here; EveryEntryFollowsTheChartPeriod
// shows another period scaling them.
const QString kToday = QStringLiteral("hoy");

// An empty expected value means the cell is no amount at all, which differs from an amount of
// zero.
struct NumberCase {
  const char* name;
  Json value;
  std::optional<double> expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class ParseNumTest : public ::testing::TestWithParam<NumberCase> {};

// Compares optionals, so a cell wrongly read as 0 fails just as a wrong number does.
TEST_P(ParseNumTest, ReadsAmountsLeniently) {
  EXPECT_EQ(ComparativeDimensions::parseNum(GetParam().value), GetParam().expected);
}

// A currency sign or a unit around one number is ignored, but a cell with a date is refused whole:
// "S/ 20 2024-05-01" gives nothing, not 20. A minus counts only as a leading sign, so "10-20" is
// neither 10 nor -20. The case names become part of the test names, so they must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cells, ParseNumTest,
    ::testing::Values(NumberCase{"Money", "S/ 1,234.50", 1234.5}, NumberCase{"Negative", "-15", -15.0},
                      NumberCase{"WithUnit", "3 und", 3.0}, NumberCase{"Date", "2024-05-01", std::nullopt},
                      NumberCase{"DateWithMoney", "S/ 20 2024-05-01", std::nullopt},
                      NumberCase{"TwoDots", "1.2.3", std::nullopt}, NumberCase{"Range", "10-20", std::nullopt},
                      NumberCase{"Dash", "-", std::nullopt}, NumberCase{"Blank", "  ", std::nullopt},
                      NumberCase{"Null", nullptr, std::nullopt}, NumberCase{"Number", 12.5, 12.5}),
    [](const ::testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

// With no table there is nothing to group by, so the own series stands alone under the key "auto".
TEST(ComparativeDimensions, OwnSeriesAloneIsTheGeneralEntry) {
  const ChartDimensionMap map = extract(chartCard(QStringLiteral("c"), u("Ventas de hoy")),
                                        texts({"a", "b", "c", "d", "e"}), {1, 2, 3, 4, 5}, kToday);
  ASSERT_EQ(keysOf(map), texts({"auto"}));
  EXPECT_EQ(map.first().second.label, QStringLiteral("General"));
  EXPECT_EQ(map.first().second.points, (QList<double>{1, 2, 3, 4, 5}));
}

// The map holds one entry even with no data, which is what lets callers take first() without
// checking for an empty map.
TEST(ComparativeDimensions, EmptyCardGivesAnEmptyGeneralEntry) {
  const ChartDimensionMap map = extract(chartCard(QStringLiteral("c"), u("Nada")), {}, {}, kToday);
  ASSERT_EQ(keysOf(map), texts({"auto"}));
  EXPECT_TRUE(map.first().second.points.isEmpty());
}

// By method, Yape is 50 + 20 = 70 and Efectivo 30, while Plin's zero amount makes no group. By
// customer, "-" and a blank both count as no name, so their 30 + 20 go to "Otros" beside Ana's 50.
// By concept, "Pan" is 50 from the product column plus 20 from the type column.
TEST(ComparativeDimensions, RowsGroupByEveryNamedColumn) {
  const InsightCardModel card = rowsCard("Ventas de hoy", R"([
    {"Fecha": "2024-05-01", "Método de pago": "Yape", "Cliente": "Ana Torres", "Producto": "Pan", "Monto": "S/ 50"},
    {"Fecha": "2024-05-01", "Método de pago": "Efectivo", "Cliente": "-", "Producto": "Leche", "Monto": "S/ 30"},
    {"Fecha": "2024-05-01", "Método de pago": "Yape", "Cliente": " ", "Tipo": "Pan", "Monto": "S/ 20"},
    {"Fecha": "2024-05-02", "Método de pago": "Plin", "Monto": "S/ 0.00"}
  ])");
  const ChartDimensionMap map = extract(card, {}, {}, kToday);
  // The thin own series borrows the method grouping, so no "General" pill repeats it.
  EXPECT_EQ(keysOf(map), texts({"method", "customer", "concept"}));
  EXPECT_EQ(map.find("method")->points, (QList<double>{70, 30}));
  EXPECT_EQ(map.find("method")->labels, texts({"Yape", "Efectivo"}));
  EXPECT_EQ(map.find("method")->label, u("Método"));
  // Rows without a customer still count toward the whole, as the rest.
  EXPECT_EQ(map.find("customer")->labels, texts({"Ana Torres", "Otros"}));
  EXPECT_EQ(map.find("customer")->points, (QList<double>{50, 50}));
  // One text in two rows, under a product or a type column, adds up under that text.
  EXPECT_EQ(map.find("concept")->labels, texts({"Pan", "Leche"}));
  EXPECT_EQ(map.find("concept")->points, (QList<double>{70, 30}));
}

// Ana's zero "Monto" is passed over for her "Saldo" of 120. Beto's only other cell is a date, so
// his row has no amount and makes no group. Caro's 15 is found inside a longer text.
TEST(ComparativeDimensions, RowAmountSkipsZerosAndDates) {
  const InsightCardModel card = rowsCard("Deudas", R"([
    {"Cliente": "Ana", "Monto": "S/ 0.00", "Saldo": "S/ 120"},
    {"Cliente": "Beto", "Vence": "2024-05-01"},
    {"Cliente": "Caro", "Nota": "S/ 15 pendiente"}
  ])");
  const ChartDimensionMap map = extract(card, {}, {}, kToday);
  EXPECT_EQ(map.find("customer")->labels, texts({"Ana", "Caro"}));
  EXPECT_EQ(map.find("customer")->points, (QList<double>{120, 15}));
}

TEST(ComparativeDimensions, GroupNamesAreCutAndTheLargestEightKeptBesideTheRest) {
  QString rows = QStringLiteral("[");
  // Amounts equal the customer's number, so the expected order is simply 12 down to 5, with
  // customers 1 to 4 folded into the rest.
  for (int i = 1; i <= 12; ++i) {
    rows += QStringLiteral(R"({"Cliente": "Cliente %1", "Total": %1},)").arg(i);
  }
  // The loop leaves a comma after the last row; overwriting it closes the array and keeps the JSON
  // valid.
  rows.back() = QLatin1Char(']');
  const InsightCardModel card = rowsCard("Ventas", rows.toUtf8().constData());
  const ChartDimensionMap map = extract(card, {}, {}, kToday);
  const ChartDimension* customers = map.find("customer");
  ASSERT_NE(customers, nullptr);
  // The rest (1 + 2 + 3 + 4) stays counted, so the chart's total is the table's.
  EXPECT_EQ(customers->points, (QList<double>{12, 11, 10, 9, 8, 7, 6, 5, 10}));
  EXPECT_EQ(customers->labels.last(), QStringLiteral("Otros"));
  // Ana's 3 is larger than 2, so the long names sit at index 1. A customer name is cut to 28
  // characters plus an ellipsis, a document number to 18 characters with no ellipsis.
  const ChartDimensionMap cut = extract(rowsCard("Ventas", R"([
    {"Cliente": "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "Comprobante": "99999999999999999999", "Total": 2},
    {"Cliente": "Ana", "Comprobante": "B001-1", "Total": 3}])"), {}, {}, kToday);
  EXPECT_EQ(cut.find("customer")->labels[1], QString(28, QLatin1Char('x')) + QChar(0x2026));
  EXPECT_EQ(cut.find("doc")->labels[1], QString(18, QLatin1Char('9')));
}

// A table naming both a category and a product, with a row that names neither and a refund: each
// row counts once, and the groups add up to the table's own total (62.00).
TEST(ComparativeDimensions, EveryRowCountsOnceTowardTheTablesTotal) {
  QString rows = QStringLiteral("[");
  for (int i = 1; i <= 10; ++i) {
    // One arg call replaces each %1 in the text, so the category, the product and the amount share
    // the same number: row 4 is "Cat 4", "P 4" and 4.25.
    rows += QStringLiteral(R"({"Categoría": "Cat %1", "Producto": "P %1", "Monto": "%1.25"},)").arg(i);
  }
  rows += QStringLiteral(R"({"Categoría": "-", "Producto": "", "Monto": "7.50"},)");
  rows += QStringLiteral(R"({"Categoría": "Cat 1", "Producto": "P 1", "Monto": "-3.00"}])");
  const QList<ChartDimension> dimensions = ComparativeDimensions::rowDimensions(rowsCard("Ventas", rows.toUtf8().constData()).tableRows.value());
  // Category and product both feed the "concept" grouping, so the two columns give one dimension,
  // not two. Where a row fills both, the category names the group, as the labels below show.
  ASSERT_EQ(dimensions.size(), 1);
  EXPECT_EQ(dimensions[0].id, QStringLiteral("concept"));
  EXPECT_EQ(dimensions[0].labels, texts({"Cat 10", "Cat 9", "Cat 8", "Cat 7", "Cat 6", "Cat 5", "Cat 4", "Cat 3", "Otros"}));
  // The rest: Cat 2 (2.25), Cat 1 less its refund (-1.75) and the unnamed row (7.50).
  EXPECT_EQ(dimensions[0].points, (QList<double>{10.25, 9.25, 8.25, 7.25, 6.25, 5.25, 4.25, 3.25, 8}));
}

// What is left past the largest eight keeps its own name when it is one group, a refund included.
TEST(ComparativeDimensions, ARestOfOneGroupKeepsItsName) {
  // Nine groups are one more than the eight kept. A rest made only of "I" is shown as "I", since
  // "Otros" would hide a name without saving a column.
  const ChartDimensionMap nine = extract(rowsCard("Ventas", R"([
    {"Cliente": "A", "Total": 9}, {"Cliente": "B", "Total": 8}, {"Cliente": "C", "Total": 7}, {"Cliente": "D", "Total": 6},
    {"Cliente": "E", "Total": 5}, {"Cliente": "F", "Total": 4}, {"Cliente": "G", "Total": 3}, {"Cliente": "H", "Total": 2},
    {"Cliente": "I", "Total": 1}])"), texts({"x", "y"}), {1, 2}, kToday);
  EXPECT_EQ(nine.find("customer")->labels, texts({"A", "B", "C", "D", "E", "F", "G", "H", "I"}));
  // Beto's -2 comes before Caro's 4 in the table but goes last in the grouping, under its own name
  // and with its sign.
  const ChartDimensionMap refund = extract(rowsCard("Ventas", R"([
    {"Cliente": "Ana", "Total": 9}, {"Cliente": "Beto", "Total": -2}, {"Cliente": "Caro", "Total": 4}])"),
                                           texts({"x", "y"}), {1, 2}, kToday);
  EXPECT_EQ(refund.find("customer")->labels, texts({"Ana", "Caro", "Beto"}));
  EXPECT_EQ(refund.find("customer")->points, (QList<double>{9, 4, -2}));
}

// Sums of many cents are exact: a thousand rows of 0.10 are 100, not 99.9999999999986.
TEST(ComparativeDimensions, LongSumsCarryNoFloatNoise) {
  QList<Json> rows(1000, Json{{"Cliente", "Ana"}, {"Monto", "0.10"}});
  // A number cell beside the text cells, so both ways of writing an amount go through the same
  // sum.
  rows.append(Json{{"Cliente", "Beto"}, {"Monto", 0.2}});
  const QList<ChartDimension> dimensions = ComparativeDimensions::rowDimensions(rows);
  ASSERT_EQ(dimensions.size(), 1);
  // The list comparison is exact, so even an error in the last bit of the sum fails here.
  EXPECT_EQ(dimensions[0].points, (QList<double>{100, 0.2}));
}

// A generated table: categories, a product per row, customers, blank names, amounts of either sign
// written as text or as numbers.
struct GeneratedTable {
  QList<Json> rows;
  // Whole cents, so the expected total is exact however many rows are added up.
  std::int64_t totalCents = 0;
};

// The upper bounds are exclusive: 1 to 40 groups, 0 to 299 rows, and amounts from -200.00 to
// 1999.99. An empty table is therefore a possible case.
rc::Gen<GeneratedTable> generatedTable() {
  return rc::gen::exec([] {
    const int groups = *rc::gen::inRange(1, 41);
    const int count = *rc::gen::inRange(0, 300);
    GeneratedTable table;
    for (int i = 0; i < count; ++i) {
      const std::int64_t cents = *rc::gen::inRange<std::int64_t>(-20000, 200000);
      // The value -1 stands for a row with a blank category. Its product is still filled in and
      // differs from row to row.
      const int group = *rc::gen::inRange(-1, groups);
      const QString name = group < 0 ? QStringLiteral(" ") : QStringLiteral("Cat %1").arg(group);
      // The same amount is written either as a JSON number or as two-decimal text, so the grouping
      // may not depend on the form.
      Json amount = *rc::gen::arbitrary<bool>() ? Json(double(cents) / 100)
                                                  : Json(NumberText::fixed(double(cents) / 100, 2).toStdString());
      table.rows.append(Json{{"Categoría", name.toStdString()},
                             {"Producto", QStringLiteral("P%1").arg(i).toStdString()},
                             {"Cliente", QStringLiteral("C%1").arg(*rc::gen::inRange(0, groups)).toStdString()},
                             {"Monto", amount}});
      // Counts the row whatever its names are, since blank ones must still reach the grouped
      // total.
      table.totalCents += cents;
    }
    return table;
  });
}

RC_GTEST_PROP(ComparativeDimensionsProperty, AGroupedTableAddsUpToItsTotal, ()) {
  const GeneratedTable table = *generatedTable();
  const QString total = NumberText::fixed(double(table.totalCents) / 100, 2);
  for (const ChartDimension& dimension : ComparativeDimensions::rowDimensions(table.rows)) {
    // Eight named groups and at most one for the rest.
    RC_ASSERT(dimension.points.size() <= 9);
    RC_ASSERT(dimension.labels.size() == dimension.points.size());
    // Compared as two-decimal text, so the last bits of a sum of doubles cannot make equal amounts
    // of money differ.
    RC_ASSERT(NumberText::fixed(ChartFigures::sum(dimension.points), 2) == total);
    // No name may appear twice, the rest's included.
    RC_ASSERT(QSet<QString>(dimension.labels.begin(), dimension.labels.end()).size() == dimension.labels.size());
    const ChartFigures figures(dimension.points, dimension.labels, 0, false);
    // Refunds can bring the total to zero or below, and then shares of the whole are not expected
    // to reach 100.
    if (figures.total > 0) {
      double shares = 0;
      for (int i = 0; i < figures.count(); ++i) shares += figures.share(i);
      RC_ASSERT(std::abs(shares - 100) < 1e-9);
    }
  }
}

// Two rows with the same number form one group, which compares nothing, so no "doc" entry appears.
// The two-point own series keeps "auto" in the map in both halves.
TEST(ComparativeDimensions, DocumentsNeedTwoDifferentNumbers) {
  const ChartDimensionMap one = extract(rowsCard("Ventas", R"([
    {"Serie": "B001-7", "Total": 2}, {"Serie": "B001-7", "Total": 3}])"), texts({"a", "b"}), {9, 8}, kToday);
  EXPECT_EQ(keysOf(one), texts({"auto"}));
  const ChartDimensionMap two = extract(rowsCard("Ventas", R"([
    {"Serie": "B001-7", "Total": 2}, {"Serie": "B001-8", "Total": 3}])"), texts({"a", "b"}), {9, 8}, kToday);
  EXPECT_EQ(keysOf(two), texts({"auto", "doc"}));
}

TEST(ComparativeDimensions, MethodsFromFigureItems) {
  InsightCardModel card = chartCard(QStringLiteral("c"), u("Caja de hoy"));
  // "Tickets" is a count, not a payment method, so its 18 must stay out of the grouping. The empty
  // own series then borrows the method entry, leaving no "auto".
  card.items = {{u("Efectivo"), u("S/ 100"), {}, {}}, {u("Yape"), u("S/ 50"), {}, {}}, {u("Tickets"), u("18"), {}, {}}};
  ChartDimensionMap map = extract(card, {}, {}, kToday);
  EXPECT_EQ(keysOf(map), texts({"method"}));
  EXPECT_EQ(map.find("method")->points, (QList<double>{100, 50}));

  // With just one payment method left there is nothing to compare, so the map falls back to the
  // general entry.
  card.items = {{u("Efectivo"), u("S/ 100"), {}, {}}, {u("Tickets"), u("18"), {}, {}}};
  EXPECT_EQ(keysOf(extract(card, {}, {}, kToday)), texts({"auto"}));
}

TEST(ComparativeDimensions, OwnSeriesEqualToAGroupingOpensOnIt) {
  const InsightCardModel card = rowsCard("Ventas de hoy", R"([
    {"Método": "Yape", "Producto": "Pan", "Monto": 70},
    {"Método": "Efectivo", "Producto": "Leche", "Monto": 30}])");
  // 70.004 and 29.996 are less than a cent away from the grouped 70 and 30, so the own series
  // counts as a repeat of the method grouping: "auto" is left out and "method" opens.
  const ChartDimensionMap map = extract(card, texts({"Yape", "Efectivo"}), {70.004, 29.996}, kToday);
  EXPECT_EQ(keysOf(map), texts({"method", "concept"}));
}

// A single own point is too thin to chart. The method grouping has one group too (Yape, 12), so
// the concept grouping with three is borrowed and moved ahead of "method".
TEST(ComparativeDimensions, OnePointBorrowsTheFirstGroupingWithTwoPoints) {
  const InsightCardModel card = rowsCard("Ventas de hoy", R"([
    {"Método": "Yape", "Concepto": "Pan", "Monto": 5},
    {"Método": "Yape", "Concepto": "Leche", "Monto": 4},
    {"Método": "Yape", "Concepto": "Queso", "Monto": 3}])");
  const ChartDimensionMap map = extract(card, texts({"Total"}), {12}, kToday);
  EXPECT_EQ(keysOf(map), texts({"concept", "method"}));
  EXPECT_EQ(map.first().second.labels, texts({"Pan", "Leche", "Queso"}));
}

TEST(ComparativeDimensions, EveryEntryFollowsTheChartPeriod) {
  const InsightCardModel card = rowsCard("Ventas de hoy", R"([
    {"Método": "Yape", "Monto": 100}, {"Método": "Efectivo", "Monto": 50}])");
  const ChartDimensionMap same = extract(card, texts({"09:00", "11:00"}), {10, 20}, kToday);
  EXPECT_EQ(same.find("auto")->points, (QList<double>{10, 20}));
  // The factor follows a point's position, not its value: first points grow 4.6 times (10 to 46,
  // 100 to 460) and second points 5.8 times (20 to 116, 50 to 290). Hour labels turn into
  // weekdays, while method names stay.
  const ChartDimensionMap week = extract(card, texts({"09:00", "11:00"}), {10, 20}, QStringLiteral("semana"));
  EXPECT_TRUE(nearSeries(week.find("auto")->points, {46, 116}));
  EXPECT_EQ(week.find("auto")->labels, texts({"Lun", "Mar"}));
  EXPECT_TRUE(nearSeries(week.find("method")->points, {460, 290}));
  EXPECT_EQ(week.find("method")->labels, texts({"Yape", "Efectivo"}));
  // The projection adds no rows to the card's table.
  EXPECT_EQ(card.tableRows->size(), 2);
}

// A key kept from an earlier card may be absent from this map; the lookup then yields the first
// entry instead of failing.
TEST(ComparativeDimensions, MissingKeyFallsBackToTheFirstEntry) {
  const ChartDimensionMap map = extract(chartCard(QStringLiteral("c"), u("Ventas")), {}, {1, 2}, kToday);
  EXPECT_EQ(ComparativeDimensions::entryOrFirst(map, QStringLiteral("doc")).id, QStringLiteral("auto"));
}

// A table's groups and the chart drawn from them add up the amounts the server sent, not the
// céntimos its money cells show ("S/ 1.12" for 1.116).
TEST(ComparativeDimensions, GroupsAddTheAmountsTheServerSent) {
  // Yape must be 1.116 + 1.116 = 2.232; adding the displayed cells would give 2.24. One amount is
  // a JSON number and the others are text, and both keep their third decimal.
  const QList<InsightCardModel> cards = IxaAgentReply::readBackendCards(
      Json::parse(R"json([{"type": "table", "title": "Cobros de hoy",
          "columns": [{"key": "m", "label": "Método"}, {"key": "t", "label": "Monto", "format": "money"}],
          "rows": [{"m": "Yape", "t": "1.116"}, {"m": "Efectivo", "t": 3.333}, {"m": "Yape", "t": "1.116"}]}])json"),
      {}, ReplyScrub{});
  ASSERT_EQ(cards.size(), 1);
  const InsightCardModel& card = cards.first();
  // ASSERT_EQ returns from the lambda alone, which stops the indexing below it but lets the rest
  // of the test go on. Efectivo comes first because 3.333 is the larger sum.
  const auto expectSums = [](const QList<double>& points) {
    ASSERT_EQ(points.size(), 2);
    EXPECT_DOUBLE_EQ(points[0], 3.333);
    EXPECT_DOUBLE_EQ(points[1], 2.232);
  };
  expectSums(card.chartPoints.value_or(QList<double>()));
  const ChartDimensionMap dimensions = extract(card, {}, {}, kToday);
  const ChartDimension& method = ComparativeDimensions::entryOrFirst(dimensions, QStringLiteral("method"));
  EXPECT_EQ(method.labels, (QStringList{QStringLiteral("Efectivo"), QStringLiteral("Yape")}));
  expectSums(method.points);
}

// A column the server wrote as text adds its amounts as a machine writes them: "S/.1250" is 1250,
// "S/. 21.455" is 21.455, in the card's own chart and in its groupings alike.
TEST(ComparativeDimensions, GroupsReadTextAmountsAsTheServerWritesThem) {
  // The dot in "S/." belongs to the currency sign, so "S/.1250" is not a fraction, and the comma
  // in "1,000.50" separates thousands. Yape is therefore 1250 + 1000.50 = 2250.5.
  const QList<InsightCardModel> cards = IxaAgentReply::readBackendCards(
      Json::parse(R"json([{"type": "table", "title": "Cobros de hoy",
          "columns": [{"key": "m", "label": "Método"}, {"key": "t", "label": "Total"}],
          "rows": [{"m": "Yape", "t": "S/.1250"}, {"m": "Efectivo", "t": "S/. 21.455"}, {"m": "Yape", "t": "S/ 1,000.50"}]}])json"),
      {}, ReplyScrub{});
  ASSERT_EQ(cards.size(), 1);
  const QList<double> expected{2250.5, 21.455};
  EXPECT_EQ(cards.first().chartPoints.value_or(QList<double>()), expected);
  const ChartDimensionMap dimensions = extract(cards.first(), {}, {}, kToday);
  EXPECT_EQ(ComparativeDimensions::entryOrFirst(dimensions, QStringLiteral("method")).points, expected);

  // The same texts as figure items instead of table cells; no label repeats, so the amounts arrive
  // unsummed.
  const QList<InsightCardModel> figures = IxaAgentReply::readBackendCards(
      Json::parse(R"json([{"type": "kpi", "title": "Cobros de hoy",
          "items": [{"label": "Yape", "value": "S/.1250"}, {"label": "Efectivo", "value": "S/. 21.455"}]}])json"),
      {}, ReplyScrub{});
  ASSERT_EQ(figures.size(), 1);
  EXPECT_EQ(figures.first().chartPoints.value_or(QList<double>()), (QList<double>{1250, 21.455}));
}

}  // namespace
