#include "core/chart_series.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The rest point ("Otros", the last one when `rest` is above 0) is listed after the ranked points,
// never among them, however large it is.
TEST(ChartSeries, ListsTheLargestFirstTiesInSeriesOrderAndTheRestLast) {
  const struct {
    QList<double> points;
    qsizetype rest;
    qsizetype limit;
    QList<qsizetype> listed;
  } cases[] = {
      {{12450, 12550, 300, -5, 12550}, 0, 3, {1, 4, 0}},
      {{-16.41, 5000, 2, 2}, 0, 8, {1, 2, 3, 0}},
      {{}, 7, 7, {}},
      {{3, 1}, 0, 0, {}},
      {{217226.99, 210000, 7069919.83}, 33, 8, {0, 1, 2}},
      {{5, 9, 7, 1, 100}, 4, 3, {1, 2, 4}},
      {{100}, 2, 8, {0}},
      {{5, 9, 100}, 2, 0, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ChartSeries::listed(c.points, c.rest, c.limit), c.listed) << c.points.size();
}

TEST(ChartSeries, TheLeaderIsNeverTheRest) {
  EXPECT_EQ(ChartSeries::leader({217226.99, 210000, 7069919.83}, 33), 0);
  EXPECT_EQ(ChartSeries::leader({1, 7, 7}, 0), 1);
  EXPECT_EQ(ChartSeries::leader({50}, 3), 0);
}

// One by one these round to 33.3 three times (99.9 %) or to 16.7 six times (100.2 %).
TEST(ChartSeries, SharesAddUpToAHundredAtTheirShownTenth) {
  const struct {
    QList<double> points;
    QList<qint64> tenths;
  } cases[] = {
      {{1, 1, 1}, {334, 333, 333}},
      {{1, 1, 1, 1, 1, 1}, {167, 167, 167, 167, 166, 166}},
      {{150, -50}, {1500, -500}},
      {{0, 0}, {0, 0}},
      {{-3, 1}, {0, 0}},
  };
  for (const auto& c : cases) {
    QList<qsizetype> all(c.points.size());
    std::iota(all.begin(), all.end(), qsizetype(0));
    EXPECT_EQ(ChartSeries::shareTenths(c.points, all), c.tenths + QList<qint64>{0}) << c.points.size();
  }
  EXPECT_EQ(ChartSeries::shareText(823), QStringLiteral("82.3%"));
  EXPECT_EQ(ChartSeries::shareText(-5), QStringLiteral("-0.5%"));
}

// The listing is the head of the ranked points sorted largest first, equal points in series order,
// with the rest point after it.
RC_GTEST_PROP(ChartSeriesProperty, ListingIsTheWholeSeriesHeadThenTheRest, ()) {
  const auto points = *rc::gen::container<QList<double>>(rc::gen::map(rc::gen::inRange(-50, 50), [](int v) { return v / 4.0; }));
  const auto rest = *rc::gen::inRange<qsizetype>(0, 3);
  const auto limit = *rc::gen::inRange<qsizetype>(0, 10);
  const bool endsInRest = rest > 0 && !points.isEmpty();
  QList<qsizetype> sorted(endsInRest ? points.size() - 1 : points.size());
  std::iota(sorted.begin(), sorted.end(), qsizetype(0));
  std::stable_sort(sorted.begin(), sorted.end(), [&](qsizetype a, qsizetype b) { return points[a] > points[b]; });
  QList<qsizetype> expected = sorted.mid(0, std::max<qsizetype>(endsInRest ? limit - 1 : limit, 0));
  if (endsInRest && limit > 0) expected.append(points.size() - 1);
  RC_ASSERT(ChartSeries::listed(points, rest, limit) == expected);
}

// The shares a view lists and the one of every point it leaves out add up to exactly 100.0 %, each
// within a tenth of its exact value, whatever the length of the series.
RC_GTEST_PROP(ChartSeriesProperty, ListedSharesAddUpToAHundredEachWithinATenth, ()) {
  const auto points = *rc::gen::nonEmpty(rc::gen::container<QList<double>>(
      rc::gen::map(rc::gen::inRange(-100000, 1000000), [](int v) { return v / 100.0; })));
  const auto rest = *rc::gen::inRange<qsizetype>(0, 3);
  const auto limit = *rc::gen::inRange<qsizetype>(0, points.size() + 2);
  const double total = std::accumulate(points.begin(), points.end(), 0.0);
  RC_PRE(total > 0);
  const QList<qsizetype> listed = ChartSeries::listed(points, rest, limit);
  const QList<qint64> tenths = ChartSeries::shareTenths(points, listed);
  RC_ASSERT(tenths.size() == listed.size() + 1);
  RC_ASSERT(std::accumulate(tenths.begin(), tenths.end(), qint64(0)) == 1000);
  double leftOut = total;
  for (qsizetype place = 0; place < listed.size(); ++place) {
    RC_ASSERT(std::abs(double(tenths[place]) - points[listed[place]] / total * 1000) < 1 + 1e-6);
    leftOut -= points[listed[place]];
  }
  RC_ASSERT(std::abs(double(tenths.last()) - leftOut / total * 1000) < 1 + 1e-6);
}

// A point of a long series listed among the first is shown at its own share, not at the tenth
// that every point left out would lend it.
TEST(ChartSeries, ListedPointsOfALongSeriesKeepTheirOwnShare) {
  const QList<double> points(100000, 180.0);
  const QList<qsizetype> top = ChartSeries::listed(points, 0, ChartSeries::kListed);
  QList<qint64> expected(top.size(), 0);
  expected.append(1000);
  EXPECT_EQ(ChartSeries::shareTenths(points, top), expected);
}

TEST(ChartSeries, NamesAnUnlabelledPointByItsPlace) {
  EXPECT_EQ(ChartSeries::pointName(QString(), 2), QString::fromUtf8("Ítem 3"));
  EXPECT_EQ(ChartSeries::pointName(QStringLiteral("Yape"), 2), QStringLiteral("Yape"));
}

}  // namespace
