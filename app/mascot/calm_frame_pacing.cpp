#include "mascot/calm_frame_pacing.h"

#include "mascot/background_scenery_layer.h"
#include "mascot/mascot_pose.h"
#include "mascot/oled_eyes_layer.h"
#include "mascot/painted_pieces.h"
#include "mascot/props/holographic_props_layer.h"
#include "mascot/props/prop_choice.h"
#include "mascot/volumetric_stage_layer.h"

#include <QLineF>
#include <QPainter>
#include <QPointF>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using Eyes = OledEyesLayer;

// The outline's far points (top, bottom, sides, front and back of the leaf) and the eyes, model units.
constexpr double kOutline[][3] = {{0, 1.92, 0},      {0, 0.02, 0},     {-0.62, 0.95, 0}, {0.62, 0.95, 0},
                                  {0, 0.95, 0.6},    {0, 0.95, -0.6},  {-0.264, 1.15, 0.54}, {0.264, 1.15, 0.54}};

// Where a point of the figure's model lands on the canvas in this frame.
QPointF placed(const MascotFramePose& frame, const MascotCamera& camera, QSizeF canvas, double x, double y, double z) {
  const ProjectedPt p = projectPt2D(frame.pose, camera, canvas, x, y, z);
  return {p.x, p.y};
}

// Whether nothing drawn with the figure moves in a frame drawn with these fields: no scene, and no
// prop but one whose pieces are all drawn apart. The stage's moving pieces are drawn apart, under
// the figure as last drawn.
bool isFigureAlone(const MascotPainterFields& fields) {
  return !HolographicPropsLayer::drawsWithFigure(fields) && !BackgroundSceneryLayer::hasScene(fields.state);
}

// The boxes of the shapes `paint` draws on a canvas of `canvas` pixels, in drawing order.
template <typename Paint>
std::vector<QRectF> shapesOf(QSizeF canvas, Paint paint) {
  PaintedPieces shapes(canvas.toSize());
  QPainter painter(&shapes);
  paint(painter);
  painter.end();
  return shapes.bounds();
}

// How far the boxes in `a` move to those in `b`, at most, by their corners; none may come or go.
double boxesStep(const std::vector<QRectF>& a, const std::vector<QRectF>& b) {
  if (a.size() != b.size()) return std::numeric_limits<double>::infinity();
  double largest = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    largest = std::max({largest, QLineF(a[i].topLeft(), b[i].topLeft()).length(),
                        QLineF(a[i].bottomRight(), b[i].bottomRight()).length()});
  }
  return largest;
}

// Whether `a` and `b` differ in nothing but their time.
bool sameButTime(MascotPainterFields a, const MascotPainterFields& b) {
  a.time = b.time;
  return a == b;
}

// The shapes of what the figure wears or holds, drawn with it, in a frame with these fields.
std::vector<QRectF> wornShapes(const MascotPainterFields& fields, QSizeF canvas) {
  const MascotFrame frame{fields, canvas, computeMascotFramePose(fields), {}};
  return shapesOf(canvas, [&](QPainter& painter) {
    HolographicPropsLayer::paintStillShapes(painter, frame);
    if (!HolographicPropsLayer::movesAlone(fields)) HolographicPropsLayer::paintMovingShapes(painter, frame);
  });
}

// How far what is worn moves from the shapes `before` to `after`; where a piece came or went, the
// whole prop's box.
double wornStepBetween(const std::vector<QRectF>& before, const std::vector<QRectF>& after) {
  if (before.size() == after.size()) return boxesStep(before, after);
  auto whole = [](const std::vector<QRectF>& boxes) {
    QRectF box;
    for (const QRectF& b : boxes) box |= b;
    return std::vector<QRectF>{box};
  };
  return boxesStep(whole(before), whole(after));
}

bool wearsAnything(const MascotPainterFields& from, const MascotPainterFields& to) {
  return HolographicPropsLayer::drawsWithFigure(from) || HolographicPropsLayer::drawsWithFigure(to);
}

// How far the figure's outline and its eyelids move from a frame drawn with `from` to one drawn
// with `to`.
double outlineStep(const MascotPainterFields& from, const MascotPainterFields& to, QSizeF canvas) {
  const MascotFramePose before = computeMascotFramePose(from), after = computeMascotFramePose(to);
  const MascotCamera cameraBefore{from.yaw, from.pitch}, cameraAfter{to.yaw, to.pitch};
  double largest = 0;
  auto step = [&](QPointF a, QPointF b) { largest = std::max(largest, std::hypot(b.x() - a.x(), b.y() - a.y())); };
  for (const auto& p : kOutline) {
    step(placed(before, cameraBefore, canvas, p[0], p[1], p[2]), placed(after, cameraAfter, canvas, p[0], p[1], p[2]));
  }
  // The lids as the eyes open or close: the glow's top and bottom, the figure held where it ends.
  auto reach = [](const MascotFramePose& frame) {
    return Eyes::kGlowSpread * Eyes::kEyeHeight * Eyes::openness(frame.eyeOpen);
  };
  for (const double side : {-1.0, 1.0}) {
    for (const double lid : {-1.0, 1.0}) {
      step(placed(after, cameraAfter, canvas, side * Eyes::kEyeX, Eyes::kEyeY + lid * reach(before), Eyes::kEyeZ),
           placed(after, cameraAfter, canvas, side * Eyes::kEyeX, Eyes::kEyeY + lid * reach(after), Eyes::kEyeZ));
    }
  }
  return largest;
}

}  // namespace

template <typename Measure>
std::vector<QRectF> CalmFramePacing::RecentShapes::of(const MascotPainterFields& fields, QSizeF canvas, Measure measure) {
  for (const Measured& seen : _kept) {
    if (seen.canvas == canvas && seen.fields == fields) return seen.boxes;
  }
  Measured measured{fields, canvas, measure()};
  ++_measured;
  if (_kept.size() < kKept) {
    _kept.push_back(std::move(measured));
    return _kept.back().boxes;
  }
  _kept[_next] = std::move(measured);
  return _kept[std::exchange(_next, (_next + 1) % kKept)].boxes;
}

double CalmFramePacing::largestStep(const MascotPainterFields& from, const MascotPainterFields& to, QSizeF canvas) {
  return std::max(outlineStep(from, to, canvas), wornStep(from, to, canvas));
}

double CalmFramePacing::largestStepSeen(const MascotPainterFields& from, const MascotPainterFields& to, QSizeF canvas) {
  const double outline = outlineStep(from, to, canvas);
  if (!wearsAnything(from, to)) return outline;
  auto worn = [&](const MascotPainterFields& fields) {
    return _worn.of(fields, canvas, [&] { return wornShapes(fields, canvas); });
  };
  return std::max(outline, wornStepBetween(worn(from), worn(to)));
}

double CalmFramePacing::wornStep(const MascotPainterFields& from, const MascotPainterFields& to, QSizeF canvas) {
  if (!wearsAnything(from, to)) return 0;
  return wornStepBetween(wornShapes(from, canvas), wornShapes(to, canvas));
}

std::vector<QRectF> CalmFramePacing::apartShapes(const MascotPainterFields& figure, QSizeF canvas, double time) {
  // With the figure as at that time: a frame that draws the figure anew moves them with it.
  MascotPainterFields fields = figure;
  fields.time = time;
  const MascotFrame frame{fields, canvas, computeMascotFramePose(fields), {}};
  std::vector<QRectF> boxes;
  if (VolumetricStageLayer::hasMovingPieces(fields)) boxes = VolumetricStageLayer::movingPiecesBounds(frame);
  if (HolographicPropsLayer::movesAlone(fields)) {
    const std::vector<QRectF> props =
        shapesOf(canvas, [&](QPainter& painter) { HolographicPropsLayer::paintMovingShapes(painter, frame); });
    boxes.insert(boxes.end(), props.begin(), props.end());
  }
  return boxes;
}

std::vector<QRectF> CalmFramePacing::apartShapesSeen(const MascotPainterFields& figure, QSizeF canvas, double time) {
  MascotPainterFields fields = figure;
  fields.time = time;
  return _apart.of(fields, canvas, [&] { return apartShapes(figure, canvas, time); });
}

double CalmFramePacing::apartStep(const MascotPainterFields& figure, QSizeF canvas, double from, double to) {
  return boxesStep(apartShapes(figure, canvas, from), apartShapes(figure, canvas, to));
}

double CalmFramePacing::onGrid(double time) {
  if (_gridAt) {
    const double frame = framesAfter(time, 0);
    if (std::abs(time - frame) <= kGridSlack) return frame;
  }
  _gridAt = time;
  return time;
}

double CalmFramePacing::framesAfter(double time, int frames) const {
  // Always from the grid's start by whole frames, so a frame has one time whoever looks at it.
  return *_gridAt + (std::round((time - *_gridAt) / FrameSchedule::kFrameSec) + frames) * FrameSchedule::kFrameSec;
}

bool CalmFramePacing::mayLeaveOut(const MascotPainterFields& fields, QSizeF canvas, int untilShown, double maxStep) {
  if (!_drawn || fields.localActionPending) return false;
  MascotPainterFields from = fields, to = fields;
  from.time = _drawn->time;
  to.time = framesAfter(fields.time, untilShown);
  return largestStepSeen(from, to, canvas) < maxStep;
}

bool CalmFramePacing::drawsCalmFrame(const MascotPainterFields& fields, QSizeF canvas, CalmFrame frame) {
  // The frame after a left-out one of each kind is one of the next kind, so at rest the figure
  // still steps eight times a second, or four while alone and nearly still.
  switch (frame) {
    case CalmFrame::calm: _leftOut = mayLeaveOut(fields, canvas, FrameSchedule::kCalmEvery, kMaxStep); break;
    case CalmFrame::rest:
      _leftOut = isFigureAlone(fields) && mayLeaveOut(fields, canvas, FrameSchedule::kRestEvery, kStillStep);
      break;
    case CalmFrame::still: _leftOut = false; break;
  }
  return !_leftOut;
}

bool CalmFramePacing::stepsStayUnder(const MascotPainterFields& fields, QSizeF canvas, int first, int last) {
  MascotPainterFields later = fields;
  for (int frames = first; frames <= last; ++frames) {
    later.time = framesAfter(fields.time, frames);
    if (largestStepSeen(*_drawn, later, canvas) >= kMaxStep) return false;
  }
  return true;
}

double CalmFramePacing::piecesStep(const MascotPainterFields& fields, QSizeF canvas, double seconds) {
  const double speed = std::max({HolographicPropsLayer::fastestPieceSpeed(fields.state),
                                 BackgroundSceneryLayer::fastestPieceSpeed(fields.state),
                                 VolumetricStageLayer::fastestPieceSpeed(fields)});
  return speed * canvas.height() * std::abs(seconds);
}

bool CalmFramePacing::piecesMoveApart(MascotState state) { return BackgroundSceneryLayer::fastestPieceSpeed(state) == 0; }

CalmFramePacing::Tick CalmFramePacing::atRest(MascotPainterFields fields, QSizeF canvas, const FrameSchedule& schedule) {
  fields.time = onGrid(fields.time);
  Tick tick = figureAtRest(fields, canvas, schedule);
  if (piecesMoveApart(fields.state)) {
    if (VolumetricStageLayer::hasMovingPieces(fields) || HolographicPropsLayer::movesAlone(fields)) {
      paceApartPieces(fields, canvas, schedule, tick);
    }
  } else {
    paceScenePieces(fields, canvas, schedule, tick);
  }
  // From a tick on every frame the clock slows down only on the tick before a calm frame: slowed
  // earlier, it would skip the tick on which the figure looks at that frame.
  if (schedule.pace() == Pace::everyFrame && schedule.framesTo(Pace::calmFrames) > 1) tick.pace = Pace::everyFrame;
  if (tick.draws) _piecesDrawnAt = fields.time;
  return tick;
}

void CalmFramePacing::paceApartPieces(const MascotPainterFields& fields, QSizeF canvas, const FrameSchedule& schedule,
                                      Tick& tick) {
  // Asked for by other views before the last frame the last look covered, with the pieces drawn as
  // it found them: every frame up to the next tick at their pace stays close enough to those.
  if (!tick.draws && _piecesLooked && _piecesDrawnAt == _piecesLooked->drawnAt && canvas == _piecesLooked->canvas &&
      sameButTime(fields, _piecesLooked->fields)) {
    FrameSchedule told = schedule;
    if (schedule.frame() + quint64(told.told(_piecesLooked->pace)) <= _piecesLooked->untilFrame) {
      tick.pace = std::min(tick.pace, _piecesLooked->pace);
      return;
    }
  }
  _piecesLooked.reset();
  // Where they stand on each of the next frames, looked at once each: a piece on a curve may come
  // back near where it was by the end of a pace and be far meanwhile.
  std::array<std::optional<std::vector<QRectF>>, FrameSchedule::kRestEvery + 1> ahead;
  auto shapesAt = [&](int frames) -> const std::vector<QRectF>& {
    std::optional<std::vector<QRectF>>& shapes = ahead[size_t(frames)];
    if (!shapes) shapes = apartShapesSeen(fields, canvas, framesAfter(fields.time, frames));
    return *shapes;
  };
  // Whether, shown as `drawn`, they step less than kMaxStep on each of the next `frames` frames.
  auto staysUnder = [&](const std::vector<QRectF>& drawn, int frames) {
    for (int frame = 1; frame <= frames; ++frame) {
      if (boxesStep(drawn, shapesAt(frame)) >= kMaxStep) return false;
    }
    return true;
  };
  // Their pace, from how far they move from where they stand now over a whole pace's frames
  // rather than to the clock's next frames of it: it changes with their speed only, so the clock
  // keeps its rhythm while they move evenly.
  Pace pace = Pace::everyFrame;
  for (const Pace slower : {Pace::calmFrames, Pace::restFrames}) {
    if (!staysUnder(shapesAt(0), FrameSchedule::framesPer(slower))) break;
    pace = slower;
  }
  tick.pace = std::min(tick.pace, pace);
  auto remember = [&](double drawnAt, int frames) {
    _piecesLooked = PiecesLooked{fields, canvas, drawnAt, schedule.frame() + quint64(frames), pace};
  };
  // They are drawn on any tick after which, left as last drawn, they would step too far on a frame
  // up to the next tick at the pace told now: the clock may tick on any of those (other views, input).
  if (!tick.draws) {
    FrameSchedule told = schedule;
    const int frames = told.told(tick.pace);
    tick.draws = !_piecesDrawnAt || !staysUnder(apartShapesSeen(fields, canvas, *_piecesDrawnAt), frames);
    if (!tick.draws) remember(*_piecesDrawnAt, frames);
  }
  // Drawn as they stand now, they stay close enough to that over their pace's frames.
  if (tick.draws && pace != Pace::everyFrame) remember(fields.time, FrameSchedule::framesPer(pace));
}

void CalmFramePacing::paceScenePieces(const MascotPainterFields& fields, QSizeF canvas, const FrameSchedule& schedule,
                                      Tick& tick) {
  const double perFrame = piecesStep(fields, canvas, FrameSchedule::kFrameSec);
  if (perFrame == 0) return;
  // The same bound as the figure's, from the scene's speed: its pieces are drawn with the figure,
  // on the frames of their pace, all views' on the same ones, and on any tick after which the
  // next, at the pace told now, would come too late for them (the clock slept, or slows down).
  const Pace pace = FrameSchedule::paceForMotion(perFrame);
  tick.pace = std::min(tick.pace, pace);
  FrameSchedule told = schedule;
  const double nextAt = fields.time + told.told(tick.pace) * FrameSchedule::kFrameSec;
  const double every = FrameSchedule::framesPer(pace) * FrameSchedule::kFrameSec;
  const bool due = !_piecesDrawnAt || schedule.isBeforeFrameOf(pace) || nextAt - *_piecesDrawnAt > every + 1e-9;
  if (due && !tick.draws) {
    tick.draws = tick.figureDraws = true;
    drew(fields);
  }
}

CalmFramePacing::Tick CalmFramePacing::figureAtRest(const MascotPainterFields& fields, QSizeF canvas,
                                                    const FrameSchedule& schedule) {
  // Asked for by other views before the frame its pace needs: the last look found every frame up
  // to that one close enough to the last drawn.
  if (_looked && schedule.nextTickFrame() < _looked->untilFrame && canvas == _looked->canvas &&
      sameButTime(fields, _looked->fields)) {
    return {false, false, _looked->pace};
  }
  bool draws = !_drawn;
  if (schedule.isBeforeCalmFrame()) {
    const CalmFrame frame = schedule.isBeforeStillFrame() ? CalmFrame::still
                            : schedule.isBeforeRestFrame() ? CalmFrame::rest
                                                           : CalmFrame::calm;
    draws = drawsCalmFrame(fields, canvas, frame) || draws;
  }
  // A frame left out is shown with the next tick's, which may come on the next frame.
  if (!draws && !stepsStayUnder(fields, canvas, 1, 1)) draws = true;
  if (draws) drew(fields);
  // Any tick up to the next one at a slower pace may be the next to draw; the one right after a
  // drawn frame may draw however far the figure moves.
  const int first = draws ? 2 : 1;
  Tick tick{draws, draws, Pace::everyFrame};
  if (stepsStayUnder(fields, canvas, first, schedule.framesTo(Pace::calmFrames))) {
    tick.pace = Pace::calmFrames;
    if (restFramesSuffice(fields, canvas) && stepsStayUnder(fields, canvas, first, schedule.framesTo(Pace::restFrames))) {
      tick.pace = Pace::restFrames;
    }
  }
  if (tick.pace == Pace::everyFrame) _looked.reset();
  else _looked = Looked{fields, canvas, schedule.frame() + quint64(schedule.framesTo(tick.pace)), tick.pace};
  return tick;
}

bool CalmFramePacing::drawsEasingFrame(const MascotPainterFields& next, QSizeF canvas) {
  // The step is measured on the outline, which the leaf's closing does not move.
  _leftOut = !_leftOut && _drawn && !next.localActionPending && next.leafClosing == _drawn->leafClosing &&
             largestStepSeen(*_drawn, next, canvas) < kMaxStep;
  return !_leftOut;
}

bool CalmFramePacing::restFramesSuffice(const MascotPainterFields& fields, QSizeF canvas) {
  return mayLeaveOut(fields, canvas, FrameSchedule::kRestEvery, kMaxStep);
}

void CalmFramePacing::drew(const MascotPainterFields& fields) {
  _drawn = fields;
  _piecesDrawnAt = fields.time;
  _leftOut = false;
  _looked.reset();
}
