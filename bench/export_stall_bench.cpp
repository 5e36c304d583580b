// The window thread's longest stall ("stall_ms", a 1 ms timer's largest gap) from the press to the
// saved file, while a chart of 100,000 points is exported to Excel and to the PNG picture. The
// files go to a throw-away home folder.
#include "huge_chart_series.h"
#include "qt_bench_main.h"
#include "services/export/report_export_service.h"
#include "stall_bench_support.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPoints = 100000;

const InsightCardModel& hugeChart() {
  static const InsightCardModel card = [] {
    InsightCardModel c;
    c.id = QStringLiteral("huge");
    c.title = QStringLiteral("Ventas por producto");
    c.type = CardType::chart;
    giveHugeSeries(c, kPoints);
    return c;
  }();
  return card;
}

using Export = QCoro::Task<ExportResult> (*)(const InsightCardModel&);

void exportStall(benchmark::State& run, Export save) {
  const InsightCardModel& card = hugeChart();
  double worst = 0;
  for (auto _ : run) {
    StallBench::StallProbe probe(1);
    QElapsedTimer elapsed;
    elapsed.start();
    const ExportResult result = QCoro::waitFor(save(card));
    run.SetIterationTime(double(elapsed.nsecsElapsed()) / 1e9);
    worst = std::max(worst, probe.longestMs());
    if (!result.success) run.SkipWithError(result.message.toStdString().c_str());
  }
  run.counters["stall_ms"] = worst;
}

QCoro::Task<ExportResult> excel(const InsightCardModel& card) {
  return ReportExportService::instance().exportCardToCsv(QStringLiteral("Centro"), card, QStringLiteral("Bodega"), false);
}

QCoro::Task<ExportResult> picture(const InsightCardModel& card) {
  return ReportExportService::instance().exportCardToPngImage(QStringLiteral("Centro"), card, QStringLiteral("Bodega"));
}

}  // namespace

BENCHMARK_CAPTURE(exportStall, excel, &excel)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exportStall, png, &picture)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DESKTOP_DIR", "XDG_DOWNLOAD_DIR", "XDG_DOCUMENTS_DIR"}) qunsetenv(name);
  return runWidgetBenchmarks(argc, argv);
}
