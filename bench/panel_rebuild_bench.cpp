// The response area rebuilds its panel and dock from the state on every change. Measured: one
// rebuild with a data card on its list view (25 row tiles, three figures) and on its chart view,
// and one frame of the popup run (the cached picture drawn scaled and faded), at 1280 x 800.
#include "qt_bench_main.h"
#include "response_area.h"
#include "theme/ixa_theme.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

std::shared_ptr<const InsightCardModel> dataCard() {
  InsightCardModel card;
  card.id = QStringLiteral("live_bench");
  card.title = QStringLiteral("Cobros del mes");
  card.items = {CardItem{QStringLiteral("Total"), QStringLiteral("S/ 12,400.00")},
                CardItem{QStringLiteral("Yape"), QStringLiteral("S/ 3,100.00")},
                CardItem{QStringLiteral("Tickets"), QStringLiteral("318")}};
  QList<Json> rows;
  for (int i = 0; i < 40; ++i) {
    rows.append(Json{{"Cliente", "Cliente " + std::to_string(i)},
                     {"Total", 100 + i * 7.5},
                     {"Estado", i % 2 ? "Pagado" : "Pendiente"},
                     {"Fecha", "12/05/25"}});
  }
  card.tableRows = rows;
  return std::make_shared<const InsightCardModel>(card);
}

struct Area : ResponseArea {
  Area() : ResponseArea(dataCard(), QStringLiteral("Estos son tus cobros del mes.")) {}
};

void rebuildOn(benchmark::State& run, const QString& viewTab) {
  Area bench;
  bench.area->state().viewTab = viewTab;
  for (auto _ : run) {
    bench.area->state().notifyChanged();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

void popupFrame(benchmark::State& run) {
  Area bench;
  DynamicEnvironmentCards::setAnimationsInstant(false);
  bench.area->state()._popupController->setValue(0.6);
  QImage image(bench.area->size() * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  for (auto _ : run) {
    image.fill(Qt::transparent);
    QPainter painter(&image);
    bench.area->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  }
  DynamicEnvironmentCards::setAnimationsInstant(true);
}

}  // namespace

BENCHMARK_CAPTURE(rebuildOn, list, QStringLiteral("table"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rebuildOn, chart, QStringLiteral("chart"))->Unit(benchmark::kMillisecond);
BENCHMARK(popupFrame)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runWidgetBenchmarks(argc, argv); }
