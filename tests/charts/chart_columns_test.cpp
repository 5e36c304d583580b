#include "chart_test_support.h"
#include "support/hang_bound.h"
#include "support/held_pool.h"
#include "widgets/charts/chart_block.h"
#include "widgets/charts/chart_columns.h"
#include "widgets/charts/chart_figures.h"
#include "widgets/charts/chart_panel_state.h"
#include "widgets/export/report_preview_model.h"
#include "core/chart_series.h"

#include <QSignalSpy>
#include <QThread>
#include <QTest>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <random>

namespace {

TEST(ChartColumnsTest, KeepsEachColumnsLowAndHighAndTheRankedInOrder) {
  // Two columns of eight points each; the six largest (the first of equal ones) all lie in the first.
  const ChartColumns::Series kept =
      ChartColumns::reduced(texts({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p"}),
                            {5, 9, 1, 4, 4, 4, 4, 4, -1, -2, -3, -4, -5, -6, -7, -8}, 2);
  EXPECT_EQ(kept.points, (QList<double>{5, 9, 1, 4, 4, 4, 4, -1, -8}));
  EXPECT_EQ(kept.labels, texts({"a", "b", "c", "d", "e", "f", "g", "i", "p"}));
  EXPECT_EQ(kept.at, (QList<qsizetype>{0, 1, 2, 3, 4, 5, 6, 8, 15}));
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
  RC_ASSERT(kept.points.size() <= (points.size() > 2 * columns ? 2 * columns + ChartColumns::kRanked : points.size()));
  RC_ASSERT(kept.labels.size() == kept.points.size());
  qsizetype previous = -1;
  for (qsizetype i = 0; i < kept.points.size(); ++i) {
    const qsizetype at = kept.labels[i].toLongLong();
    RC_ASSERT(at > previous);
    RC_ASSERT(kept.points[i] == points[at]);
    if (!kept.at.isEmpty()) RC_ASSERT(kept.at[i] == at);
    previous = at;
  }
  if (!points.isEmpty()) {
    RC_ASSERT(kept.points.contains(*std::min_element(points.begin(), points.end())));
    RC_ASSERT(kept.points.contains(*std::max_element(points.begin(), points.end())));
  }
}

// A generated series as a server may send it: up to 100,000 points of either sign, with runs of
// close values, and labels for all, some or none of them, or running out early.
// A series grouped from a table may end in the rest of many groups ("Otros"), however large.
struct GeneratedSeries {
  QList<double> points;
  QStringList labels;
  qsizetype rest = 0;
};

rc::Gen<GeneratedSeries> generatedSeries() {
  return rc::gen::exec([] {
    const int length = *rc::gen::oneOf(rc::gen::inRange(0, 40), rc::gen::inRange(0, 100'001));
    const int labelling = *rc::gen::inRange(0, 4);
    std::mt19937 random(*rc::gen::arbitrary<unsigned>());
    GeneratedSeries series;
    series.points.reserve(length);
    double level = 0;
    for (int i = 0; i < length; ++i) {
      // Mostly a step from the last value, sometimes a jump: ties and near ties among the largest.
      level = random() % 8 == 0 ? double(int(random() % 200'001) - 100'000) / 100 : level - double(random() % 3);
      series.points.append(level);
    }
    if (length > 0 && *rc::gen::inRange(0, 3) == 0) {
      series.rest = *rc::gen::inRange(1, 60);
      if (*rc::gen::arbitrary<bool>()) series.points.last() = 1e7;
    }
    const int named = labelling == 3 ? length / 2 : length;
    for (int i = 0; labelling > 0 && i < named; ++i) {
      const bool missing = labelling == 2 && random() % 5 == 0;
      series.labels.append(missing ? QString() : QStringLiteral("L%1").arg(i));
    }
    return series;
  });
}

// Every figure the chart shows, selects, ranks or exports is the same figure over the whole series,
// however it was cut for painting: the total and the mean count every point (the rest point as the
// groups it stands for), the rest point is never ranked and always listed last, and a point shows
// the one share the whole series gives it, in the panel as in the report's legend.
RC_GTEST_PROP(ChartColumnsProperty, FiguresComeFromTheWholeSeries, ()) {
  const GeneratedSeries whole = *generatedSeries();
  const ChartColumns::Series painted = ChartColumns::reduced(whole.labels, whole.points, ChartColumns::kWidest, whole.rest > 0);
  ChartDimension series;
  series.points = whole.points;
  series.labels = whole.labels;
  series.rest = whole.rest;
  series.shareTenths = ChartSeries::pointTenths(whole.points);
  const ChartFigures figures(painted, series, 0, false);
  RC_ASSERT(figures.count() == painted.points.size());
  if (whole.points.isEmpty()) return;
  const auto wholeName = [&](qsizetype at) {
    return at < whole.labels.size() && !whole.labels[at].isEmpty() ? whole.labels[at] : QString::fromUtf8("Ítem %1").arg(at + 1);
  };
  const qsizetype last = whole.points.size() - 1;
  const qsizetype ranked = whole.rest > 0 ? last : whole.points.size();
  RC_ASSERT(figures.total == ChartFigures::sum(whole.points));
  const qsizetype counted = whole.rest > 0 ? last + whole.rest : whole.points.size();
  RC_ASSERT(figures.mean == figures.total / double(counted));
  if (ranked > 0) {
    const qsizetype leader = std::max_element(whole.points.begin(), whole.points.begin() + ranked) - whole.points.begin();
    RC_ASSERT(figures.wholeIndex(figures.leader) == leader);
    RC_ASSERT(figures.name(figures.leader) == wholeName(leader));
  }
  QList<qsizetype> shown;
  for (int i = 0; i < figures.count(); ++i) shown.append(figures.wholeIndex(i));
  for (int i = 0; i < figures.count(); ++i) {
    const qsizetype at = figures.wholeIndex(i);
    RC_ASSERT(figures.points[i] == whole.points[at]);
    RC_ASSERT(figures.name(i) == wholeName(at));
    RC_ASSERT(figures.shareTenths(i) == series.shareTenths[at]);
  }
  if (whole.rest > 0) RC_ASSERT(figures.wholeIndex(figures.count() - 1) == last);
  QList<qsizetype> order(ranked);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return whole.points[a] > whole.points[b]; });
  const auto expectedListing = [&](qsizetype limit) {
    QList<qsizetype> listing = order.mid(0, whole.rest > 0 ? limit - 1 : limit);
    if (whole.rest > 0) listing.append(last);
    return listing;
  };
  QList<qsizetype> shownRanking;
  for (const int i : figures.rankingOrder()) shownRanking.append(figures.wholeIndex(i));
  RC_ASSERT(shownRanking == expectedListing(ChartColumns::kRanked));
  // What the report, its preview and the picture list: the same points, names and shares.
  if (whole.points.size() <= 2000) {
    InsightCardModel card = chartCard(QStringLiteral("c1"), QStringLiteral("Ventas"), whole.points, whole.labels);
    card.chartRest = whole.rest;
    const std::optional<ReportPreviewModel::Chart> preview = ReportPreviewModel::chartOf(card);
    RC_ASSERT(preview.has_value());
    const QList<qsizetype> listing = expectedListing(ChartSeries::kListed);
    RC_ASSERT(preview->legend.size() == listing.size());
    for (qsizetype place = 0; place < listing.size(); ++place) {
      RC_ASSERT(preview->legend[place].name == wholeName(listing[place]));
      RC_ASSERT(preview->legend[place].amountText.endsWith(u'(' + ChartSeries::shareText(series.shareTenths[listing[place]]) + u')'));
      // The panel shows a point it paints at the share the report's legend gives it.
      const auto paintedAt = std::find(shown.begin(), shown.end(), listing[place]);
      if (paintedAt != shown.end()) {
        RC_ASSERT(preview->legend[place].amountText.endsWith(u'(' + figures.shareText(int(paintedAt - shown.begin())) + u')'));
      }
    }
  }
  // A tap on any painted point selects that point of the whole series, and back.
  ChartFigures tapped = figures;
  const int tap = *rc::gen::inRange(0, figures.count());
  tapped.select(figures.wholeIndex(tap));
  RC_ASSERT(tapped.sel == tap);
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
  EXPECT_EQ(chosenSeries(state, card, huge.labels, huge.points).active().points, huge.points);
  const InsightCardModel exported = QCoro::waitFor(state.exportCard(card));
  ASSERT_TRUE(exported.chartPoints);
  EXPECT_EQ(exported.chartPoints->size(), huge.points.size());
}

// An export asked for while a long series is still being chosen waits for the worker choosing it:
// with every worker held it has no card, the window's thread having projected nothing, and once
// they are free it has the whole series.
TEST(ChartColumnsTest, AnExportWhileAHugeSeriesIsChosenWaitsForItsWorker) {
  const HugeSeries huge;
  const InsightCardModel card = chartCard(QStringLiteral("c1"), u("Ventas"), huge.points, huge.labels);
  ChartPanelState state;
  state.resetForCard(card);
  HeldPool held;
  state.seriesFor(card, huge.labels, huge.points);
  ASSERT_TRUE(state.choosing());
  QCoro::Task<InsightCardModel> exporting = state.exportCard(card);
  QCoreApplication::processEvents();
  EXPECT_FALSE(exporting.isReady()) << "projected on the window's thread";
  held.release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return exporting.isReady(); }, kHangBoundMs));
  const InsightCardModel exported = QCoro::waitFor(std::move(exporting));
  ASSERT_TRUE(exported.chartPoints);
  EXPECT_EQ(*exported.chartPoints, huge.points);
}

TEST(ChartColumnsTest, AHugeCardIsPaintedCutWithFiguresOfEveryPoint) {
  const HugeSeries huge;
  const InsightCardModel card = chartCard(QStringLiteral("c1"), u("Ventas"), huge.points, huge.labels);
  ChartPanelState state;
  state.resetForCard(card);
  const ChartSeriesChoice shown = chosenSeries(state, card, huge.labels, huge.points);
  const ChartFigures& figures = shown.figures;
  EXPECT_LE(figures.points.size(), 2 * ChartColumns::kWidest + ChartColumns::kRanked);
  EXPECT_TRUE(figures.points.contains(1e6));
  EXPECT_EQ(figures.labels.size(), figures.points.size());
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
  QSignalSpy projected(&state, &ChartPanelState::changed);
  state.seriesFor(card, huge.labels, huge.points);
  // Only a guard against a hang.
  ASSERT_TRUE(projected.wait(kHangBoundMs));
  const QStringList weekPainted = state.seriesFor(card, huge.labels, huge.points).figures.labels;
  EXPECT_TRUE(weekPainted.contains(QStringLiteral("12345")));
  EXPECT_FALSE(weekPainted.contains(QStringLiteral("77777")));
}

// The figures of a long series are worked out once per series, on a worker, and each tap on the
// chart only reads them: its styles, a point, another period and back.
TEST(ChartColumnsTest, ALongSeriesFiguresAreWorkedOutOnceOffTheWindowsThread) {
  const HugeSeries huge;
  const InsightCardModel card = chartCard(QStringLiteral("c1"), u("Ventas de hoy"), huge.points, huge.labels);
  ChartPanelState state;
  state.resetForCard(card);
  struct Passes {
    std::atomic<int> onWindow = 0;
    std::atomic<int> onWorker = 0;
  };
  auto passes = std::make_shared<Passes>();
  state.setFiguresOf([passes, whole = huge.points.size()](const ChartDimension& series, bool units) {
    if (series.points.size() == whole) {
      (QThread::currentThread() == QCoreApplication::instance()->thread() ? passes->onWindow : passes->onWorker)++;
    }
    return ChartPanelState::figuresOf(series, units);
  });
  QSignalSpy changed(&state, &ChartPanelState::changed);
  ChartBlock block(card, false, huge.labels, huge.points, &state);
  // Only a guard against a hang.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !block.isEmptyChart(); }, kHangBoundMs));
  for (const char* style : {"line", "donut", "ranking", "bar"}) state.selectStyle(QString::fromLatin1(style));
  state.selectPoint(77777);
  EXPECT_EQ(block.figures().name(block.figures().sel), QStringLiteral("77777"));
  for (const char* period : {"semana", "hoy"}) {
    state.chartPeriod = QString::fromLatin1(period);
    state.selectPoint(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.choosing(); }, kHangBoundMs));
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(block.figures().total, ChartFigures::sum(huge.points));
  EXPECT_EQ(passes->onWindow, 0) << "figures of the whole series worked out on the window's thread";
  // Today's series, the week's, and today's again (the chart keeps one series).
  EXPECT_EQ(passes->onWorker, 3);
}

// A table of many rows is grouped on a worker: the chart's first build does not wait for it, and
// the groupings that come with the change are those summed from every row.
TEST(ChartColumnsTest, AHugeTableIsGroupedOffTheWindowsThread) {
  QList<Json> rows;
  for (int i = 0; i < 20000; ++i) rows.append(Json{{"Cliente", "C" + std::to_string(i % 37)}, {"Monto", 1 + i % 90}});
  InsightCardModel card = chartCard(QStringLiteral("t1"), u("Ventas por cliente"));
  card.tableRows = rows;
  ChartPanelState state;
  state.resetForCard(card);
  QSignalSpy changed(&state, &ChartPanelState::changed);
  ASSERT_FALSE(state.seriesFor(card, {}, {}).dimensions.contains(QStringLiteral("customer")));
  // Only a guard against a hang.
  ASSERT_TRUE(changed.wait(60000));
  const ChartSeriesChoice grouped = state.seriesFor(card, {}, {});
  const ChartDimensionMap summed = ComparativeDimensions::extract(card, {}, {}, state.chartPeriod);
  ASSERT_TRUE(grouped.dimensions.contains(QStringLiteral("customer")));
  EXPECT_EQ(grouped.dimensions.find(QStringLiteral("customer"))->points, summed.find(QStringLiteral("customer"))->points);
  EXPECT_EQ(grouped.dimensions.find(QStringLiteral("customer"))->labels, summed.find(QStringLiteral("customer"))->labels);
  EXPECT_EQ(grouped.active().points, summed.first().second.points);
}

// A long series is projected and shared out on a worker: the card's first one shows no point until
// it comes with a change, and a later one leaves the chart on the series it showed until then; then
// the chart shows what a panel with no past would choose, each point at its share of the whole
// series. An export meanwhile is the chosen period's, made at once.
TEST(ChartColumnsTest, ALongSeriesIsChosenOffTheWindowsThread) {
  const HugeSeries huge;
  const InsightCardModel card = chartCard(QStringLiteral("c1"), u("Ventas de hoy"), huge.points, huge.labels);
  ChartPanelState state;
  state.resetForCard(card);
  QSignalSpy projected(&state, &ChartPanelState::changed);
  EXPECT_TRUE(state.seriesFor(card, huge.labels, huge.points).active().points.isEmpty());
  ASSERT_TRUE(projected.wait(kHangBoundMs));
  const ChartSeriesChoice today = state.seriesFor(card, huge.labels, huge.points);
  EXPECT_EQ(today.active().points, huge.points);
  EXPECT_EQ(today.active().shareTenths, ChartSeries::pointTenths(huge.points));
  state.chartPeriod = QStringLiteral("semana");
  const ChartSeriesChoice meanwhile = state.seriesFor(card, huge.labels, huge.points);
  EXPECT_EQ(meanwhile.active().points, today.active().points);
  EXPECT_FALSE(meanwhile.estimated);
  ASSERT_TRUE(projected.wait(kHangBoundMs));

  ChartPanelState fresh;
  fresh.chartPeriod = state.chartPeriod;
  fresh.periodCache = state.periodCache;
  const ChartSeriesChoice week = chosenSeries(fresh, card, huge.labels, huge.points);
  const ChartSeriesChoice shown = state.seriesFor(card, huge.labels, huge.points);
  EXPECT_EQ(shown.active().points, week.active().points);
  EXPECT_EQ(shown.active().labels, week.active().labels);
  EXPECT_EQ(shown.active().shareTenths, ChartSeries::pointTenths(week.active().points));
  EXPECT_TRUE(shown.estimated);

  state.chartPeriod = QStringLiteral("mes");
  const qsizetype changes = projected.size();
  const InsightCardModel exported = QCoro::waitFor(state.exportCard(card));
  ASSERT_TRUE(exported.chartPoints);
  const QList<double> month = ComparativeDimensions::extract(card, huge.labels, huge.points, state.chartPeriod).first().second.points;
  EXPECT_EQ(*exported.chartPoints, month);
  // The chart comes to show it too, from the same worker, maybe while the export waited.
  ASSERT_TRUE(projected.size() > changes || projected.wait(kHangBoundMs));
  EXPECT_EQ(state.seriesFor(card, huge.labels, huge.points).active().points, month);
}

}  // namespace
