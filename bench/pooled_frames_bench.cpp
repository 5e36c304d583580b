// Finding where a new frame of a view differs from the one shown, for a drawing that does not tell
// it: two frames of the desktop mascot's size (device pixel ratio 2) that differ in a small box (the
// eyes blinking), in a box as wide as the frame, and nowhere.
#include "widgets/common/pooled_frames.h"

#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

constexpr QSize kFrame(2 * 340, 2 * 380);

void framesCompared(benchmark::State& state) {
  const QRect changes[] = {QRect(250, 220, 180, 60), QRect(0, 300, kFrame.width(), 120), QRect()};
  const QRect changed = changes[state.range(0)];
  state.SetLabel(state.range(0) == 0 ? "small box" : state.range(0) == 1 ? "wide box" : "same");
  QImage shown(kFrame, QImage::Format_ARGB32_Premultiplied);
  shown.fill(QColor(0xF4, 0xF6, 0xF8));
  QImage drawn = shown.copy();
  QPainter(&drawn).fillRect(changed, QColor(0x2A, 0x9D, 0x5C));
  for (auto _ : state) benchmark::DoNotOptimize(PooledFrames::differingPixels(drawn, shown));
}
BENCHMARK(framesCompared)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
