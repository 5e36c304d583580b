// The window thread's longest stall ("stall_ms", a 1 ms timer's largest gap) from the press to the
// saved file, while a chart of 100,000 points is exported to Excel, the PNG picture and the report PDF, and a
// table of 170,000 rows to the report PDF and Excel the way the card's toolbar saves them. The
// "_pushed" cases press the toolbar's button signed in: the saved file also goes to the cloud (a
// fake back end on a thread of its own) and the preview that follows is built. The files go to a
// throw-away home folder.
#include "backend_thread.h"
#include "export/cloud_fixture.h"
#include "huge_chart_series.h"
#include "qt_bench_main.h"
#include "sales_table_card.h"
#include "services/export/desktop_drop_service.h"
#include "services/export/report_export_service.h"
#include "stall_bench_support.h"
#include "widgets/export/omnichannel_card_toolbar.h"
#include "widgets/export/report_download_preview_modal.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPoints = 100000;
constexpr int kRows = 170000;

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

const InsightCardModel& hugeTable() {
  static const InsightCardModel card = salesTableCard(kRows);
  return card;
}

using Export = QCoro::Task<ExportResult> (*)(const InsightCardModel&);

void exportStall(benchmark::State& run, const InsightCardModel& (*made)(), Export save) {
  const InsightCardModel& card = made();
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

QCoro::Task<ExportResult> report(const InsightCardModel& card) {
  return ReportExportService::instance().exportCardToPdf(QStringLiteral("Centro"), card, QStringLiteral("Bodega"), std::nullopt, false);
}

QCoro::Task<ExportResult> toolbarPdf(const InsightCardModel& card) {
  return DesktopDropService::instance().sendCardToDesktop(QStringLiteral("Centro"), card, QStringLiteral("Bodega"),
                                                          QStringLiteral("pdf"));
}

QCoro::Task<ExportResult> toolbarExcel(const InsightCardModel& card) {
  return DesktopDropService::instance().sendCardToDesktop(QStringLiteral("Centro"), card, QStringLiteral("Bodega"),
                                                          QStringLiteral("xlsx"));
}

// The cloud tests' fixture, driven outside a test, with the back end on its own thread.
class PushHarness : public CloudTest {
 public:
  void TestBody() override {}
  void open() {
    SetUp();
    AppSettings::instance().overrideTimeoutScale(std::nullopt);
    Deadlines::setInstance(nullptr);
    signIn();
    backend.on(kBusiness, QStringLiteral("desktop_drop_push"),
               FakeReply::json({{"status", "ok"}, {"id", 41}, {"file_url", "https://files.example/r.pdf"}}));
    _server.take(backend);
  }
  void close() {
    _server.giveBack();
    TearDown();
  }

 private:
  BackendThread _server;
};

void toolbarStall(benchmark::State& run, CardToolbarModel::Action action) {
  PushHarness harness;
  harness.open();
  // The preview is built, laid out and thrown away: the case ends where the user would read it.
  OmnichannelCardToolbar::setPreviewOpenerForTests(
      [](QWidget*, InsightCardModel card, QString kindLabel, std::optional<QString> summary, ExportResult result) -> QCoro::Task<void> {
        ReportDownloadPreviewModal preview(std::move(card), kindLabel, std::move(summary), std::move(result));
        preview.grab();
        co_return;
      });
  double worst = 0;
  {
    OmnichannelCardToolbar toolbar(hugeTable(), {});
    for (auto _ : run) {
      StallBench::StallProbe probe(1);
      QElapsedTimer elapsed;
      elapsed.start();
      QCoro::waitFor(toolbar.runAction(action));
      run.SetIterationTime(double(elapsed.nsecsElapsed()) / 1e9);
      worst = std::max(worst, probe.longestMs());
    }
  }
  OmnichannelCardToolbar::setPreviewOpenerForTests({});
  run.counters["stall_ms"] = worst;
  harness.close();
}

}  // namespace

BENCHMARK_CAPTURE(exportStall, chart_excel, &hugeChart, &excel)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exportStall, chart_png, &hugeChart, &picture)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exportStall, chart_pdf, &hugeChart, &report)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exportStall, table_pdf, &hugeTable, &toolbarPdf)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exportStall, table_excel, &hugeTable, &toolbarExcel)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(toolbarStall, table_pdf_pushed, CardToolbarModel::Action::pdf)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(toolbarStall, table_excel_pushed, CardToolbarModel::Action::excel)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DESKTOP_DIR", "XDG_DOWNLOAD_DIR", "XDG_DOCUMENTS_DIR"}) qunsetenv(name);
  return runWidgetBenchmarks(argc, argv);
}
