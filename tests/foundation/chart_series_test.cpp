#include "core/chart_series.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace {

// A series as a chart may get: 1 to 2,000 points, often many equal or zero, sometimes one far larger
// than the rest, sometimes of either sign so that the total may be 0 or below.
rc::Gen<QList<double>> chartSeries() {
  return rc::gen::exec([] {
    const int length = *rc::gen::inRange(1, 2001);
    const int spread = *rc::gen::element(1, 2, 7, 100000);
    const bool mixedSigns = *rc::gen::arbitrary<bool>();
    std::mt19937 random(*rc::gen::arbitrary<unsigned>());
    QList<double> points;
    points.reserve(length);
    for (int i = 0; i < length; ++i) {
      const int step = int(random() % unsigned(spread)) - (mixedSigns ? spread / 2 : 0);
      points.append(step / 4.0);
    }
    if (*rc::gen::inRange(0, 4) == 0) points[int(random() % unsigned(length))] = 1e9;
    return points;
  });
}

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
      // A total that all but cancels out beside its points: no share of trillions of percent.
      {{3e300, -3e300, 1}, {0, 0, 0}},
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

// Two views listing different numbers of points (the panel's ranking, the report) show a point listed
// in both at one share; each adds up, with the share of what it leaves out, to 100.0 %, every
// listed share within a tenth of its exact value; with a total not above 0 no view shows a share.
RC_GTEST_PROP(ChartSeriesProperty, APointShowsOneShareInEveryListing, ()) {
  const QList<double> points = *chartSeries();
  const auto rest = *rc::gen::inRange<qsizetype>(0, 3);
  const auto fewer = *rc::gen::inRange<qsizetype>(0, 12);
  const auto more = *rc::gen::inRange<qsizetype>(fewer, points.size() + 2);
  const double total = std::accumulate(points.begin(), points.end(), 0.0);
  const QList<qsizetype> few = ChartSeries::listed(points, rest, fewer);
  const QList<qsizetype> many = ChartSeries::listed(points, rest, more);
  const QList<qint64> fewTenths = ChartSeries::shareTenths(points, few);
  const QList<qint64> manyTenths = ChartSeries::shareTenths(points, many);
  for (qsizetype place = 0; place < few.size(); ++place) {
    RC_ASSERT(fewTenths[place] == manyTenths[many.indexOf(few[place])]);
  }
  for (const auto& [listing, tenths] : {std::pair{few, fewTenths}, std::pair{many, manyTenths}}) {
    RC_ASSERT(tenths.size() == listing.size() + 1);
    if (!(total > 0)) {
      RC_ASSERT(tenths == QList<qint64>(tenths.size(), 0));
      continue;
    }
    RC_ASSERT(std::accumulate(tenths.begin(), tenths.end(), qint64(0)) == 1000);
    for (qsizetype place = 0; place < listing.size(); ++place) {
      RC_ASSERT(std::abs(double(tenths[place]) - points[listing[place]] / total * 1000) < 1 + 1e-6);
    }
  }
}

// Of 100,000 equal points (0.001 % each) the first thousand take the thousand tenths: each point
// is within a tenth of its share, and a view listing the first ones still adds up to 100.0 %.
TEST(ChartSeries, EqualPointsOfALongSeriesShareTheTenthsInSeriesOrder) {
  const QList<double> points(100000, 180.0);
  const QList<qint64> tenths = ChartSeries::pointTenths(points);
  EXPECT_EQ(tenths.mid(0, 1000), QList<qint64>(1000, 1));
  EXPECT_EQ(tenths.mid(1000), QList<qint64>(99000, 0));
  const QList<qsizetype> top = ChartSeries::listed(points, 0, ChartSeries::kListed);
  QList<qint64> expected(top.size(), 1);
  expected.append(1000 - top.size());
  EXPECT_EQ(ChartSeries::listedTenths(tenths, top), expected);
}

TEST(ChartSeries, NamesAnUnlabelledPointByItsPlace) {
  EXPECT_EQ(ChartSeries::pointName(QString(), 2), QString::fromUtf8("Ítem 3"));
  EXPECT_EQ(ChartSeries::pointName(QStringLiteral("Yape"), 2), QStringLiteral("Yape"));
}

}  // namespace
