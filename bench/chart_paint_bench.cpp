// Painting the chart block with a year of daily points (365) at 800 x 400 logical pixels and a
// device pixel ratio of 2: every style as a whole block after a new selection (the block's kept
// pictures redraw only what the selection changes; goal: under 4 ms each), the two painters alone
// on this thread, and the curve's full picture as the block redraws it for new data (on a pool
// thread, where Qt's raster engine does not hand its fills to the pool); and the taps on a chart of
// 100,000 points in the response panel.
#include "huge_chart_series.h"
#include "qt_bench_main.h"
#include "response_area.h"
#include "stall_bench_support.h"
#include "theme/ixa_theme.h"
#include "widgets/charts/chart_block.h"
#include "widgets/charts/chart_picture.h"
#include "widgets/charts/executive_area_trend_chart_painter.h"
#include "widgets/charts/executive_donut_chart_painter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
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

// A card of `count` points as a server may send it.
InsightCardModel hugeCard(int count) {
  InsightCardModel card = yearCard();
  giveHugeSeries(card, count);
  return card;
}

// The response panel showing the card on its text view, whose period questions are answered at once
// with the same card.
class PanelHarness {
 public:
  static inline InsightCardModel card;
  void open() {
    _shown = std::make_unique<ResponseArea>(std::make_shared<const InsightCardModel>(card),
                                            QStringLiteral("Estas son tus ventas diarias."));
    area = _shown->area.get();
    area->state().chart->setPeriodQuery([](QString) -> QCoro::Task<ChatMessage> {
      ChatMessage reply;
      reply.cards = {card};
      co_return reply;
    });
    tap([this] {
      area->state().viewTab = QStringLiteral("summary");
      area->state().notifyChanged();
    });
    // Taps on a chart already shown would be measured as cheaper than the first one.
    if (area->findChild<ChartBlock*>() != nullptr) qFatal("the panel does not show its text");
  }
  void close() { _shown.reset(); }
  // A tap, then the frame that shows it.
  void tap(const std::function<void()>& action) {
    QElapsedTimer clock;
    clock.start();
    action();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    area->grab();
    tapsMs.append(double(clock.nsecsElapsed()) / 1e6);
  }

  DynamicEnvironmentCards* area = nullptr;
  // Each tap's time to its frame, the opening tap to the text view included.
  QList<double> tapsMs;

 private:
  std::unique_ptr<ResponseArea> _shown;
};

// The taps a user makes on a huge series, each followed by its frame: "Gráfico", each period ("Sem",
// "Mes", then "Hoy") and each style. Measured as stall_bench_support.h says, and each tap to its frame
// ("worst_tap_ms", "median_tap_ms").
void tapsOnHugeSeries(benchmark::State& run) {
  PanelHarness::card = hugeCard(int(run.range(0)));
  StallBench::measured<PanelHarness>(run, [&run](PanelHarness& harness, StallBench::Figures&) {
    DynamicEnvironmentCardsState& state = harness.area->state();
    harness.tap([&] {
      state.viewTab = QStringLiteral("chart");
      state.notifyChanged();
    });
    if (harness.area->findChild<ChartBlock*>() == nullptr) qFatal("no chart shown");
    for (const char* period : {"semana", "mes", "hoy"}) {
      harness.tap([&] { state.chart->selectPeriod(QString::fromLatin1(period), PanelHarness::card); });
    }
    for (const char* style : {"line", "donut", "ranking", "bar"}) {
      harness.tap([&] { state.chart->selectStyle(QString::fromLatin1(style)); });
    }
    // The user's eight taps, without the panel's opening.
    QList<double> taps = harness.tapsMs.mid(1);
    std::sort(taps.begin(), taps.end());
    run.counters["worst_tap_ms"] = taps.last();
    run.counters["median_tap_ms"] = (taps[taps.size() / 2 - 1] + taps[taps.size() / 2]) / 2;
  });
}

}  // namespace

BENCHMARK(tapsOnHugeSeries)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(paintBlock, bars, QStringLiteral("bar"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(paintBlock, donut, QStringLiteral("donut"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(paintBlock, curve, QStringLiteral("line"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(paintBlock, ranking, QStringLiteral("ranking"))->Unit(benchmark::kMillisecond);
BENCHMARK(paintAreaTrend)->Unit(benchmark::kMillisecond);
BENCHMARK(paintDonut)->Unit(benchmark::kMillisecond);
BENCHMARK(redrawAreaTrendPicture)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runWidgetBenchmarks(argc, argv); }
