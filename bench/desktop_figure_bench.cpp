// The desktop's figure at rest on its stage, with the waves below it stepping on every frame, over
// the frames of ten seconds of the clock on virtual time: what the figure costs the window's thread
// and the frames' thread together. Wall time on a loaded machine says little; count instructions
// instead, which the run sets apart from the setting up in a dump of its own:
//   valgrind --tool=callgrind bench/bench_desktop_figure_bench
// and read the total of the dump named "frames" (callgrind_annotate on its file).
#include "qt_bench_main.h"
#include "support/virtual_frames.h"
#include "widgets/mascot/audio_waveform_widget.h"
#include "widgets/mascot/ixa_mascot_widget.h"

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

namespace {

constexpr int kSize = 280;
// The ticks of the window's first tenth of a second, while its views draw their first frames.
constexpr int kSettlingTicks = 5;

void desktopFigureAtRest(benchmark::State& state) {
  QWidget window;
  auto* mascot = new IxaMascotWidget(MascotState::idle, kSize, &window);
  auto* waveform = new AudioWaveformWidget(360, 48, &window);
  waveform->move(0, mascot->height());
  window.resize(380, mascot->height() + 60);
  window.show();
  VirtualFrames frames;
  FrameClock* clock = FrameClock::of(mascot);
  frames.step(clock, kSettlingTicks);
  for (auto _ : state) {
    CALLGRIND_ZERO_STATS;
    frames.step(clock, int(state.range(0)));
    CALLGRIND_DUMP_STATS_AT("frames");
  }
}
BENCHMARK(desktopFigureAtRest)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runWidgetBenchmarks(argc, argv); }
