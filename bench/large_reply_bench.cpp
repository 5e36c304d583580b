// What a large reply costs until it is on screen. The whole main screen runs against the fake back
// end at 1280 x 800; each case asks one question whose answer is a table card of 20,000 rows, a
// reply text of 770 KB or a figure card of 2,000 items. Measured from the question to the first
// frame that holds the reply in the chat and in the response panel (after the reply's speech):
// wall time, and the process's peak resident memory over that span ("peak_MB").
#include "screen_bench_support.h"
#include "screen/main_screen_fixture.h"
#include "widgets/panel/dynamic_environment_cards.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

Json tableReply(int rows) {
  Json list = Json::array();
  for (int i = 0; i < rows; ++i) {
    list.push_back({{"customer", "Cliente " + std::to_string(i)},
                    {"date", "2026-03-05"},
                    {"method", i % 3 ? "Yape" : "Efectivo"},
                    {"amount", 10 + i % 500 * 1.25}});
  }
  return {{"status", "ok"},
          {"reply", "Estos son los cobros del mes."},
          {"cards", Json::array({{{"type", "table"},
                                  {"title", "Cobros del mes"},
                                  {"columns", Json::array({{{"key", "customer"}, {"label", "Cliente"}},
                                                           {{"key", "date"}, {"label", "Fecha"}},
                                                           {{"key", "method"}, {"label", "Método"}},
                                                           {{"key", "amount"}, {"label", "Monto"}, {"format", "money"}}})},
                                  {"rows", std::move(list)}}})}};
}

Json textReply(int bytes) {
  std::string text;
  for (int i = 0; text.size() < size_t(bytes); ++i) {
    text += "• **Cliente " + std::to_string(i) + "** pagó S/ " + std::to_string(10 + i % 90) +
            ".50 por Yape el día de hoy, según el registro de caja del turno de la mañana.\n";
    if (i % 12 == 11) text += "\n";
  }
  return {{"status", "ok"}, {"reply", text}, {"cards", Json::array()}};
}

Json figureReply(int figures) {
  Json items = Json::array();
  for (int i = 0; i < figures; ++i) {
    items.push_back({{"label", "Ventas sede " + std::to_string(i)}, {"value", 100 + i * 2.5}, {"format", "money"}});
  }
  return {{"status", "ok"},
          {"reply", "Estas son tus ventas por sede."},
          {"cards", Json::array({{{"type", "kpi"}, {"title", "Ventas por sede"}, {"items", std::move(items)}}})}};
}

// The screen tests' fixture, driven outside a test.
class Harness : public MainScreenTest {
 public:
  void TestBody() override {}
  void open() {
    SetUp();
    // Real deadlines: the fixture's shortened ones would cut a large reply off.
    AppSettings::instance().overrideTimeoutScale(std::nullopt);
    showScreen();
  }
  void close() { TearDown(); }

  // Milliseconds from the question to the frame that shows its answer.
  double ask(const Json& reply) {
    backend.on(kAgent, QStringLiteral("agent_chat"), FakeReply::json(reply));
    QElapsedTimer elapsed;
    elapsed.start();
    screen->state()->_sendMessage(QStringLiteral("Muéstrame todo"));
    waitIdleTurn(screen->state());
    services->finishSpeech();
    QCoreApplication::processEvents();
    const QPixmap frame = screen->grab();
    const double ms = double(elapsed.nsecsElapsed()) / 1e6;
    if (const QString shot = qEnvironmentVariable("IXA_BENCH_SHOT"); !shot.isEmpty()) frame.save(shot);
    const ChatMessage& answer = screen->state()->messages().last();
    // A failed turn would be measured as fast: only the server's own answer counts.
    if (!answer.text.startsWith(QString::fromStdString(reply["reply"].get<std::string>()).left(10))) qFatal("no answer shown");
    return ms;
  }
};

void shownReply(benchmark::State& run, const Json& reply) {
  DynamicEnvironmentCards::setAnimationsInstant(true);
  double peak = 0;
  for (auto _ : run) {
    Harness harness;
    harness.open();
    PeakMemory::reset();
    run.SetIterationTime(harness.ask(reply) / 1000.0);
    peak = std::max(peak, PeakMemory::megabytes());
    harness.close();
  }
  run.counters["peak_MB"] = peak;
}

void tableOfRows(benchmark::State& run) { shownReply(run, tableReply(int(run.range(0)))); }
void longText(benchmark::State& run) { shownReply(run, textReply(int(run.range(0)))); }
void manyFigures(benchmark::State& run) { shownReply(run, figureReply(int(run.range(0)))); }

}  // namespace

BENCHMARK(tableOfRows)->Arg(20000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(longText)->Arg(770 * 1024)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(manyFigures)->Arg(2000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runOffscreen(argc, argv); }
