#include "mascot/ixa_3d_painter.h"
#include "mascot/mascot_renderer.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/session/profile_service.h"
#include "widgets/common/frame_clock.h"
#include "widgets/common/frame_thread.h"
#include "widgets/common/widget_backdrop.h"
#include "widgets/mascot/audio_waveform_widget.h"
#include "services/team/agent_eye_theme.h"
#include "widgets/mascot/ixa_mascot_widget.h"
#include "widgets/overlay/alpha_threshold_effect.h"
#include "support/hang_bound.h"
#include "support/paint_counter.h"
#include "support/rest_frame_counter.h"
#include "support/virtual_frames.h"

#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRunnable>
#include <QSemaphore>
#include <QTest>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>
#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr double kSize = 200;
// The ticks of a window's first tenth of a second, while its views draw their first frames.
constexpr int kSettlingTicks = 5;

QPoint probe(const MascotPainterFields& fields, const QImage& image, double x, double y, double z) {
  const ProjectedPt p = projectPt2D(computeMascotFramePose(fields).pose, {fields.yaw, fields.pitch},
                                    mascotCanvasSize(kSize, false), x, y, z);
  return QPoint(int(p.x * image.devicePixelRatio()), int(p.y * image.devicePixelRatio()));
}

// What `window`'s screen shows of `view` once the repaints asked for are done, and what the view
// paints now; none before the window has a screen image.
std::optional<std::pair<QImage, QImage>> screenAndPainted(QWidget& window, QWidget* view) {
  QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
  const auto* screen = dynamic_cast<QImage*>(window.backingStore()->paintDevice());
  if (!screen) return std::nullopt;
  return std::pair{screen->copy(view->geometry()).convertToFormat(QImage::Format_RGB32),
                   view->grab().toImage().convertToFormat(QImage::Format_RGB32)};
}

// Holds the frames' thread while it lives: the frames asked for meanwhile wait behind it, so a test
// decides when they are drawn.
class HeldFrameThread {
 public:
  HeldFrameThread() { FrameThread::instance().start(&tasks().hold); }
  ~HeldFrameThread() { release(); }
  HeldFrameThread(const HeldFrameThread&) = delete;
  HeldFrameThread& operator=(const HeldFrameThread&) = delete;

  // Lets the frames waiting behind it be drawn and waits until they are, delivering none of the
  // events their ends post.
  bool release() {
    if (std::exchange(_released, true)) return true;
    FrameThread::instance().start(&tasks().after);
    tasks().hold.ran.release();
    return tasks().after.ran.tryAcquire(1, kHangBoundMs);
  }

 private:
  // Waits for `ran` when `waits`, else sets it.
  class Task : public QRunnable {
   public:
    explicit Task(bool waits) : _waits(waits) { setAutoDelete(false); }
    void run() override { _waits ? ran.acquire() : ran.release(); }
    QSemaphore ran;

   private:
    bool _waits;
  };
  struct Tasks {
    Task hold{true};
    Task after{false};
  };
  // They outlive the thread's last touch of them.
  static Tasks& tasks() {
    static Tasks held;
    return held;
  }
  bool _released = false;
};

TEST(MascotPixelTest, FaceIsDarkAndBluishLeafIsGreenAndEyesGlowInTheirColour) {
  MascotRenderer renderer;
  MascotPainterFields fields;
  fields.time = 0.5;
  const QImage image = renderer.render(fields, kSize, 1);

  const QColor face = image.pixelColor(probe(fields, image, 0, 0.8, 0.62));
  EXPECT_LT(face.red(), 40);
  EXPECT_LT(face.green(), 40);
  EXPECT_GE(face.blue(), face.red());

  const QColor leaf = image.pixelColor(probe(fields, image, -0.62, 0.7, 0.25));
  EXPECT_GT(leaf.green(), leaf.red() + 40);
  EXPECT_GT(leaf.green(), leaf.blue());

  const QColor cyanEye = image.pixelColor(probe(fields, image, -0.264, 1.222, 0.58));
  EXPECT_GT(cyanEye.blue(), cyanEye.red() + 60);
  fields.eyeColor = 0xFFFF3030;
  const QImage red = renderer.render(fields, kSize, 1);
  const QColor redEye = red.pixelColor(probe(fields, red, -0.264, 1.222, 0.58));
  EXPECT_GT(redEye.red(), redEye.blue() + 60);
}

TEST(MascotViewTest, TickerRunsOnlyWhileTheWindowIsShownAndNotMinimised) {
  QWidget window;
  auto* mascot = new IxaMascotWidget(MascotState::idle, 120, &window);
  EXPECT_FALSE(mascot->isTicking());
  window.show();
  QApplication::processEvents();
  EXPECT_TRUE(mascot->isTicking());
  window.setWindowState(Qt::WindowMinimized);
  QApplication::processEvents();
  EXPECT_FALSE(mascot->isTicking());
  window.setWindowState(Qt::WindowNoState);
  QApplication::processEvents();
  EXPECT_TRUE(mascot->isTicking());
  window.hide();
  QApplication::processEvents();
  EXPECT_FALSE(mascot->isTicking());
}

// The assistant changes the figure's state on its own while nobody looks; a minimised window draws
// nothing until it comes back, and then shows the state of that moment.
TEST(MascotViewTest, AMinimisedWindowDrawsNoFrameOnAStateChange) {
  QWidget window;
  auto* mascot = new IxaMascotWidget(MascotState::idle, 120, &window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.setWindowState(Qt::WindowMinimized);
  QApplication::processEvents();
  PaintCounter figure;
  mascot->installEventFilter(&figure);
  mascot->setState(MascotState::thinking);
  mascot->setAudioLevel(0.4);
  QTest::qWait(100);
  EXPECT_EQ(figure.paints, 0);
  window.setWindowState(Qt::WindowNoState);
  ASSERT_TRUE(QTest::qWaitFor([&] { return figure.paints > 0; }, kHangBoundMs));
}

TEST(MascotViewTest, FramesRepaintNeitherThePageBehindNorItsOtherWidgetsAndShareOneClock) {
  QWidget window;
  window.setStyleSheet(QStringLiteral("background: #F4F6F8;"));
  auto* page = new QWidget(&window);
  page->setAttribute(Qt::WA_StyledBackground);
  page->setGeometry(0, 0, 400, 420);
  auto* mascot = new IxaMascotWidget(MascotState::idle, 200, page);
  auto* waveform = new AudioWaveformWidget(360, 48, page);
  mascot->move(20, 10);
  waveform->move(20, 300);
  window.resize(400, 420);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::qWait(100);

  FrameClock* clock = FrameClock::of(mascot);
  EXPECT_EQ(FrameClock::of(waveform), clock);
  EXPECT_TRUE(clock->isAttached(mascot));
  EXPECT_TRUE(clock->isAttached(waveform));
  PaintCounter behind, figure;
  page->installEventFilter(&behind);
  window.installEventFilter(&behind);
  mascot->installEventFilter(&figure);
  // At rest the figure draws about ten frames a second.
  ASSERT_TRUE(QTest::qWaitFor([&] { return figure.paints > 3; }, kHangBoundMs));
  EXPECT_EQ(behind.paints, 0);

  // The page shows through: the frame's corner is the page's colour.
  const QImage shot = window.grab().toImage();
  EXPECT_EQ(shot.pixelColor(mascot->geometry().topLeft() + QPoint(2, 2)), QColor(0xF4, 0xF6, 0xF8));
  waveform->hide();
  EXPECT_FALSE(clock->isAttached(waveform));
}

// Under a covering view stacked over part of it, the strip shows only what lies behind it there
// and its frames repaint the rest; the view gone, the waves run the whole strip again.
TEST(MascotViewTest, UnderACoveringViewTheWavesShowWhatLiesBehindAndRepaintOnlyTheRest) {
  QWidget window;
  window.setStyleSheet(QStringLiteral("background: #F4F6F8;"));
  auto* page = new QWidget(&window);
  page->setAttribute(Qt::WA_StyledBackground);
  page->setGeometry(0, 0, 240, 48);
  auto* waveform = new AudioWaveformWidget(240, 48, page);
  auto* cover = new QWidget(&window);
  cover->setGeometry(120, 0, 120, 48);
  WidgetBackdrop::markCovering(cover);
  window.resize(240, 48);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  VirtualFrames frames;
  FrameClock* clock = FrameClock::of(waveform);
  ASSERT_TRUE(frames.step(clock, kSettlingTicks));
  PaintCounter waves;
  waveform->installEventFilter(&waves);
  ASSERT_TRUE(frames.step(clock, 10));
  EXPECT_GE(waves.paints, 8);
  for (const QRegion& region : waves.regions) EXPECT_FALSE(region.intersects(cover->geometry()));
  const auto wavesIn = [&](const QRect& part) {
    const QImage shot = window.grab(part).toImage();
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (shot.pixelColor(x, y) != QColor(0xF4, 0xF6, 0xF8)) return true;
    return false;
  };
  EXPECT_TRUE(wavesIn(QRect(0, 0, 120, 48)));
  EXPECT_FALSE(wavesIn(cover->geometry()));

  cover->hide();
  ASSERT_TRUE(frames.step(clock, 2));
  EXPECT_TRUE(wavesIn(QRect(120, 0, 120, 48)));
}

// At rest the figure moves little between the clock's rest frames and draws on those only; the
// waves' crests travel over a pixel a frame and step on every frame.
TEST(MascotViewTest, AtRestTheFigureDrawsOnTheClocksRestFramesAndTheWavesOnEveryFrame) {
  QWidget window;
  auto* mascot = new IxaMascotWidget(MascotState::idle, 120, &window);
  // No stage: its pieces move on their own frames.
  mascot->setPortalBg(QStringLiteral("none"));
  auto* waveform = new AudioWaveformWidget(240, 48, &window);
  waveform->move(0, 160);
  window.resize(260, 220);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  VirtualFrames frames;
  ASSERT_TRUE(frames.step(FrameClock::of(mascot), kSettlingTicks));

  RestFrameCounter clock(FrameClock::of(mascot));
  PaintCounter figure, waves;
  mascot->installEventFilter(&figure);
  waveform->installEventFilter(&waves);
  ASSERT_TRUE(clock.countTicks(24));
  // A frame asked for before the last tick may still be shown.
  EXPECT_LE(figure.paints, clock.restFrames + 1);
  EXPECT_GT(figure.paints, 0);
  EXPECT_GE(waves.paints, clock.ticks - 2);
}

// On the desktop's stage at rest, with the waves below it stepping on every frame, the stage's
// motes and ornaments, under a pixel a frame, move on about every other frame around the figure as
// last drawn, each frame repainting only where they were and are; the figure itself, with nothing
// drawn with it moving, is drawn anew as its own motion needs, as a figure alone.
TEST(MascotViewTest, AtRestTheStagesPiecesMoveAroundTheFigureAsLastDrawnAsFarAsTheyGo) {
  QWidget window;
  auto* mascot = new IxaMascotWidget(MascotState::idle, 280, &window);
  mascot->setPortalBg(QStringLiteral("holo_ring"));
  auto* waveform = new AudioWaveformWidget(360, 48, &window);
  waveform->move(0, mascot->height());
  window.resize(380, mascot->height() + 60);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  VirtualFrames frames;
  FrameClock* clock = FrameClock::of(mascot);
  ASSERT_TRUE(frames.step(clock, kSettlingTicks));

  PaintCounter figure;
  mascot->installEventFilter(&figure);
  const double view = mascot->width() * mascot->height();
  constexpr int kTicks = 120;
  int whole = 0, pieces = 0;
  for (int tick = 0; tick < kTicks; ++tick) {
    const size_t before = figure.regions.size();
    ASSERT_TRUE(frames.step(clock));
    for (size_t i = before; i < figure.regions.size(); ++i) {
      double area = 0;
      for (const QRect& rect : figure.regions[i]) area += rect.width() * rect.height();
      (area < 0.25 * view ? pieces : whole) += 1;
    }
  }
  // Its bob at this size needs a rest frame now and then.
  EXPECT_LE(whole, kTicks / FrameClock::kRestEvery + 1);
  EXPECT_GE(pieces, kTicks / 3);
  EXPECT_LT(whole + pieces, kTicks * 3 / 4);
}

// A mascot of `state` alone in a window, in the floating overlay's form (compact, its figure
// filtered over what lies behind) or the desktop's.
struct MascotWindow {
  MascotWindow(MascotState state, bool overlay) : mascot(new IxaMascotWidget(state, 120, &window)) {
    if (overlay) {
      mascot->setCompact(true);
      mascot->setFigureFilter(&AlphaThresholdEffect::applyOver);
    }
    window.resize(180, 180);
  }
  // Shows the window and runs the frames that settle the figure.
  bool showSettled() {
    window.show();
    return QTest::qWaitForWindowExposed(&window) && frames.step(FrameClock::of(mascot), kSettlingTicks);
  }

  QWidget window;
  IxaMascotWidget* mascot;
  VirtualFrames frames;
};

// December's snow falls on the frames its flakes need while the figure under it, at rest, is drawn
// anew on the rest frames only: the frames between show the flakes over the figure as last drawn,
// in the desktop's form and in the floating overlay's, whose figure is filtered over what lies
// behind, and repaint where the flakes were and are, not the box around them all, which spans most
// of the view. At this size the flakes move under two pixels in two frames: some frames change nothing.
TEST(MascotViewTest, AtRestTheSnowFallsOverTheFigureAsLastDrawn) {
  for (const bool overlay : {false, true}) {
    MascotWindow shown(MascotState::christmas, overlay);
    ASSERT_TRUE(shown.showSettled());
    IxaMascotWidget* mascot = shown.mascot;
    VirtualFrames& frames = shown.frames;
    FrameClock* clock = FrameClock::of(mascot);
    std::vector<QImage> pictures;
    PaintCounter figure;
    mascot->installEventFilter(&figure);
    const double view = mascot->width() * mascot->height();
    int smallRepaints = 0;
    for (int tick = 0; tick < 24; ++tick) {
      const size_t before = figure.regions.size();
      ASSERT_TRUE(frames.step(clock));
      for (size_t i = before; i < figure.regions.size(); ++i) {
        double area = 0;
        for (const QRect& rect : figure.regions[i]) area += rect.width() * rect.height();
        smallRepaints += area < 0.25 * view;
      }
      pictures.push_back(mascot->grab().toImage());
    }
    EXPECT_GE(figure.paints, 22) << overlay;
    EXPECT_GE(smallRepaints, 8) << overlay;
    // Most frames that move the flakes change nothing else: a few hundred pixels, where a figure
    // drawn anew, moved a little and shaded again, changes thousands.
    int flakesOnly = 0, still = 0;
    for (size_t i = 1; i < pictures.size(); ++i) {
      int differing = 0;
      for (int y = 0; y < pictures[i].height(); ++y) {
        for (int x = 0; x < pictures[i].width(); ++x) differing += pictures[i].pixel(x, y) != pictures[i - 1].pixel(x, y);
      }
      still += differing == 0;
      flakesOnly += differing > 0 && differing < 1000;
    }
    EXPECT_GE(flakesOnly, 8) << overlay;
    EXPECT_GT(still, 0) << overlay;
  }
}

// In the floating overlay's form a frame where only the snow moves, also the first after the
// figure was drawn anew (its image still holds the frame before that one), filters only where the
// flakes were and are: the figure's last change there is taken from the last frame as filtered,
// as the filter costs per pixel.
TEST(MascotViewTest, AFrameOfTheSnowAloneFiltersOnlyWhereTheFlakesWereAndAre) {
  MascotWindow shown(MascotState::christmas, true);
  IxaMascotWidget* mascot = shown.mascot;
  const QSize view = (QSizeF(mascot->size()) * mascot->devicePixelRatioF()).toSize();
  std::atomic<int> wholeFrames = 0;
  std::atomic<qint64> filteredInPart = 0;
  mascot->setFigureFilter([&](QImage& figure, const QImage& behind) {
    if (figure.size() == view) ++wholeFrames;
    else filteredInPart += qint64(figure.width()) * figure.height();
    AlphaThresholdEffect::applyOver(figure, behind);
  });
  ASSERT_TRUE(shown.showSettled());
  FrameClock* clock = FrameClock::of(mascot);
  qint64 mostInATick = 0;
  int figureFrames = 0, flakesFrames = 0;
  for (int tick = 0; tick < 72; ++tick) {
    const int whole = wholeFrames;
    const qint64 inPart = filteredInPart;
    ASSERT_TRUE(shown.frames.step(clock));
    figureFrames += wholeFrames - whole;
    if (wholeFrames > whole) continue;
    flakesFrames += filteredInPart > inPart;
    mostInATick = std::max(mostInATick, filteredInPart - inPart);
  }
  EXPECT_GE(figureFrames, 4);
  EXPECT_GE(flakesFrames, 12);
  EXPECT_LT(mostInATick, qint64(view.width()) * view.height() / 8);
}

// An opaque view laid over the figure (the response panel's card, its texts over it) hides it:
// under it whole, the figure draws no frame and nothing over it repaints for one; under it in
// part, the frames repaint only what shows around it. Uncovered, the screen shows the figure of
// the moment.
TEST(MascotViewTest, UnderAnOpaqueViewTheFigureDrawsNothingAndRepaintsNoneOfIt) {
  struct Card : QWidget {
    explicit Card(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0x20, 0x24, 0x28)); }
  };
  QWidget window;
  auto* mascot = new IxaMascotWidget(MascotState::christmas, 120, &window);
  std::atomic<int> drawn = 0;
  // Called on each frame drawn, whole or its pieces alone.
  mascot->setFigureFilter([&drawn](QImage& figure, const QImage& behind) {
    ++drawn;
    AlphaThresholdEffect::applyOver(figure, behind);
  });
  auto* waveform = new AudioWaveformWidget(160, 48, &window);
  waveform->move(0, mascot->height());
  // The card holds a text over its ground, as the panel does.
  auto* card = new Card(&window);
  auto* text = new QLabel(QStringLiteral("Ventas de hoy"), card);
  window.resize(200, mascot->height() + 60);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  VirtualFrames frames;
  FrameClock* clock = FrameClock::of(mascot);
  ASSERT_TRUE(frames.step(clock, kSettlingTicks));
  struct Case {
    const char* name;
    QRect card;
    bool figureShows;
  };
  const QRect box = mascot->geometry();
  const Case cases[] = {{"covered whole", box.adjusted(-2, -2, 2, 2), false},
                        {"covered in part", QRect(box.topLeft(), QSize(box.width(), box.height() / 2)), true}};
  for (const Case& c : cases) {
    card->setGeometry(c.card);
    text->setGeometry(card->rect());
    card->show();
    card->raise();
    ASSERT_TRUE(frames.step(clock, 2));
    PaintCounter figure, over;
    mascot->installEventFilter(&figure);
    text->installEventFilter(&over);
    drawn = 0;
    ASSERT_TRUE(frames.step(clock, 24));
    EXPECT_EQ(over.paints, 0) << c.name;
    EXPECT_EQ(drawn > 0, c.figureShows) << c.name;
    EXPECT_EQ(figure.paints > 0, c.figureShows) << c.name;
    mascot->removeEventFilter(&figure);
    text->removeEventFilter(&over);
  }
  card->hide();
  ASSERT_TRUE(frames.step(clock, 1));
  const auto shown = screenAndPainted(window, mascot);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->first, shown->second);
}

// Under an opaque view laid over part of it, the figure's body is drawn only where it shows beside
// the view; the view gone, the screen shows the whole figure of the moment.
TEST(MascotViewTest, UnderAViewOverPartOfItTheFiguresBodyIsDrawnOnlyWhereItShows) {
  QWidget window;
  auto* mascot = new IxaMascotWidget(MascotState::idle, 120, &window);
  // No stage: what is drawn in the box is the figure.
  mascot->setPortalBg(QStringLiteral("none"));
  auto* card = new QWidget(&window);
  card->setAttribute(Qt::WA_OpaquePaintEvent);
  WidgetBackdrop::markCovering(card);
  const QRect box = mascot->geometry();
  const QRect right(box.center().x(), box.top(), box.right() - box.center().x() + 1, box.height());
  card->setGeometry(right);
  card->hide();
  window.resize(box.size());
  // How much of the figure's opaque body each whole frame, drawn on clear pixels, holds within the
  // card's part.
  std::atomic<int> drawnUnderCard = -1;
  mascot->setFigureFilter([&](QImage& figure, const QImage& behind) {
    if (figure.size() == behind.size()) {
      const double ratio = figure.devicePixelRatio();
      const QRect part = QRectF(QPointF(right.topLeft()) * ratio, QSizeF(right.size()) * ratio).toAlignedRect();
      int drawn = 0;
      for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x) drawn += qAlpha(figure.pixel(x, y)) == 255;
      drawnUnderCard = drawn;
    }
    AlphaThresholdEffect::applyOver(figure, behind);
  });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  VirtualFrames frames;
  FrameClock* clock = FrameClock::of(mascot);
  ASSERT_TRUE(frames.step(clock, kSettlingTicks));
  const int uncovered = drawnUnderCard;
  ASSERT_GT(uncovered, 0);
  // The screen's pixels in the card's part that differ from what lies behind the figure there.
  const auto figureOnScreen = [&] {
    const auto shown = screenAndPainted(window, mascot);
    if (!shown) return -1;
    const QImage part = shown->first.copy(right.translated(-box.topLeft()));
    int differing = 0;
    for (int y = 0; y < part.height(); ++y)
      for (int x = 0; x < part.width(); ++x) differing += part.pixel(x, y) != part.pixel(part.width() - 1, 0);
    return differing;
  };
  const int onScreen = figureOnScreen();
  ASSERT_GT(onScreen, 0);
  card->show();
  card->raise();
  drawnUnderCard = -1;
  ASSERT_TRUE(frames.step(clock, 24));
  ASSERT_GE(drawnUnderCard, 0);
  // The leaf's rim, a thin stroke, may still reach there.
  EXPECT_LT(drawnUnderCard, uncovered / 10);
  card->hide();
  ASSERT_TRUE(frames.step(clock, 1));
  EXPECT_GT(figureOnScreen(), onScreen * 9 / 10);
}

// Whatever the frames draw (the pieces alone or the whole figure, as the figure starts to speak or
// stops, or after the window was resized), once a frame is shown the screen shows all of it: every
// pixel it changed was repainted.
RC_GTEST_PROP(MascotViewProperty, OnceShownAFrameIsOnTheScreenWhole, ()) {
  const auto state = *rc::gen::element(MascotState::christmas, MascotState::rain, MascotState::halloween,
                                       MascotState::valentine);
  const bool overlay = *rc::gen::arbitrary<bool>();
  enum class Step { frames, speaking, resize };
  const auto steps = *rc::gen::container<std::vector<std::pair<Step, int>>>(
      10, rc::gen::pair(rc::gen::weightedElement<Step>({{6, Step::frames}, {1, Step::speaking}, {1, Step::resize}}),
                        rc::gen::inRange(1, 4)));
  MascotWindow shown(state, overlay);
  QWidget& window = shown.window;
  IxaMascotWidget* mascot = shown.mascot;
  window.setStyleSheet(QStringLiteral("background: #F4F6F8;"));
  RC_ASSERT(shown.showSettled());
  VirtualFrames& frames = shown.frames;
  FrameClock* clock = FrameClock::of(mascot);
  // Looks on each tick right after the view's, which shows the frames finished since.
  int looks = 0, whole = 0;
  QObject probe;
  clock->attach(&probe, [&] {
    if (const auto looked = screenAndPainted(window, mascot)) {
      ++looks;
      whole += looked->first == looked->second;
    }
    return FrameClock::Pace::calmFrames;
  });
  bool speaking = false;
  for (const auto& [step, count] : steps) {
    if (step == Step::speaking) mascot->setSpeaking(speaking = !speaking);
    if (step == Step::resize) window.resize(window.width() + 8 * count, window.height());
    RC_ASSERT(frames.step(clock, count));
  }
  clock->detach(&probe);
  RC_ASSERT(looks > 0);
  RC_ASSERT(whole == looks);
}

// A frame asked for between ticks (the figure starts to speak) takes the one finished before, not
// yet shown, to start; a tick that shows that one repaints where it changed, and when the end of
// the speaking frame comes before that repaint, the repaint still shows the frame its tick showed:
// the screen never holds the speaking figure in only the boxes where the flakes moved.
TEST(MascotViewTest, AFrameTakenBetweenTicksIsNotPaintedBeforeATickShowsIt) {
  MascotWindow shown(MascotState::christmas, false);
  QWidget& window = shown.window;
  IxaMascotWidget* mascot = shown.mascot;
  window.setStyleSheet(QStringLiteral("background: #F4F6F8;"));
  ASSERT_TRUE(shown.showSettled());
  FrameClock* clock = FrameClock::of(mascot);
  // The flakes' next frame is drawn, to be shown on the next tick.
  ASSERT_TRUE(shown.frames.step(clock));
  {
    HeldFrameThread held;
    mascot->setSpeaking(true);
    // Shows the flakes' frame; the next one waits for the speaking figure's.
    ASSERT_TRUE(clock->step());
    ASSERT_TRUE(held.release());
  }
  // The speaking frame's end, which takes it to start the next, comes before the repaint.
  QCoreApplication::sendPostedEvents(mascot, QEvent::MetaCall);
  const auto looked = screenAndPainted(window, mascot);
  ASSERT_TRUE(looked);
  EXPECT_EQ(looked->first, looked->second);
}

// A figure at rest alone in its window needs the rest frames only: the clock sleeps from one to the next.
TEST(MascotViewTest, AtRestTheClockSleepsFromOneRestFrameToTheNext) {
  QWidget window;
  auto* mascot = new IxaMascotWidget(MascotState::idle, 120, &window);
  mascot->setPortalBg(QStringLiteral("none"));
  window.resize(160, 160);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  VirtualFrames frames;
  FrameClock* clock = FrameClock::of(mascot);
  QObject probe;
  std::vector<int> sleeps;
  clock->attach(&probe, [&] {
    sleeps.push_back(clock->framesElapsed());
    return FrameClock::Pace::restFrames;
  });
  ASSERT_TRUE(frames.step(clock, 12));
  clock->detach(&probe);
  // After the first few, which follow the first frames; now and then the figure's turn or a blink
  // asks for more frames between.
  EXPECT_GE(std::count(sleeps.begin() + 4, sleeps.end(), FrameClock::kRestEvery), 4);
}

TEST(MascotViewTest, SettingWhatTheFigureAlreadyShowsDrawsNoFrame) {
  QWidget window;
  auto* mascot = new IxaMascotWidget(MascotState::idle, 120, &window);
  mascot->setPortalBg(QStringLiteral("none"));
  window.resize(160, 160);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  VirtualFrames frames;
  ASSERT_TRUE(frames.step(FrameClock::of(mascot), kSettlingTicks));
  // A view refreshed from its state on every tick sets the same values again.
  QObject refresh;
  FrameClock::of(mascot)->attach(&refresh, [mascot] {
    mascot->setState(MascotState::idle);
    mascot->setSpeaking(false);
    mascot->setListening(false);
    mascot->setThinking(false);
    mascot->setAudioLevel(0);
    return FrameClock::Pace::calmFrames;
  });
  RestFrameCounter clock(FrameClock::of(mascot));
  PaintCounter figure;
  mascot->installEventFilter(&figure);
  ASSERT_TRUE(clock.countTicks(24));
  EXPECT_LE(figure.paints, clock.restFrames + 1);
}

// Frames repaint only where they differ from the one before; the screen still shows the whole
// current frame.
TEST(MascotViewTest, RepaintingOnlyWhatChangedShowsTheWholeCurrentFrame) {
  QWidget window;
  window.setStyleSheet(QStringLiteral("background: #F4F6F8;"));
  auto* mascot = new IxaMascotWidget(MascotState::idle, 160, &window);
  mascot->move(10, 10);
  window.resize(220, 220);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  PaintCounter figure;
  mascot->installEventFilter(&figure);
  mascot->setSpeaking(true);
  // Pictures taken on a tick right after the figure's own, once a few frames repainted only part of
  // it: every frame taken so far has asked for its repaint, and none is taken before the pictures.
  FrameClock* clock = FrameClock::of(mascot);
  std::optional<std::pair<QImage, QImage>> shownAndCurrent;
  QObject probe;
  clock->attach(&probe, [&] {
    if (figure.partial < 3 || shownAndCurrent) return FrameClock::Pace::calmFrames;
    shownAndCurrent = screenAndPainted(window, mascot);
    return FrameClock::Pace::calmFrames;
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownAndCurrent.has_value(); }, kHangBoundMs));
  clock->detach(&probe);
  EXPECT_EQ(shownAndCurrent->first, shownAndCurrent->second);
}

TEST(MascotViewTest, BoxFollowsTheFormAndRendersAFigure) {
  IxaMascotWidget mascot(MascotState::speaking, 200);
  EXPECT_EQ(mascot.size(), QSize(232, 241));  // room below the canvas for the floor's front
  mascot.setCompact(true);
  EXPECT_EQ(mascot.size(), QSize(248, 252));
  mascot.setCompact(false);
  const QImage shot = mascot.grab().toImage();
  const QString dir = QDir::temp().filePath(QStringLiteral("ixa_mascot_shots"));
  QDir().mkpath(dir);
  shot.save(dir + QStringLiteral("/speaking.png"));
  EXPECT_GT(qAlpha(shot.pixel(shot.width() / 2, shot.height() / 2)), 0);
}

TEST(MascotViewTest, APendingLocalActionLeansTheFigure) {
  IxaMascotWidget mascot(MascotState::idle, 200);
  const QImage upright = mascot.grab().toImage();
  IxaAgentService::hasPendingLocalAction = true;
  const QImage leaning = mascot.grab().toImage();
  IxaAgentService::hasPendingLocalAction = false;
  EXPECT_NE(upright, leaning);
  EXPECT_EQ(mascot.grab().toImage(), upright);
}

// In dark mode the halo and the stage's floor are copied when drawn again over the same pixels.
TEST(MascotViewTest, AFrameDrawnAgainInDarkModeEqualsTheFirst) {
  ProfileService::instance().setDarkMode(true);
  for (const MascotState state : {MascotState::idle, MascotState::warning, MascotState::halloween}) {
    IxaMascotWidget mascot(state, 200);
    const QImage first = mascot.grab().toImage();
    EXPECT_EQ(mascot.grab().toImage(), first) << mascotStateName(state).toStdString();
    EXPECT_EQ(IxaMascotWidget(state, 200).grab().toImage(), first) << mascotStateName(state).toStdString();
  }
  ProfileService::instance().resetForTests();
}

TEST(MascotEyeThemeTest, SetterClampsBrightnessAndKeepsABlankExpression) {
  IxaMascotWidget::setAgentEyeTheme(0xFF112233, 1.2, QStringLiteral("  Calm "));
  EXPECT_EQ(IxaMascotWidget::agentEyeExpression(), QStringLiteral("calm"));
  IxaMascotWidget::setAgentEyeTheme(std::nullopt, 5.0, QStringLiteral("   "));
  EXPECT_EQ(IxaMascotWidget::agentEyeColor(), std::nullopt);
  EXPECT_EQ(IxaMascotWidget::agentEyeBrightness(), 2.0);
  EXPECT_EQ(IxaMascotWidget::agentEyeExpression(), QStringLiteral("calm"));
  IxaMascotWidget::setAgentEyeTheme(std::nullopt, 0.1, QStringLiteral("bean"));
  EXPECT_EQ(IxaMascotWidget::agentEyeBrightness(), 0.5);
  IxaMascotWidget::setAgentEyeTheme(std::nullopt, 1.0, QStringLiteral("bean"));
}

TEST(MascotEyeThemeTest, TheCompanyThemeReachesEveryMascotAndTheSetterWritesIt) {
  // The team service applies the company's eyes to the shared theme.
  AgentEyeTheme::set(QColor(0xF4, 0x72, 0xB6), 1.4, QStringLiteral("happy"));
  EXPECT_EQ(IxaMascotWidget::agentEyeColor(), std::optional<quint32>(0xFFF472B6));
  EXPECT_DOUBLE_EQ(IxaMascotWidget::agentEyeBrightness(), 1.4);
  EXPECT_EQ(IxaMascotWidget::agentEyeExpression(), QStringLiteral("happy"));
  const quint64 revision = AgentEyeTheme::revision();
  IxaMascotWidget::setAgentEyeTheme(0xFF112233, 1.0, QStringLiteral("bean"));
  EXPECT_EQ(AgentEyeTheme::color(), QColor(0x11, 0x22, 0x33));
  EXPECT_GT(AgentEyeTheme::revision(), revision);
  AgentEyeTheme::resetForTests();
  EXPECT_EQ(IxaMascotWidget::agentEyeExpression(), QStringLiteral("bean"));
}

TEST(AudioWaveformTest, AmplitudeFollowsTheModeAndWavesArePinnedAtBothEnds) {
  EXPECT_DOUBLE_EQ(AudioWaveformWidget::amplitude(false, false, 0.7, 1), 6);
  EXPECT_DOUBLE_EQ(AudioWaveformWidget::amplitude(true, true, 1, 1), 34);
  EXPECT_DOUBLE_EQ(AudioWaveformWidget::amplitude(false, true, 0, 0), 14);
  EXPECT_DOUBLE_EQ(AudioWaveformWidget::amplitude(false, true, 0, M_PI / 4), 26);

  const QPainterPath wave = AudioWaveformWidget::wavePath(360, 24, 39.1, 2.6, 1.3);
  EXPECT_EQ(wave.elementCount(), 181);
  EXPECT_NEAR(wave.elementAt(0).y, 24, 1e-9);
  EXPECT_NEAR(wave.elementAt(180).y, 24, 1e-9);
}

}  // namespace
