// What a large reply costs until it is on screen. The whole main screen runs against the fake back
// end at 1280 x 800; each case asks one question whose answer is a table card of 20,000 rows, a
// reply text of 770 KB or a figure card of 2,000 items. Measured from the question to the first
// frame that holds the reply in the chat and in the response panel (after the reply's speech):
// wall time, and the process's peak resident memory over that span ("peak_MB").
#include "main_screen_harness.h"
#include "screen_bench_support.h"
#include "widgets/panel/dynamic_environment_cards.h"

#include <benchmark/benchmark.h>

namespace {

using namespace LargeReplies;

void shownReply(benchmark::State& run, const Json& reply) {
  DynamicEnvironmentCards::setAnimationsInstant(true);
  double peak = 0;
  for (auto _ : run) {
    MainScreenHarness harness;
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
