// Painting the chart block with a year of daily points (365) at 800 x 400 logical pixels and a
// device pixel ratio of 2: every style as a whole block after a new selection (the block's kept
// pictures redraw only what the selection changes; goal: under 4 ms each), the two painters alone
// on this thread, and the curve's full picture as the block redraws it for new data (on a pool
// thread, where Qt's raster engine does not hand its fills to the pool).
#include "qt_bench_main.h"
#include "theme/ixa_theme.h"
#include "widgets/charts/chart_block.h"
#include "widgets/charts/chart_picture.h"
#include "widgets/charts/executive_area_trend_chart_painter.h"
#include "widgets/charts/executive_donut_chart_painter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr int kPoints = 365;
const QSize kSize(800, 400);
constexpr qreal kRatio = 2;

InsightCardModel yearCard() {
  QList<double> points;
  QStringList labels;
  for (int day = 0; day < kPoints; ++day) {
    points.append(800 + 400 * std::sin(day / 9.0) + (day % 7) * 35);
    labels.append(QStringLiteral("Día %1").arg(day + 1));
  }
  InsightCardModel card;
  card.id = QStringLiteral("year");
  card.title = QStringLiteral("Ventas diarias");
  card.type = CardType::chart;
  card.chartPoints = points;
  card.chartLabels = labels;
  return card;
}

QImage canvas() {
  QImage image(kSize * kRatio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(kRatio);
  return image;
}

void paintBlock(benchmark::State& run, const QString& style) {
  const InsightCardModel card = yearCard();
  ChartPanelState state;
  state.resetForCard(card);
  state.chartStyle = style;
  ChartBlock block(card, true, *card.chartLabels, *card.chartPoints, &state);
  block.resize(kSize);
  QImage image = canvas();
  int selected = 0;
  for (auto _ : run) {
    run.PauseTiming();
    state.selectPoint(selected = (selected + 1) % kPoints);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    block.resize(kSize);
    image.fill(Qt::transparent);
    run.ResumeTiming();
    block.render(&image);
  }
  // IXA_CHART_SHOTS names a folder to keep the last picture for a look.
  if (const QString folder = qEnvironmentVariable("IXA_CHART_SHOTS"); !folder.isEmpty()) {
    image.save(folder + QStringLiteral("/bench_") + style + QStringLiteral(".png"));
  }
}

void paintAreaTrend(benchmark::State& run) {
  const InsightCardModel card = yearCard();
  const ChartFigures figures(*card.chartPoints, *card.chartLabels, 3, false);
  QImage image = canvas();
  for (auto _ : run) {
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ExecutiveAreaTrendChartPainter(figures.points, 3, figures.colors, true).paint(painter, kSize);
  }
}

void paintDonut(benchmark::State& run) {
  const InsightCardModel card = yearCard();
  const ChartFigures figures(*card.chartPoints, *card.chartLabels, 3, false);
  QImage image = canvas();
  for (auto _ : run) {
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ExecutiveDonutChartPainter(figures.points, figures.colors, 3).paint(painter, kSize);
  }
}

void redrawAreaTrendPicture(benchmark::State& run) {
  const InsightCardModel card = yearCard();
  const ChartFigures figures(*card.chartPoints, *card.chartLabels, 3, false);
  const ExecutiveAreaTrendChartPainter painter(figures.points, 3, figures.colors, true);
  ChartPicture picture;
  int look = 0;
  for (auto _ : run) {
    picture.update(kSize, kRatio, Qt::transparent, pictureKey(++look), [&](QPainter& plot) { painter.paint(plot, kSize); });
  }
}

// A card of `count` points as a server may send it: the block built and drawn, then a tap on each
// style, each drawn.
void tapsOnHugeSeries(benchmark::State& run) {
  QList<double> points;
  QStringList labels;
  for (int i = 0; i < run.range(0); ++i) {
    points.append(100 + (i * 7919) % 1000);
    labels.append(QStringLiteral("P%1").arg(i));
  }
  InsightCardModel card = yearCard();
  card.chartPoints = points;
  card.chartLabels = labels;
  QImage image = canvas();
  for (auto _ : run) {
    ChartPanelState state;
    state.resetForCard(card);
    ChartBlock block(card, true, labels, points, &state);
    block.resize(kSize);
    block.render(&image);
    for (const char* style : {"line", "donut", "ranking", "bar"}) {
      state.selectStyle(QString::fromLatin1(style));
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      block.resize(kSize);
      block.render(&image);
    }
  }
}

}  // namespace

BENCHMARK(tapsOnHugeSeries)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(paintBlock, bars, QStringLiteral("bar"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(paintBlock, donut, QStringLiteral("donut"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(paintBlock, curve, QStringLiteral("line"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(paintBlock, ranking, QStringLiteral("ranking"))->Unit(benchmark::kMillisecond);
BENCHMARK(paintAreaTrend)->Unit(benchmark::kMillisecond);
BENCHMARK(paintDonut)->Unit(benchmark::kMillisecond);
BENCHMARK(redrawAreaTrendPicture)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runWidgetBenchmarks(argc, argv); }
