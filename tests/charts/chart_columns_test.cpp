#include "chart_test_support.h"
#include "widgets/charts/chart_columns.h"
#include "widgets/charts/chart_figures.h"
#include "widgets/charts/chart_panel_state.h"

#include <rapidcheck/gtest.h>

#include <algorithm>

namespace {

TEST(ChartColumnsTest, KeepsEachColumnsLowAndHighInOrder) {
  // Two columns of three points each.
  const ChartColumns::Series kept =
      ChartColumns::reduced(texts({"a", "b", "c", "d", "e", "f"}), {5, 9, 1, 4, 4, 4}, 2);
  EXPECT_EQ(kept.points, (QList<double>{9, 1, 4}));
  EXPECT_EQ(kept.labels, texts({"b", "c", "d"}));
}

TEST(ChartColumnsTest, ASeriesThatFitsIsKeptWhole) {
  const QList<double> points{3, 1, 2, 7};
  const ChartColumns::Series kept = ChartColumns::reduced(texts({"a", "b", "c", "d"}), points, 2);
  EXPECT_EQ(kept.points, points);
  EXPECT_EQ(kept.labels, texts({"a", "b", "c", "d"}));
}

// Whatever the server sends, the chart gets at most two points a column, in their order, with the
// series' own lowest and highest among them and each label still beside its point.
RC_GTEST_PROP(ChartColumnsProperty, AtMostTwoAColumnKeepingTheExtremes, (const std::vector<int>& values)) {
  const int columns = *rc::gen::inRange(1, 40);
  QList<double> points;
  QStringList labels;
  for (size_t i = 0; i < values.size(); ++i) {
    points.append(values[i]);
    labels.append(QString::number(i));
  }
  const ChartColumns::Series kept = ChartColumns::reduced(labels, points, columns);
  RC_ASSERT(kept.points.size() <= std::max<qsizetype>(points.size() > 2 * columns ? 2 * columns : points.size(), 0));
  RC_ASSERT(kept.labels.size() == kept.points.size());
  qsizetype previous = -1;
  for (qsizetype i = 0; i < kept.points.size(); ++i) {
    const qsizetype at = kept.labels[i].toLongLong();
    RC_ASSERT(at > previous);
    RC_ASSERT(kept.points[i] == points[at]);
    previous = at;
  }
  if (!points.isEmpty()) {
    RC_ASSERT(kept.points.contains(*std::min_element(points.begin(), points.end())));
    RC_ASSERT(kept.points.contains(*std::max_element(points.begin(), points.end())));
  }
}

// 100,000 points, one peak among them.
struct HugeSeries {
  QList<double> points;
  QStringList labels;
  HugeSeries() {
    for (int i = 0; i < 100000; ++i) {
      points.append(i == 77777 ? 1e6 : i % 100);
      labels.append(QString::number(i));
    }
  }
};

TEST(ChartColumnsTest, AHugeCardIsCountedAndExportedWhole) {
  const HugeSeries huge;
  const InsightCardModel card = chartCard(QStringLiteral("c1"), u("Ventas"), huge.points, huge.labels);
  ChartPanelState state;
  state.resetForCard(card);
  EXPECT_EQ(state.seriesFor(card, huge.labels, huge.points).active().points, huge.points);
  const InsightCardModel exported = state.exportCard(card);
  ASSERT_TRUE(exported.chartPoints);
  EXPECT_EQ(exported.chartPoints->size(), huge.points.size());
}

TEST(ChartColumnsTest, AHugeCardIsPaintedCutWithFiguresOfEveryPoint) {
  const HugeSeries huge;
  const InsightCardModel card = chartCard(QStringLiteral("c1"), u("Ventas"), huge.points, huge.labels);
  ChartPanelState state;
  state.resetForCard(card);
  const ChartSeriesChoice shown = state.seriesFor(card, huge.labels, huge.points);
  const ChartColumns::Series& painted = state.paintedSeries(shown.active());
  EXPECT_LE(painted.points.size(), 2 * ChartColumns::kWidest);
  EXPECT_TRUE(painted.points.contains(1e6));
  EXPECT_EQ(painted.labels.size(), painted.points.size());
  const ChartFigures figures(painted.points, painted.labels, 0, false, shown.active().points);
  EXPECT_EQ(figures.total, ChartFigures::sum(huge.points));
  EXPECT_EQ(figures.mean, ChartFigures::sum(huge.points) / huge.points.size());
  EXPECT_EQ(figures.name(figures.leader), QStringLiteral("77777"));

  // Another period's card of the same length is cut anew: its own peak shows, the first one's not
  // (found by label, as a series estimated for another period is scaled).
  QList<double> weekPoints = huge.points;
  weekPoints[77777] = 1;
  weekPoints[12345] = 2e6;
  state.periodCache.insert(QStringLiteral("semana"), chartCard(QStringLiteral("c1"), u("Ventas"), weekPoints, huge.labels));
  state.chartPeriod = QStringLiteral("semana");
  const ChartColumns::Series& weekPainted = state.paintedSeries(state.seriesFor(card, huge.labels, huge.points).active());
  EXPECT_TRUE(weekPainted.labels.contains(QStringLiteral("12345")));
  EXPECT_FALSE(weekPainted.labels.contains(QStringLiteral("77777")));
}

}  // namespace
