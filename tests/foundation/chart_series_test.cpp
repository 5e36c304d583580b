#include "core/chart_series.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

TEST(ChartSeries, RanksTheLargestFirstAndTiesInSeriesOrder) {
  const struct {
    QList<double> points;
    qsizetype limit;
    QList<qsizetype> ranked;
  } cases[] = {
      {{12450, 12550, 300, -5, 12550}, 3, {1, 4, 0}},
      {{-16.41, 5000, 2, 2}, 8, {1, 2, 3, 0}},
      {{}, 7, {}},
      {{3, 1}, 0, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ChartSeries::ranking(c.points, c.limit), c.ranked);
}

TEST(ChartSeries, NamesAnUnlabelledPointByItsPlace) {
  EXPECT_EQ(ChartSeries::pointName(QString(), 2), QString::fromUtf8("Ítem 3"));
  EXPECT_EQ(ChartSeries::pointName(QStringLiteral("Yape"), 2), QStringLiteral("Yape"));
}

// The ranking is the head of the whole series sorted largest first, equal points in series order.
RC_GTEST_PROP(ChartSeriesProperty, RankingIsTheWholeSeriesHead, ()) {
  const auto points = *rc::gen::container<QList<double>>(rc::gen::map(rc::gen::inRange(-50, 50), [](int v) { return v / 4.0; }));
  const auto limit = *rc::gen::inRange<qsizetype>(0, 10);
  QList<qsizetype> sorted(points.size());
  std::iota(sorted.begin(), sorted.end(), qsizetype(0));
  std::stable_sort(sorted.begin(), sorted.end(), [&](qsizetype a, qsizetype b) { return points[a] > points[b]; });
  RC_ASSERT(ChartSeries::ranking(points, limit) == sorted.mid(0, limit));
}

}  // namespace
