/*
 * Counts the frames of a clock: tick() moves to the frame scheduled last, then told() schedules
 * the next, and hurry() can shorten that wait to one frame.
 */
#include "core/frame_schedule.h"

#include <algorithm>

FrameSchedule::Pace FrameSchedule::paceForMotion(double stepPerFrame) {
  for (const Pace pace : {Pace::restFrames, Pace::calmFrames}) {
    if (stepPerFrame * framesPer(pace) <= kMaxStep) return pace;
  }
  return Pace::everyFrame;
}

void FrameSchedule::tick() {
  _frame += quint64(_framesToNext);
  _framesElapsed = _framesToNext;
}

int FrameSchedule::told(Pace pace) {
  int frames = framesTo(pace);
  if (_pace != Pace::everyFrame) frames = std::min(frames, framesTo(_pace));
  _pace = pace;
  _framesToNext = frames;
  return frames;
}

bool FrameSchedule::hurry() {
  if (_pace == Pace::everyFrame) return false;
  _pace = Pace::everyFrame;
  _framesToNext = 1;
  return true;
}

// At frame 7 calmFrames gives 3 - 1 = 2, landing on 9; at frame 6 it gives 3, never 0.
int FrameSchedule::framesTo(Pace pace) const {
  const int every = framesPer(pace);
  return every - int(_frame % quint64(every));
}
