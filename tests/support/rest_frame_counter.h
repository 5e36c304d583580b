#pragma once
// Listens on a frame clock as a calm view would and counts its ticks and its rest frames, which
// come on virtual time while it lives.
#include "support/virtual_frames.h"
#include "widgets/common/frame_clock.h"

#include <QObject>
#include <QPointer>

class RestFrameCounter {
 public:
  explicit RestFrameCounter(FrameClock* clock, std::shared_ptr<FixedClock> wall = nullptr)
      : _clock(clock), _frames(std::move(wall)) {
    clock->attach(&_listener, [this] {
      ++ticks;
      if (_clock->isRestFrame()) ++restFrames;
      return FrameClock::Pace::calmFrames;
    });
  }
  ~RestFrameCounter() { stop(); }

  // Steps the clock until `count` ticks have come, each shown before the next, then stops.
  bool countTicks(int count) {
    bool stepped = true;
    while (stepped && ticks < count) stepped = _frames.step(_clock);
    stop();
    return stepped;
  }

  int ticks = 0, restFrames = 0;

 private:
  void stop() {
    if (_clock) _clock->detach(&_listener);
  }
  QPointer<FrameClock> _clock;
  VirtualFrames _frames;
  QObject _listener;
};
