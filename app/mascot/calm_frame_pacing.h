#pragma once
// Which of the clock's calm frames a figure at rest draws. While the figure and its eyelids move
// less than about two pixels from one drawn frame to the next with every other calm frame left
// out (idling, hidden in its leaf, the slower reaction scenes), every other one is enough, except
// while a local action leans it forward. A figure alone, with no stage, prop or scene moving
// around it, that moves less than a pixel with every other rest frame left out draws about five
// frames a second. Faster scenes and blinks keep each calm frame. A reaction's spring settling
// keeps each tick only while it moves that far in two.
#include "mascot/mascot_painter_fields.h"

#include <QSizeF>
#include <optional>

class CalmFramePacing {
 public:
  // The most a sample of the figure's outline or an eyelid may move between drawn frames, canvas pixels.
  static constexpr double kMaxStep = 2.0;
  // The same for a figure alone drawn on still frames only: its slow loop steps at half the rest
  // frames' rate, so each step stays under half as far.
  static constexpr double kStillStep = 1.0;

  // The clock's calm frames by how many of them a figure at rest may leave out around them: every
  // other calm frame is a rest frame, every other rest frame a still frame.
  enum class CalmFrame { calm, rest, still };
  // The kind of the `index`th calm frame, counted from a still frame (the 0th).
  static CalmFrame calmFrameAt(int index) {
    return index % 4 == 0 ? CalmFrame::still : index % 2 == 0 ? CalmFrame::rest : CalmFrame::calm;
  }

  // `calmFrameSec` is the time from one of the clock's calm frames to the next.
  explicit CalmFramePacing(double calmFrameSec) : _calmFrameSec(calmFrameSec) {}

  // For a calm frame of a figure at rest with these fields (their time the frame's), drawn on a
  // canvas of `canvas` logical pixels: whether it is drawn. A calm frame may be left out for the
  // rest frame after it, a rest frame for the still frame after it (a figure alone only); a still
  // frame is always drawn, so every view at rest draws on the same ones.
  bool drawsCalmFrame(const MascotPainterFields& fields, QSizeF canvas, CalmFrame frame);
  // A frame was asked for with these fields (their time the frame's), calm or not.
  void drew(const MascotPainterFields& fields);
  // Whether the calm frame after the one at `fields.time` would be left out, with the figure as
  // `fields` has it: the clock's rest frames are enough for it until then.
  bool restFramesSuffice(MascotPainterFields fields, QSizeF canvas) const;
  // For a tick of a figure whose own motion eases (a reaction's spring settling) while nothing
  // from outside moves it, given the fields of the frame the next tick would draw: whether this
  // tick's frame is drawn. Left out only where the step it leaves out, shown with the next, stays
  // under kMaxStep and the leaf keeps its shape; never two in a row.
  bool drawsEasingFrame(const MascotPainterFields& next, QSizeF canvas);

  // How far the figure's outline and eyelids move, at most, from the frame at `from` to the one at `to`.
  static double largestStep(MascotPainterFields fields, QSizeF canvas, double from, double to);
  // The same between two frames drawn with these fields.
  static double largestStep(const MascotPainterFields& from, const MascotPainterFields& to, QSizeF canvas);

 private:
  // Whether a calm frame with these fields (their time the frame's) may be left out after the
  // last one drawn, its step shown with the frame `untilShown` seconds later, under `maxStep`.
  bool mayLeaveOut(const MascotPainterFields& fields, QSizeF canvas, double untilShown, double maxStep) const;

  double _calmFrameSec;
  // The last frame asked for; none before the first.
  std::optional<MascotPainterFields> _drawn;
  bool _leftOut = false;
};
