/*
 * Checks the numbers and texts that chart views draw from. A table of cases runs amounts through
 * formatMetric, while the other tests build ChartFigures from values, labels, a selected index and
 * a units flag, then compare the totals, order, shares and fractions derived from them. The
 * objects are built once and only read afterwards, so no test depends on another or on their
 * order.
 */
#include <gtest/gtest.h>

#include "chart_test_support.h"
#include "widgets/charts/chart_figures.h"

namespace {

struct MetricCase {
  // Becomes part of the generated test name, so it has to be unique within the table and hold no
  // spaces or punctuation.
  const char* name;
  double value;
  bool units;
  const char* text;
};
// GoogleTest finds this overload by argument lookup and prints the case name in a failure message
// instead of the struct's raw bytes.
void PrintTo(const MetricCase& c, std::ostream* os) { *os << c.name; }

class FormatMetricTest : public ::testing::TestWithParam<MetricCase> {};

TEST_P(FormatMetricTest, WritesAmountsAndUnits) {
  const MetricCase& c = GetParam();
  EXPECT_EQ(formatMetric(c.value, c.units), u(c.text));
}

// The unrounded value decides whether an amount stays plain, so 9999.999 is written 10000.00 and
// not 10.0k. The step from k to M follows the rounded thousands instead: 999950 is 999.95k, a tie
// that would become 1000.0k, so it turns into 1.0M.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatMetricTest,
    ::testing::Values(MetricCase{"UnitsRounded", 12.6, true, "13 unid."},
                      MetricCase{"Thousands", 12500, false, "S/ 12.5k"},
                      MetricCase{"TenThousand", 10000, false, "S/ 10.0k"},
                      // Ties of hundreds go away from zero, whichever way the binary thousands fall.
                      MetricCase{"TieBelowInBinary", 12450, false, "S/ 12.5k"},
                      MetricCase{"TieAboveInBinary", 12550, false, "S/ 12.6k"},
                      MetricCase{"BelowTie", 12449.99, false, "S/ 12.4k"},
                      MetricCase{"JustBelowTenThousand", 9999.999, false, "S/ 10000.00"},
                      MetricCase{"Millions", 2300000, false, "S/ 2.3M"},
                      MetricCase{"TableTotal", 8587176.78, false, "S/ 8.6M"},
                      // Ties of hundred-thousands go away from zero too.
                      MetricCase{"MillionTie", 1250000, false, "S/ 1.3M"},
                      MetricCase{"RoundsUpToAMillion", 999950, false, "S/ 1.0M"},
                      MetricCase{"JustBelowAMillion", 999949.99, false, "S/ 999.9k"},
                      MetricCase{"Whole", 250, false, "S/ 250"},
                      MetricCase{"Fraction", 12.5, false, "S/ 12.50"},
                      MetricCase{"NegativeFraction", -3.25, false, "S/ -3.25"},
                      // 21.455 lies just below its tie as a double; written, it is the tie.
                      MetricCase{"DecimalTie", 21.455, false, "S/ 21.46"},
                      MetricCase{"NegativeDecimalTie", -21.455, false, "S/ -21.46"},
                      MetricCase{"NeverGrouped", 4321, false, "S/ 4321"}),
    [](const ::testing::TestParamInfo<MetricCase>& info) { return std::string(info.param.name); });

TEST(ChartFigures, DerivesTotalsLeaderAndSelection) {
  // The negative value counts in the total, 30 + 70 + 70 - 10 = 160, and in the mean, 160 / 4 =
  // 40. Of two equal maxima the first one leads.
  const ChartFigures figures({30, 70, 70, -10}, texts({"Efectivo", "Yape"}), 7, false);
  EXPECT_DOUBLE_EQ(figures.total, 160);
  EXPECT_DOUBLE_EQ(figures.max, 70);
  EXPECT_DOUBLE_EQ(figures.mean, 40);
  EXPECT_EQ(figures.leader, 1);
  EXPECT_EQ(figures.sel, 1);  // out of range: the leader
  EXPECT_EQ(figures.name(2), QString::fromUtf8("Ítem 3"));
  // A point whose label is empty is named by its place, and no later label moves.
  const ChartFigures gap({1, 2, 3}, texts({"Lun", "", "Mie"}), 0, false);
  EXPECT_EQ(gap.name(1), QString::fromUtf8("Ítem 2"));
  EXPECT_EQ(gap.name(2), QStringLiteral("Mie"));
  EXPECT_EQ(figures.colors[0], QColor(0x10B981));
  EXPECT_EQ(figures.colors[1], QColor(0x9333EA));
  EXPECT_EQ(figures.rankingOrder(), (QList<int>{1, 2, 0, 3}));
  // Weights are rounded thousandths of the total: 30 / 160 gives 187.5, hence 188, and 70 / 160
  // gives 437.5, hence 438. A negative point weighs 0, and the sum need not be 1000.
  EXPECT_EQ(figures.stripWeights(), (QList<int>{188, 438, 438, 0}));
}

TEST(ChartFigures, SharesAndSizesAtTheEdges) {
  const ChartFigures tiny({1000, 1}, {}, 0, false);
  EXPECT_EQ(tiny.stripWeights(), (QList<int>{999, 15}));  // a sliver stays visible
  // The bar badge shows the share every other view shows, with its tenth.
  EXPECT_EQ(tiny.shareText(0), QStringLiteral("99.9%"));
  EXPECT_EQ(tiny.shareText(1), QStringLiteral("0.1%"));
  // The second value is a thousandth of the maximum, so both fractions rest on their floors, which
  // differ between bars and ranking rows.
  EXPECT_DOUBLE_EQ(tiny.barFraction(1), 0.15);
  EXPECT_DOUBLE_EQ(tiny.rankingFraction(1), 0.08);

  // A zero total and a zero maximum leave nothing to divide by, so shares read 0.0% and both
  // fractions take fixed values above their usual floors.
  const ChartFigures zeros({0, 0, 0}, {}, 0, false);
  EXPECT_EQ(zeros.shareText(0), QStringLiteral("0.0%"));
  EXPECT_DOUBLE_EQ(zeros.barFraction(0), 0.2);
  EXPECT_DOUBLE_EQ(zeros.rankingFraction(0), 0.1);
  EXPECT_FALSE(zeros.showsStrip());

  const ChartFigures one({42}, {}, 0, false);
  EXPECT_EQ(one.shareText(0), QStringLiteral("100.0%"));
  EXPECT_DOUBLE_EQ(one.barFraction(0), 1.0);
  EXPECT_FALSE(one.showsStrip());
  EXPECT_EQ(one.slotAt(10, 100), -1);
}

TEST(ChartFigures, RankingKeepsSixAndSeriesOrderOnTies) {
  // In descending order the values are 9, 9, 8, 5, 4, 3, 2, 1; the cut after six drops indices 4
  // and 3.
  const ChartFigures figures({5, 9, 9, 1, 2, 3, 4, 8}, {}, 0, false);
  EXPECT_EQ(figures.rankingOrder(), (QList<int>{1, 2, 7, 0, 6, 5}));
}

TEST(ChartFigures, PlotSlotsCutTheWidthEvenly) {
  // Four points over 400 make slots 100 wide. A boundary belongs to the slot on its right, and
  // positions outside the plot clamp to the nearest end slot.
  const ChartFigures figures({1, 2, 3, 4}, {}, 0, false);
  EXPECT_EQ(figures.slotAt(0, 400), 0);
  EXPECT_EQ(figures.slotAt(99.9, 400), 0);
  EXPECT_EQ(figures.slotAt(100, 400), 1);
  EXPECT_EQ(figures.slotAt(399, 400), 3);
  EXPECT_EQ(figures.slotAt(450, 400), 3);
  EXPECT_EQ(figures.slotAt(-5, 400), 0);
}

TEST(ChartFigures, UnitTitlesCountUnits) {
  EXPECT_TRUE(isUnitsTitle(QStringLiteral("Stock crítico")));
  EXPECT_TRUE(isUnitsTitle(QStringLiteral("Productos en STOCK")));
  EXPECT_TRUE(isUnitsTitle(QStringLiteral("Inventario")));
  EXPECT_FALSE(isUnitsTitle(QStringLiteral("Ventas")));
  const ChartFigures figures({12.6}, {}, 0, true);
  EXPECT_EQ(figures.metric(12.6), QStringLiteral("13 unid."));
  EXPECT_EQ(figures.bareMetric(12.6), QStringLiteral("13"));
}

}  // namespace
