#include "widgets/common/pooled_frames.h"
#include "support/hang_bound.h"
#include "support/virtual_frames.h"
#include "widgets/common/frame_thread.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <mutex>
#include <vector>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

namespace {

// A frame filled with `colour`, counted when drawn; `gate`, when given, holds the drawing until set.
// Like a view's drawing, it draws into the image it is given once that has the frame's size.
PooledFrames::Draw filled(QColor colour, std::atomic<int>& drawn, const std::atomic<bool>* gate = nullptr) {
  return [colour, &drawn, gate](QImage& target) -> std::optional<QRegion> {
    while (gate && !*gate) QThread::yieldCurrentThread();
    if (target.size() != QSize(4, 4)) target = QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
    target.fill(colour);
    ++drawn;
    return std::nullopt;
  };
}

// The frames' thread waits `linger` for frames while this lives.
class Linger {
 public:
  explicit Linger(std::chrono::milliseconds linger) : _before(FrameThread::instance().setLinger(linger)) {}
  ~Linger() { FrameThread::instance().setLinger(_before); }

 private:
  std::chrono::milliseconds _before;
};

TEST(PooledFramesTest, DifferingPixelsBoundEveryPixelThatDiffers) {
  QImage shown(40, 30, QImage::Format_ARGB32_Premultiplied);
  shown.fill(Qt::white);
  struct Case {
    std::vector<QPoint> changed;
    QRect expected;
  };
  const Case cases[] = {{{}, QRect()},
                        {{{0, 0}}, QRect(0, 0, 1, 1)},
                        {{{39, 29}}, QRect(39, 29, 1, 1)},
                        {{{30, 2}, {5, 20}, {17, 9}}, QRect(QPoint(5, 2), QPoint(30, 20))},
                        {{{12, 4}, {3, 25}, {36, 25}}, QRect(QPoint(3, 4), QPoint(36, 25))}};
  for (const Case& c : cases) {
    QImage drawn = shown.copy();
    for (const QPoint& at : c.changed) drawn.setPixel(at, 0xFF000001);
    EXPECT_EQ(PooledFrames::differingPixels(drawn, shown), c.expected);
  }
  // Frames that cannot be compared differ everywhere.
  const QImage larger(41, 30, QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(PooledFrames::differingPixels(larger, shown), larger.rect());
  EXPECT_EQ(PooledFrames::differingPixels(shown, QImage()), shown.rect());
  QImage sharper = shown.copy();
  sharper.setDevicePixelRatio(2);
  EXPECT_EQ(PooledFrames::differingPixels(sharper, shown), sharper.rect());
}

// Whatever the frame's size and wherever its pixels changed, the rectangle found is the smallest
// that holds every changed pixel.
TEST(PooledFramesTest, DifferingPixelsAreTheBoundsOfTheChangedPixels) {
  const bool held = rc::check("the bounds of the changed pixels", [] {
    const int width = *rc::gen::inRange(1, 70);
    const int height = *rc::gen::inRange(1, 40);
    const auto changed = *rc::gen::container<std::vector<std::pair<int, int>>>(
        rc::gen::pair(rc::gen::inRange(0, width), rc::gen::inRange(0, height)));
    QImage shown(width, height, QImage::Format_ARGB32_Premultiplied);
    shown.fill(0xFF102030);
    QImage drawn = shown.copy();
    QRect bounds;
    for (const auto& [x, y] : changed) {
      drawn.setPixel(x, y, 0xFF102031);
      bounds |= QRect(x, y, 1, 1);
    }
    RC_ASSERT(PooledFrames::differingPixels(drawn, shown) == bounds);
  });
  EXPECT_TRUE(held);
}

TEST(PooledFramesTest, AFinishedFrameIsTakenAndShownOnTheNextTickOnly) {
  QObject owner;
  int shown = 0;
  PooledFrames frames(&owner, [&] { ++shown; });
  std::atomic<int> drawn = 0;
  frames.request([&] { return filled(Qt::red, drawn); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return drawn == 1; }, kHangBoundMs));
  // Nothing waits for it: the owner's thread is not woken, the tick takes it.
  ASSERT_TRUE(drainFrames());
  EXPECT_TRUE(frames.frame().isNull());
  EXPECT_EQ(shown, 0);
  frames.showFinished();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(frames.frame().pixelColor(0, 0), QColor(Qt::red));
  frames.showFinished();
  EXPECT_EQ(shown, 1);
}

// A frame asked for between ticks takes the one finished before, to draw into the image that one
// left; the view still paints the frame its last tick showed, whole, until the next tick shows another.
TEST(PooledFramesTest, AFrameTakenBetweenTicksIsPaintedFromTheNextTickOnly) {
  QObject owner;
  PooledFrames frames(&owner, [] {});
  std::atomic<int> drawn = 0;
  frames.request([&] { return filled(Qt::red, drawn); });
  ASSERT_TRUE(drainFrames());
  frames.showFinished();
  frames.request([&] { return filled(Qt::green, drawn); });
  ASSERT_TRUE(drainFrames());
  frames.request([&] { return filled(Qt::blue, drawn); });
  ASSERT_TRUE(drainFrames());
  ASSERT_EQ(drawn, 3);
  EXPECT_EQ(frames.frame().pixelColor(0, 0), QColor(Qt::red));
  frames.showFinished();
  EXPECT_EQ(frames.frame().pixelColor(0, 0), QColor(Qt::blue));
}

// A frame asked for while one is drawn is started when that one ends, without waiting for a tick;
// of several asked for meanwhile only the last is drawn.
TEST(PooledFramesTest, AFrameAskedForMeanwhileFollowsWithoutATick) {
  QObject owner;
  int shown = 0;
  PooledFrames frames(&owner, [&] { ++shown; });
  std::atomic<int> drawn = 0;
  std::atomic<bool> gate = false;
  frames.request([&] { return filled(Qt::red, drawn, &gate); });
  frames.request([&] { return filled(Qt::green, drawn); });
  frames.request([&] { return filled(Qt::blue, drawn); });
  gate = true;
  ASSERT_TRUE(QTest::qWaitFor([&] { return drawn == 2; }, kHangBoundMs));
  ASSERT_TRUE(drainFrames());
  EXPECT_EQ(drawn, 2);
  frames.showFinished();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(frames.frame().pixelColor(0, 0), QColor(Qt::blue));
}

// Every view's frames are drawn on the one frames' thread, also after it went back to the pool
// for want of frames.
TEST(PooledFramesTest, FramesOfSeveralViewsAreDrawnOnOneThread) {
  QObject firstOwner, secondOwner;
  PooledFrames first(&firstOwner, [] {}), second(&secondOwner, [] {});
  std::mutex mutex;
  std::vector<QThread*> threads;
  std::atomic<int> drawn = 0;
  auto recorded = [&]() -> PooledFrames::Draw {
    return [&](QImage&) -> std::optional<QRegion> {
      const std::lock_guard lock(mutex);
      threads.push_back(QThread::currentThread());
      ++drawn;
      return std::nullopt;
    };
  };
  const std::chrono::milliseconds held(kHangBoundMs);
  const Linger inARow(held);
  for (int round = 0; round < 6; ++round) {
    first.request(recorded);
    second.request(recorded);
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn == 2 * (round + 1); }, kHangBoundMs));
    first.showFinished();
    second.showFinished();
    // Now and then a pause longer than the thread waits for frames.
    if (round % 3 == 2) {
      const Linger paused(std::chrono::milliseconds(0));
      ASSERT_TRUE(QTest::qWaitFor([] { return !FrameThread::instance().holdsThread(); }, kHangBoundMs));
    }
  }
  const std::lock_guard lock(mutex);
  ASSERT_EQ(threads.size(), 12u);
  // Frames in a row share the thread; after a pause the pool may lend another one.
  for (std::size_t i = 1; i < threads.size(); ++i) {
    if (i % 6 != 0) {
      EXPECT_EQ(threads[i], threads[i - 1]) << "frame " << i;
    }
  }
  EXPECT_NE(threads.front(), QThread::currentThread());
}

// A frame a repaint needs at once is drawn on the frames' thread too, while the caller waits, so
// the buffers a drawing keeps per thread are never kept on the caller's thread as well.
TEST(PooledFramesTest, AFrameDrawnNowIsDrawnOnTheFramesThreadAndShownAtOnce) {
  QObject owner;
  PooledFrames frames(&owner, [] {});
  const Linger inARow{std::chrono::milliseconds(kHangBoundMs)};
  std::atomic<QThread*> pooled = nullptr;
  std::atomic<int> drawn = 0;
  frames.request([&]() -> PooledFrames::Draw {
    return [&](QImage&) -> std::optional<QRegion> {
      pooled = QThread::currentThread();
      ++drawn;
      return std::nullopt;
    };
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return drawn == 1; }, kHangBoundMs));
  QThread* now = nullptr;
  frames.drawNow([&, fill = filled(Qt::green, drawn)](QImage& target) {
    now = QThread::currentThread();
    return fill(target);
  });
  EXPECT_EQ(now, pooled.load());
  EXPECT_NE(now, QThread::currentThread());
  EXPECT_EQ(frames.frame().pixelColor(0, 0), QColor(Qt::green));
}

// Whatever the frames change (a box, telling it or leaving it to be found, or the whole image at
// another size) and whenever the view lets go of its images: a drawing that brings only the stale
// pixels of its image up to the last frame, then paints its change, makes the whole frame.
RC_GTEST_PROP(PooledFramesProperty, ADrawingThatMendsOnlyTheStalePixelsMakesTheWholeFrame, ()) {
  enum class Step { box, toldBox, resize, drop };
  const auto steps = *rc::gen::container<std::vector<Step>>(
      *rc::gen::inRange(1, 12),
      rc::gen::weightedElement<Step>({{4, Step::box}, {4, Step::toldBox}, {1, Step::resize}, {1, Step::drop}}));
  QObject owner;
  PooledFrames frames(&owner, [](const QRegion&) {});
  QImage last;
  for (const Step step : steps) {
    if (step == Step::drop) {
      frames.drop();
      last = QImage();
      continue;
    }
    const QRgb colour = *rc::gen::arbitrary<QRgb>() | 0xFF000000;
    QImage expected;
    if (step == Step::resize || last.isNull()) {
      expected = QImage(*rc::gen::inRange(1, 24), *rc::gen::inRange(1, 24), QImage::Format_ARGB32_Premultiplied);
      expected.fill(colour);
    } else {
      expected = last.copy();
      const QRect box(*rc::gen::inRange(0, 24), *rc::gen::inRange(0, 24), *rc::gen::inRange(1, 8), *rc::gen::inRange(1, 8));
      for (const QPoint& at : {box.topLeft(), box.bottomRight()}) {
        if (expected.rect().contains(at)) expected.setPixel(at, colour);
      }
    }
    const QRegion changed = QRegion(PooledFrames::differingPixels(expected, last));
    frames.drawNow([&](QImage& target) -> std::optional<QRegion> {
      if (target.size() != expected.size()) {
        target = expected.copy();
        return std::nullopt;
      }
      for (const QRect& rect : frames.staleInTarget() | changed) {
        for (int row = rect.top(); row <= rect.bottom(); ++row) {
          for (int column = rect.left(); column <= rect.right(); ++column) {
            target.setPixel(column, row, expected.pixel(column, row));
          }
        }
      }
      return step == Step::toldBox ? std::optional(changed) : std::nullopt;
    });
    RC_ASSERT(frames.frame() == expected);
    last = expected;
  }
}

}  // namespace
