#pragma once
// How often a figure at rest is drawn, from how far it moves. While the figure and its eyelids move
// less than about two pixels from one drawn frame to the next with every other calm frame left
// out (idling, hidden in its leaf, the slower reaction scenes), every other one is enough, except
// while a local action leans it forward. A figure alone, with no prop or scene moving with it,
// that moves less than a pixel with every other rest frame left out draws about four frames a
// second. A figure that would move further between the calm frames (a fast scene, a blink) is
// drawn on every frame. A reaction's spring settling keeps each tick only while it moves that far
// in two. What the figure wears or holds is measured with it. The pieces drawn around the figure
// (the stage's motes and ornaments, its prop, its scene) are paced by how far they move. Those
// drawn apart, measured on their shapes as drawn, set the clock ticking on the calm, rest or every
// frame as fast as they go, and are drawn on a tick only when, left out, they would step further
// than the figure may, kMaxStep. The stage's pieces, and a prop's that lie over the figure, are
// drawn alone around it as last drawn while the figure itself holds still enough; a scene's are
// drawn with the figure, on the frames its speed needs.
#include "core/frame_schedule.h"
#include "mascot/mascot_painter_fields.h"

#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

class CalmFramePacing {
 public:
  // The most a sample of the figure's outline or an eyelid may move between drawn frames, canvas
  // pixels, unless it is drawn on every frame.
  static constexpr double kMaxStep = FrameSchedule::kMaxStep;
  // The same for a figure alone drawn on still frames only: its slow loop steps at half the rest
  // frames' rate, so each step stays under half as far.
  static constexpr double kStillStep = 1.0;
  using Pace = FrameSchedule::Pace;

  struct Tick {
    bool draws = false;
    // Whether the frame drawn draws the figure anew; else only the pieces moving over it change.
    bool figureDraws = false;
    // What the figure's motion and the pieces' around it need until the next tick.
    Pace pace = Pace::everyFrame;
  };
  // For a tick of a figure at rest with these fields (their time the tick's), drawn on a canvas of
  // `canvas` logical pixels, with `schedule` on this tick: whether it draws, and the pace it needs.
  // It draws on the calm frames its motion needs, all views at rest on the same ones, and on any
  // frame a left-out one would make it step too far; the pieces around it on the frames of their
  // pace. The ticks other views ask for before the next frame of the pace it told cost nothing
  // while only time moves it.
  // The tick's time is taken as its frame's on the grid the looks are taken on, when close to it.
  Tick atRest(MascotPainterFields fields, QSizeF canvas, const FrameSchedule& schedule);
  // A frame was asked for with these fields (their time the frame's), calm or not.
  void drew(const MascotPainterFields& fields);
  // For a tick of a figure whose own motion eases (a reaction's spring settling) while nothing
  // from outside moves it, given the fields of the frame the next tick would draw: whether this
  // tick's frame is drawn. Left out only where the step it leaves out, shown with the next, stays
  // under kMaxStep and the leaf keeps its shape; never two in a row.
  bool drawsEasingFrame(const MascotPainterFields& next, QSizeF canvas);

  // How far the figure's outline, its eyelids and what it wears or holds move, at most, between two
  // frames drawn with these fields.
  static double largestStep(const MascotPainterFields& from, const MascotPainterFields& to, QSizeF canvas);
  // How far the shapes of the prop drawn with the figure (a hat, a beard, a flag, a canoe) move, at
  // most, between two frames drawn with these fields, measured on the shapes as drawn.
  static double wornStep(const MascotPainterFields& from, const MascotPainterFields& to, QSizeF canvas);
  // How far the pieces drawn apart around a figure drawn with `figure` (the stage's moving ones,
  // its prop's) move, at most, from the frame at `from` to the one at `to`, measured on the shapes
  // as drawn; infinite where a piece comes or goes.
  static double apartStep(const MascotPainterFields& figure, QSizeF canvas, double from, double to);
  // How far the fastest piece drawn around a figure with these fields (the stage's, its prop's,
  // its scene's) moves, at most, in `seconds` of the figure's time.
  static double piecesStep(const MascotPainterFields& fields, QSizeF canvas, double seconds);
  // Whether no piece that moves around the figure in `state` is drawn with it (a scene's is), so
  // the pieces can be drawn again alone around a picture of the rest.
  static bool piecesMoveApart(MascotState state);
  // How many times the shapes of a frame were drawn to measure them, what is worn and the pieces
  // drawn apart together.
  quint64 shapesMeasured() const { return _worn.measured() + _apart.measured(); }

 private:
  // The figure's own part of atRest: whether its outline and eyelids need a frame, and their pace.
  Tick figureAtRest(const MascotPainterFields& fields, QSizeF canvas, const FrameSchedule& schedule);
  // The clock's calm frames by how many of them a figure at rest may leave out around them: every
  // other calm frame is a rest frame, every other rest frame a still frame.
  enum class CalmFrame { calm, rest, still };
  // For the tick before a calm frame: whether the frame is drawn. A calm frame may be left out for
  // the rest frame after it, a rest frame for the still frame after it (a figure alone only); a
  // still frame is always drawn, so every view at rest draws on the same ones.
  bool drawsCalmFrame(const MascotPainterFields& fields, QSizeF canvas, CalmFrame frame);
  // Whether the calm frame after the one at `fields.time` would be left out, with the figure as
  // `fields` has it: the clock's rest frames are enough for it until then.
  bool restFramesSuffice(const MascotPainterFields& fields, QSizeF canvas);
  // Whether a calm frame with these fields (their time the frame's) may be left out after the
  // last one drawn, its step shown with the frame `untilShown` frames later, under `maxStep`.
  bool mayLeaveOut(const MascotPainterFields& fields, QSizeF canvas, int untilShown, double maxStep);
  // Whether the figure as last drawn stays under kMaxStep from the frames `first` to `last` frames
  // after `fields`' time: a tick on any of them may be the next to draw.
  bool stepsStayUnder(const MascotPainterFields& fields, QSizeF canvas, int first, int last);

  // The frames are looked at on a grid of the figure's time: `_gridAt` and whole frames from it. A
  // tick within kGridSlack of a frame of it stands for that frame, so what one tick measures on
  // the frames ahead serves the ticks after it, however early or late each comes; a tick further
  // off starts the grid again at its own time.
  static constexpr double kGridSlack = FrameSchedule::kFrameSec / 8;
  std::optional<double> _gridAt;
  // `time` on the grid, the grid started there when it lies too far off.
  double onGrid(double time);
  // The time on the grid `frames` frames after `time`, a time on it.
  double framesAfter(double time, int frames) const;

  // Boxes of shapes measured lately, by the fields (their time included) and canvas they were
  // measured for: a look measures the frame last drawn and the next ones, which the looks after it
  // measure again.
  class RecentShapes {
   public:
    template <typename Measure>
    std::vector<QRectF> of(const MascotPainterFields& fields, QSizeF canvas, Measure measure);
    quint64 measured() const { return _measured; }

   private:
    struct Measured {
      MascotPainterFields fields;
      QSizeF canvas;
      std::vector<QRectF> boxes;
    };
    // The frame last drawn and those up to the furthest a tick looks ahead.
    static constexpr size_t kKept = 2 * FrameSchedule::kStillEvery;
    std::vector<Measured> _kept;
    size_t _next = 0;
    quint64 _measured = 0;
  };
  // largestStep, what is worn measured through _worn.
  double largestStepSeen(const MascotPainterFields& from, const MascotPainterFields& to, QSizeF canvas);
  // apartShapes through _apart.
  std::vector<QRectF> apartShapesSeen(const MascotPainterFields& figure, QSizeF canvas, double time);
  RecentShapes _worn;
  RecentShapes _apart;

  // The last frame asked for; none before the first.
  std::optional<MascotPainterFields> _drawn;
  // The last tick that looked at the figure's motion, with the pace it told: every frame up to
  // `untilFrame`, the next frame of that pace, stays under kMaxStep from the last drawn one while
  // nothing but time moves the figure.
  struct Looked {
    MascotPainterFields fields;
    QSizeF canvas;
    quint64 untilFrame = 0;
    Pace pace = Pace::everyFrame;
  };
  std::optional<Looked> _looked;
  bool _leftOut = false;
  // The time of the last frame drawn, with the figure or its pieces alone; none before the first.
  std::optional<double> _piecesDrawnAt;
  // The last tick that looked at the pieces drawn apart, with their pace: up to `untilFrame` they
  // stay under kMaxStep from where they were drawn at `drawnAt` while nothing but time moves them.
  struct PiecesLooked {
    MascotPainterFields fields;
    QSizeF canvas;
    double drawnAt = 0;
    quint64 untilFrame = 0;
    Pace pace = Pace::everyFrame;
  };
  std::optional<PiecesLooked> _piecesLooked;
  // The pieces' part of atRest, for those drawn apart around the figure and for a scene's drawn
  // with it: whether the tick draws for them, and the pace they need.
  void paceApartPieces(const MascotPainterFields& fields, QSizeF canvas, const FrameSchedule& schedule, Tick& tick);
  void paceScenePieces(const MascotPainterFields& fields, QSizeF canvas, const FrameSchedule& schedule, Tick& tick);
  // The boxes of the pieces drawn apart around a figure drawn with `figure`, at `time`.
  static std::vector<QRectF> apartShapes(const MascotPainterFields& figure, QSizeF canvas, double time);
};
