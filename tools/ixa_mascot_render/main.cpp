// ixa_mascot_render --state idle --time-ms 1200 --size 280 --dpr 2 --out idle.png
// --stage cosmos --dark draws the stage of that theme key with its dark-mode halo.
// With --frames N it renders N consecutive frames at 60 Hz from --time-ms and prints the time
// per frame; the PNG is the last frame.
// With --window S it shows the live mascot view in a window for S seconds (--minimized to
// minimise it once shown; --waves to show the desktop's voice waves below it, which move on every
// frame; --cover to lay an opaque view over most of the figure, as the response panel does) and
// prints the share of one core the process used meanwhile.
// With --pacing S it follows every state at rest for S seconds of the clock's frames, as the live
// view paces them, and prints per state the frames drawn a second, those that draw the figure anew
// (the others draw only the pieces moving over it), how far the figure's outline, an eyelid or what
// it wears moves from one of its frames to the next (canvas pixels, median, 90th percentile and
// most) and what it wears alone at most, how far the fastest piece around it (prop, scene) moves a
// frame and at most between drawn frames with frames left out between, and how many of the steps
// over two pixels left frames out between. What is worn and the pieces drawn apart are measured on
// their shapes as drawn; a scene's pieces by their speed. The stage (--stage, else the desktop's
// holo ring; none in the overlay form) is counted with the pieces, and its own fastest piece's step
// a frame is shown apart.
// With --compare OLD, --out names a folder of renders to compare with the same pictures in OLD: per
// picture the pixels that differ, by how much at most (on and off edges) and the PSNR.
#include "../picture_difference.h"
#include "../process_cpu.h"
#include "core/number_text.h"
#include "mascot/calm_frame_pacing.h"
#include "mascot/mascot_renderer.h"
#include "mascot/volumetric_stage_layer.h"
#include "services/context/business_context_service.h"
#include "widgets/common/widget_backdrop.h"
#include "widgets/mascot/audio_waveform_widget.h"
#include "widgets/mascot/ixa_mascot_widget.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QApplication>
#include <QVBoxLayout>
#include <QTimer>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Shows the view, lets it settle for a second, then measures CPU over `seconds` of wall time.
int measureWindow(QApplication& app, MascotState state, double size, double seconds, bool minimized,
                  bool interactive, bool waves, bool cover) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* mascot = new IxaMascotWidget(state, size);
  if (interactive) {
    window.resize(720, 640);
    mascot->setInteractive(true);
    mascot->setOnStateSelected([mascot](MascotState picked) {
      QTextStream(stdout) << "picked " << mascotStateName(picked) << ", shown "
                          << mascotStateName(mascot->animator().effectiveState()) << Qt::endl;
    });
  }
  layout->addWidget(mascot);
  if (waves) layout->addWidget(new AudioWaveformWidget(360, 48));
  window.show();
  if (cover) {
    // From a third of the figure's width and a sixth of its height on, past its box.
    auto* panel = new QWidget(&window);
    panel->setAutoFillBackground(true);
    WidgetBackdrop::markCovering(panel);
    const QRect box = mascot->geometry();
    panel->setGeometry(QRect(box.topLeft() + QPoint(box.width() / 3, box.height() / 6), window.rect().bottomRight()));
    panel->show();
  }
  double cpuStart = 0;
  QElapsedTimer wall;
  QTimer::singleShot(1000, &window, [&] {
    if (minimized) window.showMinimized();
    cpuStart = processCpuSeconds();
    wall.start();
    QTimer::singleShot(int(seconds * 1000), &app, &QCoreApplication::quit);
  });
  app.exec();
  const double share = (processCpuSeconds() - cpuStart) / (double(wall.nsecsElapsed()) / 1e9);
  QTextStream(stdout) << (minimized ? "minimised" : "shown") << " window, " << NumberText::fixed(seconds, 0)
                      << " s: " << NumberText::fixed(share * 100, 2) << " % of one core\n";
  return 0;
}

// Ticks from one second on as the live view's clock gives them to a figure at rest alone in its
// window (in the overlay form with --compact) on the stage of key `stage`, paced as the view
// paces them.
void printPacing(double size, double seconds, bool compact, const QString& stage) {
  const QSizeF canvas = mascotCanvasSize(size, compact);
  QTextStream out(stdout);
  out << "state            ticks/s  drawn/s  figure/s  figure's step between its frames px (median, 90th, most)  worn px most"
         "  pieces px/frame  stage px/frame  pieces' step between drawn frames px  over 2 px with frames between\n";
  for (int i = 0; i < kMascotStateCount; ++i) {
    MascotPainterFields fields;
    fields.state = MascotState(i);
    fields.pitch = 0.08;
    fields.compact = compact;
    fields.portalBg = stage;
    CalmFramePacing pacing;
    FrameSchedule schedule;
    std::optional<MascotPainterFields> lastFigure;
    std::optional<double> lastDrawnAt;
    quint64 lastFigureFrame = 0, lastDrawnFrame = 0;
    int ticks = 0, drawn = 0, figures = 0, farApart = 0;
    double piecesMost = 0, wornMost = 0;
    std::vector<double> steps;
    const auto frames = quint64(seconds / FrameSchedule::kFrameSec);
    while (schedule.frame() < frames) {
      schedule.tick();
      fields.time = 1.0 + double(schedule.frame()) * FrameSchedule::kFrameSec;
      const CalmFramePacing::Tick tick = pacing.atRest(fields, canvas, schedule);
      schedule.told(tick.pace);
      ++ticks;
      if (!tick.draws) continue;
      ++drawn;
      // On consecutive frames nothing could be drawn more often: a piece starting its round again
      // there is no step.
      if (lastDrawnAt && schedule.frame() - lastDrawnFrame > 1) {
        // Pieces coming or going (a flake starting its fall again) are not a step.
        const double measured = CalmFramePacing::apartStep(fields, canvas, *lastDrawnAt, fields.time);
        const double pieces = !CalmFramePacing::piecesMoveApart(fields.state)
                                  ? CalmFramePacing::piecesStep(fields, canvas, fields.time - *lastDrawnAt)
                                  : std::isfinite(measured) ? measured : 0;
        piecesMost = std::max(piecesMost, pieces);
        if (pieces > CalmFramePacing::kMaxStep) ++farApart;
      }
      lastDrawnAt = fields.time;
      lastDrawnFrame = schedule.frame();
      if (!tick.figureDraws) continue;
      ++figures;
      if (lastFigure) {
        steps.push_back(CalmFramePacing::largestStep(*lastFigure, fields, canvas));
        wornMost = std::max(wornMost, CalmFramePacing::wornStep(*lastFigure, fields, canvas));
        if (steps.back() > CalmFramePacing::kMaxStep && schedule.frame() - lastFigureFrame > 1) ++farApart;
      }
      lastFigure = fields;
      lastFigureFrame = schedule.frame();
    }
    std::sort(steps.begin(), steps.end());
    const QString spread = NumberText::fixed(steps[steps.size() / 2], 2) + QStringLiteral(", ") +
                           NumberText::fixed(steps[steps.size() * 9 / 10], 2) + QStringLiteral(", ") +
                           NumberText::fixed(steps.back(), 2);
    const double piecesPerFrame = CalmFramePacing::piecesStep(fields, canvas, FrameSchedule::kFrameSec);
    const double stagePerFrame = VolumetricStageLayer::fastestPieceSpeed(fields) * canvas.height() * FrameSchedule::kFrameSec;
    out << mascotStateName(fields.state).leftJustified(16) << " " << NumberText::fixed(ticks / seconds, 1).rightJustified(7)
        << "  " << NumberText::fixed(drawn / seconds, 1).rightJustified(7)
        << "  " << NumberText::fixed(figures / seconds, 1).rightJustified(8) << "  " << spread.rightJustified(56)
        << "  " << NumberText::fixed(wornMost, 2).rightJustified(12) << "  " << NumberText::fixed(piecesPerFrame, 2).rightJustified(15) << "  "
        << NumberText::fixed(stagePerFrame, 2).rightJustified(14) << "  "
        << NumberText::fixed(piecesMost, 2).rightJustified(35) << "  " << QString::number(farApart).rightJustified(30)
        << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool windowed = std::any_of(argv, argv + argc, [](const char* a) { return QByteArray(a) == "--window"; });
  if (!windowed && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Renders the mascot to PNG."));
  parser.addHelpOption();
  const QCommandLineOption state(QStringLiteral("state"), QStringLiteral("State name."), QStringLiteral("name"),
                                 QStringLiteral("idle"));
  const QCommandLineOption timeMs(QStringLiteral("time-ms"), QStringLiteral("Animation time."), QStringLiteral("ms"),
                                  QStringLiteral("0"));
  const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Nominal size."), QStringLiteral("px"),
                                QStringLiteral("280"));
  const QCommandLineOption dpr(QStringLiteral("dpr"), QStringLiteral("Device pixel ratio."), QStringLiteral("ratio"),
                               QStringLiteral("2"));
  const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("PNG to write."), QStringLiteral("path"));
  const QCommandLineOption frames(QStringLiteral("frames"), QStringLiteral("Frames to render and time."),
                                  QStringLiteral("n"), QStringLiteral("1"));
  const QCommandLineOption compact(QStringLiteral("compact"), QStringLiteral("Overlay form."));
  const QCommandLineOption speaking(QStringLiteral("speaking"), QStringLiteral("Speaking overlay."));
  const QCommandLineOption eyes(QStringLiteral("eyes"), QStringLiteral("Eye expression (bean, auto, calm, ...)."),
                                QStringLiteral("name"), QStringLiteral("bean"));
  const QCommandLineOption badges(QStringLiteral("badges"), QStringLiteral("Brand badge ids, comma separated."),
                                  QStringLiteral("ids"));
  const QCommandLineOption stage(QStringLiteral("stage"), QStringLiteral("Stage theme key (auto, holo_ring, cosmos, ...)."),
                                QStringLiteral("key"));
  const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("Dark theme (adds the stage halo)."));
  const QCommandLineOption window(QStringLiteral("window"), QStringLiteral("Seconds to show the live view."),
                                  QStringLiteral("s"));
  const QCommandLineOption minimized(QStringLiteral("minimized"), QStringLiteral("Minimise the window."));
  const QCommandLineOption waves(QStringLiteral("waves"), QStringLiteral("With --window: the voice waves below the figure."));
  const QCommandLineOption cover(QStringLiteral("cover"),
                                 QStringLiteral("With --window: an opaque view over most of the figure."));
  const QCommandLineOption compare(QStringLiteral("compare"), QStringLiteral("Folder of earlier renders to compare --out with."),
                                   QStringLiteral("dir"));
  const QCommandLineOption pacing(QStringLiteral("pacing"),
                                  QStringLiteral("Seconds of calm frames to pace for every state."), QStringLiteral("s"));
  const QCommandLineOption interactive(QStringLiteral("interactive"),
                                       QStringLiteral("With --window: a long press opens the action sheet; picks are printed."));
  parser.addOptions(
      {state, timeMs, size, dpr, out, frames, compact, speaking, eyes, badges, stage, dark, window, minimized, waves, cover,
       interactive, compare, pacing});
  parser.process(app);
  if (parser.isSet(compare)) return comparePictureFolders(parser.value(compare), parser.value(out)) == 0 ? 0 : 1;

  QTextStream err(stderr);
  const auto parsedState = mascotStateFromName(parser.value(state));
  bool okTime = false, okSize = false, okDpr = false, okFrames = false;
  const double startMs = parser.value(timeMs).toDouble(&okTime);
  const double nominal = parser.value(size).toDouble(&okSize);
  const double ratio = parser.value(dpr).toDouble(&okDpr);
  const int count = parser.value(frames).toInt(&okFrames);
  if (!parsedState || !okTime || !okSize || !okDpr || !okFrames || nominal <= 0 || nominal > 4000 || ratio <= 0 ||
      ratio > 8 || count < 1) {
    err << "Invalid arguments; see --help.\n";
    return 2;
  }

  if (parser.isSet(pacing)) {
    bool okSeconds = false;
    const double seconds = parser.value(pacing).toDouble(&okSeconds);
    if (!okSeconds || seconds <= 0 || seconds > 3600) {
      err << "Invalid --pacing; see --help.\n";
      return 2;
    }
    printPacing(nominal, seconds, parser.isSet(compact), parser.value(stage));
    return 0;
  }

  if (parser.isSet(window)) {
    bool okSeconds = false;
    const double seconds = parser.value(window).toDouble(&okSeconds);
    if (!okSeconds || seconds <= 0) {
      err << "Invalid --window; see --help.\n";
      return 2;
    }
    return measureWindow(app, *parsedState, nominal, seconds, parser.isSet(minimized), parser.isSet(interactive),
                         parser.isSet(waves), parser.isSet(cover));
  }

  MascotRenderer renderer;
  MascotRenderFlags flags{parser.isSet(compact), parser.isSet(speaking), false, parser.value(eyes), {},
                          parser.value(stage),   parser.isSet(dark)};
  const auto& known = BusinessContextService::instance().brandBadges();
  for (const QString& id : parser.value(badges).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    if (const MascotBrandBadge* badge = known.find(id.trimmed())) flags.badges.append(*badge);
  }
  // The first frame builds the leaf for the state; leave it out of the timing.
  QImage image = renderer.render(*parsedState, startMs / 1000, nominal, ratio, flags);
  std::vector<double> perFrameMs;
  QElapsedTimer timer;
  for (int i = 0; i < count && count > 1; ++i) {
    timer.start();
    image = renderer.render(*parsedState, (startMs + i * 1000.0 / 60) / 1000, nominal, ratio, flags);
    perFrameMs.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  if (!perFrameMs.empty()) {
    std::sort(perFrameMs.begin(), perFrameMs.end());
    double sum = 0;
    for (double ms : perFrameMs) sum += ms;
    QTextStream(stdout) << "frames " << count << "  median " << NumberText::fixed(perFrameMs[perFrameMs.size() / 2], 3)
                        << " ms  mean " << NumberText::fixed(sum / double(perFrameMs.size()), 3) << " ms  max "
                        << NumberText::fixed(perFrameMs.back(), 3) << " ms\n";
  }
  if (parser.isSet(out) && !image.save(parser.value(out), "PNG")) {
    err << "Could not write " << parser.value(out) << "\n";
    return 1;
  }
  return 0;
}
