// One mascot frame at the desktop size (280, device pixel ratio 2), split into its stages, and
// the same body triangles drawn as flat QPainter polygons for comparison with the rasterizer; and
// the figure's pacing at rest.
#include "mascot/calm_frame_pacing.h"
#include "mascot/ixa_3d_painter.h"
#include "mascot/mascot_renderer.h"
#include "mascot/painted_pieces.h"
#include "mascot/ixa_action_meta.h"
#include "mascot/props/holographic_props_layer.h"
#include "mascot/props/prop_choice.h"
#include "mascot/triangle_rasterizer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPolygonF>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr double kSize = 280;
constexpr double kDpr = 2;

MascotPainterFields idleAt(double timeSec) {
  MascotPainterFields fields;
  fields.time = timeSec;
  return fields;
}

QImage canvasImage() {
  const QSizeF canvas = mascotCanvasSize(kSize, false);
  QImage image(int(canvas.width() * kDpr), int(canvas.height() * kDpr), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(kDpr);
  return image;
}

std::vector<GouraudTri> idleTriangles(const Ixa3DMeshEngine& engine, const MascotPainterFields& fields) {
  const MascotFrame frame{fields, mascotCanvasSize(kSize, false), computeMascotFramePose(fields), QStringLiteral("bean")};
  LeafRims rims;
  return Ixa3DPainter(engine, fields).bodyTriangles(frame, rims);
}

// The triangles of one idle frame and the canvas image both triangle paths draw into.
struct BatchFixture {
  Ixa3DMeshEngine engine;
  std::vector<GouraudTri> triangles = idleTriangles(engine, idleAt(1));
  QImage image = canvasImage();
};

void mascotFullFrame(benchmark::State& state) {
  MascotRenderer renderer;
  double time = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(renderer.render(idleAt(time), kSize, kDpr));
    time += 1.0 / 60;
  }
}
BENCHMARK(mascotFullFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Whole frames as the view draws them (eyes, accessories, props, costumes), for the states with
// the most drawing on top of the body; the second argument is the device pixel ratio: 1 is the
// desktop on a plain screen (and under Xvfb), where the figure draws a quarter of the pixels.
void mascotPropsFrame(benchmark::State& state) {
  MascotRenderer renderer;
  const MascotState shown = MascotState(state.range(0));
  const double dpr = double(state.range(1));
  state.SetLabel(mascotStateName(shown).toStdString() + " at " + std::to_string(state.range(1)) + "x");
  double time = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(renderer.render(shown, time, kSize, dpr));
    time += 1.0 / 60;
  }
}
BENCHMARK(mascotPropsFrame)
    ->Args({int(MascotState::idle), 2})
    ->Args({int(MascotState::halloween), 2})
    ->Args({int(MascotState::gardening), 2})
    ->Args({int(MascotState::coding), 2})
    ->Args({int(MascotState::christmas), 2})
    ->Args({int(MascotState::idle), 1})
    ->Args({int(MascotState::christmas), 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A frame where only the prop's fast pieces move, as the view draws it while the figure holds
// still: where the pieces will land found by drawing them on a device that only notes it, the
// picture kept of the rest copied back where they were and will be, the pieces drawn over it.
void mascotPiecesOverKeptFigure(benchmark::State& state) {
  MascotRenderer renderer;
  const MascotState shown = MascotState(state.range(0));
  state.SetLabel(mascotStateName(shown).toStdString());
  const QImage kept = renderer.render(shown, 1, kSize, kDpr);
  QImage target(kept.size(), QImage::Format_ARGB32_Premultiplied);
  target.setDevicePixelRatio(kDpr);
  const HolographicPropsLayer props;
  MascotPainterFields fields;
  fields.state = shown;
  fields.leafClosing = getIxaActionMeta(shown).leafClosing;
  const QSizeF canvas = mascotCanvasSize(kSize, false);
  double time = 1;
  std::memcpy(target.bits(), kept.constBits(), size_t(kept.sizeInBytes()));
  QRegion drawnBefore;
  for (auto _ : state) {
    fields.time = time;
    const MascotFrame frame{fields, canvas, computeMascotFramePose(fields), QStringLiteral("bean")};
    PaintedPieces painted(target.size(), kDpr);
    {
      QPainter noting(&painted);
      props.paintMoving(noting, frame);
    }
    const QRegion pieces = painted.area(24);
    for (const QRect& rect : drawnBefore | pieces) {
      for (int y = rect.top(); y <= rect.bottom(); ++y) {
        std::memcpy(target.scanLine(y) + rect.left() * 4, kept.constScanLine(y) + rect.left() * 4, size_t(rect.width()) * 4);
      }
    }
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing);
    props.paintMoving(painter, frame);
    drawnBefore = pieces;
    time += 1.0 / 50;
  }
}
// Every state that holds a prop.
void eachPropState(benchmark::internal::Benchmark* bench) {
  for (int s = 0; s < kMascotStateCount; ++s) {
    if (PropChoice::statePropFor(MascotState(s)) != StateProp::none) bench->Arg(s);
  }
}
BENCHMARK(mascotPiecesOverKeptFigure)
    ->Apply(eachPropState)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void mascotShadeAndSort(benchmark::State& state) {
  const Ixa3DMeshEngine engine;
  double time = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(idleTriangles(engine, idleAt(time)));
    // Ticks between frames: one at the full rate, three at the calm cadence.
    time += state.range(0) / 60.0;
  }
}
BENCHMARK(mascotShadeAndSort)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// The leaf rebuilt for a new closing, as on every frame while it closes or opens: one rebuild per
// iteration, closing and opening in steps of a thirtieth, so the flaps cross and part again.
// Instructions per rebuild: run this case under valgrind --tool=callgrind
// --toggle-collect='Ixa3DMeshEngine::updateLeafGeometry*' and divide the cost of the calls from
// here by their number (callgrind_annotate --inclusive=yes, or the calls= lines of the output).
void mascotLeafRegeneration(benchmark::State& state) {
  Ixa3DMeshEngine engine;
  int step = 0;
  for (auto _ : state) {
    engine.updateLeafGeometry(std::abs(step % 60 - 30) / 30.0);
    ++step;
    benchmark::DoNotOptimize(engine.leafGrain().data());
  }
}
BENCHMARK(mascotLeafRegeneration)->Unit(benchmark::kMillisecond);

// The idle figure's pacing over one second of a clock that other views (the waves) tick on every
// frame: what the figure's ticks cost the window's thread besides drawing.
void mascotPacingOnEveryFrame(benchmark::State& state) {
  const QSizeF canvas = mascotCanvasSize(kSize, false);
  constexpr int kFramesPerSecond = 1000 / FrameSchedule::kFrameMs;
  double start = 1;
  for (auto _ : state) {
    CalmFramePacing pacing;
    FrameSchedule schedule;
    int drawn = 0;
    while (schedule.frame() < quint64(kFramesPerSecond)) {
      schedule.tick();
      const MascotPainterFields fields = idleAt(start + double(schedule.frame()) * FrameSchedule::kFrameSec);
      drawn += pacing.atRest(fields, canvas, schedule).draws;
      schedule.told(FrameSchedule::Pace::everyFrame);
    }
    benchmark::DoNotOptimize(drawn);
    // A second further on each time, so the blinks fall on different frames.
    start += 1;
  }
}
BENCHMARK(mascotPacingOnEveryFrame)->Unit(benchmark::kMillisecond);

void mascotRasterizeBatch(benchmark::State& state) {
  BatchFixture fixture;
  const std::vector<GouraudTri>& triangles = fixture.triangles;
  QImage& image = fixture.image;
  for (auto _ : state) {
    image.fill(Qt::transparent);
    QPainter painter(&image);
    TriangleRasterizer::drawBatch(painter, triangles);
  }
  state.counters["triangles"] = double(triangles.size());
  // Pixels filled, overdraw included.
  long pixels = 0;
  const QRect everywhere(-100000, -100000, 200000, 200000);
  for (const GouraudTri& t : triangles) {
    GouraudTri d = t;
    d.x0 *= float(kDpr), d.x1 *= float(kDpr), d.x2 *= float(kDpr);
    d.y0 *= float(kDpr), d.y1 *= float(kDpr), d.y2 *= float(kDpr);
    TriangleRasterizer::forEachPixel(d, everywhere, [&](int, int, quint32) { ++pixels; });
  }
  state.counters["pixels"] = double(pixels);
}
BENCHMARK(mascotRasterizeBatch)->Unit(benchmark::kMillisecond);

// QPainter fills each triangle with one colour (the mean of its corners); it has no per-vertex
// colours, so this is the lower bound of what a polygon path would cost.
void mascotQPainterPolygons(benchmark::State& state) {
  BatchFixture fixture;
  QImage& image = fixture.image;
  for (auto _ : state) {
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    for (const GouraudTri& t : fixture.triangles) {
      auto mean = [&](int shift) {
        return int((((t.c0 >> shift) & 0xFF) + ((t.c1 >> shift) & 0xFF) + ((t.c2 >> shift) & 0xFF)) / 3);
      };
      painter.setBrush(QColor(mean(16), mean(8), mean(0)));
      const QPointF corners[3] = {{t.x0, t.y0}, {t.x1, t.y1}, {t.x2, t.y2}};
      painter.drawConvexPolygon(corners, 3);
    }
  }
}
BENCHMARK(mascotQPainterPolygons)->Unit(benchmark::kMillisecond);

}  // namespace

// Text props need fonts, and fonts need a GUI application.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
