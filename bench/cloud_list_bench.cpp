// What "Mis Archivos" costs when the store's listing holds far more than the 35 files asked for.
// The dialog opens over the fake back end, whose listing answers 100,000 items; measured from the
// opening to the first frame that shows the listed files: wall time, and the process's peak
// resident memory over that span ("peak_MB"). A second case times one change of the list while
// the dialog is open (one file received from the phone).
#include "export/cloud_fixture.h"
#include "screen_bench_support.h"
#include "widgets/export/ixa_cloud_hub_modal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

Json listing(int count) {
  Json items = Json::array();
  for (int i = 1; i <= count; ++i) {
    // Small items, so that the whole listing stays under the 16 MB reply cap.
    items.push_back({{"id", i},
                     {"file_name", "R" + std::to_string(i) + ".pdf"},
                     {"file_type", i % 2 ? "pdf" : "xlsx"},
                     {"report_title", "Ventas " + std::to_string(i)},
                     {"source_device", i % 3 ? "windows" : "android"}});
  }
  return {{"status", "ok"}, {"items", std::move(items)}};
}

// The cloud tests' fixture, driven outside a test.
class Harness : public CloudTest {
 public:
  void TestBody() override {}
  void open(int listed) {
    SetUp();
    // Real deadlines: the fixture's shortened ones would cut a large reply off.
    AppSettings::instance().overrideTimeoutScale(std::nullopt);
    signIn();
    backend.on(kBusiness, QStringLiteral("cloud_files_list"), FakeReply::json(listing(listed)));
  }
  void close() {
    for (QWidget* widget : QApplication::topLevelWidgets()) widget->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (shown) QCoro::waitFor(std::move(*shown));
    TearDown();
  }

  // Milliseconds from the opening to the frame that shows the listing.
  double showHub() {
    QElapsedTimer elapsed;
    elapsed.start();
    shown = std::make_unique<QCoro::Task<void>>(IxaCloudHubModal::show(nullptr, std::nullopt));
    while (drops().isLoadingHistory()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    hub()->grab();
    return double(elapsed.nsecsElapsed()) / 1e6;
  }

  // Milliseconds for one file from the phone to show in the open dialog.
  double receiveOne(qint64 id) {
    const Json file = {{"id", id},
                       {"file_name", "Celular.pdf"},
                       {"file_type", "pdf"},
                       {"report_title", "Desde el celular"},
                       {"source_device", "android"},
                       {"file_base64", std::string(pdfBytes().toBase64().constData())}};
    backend.on(kBusiness, QStringLiteral("desktop_drop_poll"), FakeReply::json({{"status", "ok"}, {"files", Json::array({file})}}));
    QElapsedTimer elapsed;
    elapsed.start();
    QCoro::waitFor(drops()._pollPendingDesktopFiles({}));
    QCoreApplication::processEvents();
    hub()->grab();
    return double(elapsed.nsecsElapsed()) / 1e6;
  }

  static IxaCloudHubModal* hub() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<IxaCloudHubModal*>(widget)) return dialog;
    }
    return nullptr;
  }

  std::unique_ptr<QCoro::Task<void>> shown;
};

void openWithListing(benchmark::State& run) {
  double peak = 0;
  for (auto _ : run) {
    Harness harness;
    harness.open(int(run.range(0)));
    PeakMemory::reset();
    run.SetIterationTime(harness.showHub() / 1000.0);
    peak = std::max(peak, PeakMemory::megabytes());
    run.counters["rows"] = double(harness.hub()->findChildren<QWidget*>(QStringLiteral("fileRow")).size());
    harness.close();
  }
  run.counters["peak_MB"] = peak;
}

void changeWhileOpen(benchmark::State& run) {
  Harness harness;
  harness.open(int(run.range(0)));
  harness.showHub();
  qint64 id = run.range(0) + 1;
  for (auto _ : run) run.SetIterationTime(harness.receiveOne(id++) / 1000.0);
  harness.close();
}

}  // namespace

BENCHMARK(openWithListing)->Arg(100000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(changeWhileOpen)->Arg(100000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runOffscreen(argc, argv); }
