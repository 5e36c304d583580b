#pragma once
// The calm waves repeat every cycle of the phase, so their frames at a fixed number of steps per
// cycle are kept the first time each is drawn and shown again on later cycles without drawing.
// What is kept is how much each wave covers of each pixel of the rows the calm waves reach, a byte
// a pixel for both: blended over the backdrop's rows that is the frame, at a third of the memory
// of its colours.
#include "core/frame_schedule.h"

#include <QImage>
#include <QMutex>
#include <array>

class CalmWaveFrames {
 public:
  // The waves repeat every 2 s, a step a frame of the clock: each frame they show the next step,
  // so they move evenly, with one kept frame for each frame of a cycle.
  static constexpr int kCycleMs = 2000;
  static constexpr int kSteps = kCycleMs / FrameSchedule::kFrameMs;

  // The step the clock's `frame` shows, and the phase (radians) a step is drawn at.
  static int stepAt(quint64 frame) { return int(frame % kSteps); }
  static double phaseOf(int step);

  // Drops the kept frames when `backdropKey` (the backdrop image's cache key, new whenever the
  // backdrop is taken again: a move, a resize, a new pixel ratio or theme) is not the one they were
  // drawn over. Owner's thread.
  void follow(qint64 backdropKey);
  // The waves' `coverage` at `step`, drawn for the backdrop `backdropKey`. From any thread; one
  // drawn for a backdrop that was dropped meanwhile is not kept.
  void keep(int step, qint64 backdropKey, QImage coverage);
  // The kept coverage for `step` over `backdropKey`, or a null image. Owner's thread.
  QImage find(int step, qint64 backdropKey);
  // Lets go of the kept frames, for a view that is hidden; a frame in progress is not kept.
  void drop() { follow(0); }
  qsizetype bytes() const;

 private:
  mutable QMutex _mutex;
  qint64 _backdropKey = 0;
  std::array<QImage, kSteps> _rows{};
};
