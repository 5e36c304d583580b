#pragma once
// Frame clocks on virtual time while a VirtualFrames lives: a tick comes only when the test steps a
// clock, and each tick's repaint and the frames it asked for are done before the next, so what a
// test counts of ticks, frames and paints never depends on the machine's speed.
#include "core/clock.h"
#include "support/hang_bound.h"
#include "widgets/common/frame_clock.h"
#include "widgets/common/frame_thread.h"

#include <QCoreApplication>
#include <QRunnable>
#include <QTest>
#include <atomic>
#include <memory>

// Returns once every frame started before has been drawn and what its end posted is delivered.
inline bool drainFrames() {
  class Marker : public QRunnable {
   public:
    Marker() { setAutoDelete(false); }
    void run() override { ran = true; }
    std::atomic<bool> ran = false;
  };
  // Outlives the pool's last touch of it.
  static Marker marker;
  marker.ran = false;
  FrameThread::instance().start(&marker);
  const bool drawn = QTest::qWaitFor([] { return marker.ran.load(); }, kHangBoundMs);
  QCoreApplication::sendPostedEvents();
  return drawn;
}

class VirtualFrames {
 public:
  // `wall`, when given, is the application's clock: it moves on with the frames, for views that
  // read the time from it.
  explicit VirtualFrames(std::shared_ptr<FixedClock> wall = nullptr)
      : _wall(std::move(wall)), _before(FrameClock::setVirtualTime(true)) {}
  ~VirtualFrames() { FrameClock::setVirtualTime(_before); }
  VirtualFrames(const VirtualFrames&) = delete;
  VirtualFrames& operator=(const VirtualFrames&) = delete;

  // Runs `clock`'s next `ticks`, each time delivering the repaints the tick asked for and waiting
  // until the frames it started are drawn; false when the clock is stopped.
  bool step(FrameClock* clock, int ticks = 1) {
    for (int i = 0; i < ticks; ++i) {
      if (_wall) _wall->advance(qint64(clock->schedule().framesToNext()) * FrameClock::kFrameMs);
      if (!clock->step()) return false;
      QCoreApplication::sendPostedEvents();
      if (!drainFrames()) return false;
    }
    return true;
  }

 private:
  std::shared_ptr<FixedClock> _wall;
  bool _before;
};
