// One frame of the voice waveform strip at the desktop size (360 × 48, device pixel ratio 2): drawn
// afresh (busy, and calm the first time a step comes round) and shown from the kept calm rows.
#include "qt_bench_main.h"
#include "widgets/common/widget_backdrop.h"
#include "widgets/mascot/audio_waveform_widget.h"
#include "widgets/mascot/calm_wave_frames.h"

#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstring>
#include <numbers>

namespace {

constexpr QSizeF kStrip(360, 48);
constexpr double kDpr = 2;

QImage backdrop() {
  QImage image = transparentDevicePixels(kStrip.toSize(), kDpr);
  image.fill(QColor(0xF4, 0xF6, 0xF8));
  return image;
}

void waveformFrameDrawn(benchmark::State& state) {
  const bool listening = state.range(0) != 0;
  state.SetLabel(listening ? "listening" : "calm");
  const QImage behind = backdrop();
  QImage frame;
  double phase = 0;
  for (auto _ : state) {
    AudioWaveformWidget::drawFrame(frame, behind, kStrip, AudioWaveformWidget::amplitude(listening, false, 0.6, phase),
                                   listening, phase);
    benchmark::DoNotOptimize(frame.constBits());
    phase += std::numbers::pi / 31;
  }
}
BENCHMARK(waveformFrameDrawn)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What a calm frame costs once its step is kept: its waves blended over the backdrop's rows, and
// those rows copied onto the window's picture.
void waveformCalmFrameKept(benchmark::State& state) {
  const QImage behind = backdrop();
  const QRect rows = AudioWaveformWidget::calmRows(kStrip, kDpr);
  CalmWaveFrames kept;
  kept.follow(behind.cacheKey());
  for (int step = 0; step < CalmWaveFrames::kSteps; ++step)
    kept.keep(step, behind.cacheKey(), AudioWaveformWidget::calmCoverage(kStrip, kDpr, CalmWaveFrames::phaseOf(step)));
  QImage shown = behind.copy(rows);
  QImage window(1280 * int(kDpr), 800 * int(kDpr), QImage::Format_ARGB32_Premultiplied);
  window.setDevicePixelRatio(kDpr);
  int step = 0;
  for (auto _ : state) {
    QPainter painter(&window);
    std::memcpy(shown.bits(), behind.constScanLine(rows.top()), size_t(shown.sizeInBytes()));
    AudioWaveformWidget::blendCalmWaves(shown, 0, kept.find(step, behind.cacheKey()));
    painter.translate(400, 500 + rows.top() / kDpr);
    paintDevicePixels(painter, shown, true);
    step = (step + 1) % CalmWaveFrames::kSteps;
  }
  state.counters["kept_bytes"] = double(kept.bytes());
}
BENCHMARK(waveformCalmFrameKept)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return runWidgetBenchmarks(argc, argv); }
