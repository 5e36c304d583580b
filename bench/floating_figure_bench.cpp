// What the floating overlay does to each figure frame besides drawing it: harden its edges and put
// it over the window's key colour. One compact idle frame at the overlay's size (196, device pixel
// ratio 1), done in one pass, and as a threshold pass and a painter's blend for comparison.
#include "qt_bench_main.h"
#include "mascot/mascot_renderer.h"
#include "widgets/overlay/alpha_threshold_effect.h"
#include "widgets/overlay/ixa_floating_desktop_overlay.h"

#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

struct FloatingFrame {
  QImage figure;
  QImage behind;
  FloatingFrame() {
    MascotRenderer renderer;
    MascotRenderFlags flags;
    flags.compact = true;
    figure = renderer.render(MascotState::idle, 1, 196, 1, flags);
    behind = QImage(figure.size(), QImage::Format_ARGB32_Premultiplied);
    behind.fill(QColor::fromRgba(IxaFloatingDesktopOverlay::kColourKey));
  }
};

void floatingHardenOver(benchmark::State& state) {
  const FloatingFrame frame;
  QImage target(frame.figure.size(), frame.figure.format());
  for (auto _ : state) {
    target = frame.figure.copy();
    AlphaThresholdEffect::applyOver(target, frame.behind);
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(floatingHardenOver)->Unit(benchmark::kMicrosecond);

void floatingHardenThenBlend(benchmark::State& state) {
  const FloatingFrame frame;
  QImage target(frame.figure.size(), frame.figure.format());
  for (auto _ : state) {
    target = frame.figure.copy();
    AlphaThresholdEffect::apply(target);
    QPainter under(&target);
    under.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    under.drawImage(0, 0, frame.behind);
    under.end();
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(floatingHardenThenBlend)->Unit(benchmark::kMicrosecond);

void floatingFrameCopy(benchmark::State& state) {
  const FloatingFrame frame;
  QImage target;
  for (auto _ : state) {
    target = frame.figure.copy();
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(floatingFrameCopy)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return runWidgetBenchmarks(argc, argv); }
