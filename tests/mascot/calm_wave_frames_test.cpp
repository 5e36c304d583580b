#include "widgets/mascot/audio_waveform_widget.h"
#include "widgets/mascot/calm_wave_frames.h"
#include "support/hang_bound.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr QSizeF kStrip(360, 48);

// A backdrop whose every row has its own colour, so rows put back in the wrong place show.
QImage stripedBackdrop(double ratio) {
  QImage backdrop = transparentDevicePixels(kStrip.toSize(), ratio);
  for (int y = 0; y < backdrop.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(backdrop.scanLine(y));
    std::fill(row, row + backdrop.width(), qRgba(y * 2, 200 - y, 90, 255));
  }
  return backdrop;
}

TEST(CalmWaveFramesTest, AKeptFrameOverItsBackdropEqualsAFreshFrameAtItsStep) {
  for (const double ratio : {1.0, 1.5, 2.0}) {
    const QImage backdrop = stripedBackdrop(ratio);
    const QRect rows = AudioWaveformWidget::calmRows(kStrip, ratio);
    CalmWaveFrames kept;
    kept.follow(backdrop.cacheKey());
    QImage fresh;
    for (int step = 0; step < CalmWaveFrames::kSteps; ++step) {
      const double phase = CalmWaveFrames::phaseOf(step);
      AudioWaveformWidget::drawFrame(fresh, backdrop, kStrip, AudioWaveformWidget::amplitude(false, false, 0, 0),
                                     false, phase);
      kept.keep(step, backdrop.cacheKey(), AudioWaveformWidget::calmCoverage(kStrip, ratio, phase));
      // Shown as the view shows it: the kept waves over the backdrop's rows.
      QImage shown = backdrop.copy(rows);
      AudioWaveformWidget::blendCalmWaves(shown, 0, kept.find(step, backdrop.cacheKey()));
      ASSERT_EQ(shown, fresh.copy(rows)) << "ratio " << ratio << " step " << step;
      ASSERT_EQ(backdrop.copy(0, 0, backdrop.width(), rows.top()), fresh.copy(0, 0, fresh.width(), rows.top()));
    }
    // A byte a pixel.
    EXPECT_EQ(kept.bytes(), qsizetype(CalmWaveFrames::kSteps) * rows.height() * ((rows.width() + 3) / 4 * 4));
  }
}

// The calm waves show a step on each frame of their pace, the pace their motion needs: from one
// shown frame to the next the crests travel at most two pixels along the desktop's strip or a
// narrower one, and on any strip either that holds or they show on every frame.
TEST(CalmWaveFramesTest, BetweenShownFramesTheCalmWavesMoveLittleOrShowOnEveryFrame) {
  // The calm waves' cycles across the strip.
  constexpr double kCycles[] = {2.2, 2.6};
  constexpr double kTwoPi = 2 * std::numbers::pi;
  for (const double width : {16.0, 120.0, 240.0, 360.0, 1200.0}) {
    const FrameSchedule::Pace pace = FrameSchedule::paceForMotion(AudioWaveformWidget::calmStepPerFrame(width));
    const int every = FrameSchedule::framesPer(pace);
    double farthest = 0;
    for (quint64 frame = 1000; frame < 1000 + 3 * CalmWaveFrames::kSteps; frame += quint64(every)) {
      const double from = CalmWaveFrames::phaseOf(CalmWaveFrames::stepAt(frame));
      const double to = CalmWaveFrames::phaseOf(CalmWaveFrames::stepAt(frame + quint64(every)));
      const double turned = std::fmod(to - from + kTwoPi, kTwoPi);
      // The steps follow the clock's phase.
      ASSERT_NEAR(turned, std::fmod(AudioWaveformWidget::phaseAt(frame + quint64(every)) -
                                        AudioWaveformWidget::phaseAt(frame), kTwoPi), 1e-9);
      for (const double cycles : kCycles) farthest = std::max(farthest, turned * width / (kTwoPi * cycles));
    }
    if (width <= 360) {
      EXPECT_LE(farthest, FrameSchedule::kMaxStep) << width;
    }
    EXPECT_TRUE(farthest <= FrameSchedule::kMaxStep || pace == FrameSchedule::Pace::everyFrame) << width;
  }
  EXPECT_EQ(FrameSchedule::paceForMotion(AudioWaveformWidget::calmStepPerFrame(360)), FrameSchedule::Pace::everyFrame);
}

TEST(CalmWaveFramesTest, ANewBackdropDropsTheKeptFramesAndALateFrameOverTheOldOneIsNotKept) {
  const QImage before = stripedBackdrop(1), after = stripedBackdrop(1);
  CalmWaveFrames kept;
  kept.follow(before.cacheKey());
  kept.keep(3, before.cacheKey(), AudioWaveformWidget::calmCoverage(kStrip, 1, 0));
  ASSERT_FALSE(kept.find(3, before.cacheKey()).isNull());
  EXPECT_TRUE(kept.find(3, after.cacheKey()).isNull());
  kept.keep(4, before.cacheKey(), AudioWaveformWidget::calmCoverage(kStrip, 1, 0));
  EXPECT_TRUE(kept.find(4, after.cacheKey()).isNull());
  EXPECT_EQ(kept.bytes(), 0);
}

// A strip shown in `window` over #102030.
AudioWaveformWidget* shownStrip(QWidget& window) {
  window.setStyleSheet(QStringLiteral("background: #102030;"));
  auto* waveform = new AudioWaveformWidget(kStrip.width(), kStrip.height(), &window);
  window.resize(380, 60);
  window.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  return waveform;
}

// The view: after a cycle the calm frames are kept; a new backdrop shows at once, and listening
// draws its own waves instead of the kept calm ones.
TEST(CalmWaveFramesTest, TheViewShowsANewBackdropAtOnceAndListeningDrawsFreshWaves) {
  QWidget window;
  AudioWaveformWidget* waveform = shownStrip(window);
  // A whole calm cycle, however long the machine takes to draw it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return waveform->keptCalmBytes() > 0; }, kHangBoundMs));
  const double ratio = waveform->devicePixelRatioF();
  const QRect rows = AudioWaveformWidget::calmRows(kStrip, ratio);
  EXPECT_LE(waveform->keptCalmBytes(), qsizetype(CalmWaveFrames::kSteps) * rows.height() * ((rows.width() + 3) / 4 * 4));

  // Inside the calm rows, clear of the waves (they are pinned to the baseline at the ends).
  const QPoint besideWaves(1, int(rows.top() / ratio) + 1);
  EXPECT_EQ(waveform->grab().toImage().pixelColor(besideWaves), QColor(0x10, 0x20, 0x30));
  window.setStyleSheet(QStringLiteral("background: #F0E0D0;"));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return waveform->grab().toImage().pixelColor(besideWaves) == QColor(0xF0, 0xE0, 0xD0); }, kHangBoundMs));

  waveform->setListening(true);
  waveform->setLevel(1);
  const auto beyondCalmRows = [&] {
    const QImage listening = waveform->grab().toImage();
    for (int x = 0; x < listening.width(); ++x)
      if (listening.pixelColor(x, 2) != QColor(0xF0, 0xE0, 0xD0)) return true;
    return false;
  };
  EXPECT_TRUE(QTest::qWaitFor(beyondCalmRows, kHangBoundMs));
}

// Hidden, the strip keeps no frames; shown again, it keeps them anew and shows its waves over
// what lies behind it.
TEST(CalmWaveFramesTest, AHiddenViewLetsGoOfItsFramesAndKeepsThemAgainWhenShown) {
  QWidget window;
  AudioWaveformWidget* waveform = shownStrip(window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return waveform->keptCalmBytes() > 0; }, kHangBoundMs));

  waveform->hide();
  EXPECT_EQ(waveform->keptCalmBytes(), 0);

  waveform->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return waveform->keptCalmBytes() > 0; }, kHangBoundMs));
  const QRect rows = AudioWaveformWidget::calmRows(kStrip, waveform->devicePixelRatioF());
  const QPoint besideWaves(1, int(rows.top() / waveform->devicePixelRatioF()) + 1);
  EXPECT_EQ(waveform->grab().toImage().pixelColor(besideWaves), QColor(0x10, 0x20, 0x30));
}

}  // namespace
