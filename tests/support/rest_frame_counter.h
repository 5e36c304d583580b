#pragma once
// Listens on a frame clock as a calm view would and counts its ticks and its rest frames.
#include "support/hang_bound.h"
#include "widgets/common/frame_clock.h"

#include <QObject>
#include <QPointer>
#include <QTest>

class RestFrameCounter {
 public:
  explicit RestFrameCounter(FrameClock* clock) : _clock(clock) {
    clock->attach(&_listener, [this] {
      ++ticks;
      if (_clock->isRestFrame()) ++restFrames;
      return FrameClock::Pace::calmFrames;
    });
  }
  ~RestFrameCounter() { stop(); }

  // Counts until `count` ticks have come (bounded only against a hang), then stops.
  bool countTicks(int count) {
    const bool reached = QTest::qWaitFor([&] { return ticks >= count; }, kHangBoundMs);
    stop();
    return reached;
  }

  int ticks = 0, restFrames = 0;

 private:
  void stop() {
    if (_clock) _clock->detach(&_listener);
  }
  QPointer<FrameClock> _clock;
  QObject _listener;
};
