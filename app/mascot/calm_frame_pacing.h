#pragma once
// Which of the clock's calm frames a figure at rest draws. While the figure moves less than about
// two pixels from one drawn frame to the next with every other calm frame left out (idling, hidden
// in its leaf, the slower reaction scenes), every other one is enough, except while its eyes open or
// close or a local action leans it forward. Faster scenes keep each calm frame.
#include "mascot/mascot_painter_fields.h"

#include <QSizeF>
#include <optional>

class CalmFramePacing {
 public:
  // The most a sample of the figure's outline may move between drawn frames, canvas pixels.
  static constexpr double kMaxStep = 2.0;

  // For a calm frame of a figure at rest with these fields (their time the frame's), drawn on a
  // canvas of `canvas` logical pixels: whether it is drawn. Only an `optional` one (the clock's
  // calm frames between its rest frames) may be left out, so every view at rest draws on the same ones.
  bool drawsCalmFrame(const MascotPainterFields& fields, QSizeF canvas, bool optional);
  // A frame was asked for at `time`, calm or not.
  void drew(double time);

  // How far the figure's outline moves, at most, from the frame at `from` to the one at `to`.
  static double largestStep(MascotPainterFields fields, QSizeF canvas, double from, double to);

 private:
  // When the last frame was asked for; none before the first.
  std::optional<double> _drawnTime;
  bool _leftOut = false;
};
