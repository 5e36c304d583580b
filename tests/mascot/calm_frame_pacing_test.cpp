#include "mascot/calm_frame_pacing.h"

#include "mascot/background_scenery_layer.h"
#include "mascot/ixa_action_meta.h"
#include "mascot/mascot_animator.h"
#include "mascot/mascot_renderer.h"
#include "mascot/painted_pieces.h"
#include "mascot/props/holographic_props_layer.h"
#include "mascot/volumetric_stage_layer.h"

#include <QLineF>
#include <QPainter>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <iterator>
#include <numbers>
#include <optional>
#include <vector>

namespace {

const QSizeF kCanvas = mascotCanvasSize(280, false);
constexpr double kFrameSec = FrameSchedule::kFrameSec;
using Pace = FrameSchedule::Pace;

MascotPainterFields at(MascotState state, double time, bool localActionPending = false, bool compact = false) {
  MascotPainterFields fields;
  fields.state = state;
  fields.time = time;
  fields.pitch = 0.08;
  fields.localActionPending = localActionPending;
  fields.compact = compact;
  return fields;
}

struct Drawn {
  quint64 frame;
  MascotPainterFields fields;
  // Drawn anew, or only the pieces moving over it.
  bool figureDraws;
};

// Follows a figure at rest from `start` on for `frames` frames of the clock: each tick's time is its
// frame's, the clock ticks at the slowest pace the figure and `others(tick)` (the window's other
// listeners) allow, and `wakes(tick)` says whether input hurries the clock after that tick.
template <typename Others, typename Wakes>
std::vector<Drawn> follow(MascotPainterFields fields, QSizeF canvas, double start, quint64 frames, Others others,
                          Wakes wakes) {
  CalmFramePacing pacing;
  FrameSchedule schedule;
  std::vector<Drawn> drawn;
  for (int tick = 0; schedule.frame() < frames; ++tick) {
    schedule.tick();
    fields.time = start + double(schedule.frame()) * kFrameSec;
    const CalmFramePacing::Tick paced = pacing.atRest(fields, canvas, schedule);
    if (paced.draws) drawn.push_back({schedule.frame(), fields, paced.figureDraws});
    schedule.told(std::min(paced.pace, others(tick)));
    if (wakes(tick)) schedule.hurry();
  }
  return drawn;
}

std::vector<Drawn> alone(const MascotPainterFields& fields, double start, quint64 frames) {
  return follow(fields, kCanvas, start, frames, [](int) { return Pace::restFrames; }, [](int) { return false; });
}

// Frames from each frame that draws the figure anew to the next.
std::vector<int> gaps(const std::vector<Drawn>& drawn) {
  std::vector<int> between;
  std::optional<quint64> last;
  for (const Drawn& frame : drawn) {
    if (!frame.figureDraws) continue;
    if (last) between.push_back(int(frame.frame - *last));
    last = frame.frame;
  }
  return between;
}


// A piece that moves further on one frame than this share of the canvas's height, or than three
// times as far as it moves on most frames (and a pixel and a half), does not move there: it
// starts its round again elsewhere (a drop, a flake) or changes at once (a pen's new line, a code
// line's pieces coming and going). The rain at full speed moves half that share.
constexpr double kJumpShare = 0.04;
constexpr double kJumpOverMost = 3;
constexpr double kJumpPixels = 1.5;
// Kept images of pieces are placed on whole pixels: up to a pixel more than they moved.
constexpr double kPlacedOnPixels = 1;

// The pieces around the figure drawn on every frame that draws them (the stage's moving ones, the
// prop's moving pass), or only with the figure (its scene, the prop's still pass).
enum class Pass { apart, withFigure };

// Where the pieces of `pass` land in a frame drawn with `fields`.
std::vector<QPointF> piecesAt(const MascotPainterFields& fields, QSizeF canvas, Pass pass) {
  static const VolumetricStageLayer stage;
  static const BackgroundSceneryLayer scenery;
  static const HolographicPropsLayer props;
  const MascotFrame frame{fields, canvas, computeMascotFramePose(fields), QStringLiteral("bean")};
  PaintedPieces pieces(canvas.toSize());
  QPainter painter(&pieces);
  if (pass == Pass::apart) {
    if (!fields.compact) stage.paintMoving(painter, frame);
    props.paintMoving(painter, frame);
  } else {
    scenery.paint(painter, frame);
    props.paintStill(painter, frame);
  }
  painter.end();
  std::vector<QPointF> centres;
  for (const QRectF& bounds : pieces.bounds()) centres.push_back(bounds.center());
  return centres;
}

// The furthest any piece of `pass` moves from one drawn frame to the next where frames were left
// out between them (on consecutive frames nothing could be drawn more often). Each frame between
// is looked at, so a piece that jumps meanwhile is told from one that moves.
double longestLeftOutStep(const std::vector<Drawn>& drawn, QSizeF canvas, Pass pass) {
  double longest = 0;
  for (size_t i = 1; i < drawn.size(); ++i) {
    if (drawn[i].frame - drawn[i - 1].frame == 1) continue;
    MascotPainterFields fields = drawn[i - 1].fields;
    std::vector<std::vector<QPointF>> frames{piecesAt(fields, canvas, pass)};
    for (quint64 frame = drawn[i - 1].frame + 1; frame <= drawn[i].frame; ++frame) {
      fields.time += kFrameSec;
      frames.push_back(piecesAt(fields, canvas, pass));
      // A piece came or went: the pieces no longer pair up.
      if (frames.back().size() != frames.front().size()) break;
    }
    if (frames.back().size() != frames.front().size()) continue;
    for (size_t p = 0; p < frames.front().size(); ++p) {
      std::vector<double> moves;
      for (size_t f = 1; f < frames.size(); ++f) moves.push_back(QLineF(frames[f - 1][p], frames[f][p]).length());
      std::vector<double> sorted = moves;
      std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
      const double jump =
          std::min(kJumpShare * canvas.height(), std::max(kJumpPixels, kJumpOverMost * sorted[sorted.size() / 2]));
      if (std::any_of(moves.begin(), moves.end(), [jump](double move) { return move > jump; })) continue;
      longest = std::max(longest, QLineF(frames.front()[p], frames.back()[p]).length());
    }
  }
  return longest;
}

// The same for every piece around the figure: those drawn apart between any drawn frames, those
// drawn with the figure between the frames that draw it.
double longestLeftOutStep(const std::vector<Drawn>& drawn, QSizeF canvas) {
  std::vector<Drawn> withFigure;
  std::copy_if(drawn.begin(), drawn.end(), std::back_inserter(withFigure), [](const Drawn& frame) { return frame.figureDraws; });
  return std::max(longestLeftOutStep(drawn, canvas, Pass::apart), longestLeftOutStep(withFigure, canvas, Pass::withFigure));
}

}  // namespace

// A figure that moves little between the clock's rest frames draws on those only, or on still frames
// while nothing drawn with it moves (the stage's pieces are drawn apart); one that moves further,
// on every frame.
TEST(CalmFramePacingTest, TheFigureDrawsAsOftenAsItsMotionNeeds) {
  struct Case {
    const char* name;
    MascotPainterFields fields;
    double start;
    // Frames between the figure's frames once the first few are drawn.
    int gap;
  };
  constexpr bool kPending = true, kOverlay = true;
  const Case cases[] = {
      {"idle, eyes open", at(MascotState::idle, 0), 2.0, FrameSchedule::kStillEvery},
      {"hidden in the leaf", at(MascotState::hiding, 0), 1.0, FrameSchedule::kStillEvery},
      {"a slow reaction holding a prop", at(MascotState::reading, 0), 1.0, FrameSchedule::kRestEvery},
      {"sleeping, its letters drifting apart", at(MascotState::sleeping, 0), 1.0, FrameSchedule::kStillEvery},
      {"a local action pending", at(MascotState::idle, 0, kPending), 1.0, FrameSchedule::kCalmEvery},
      {"overlay form, idle", at(MascotState::idle, 0, false, kOverlay), 2.0, FrameSchedule::kStillEvery},
      {"overlay form, holding a prop", at(MascotState::reading, 0, false, kOverlay), 1.0, FrameSchedule::kRestEvery},
      {"overlay form, before a scene's sparks", at(MascotState::meditating, 0, false, kOverlay), 1.0, 1},
      {"a fast turn", at(MascotState::turbo360, 0), 1.0, 1},
      {"a scan", at(MascotState::scan360, 0), 1.0, 1},
  };
  for (const Case& c : cases) {
    const std::vector<int> between = gaps(alone(c.fields, c.start, 40));
    ASSERT_GT(between.size(), 2u) << c.name;
    EXPECT_EQ(std::vector<int>(between.begin() + 2, between.end()), std::vector<int>(between.size() - 2, c.gap))
        << c.name;
  }
}

// Other views of the window that step on every frame (the waves) make the clock tick on every
// frame: the figure at rest is drawn anew no more often than when its own pace and its pieces'
// set the clock, with or without the stage's pieces around it.
TEST(CalmFramePacingTest, ViewsSteppingOnEveryFrameDrawTheFigureNoMoreOften) {
  for (const MascotState state : {MascotState::idle, MascotState::hiding, MascotState::reading, MascotState::sleeping}) {
    for (const bool alone : {true, false}) {
      const QSizeF canvas = mascotCanvasSize(280, alone);
      auto figureFrames = [&](Pace others) {
        std::vector<quint64> frames;
        for (const Drawn& d : follow(at(state, 0, false, alone), canvas, 1.0, 500, [&](int) { return others; },
                                     [](int) { return false; })) {
          if (d.figureDraws) frames.push_back(d.frame);
        }
        return frames;
      };
      const std::vector<quint64> everyFrame = figureFrames(Pace::everyFrame), ownPace = figureFrames(Pace::restFrames);
      const std::string name = mascotStateName(state).toStdString() + (alone ? ", overlay" : "");
      ASSERT_FALSE(everyFrame.empty()) << name;
      EXPECT_LE(everyFrame.size(), ownPace.size()) << name;
    }
  }
}

// What the figure wears or holds (a Santa hat and beard, a flag, a canoe, a lantern) reaches past
// its outline and swings with it: measured on its shapes as drawn, it steps no further between the
// figure's frames than the figure may, or no frame was left out between them.
TEST(CalmFramePacingTest, WhatTheFigureWearsStepsNoFurtherThanItMay) {
  auto worn = [](const MascotPainterFields& fields, QSizeF canvas) {
    const MascotFrame frame{fields, canvas, computeMascotFramePose(fields), {}};
    PaintedPieces shapes(canvas.toSize());
    QPainter painter(&shapes);
    HolographicPropsLayer::paintStillShapes(painter, frame);
    painter.end();
    return shapes.bounds();
  };
  for (int i = 0; i < kMascotStateCount; ++i) {
    for (const bool compact : {false, true}) {
      const QSizeF canvas = mascotCanvasSize(280, compact);
      const MascotPainterFields fields = at(MascotState(i), 0, false, compact);
      if (worn(fields, canvas).empty()) continue;
      std::vector<Drawn> figures =
          follow(fields, canvas, 1.0, 600, [](int) { return Pace::restFrames; }, [](int) { return false; });
      std::erase_if(figures, [](const Drawn& d) { return !d.figureDraws; });
      double longest = 0;
      for (size_t f = 1; f < figures.size(); ++f) {
        if (figures[f].frame - figures[f - 1].frame == 1) continue;
        const std::vector<QRectF> before = worn(figures[f - 1].fields, canvas), after = worn(figures[f].fields, canvas);
        ASSERT_EQ(before.size(), after.size());
        for (size_t p = 0; p < before.size(); ++p) {
          longest = std::max({longest, QLineF(before[p].topLeft(), after[p].topLeft()).length(),
                              QLineF(before[p].bottomRight(), after[p].bottomRight()).length()});
        }
      }
      EXPECT_LE(longest, CalmFramePacing::kMaxStep) << mascotStateName(MascotState(i)).toStdString() << " " << compact;
    }
  }
}

// The eyes close fast in a blink: drawn on every frame meanwhile, on rest frames before and after.
TEST(CalmFramePacingTest, ABlinkIsDrawnOnEveryFrame) {
  const std::vector<int> between = gaps(alone(at(MascotState::idle, 0), 6.2, 40));
  EXPECT_NE(std::find(between.begin(), between.end(), 1), between.end());
  // The first frame is drawn at once, the next on a rest frame.
  ASSERT_GT(between.size(), 2u);
  EXPECT_EQ(between[1], FrameSchedule::kRestEvery);
  EXPECT_EQ(between.back(), FrameSchedule::kRestEvery);
}

// The clock's ticks come a little early or late. The frames a tick looks at ahead are the frames
// the ticks after it look at: each is measured once (what is worn, the pieces drawn apart), not
// again at each tick's own time.
TEST(CalmFramePacingTest, EachFrameIsMeasuredOnceHoweverTheTicksJitter) {
  constexpr quint64 kFrames = 150;
  for (const Pace others : {Pace::everyFrame, Pace::restFrames}) {
    CalmFramePacing pacing;
    FrameSchedule schedule;
    while (schedule.frame() < kFrames) {
      schedule.tick();
      // Up to a millisecond and a half either way, in no rhythm.
      const double late = double(int(schedule.frame() * 7919 % 31) - 15) * 1e-4;
      const double time = 1.0 + double(schedule.frame()) * kFrameSec + late;
      const CalmFramePacing::Tick paced = pacing.atRest(at(MascotState::christmas, time), kCanvas, schedule);
      schedule.told(std::min(paced.pace, others));
    }
    // Both kinds of shapes on each frame, and on the frames ahead of the last tick.
    EXPECT_LE(pacing.shapesMeasured(), 2 * (kFrames + FrameSchedule::kStillEvery)) << int(others);
  }
}

// Whatever the figure shows, its pose and the time, and whatever the window's other views and input
// ask of the clock: between two drawn frames the figure moves at most two pixels at its desktop
// size, or no frame was left out between them.
RC_GTEST_PROP(CalmFramePacingProperty, BetweenDrawnFramesTheFigureMovesLittleOrNoFrameIsLeftOut, ()) {
  const auto state = MascotState(*rc::gen::inRange(0, kMascotStateCount));
  MascotPainterFields fields = at(state, 0, *rc::gen::weightedElement<bool>({{1, true}, {4, false}}),
                                  *rc::gen::arbitrary<bool>());
  if (*rc::gen::arbitrary<bool>()) {
    // Turned round on the own sheet.
    fields.yaw = std::numbers::pi;
    fields.pitch = 0.06;
  }
  fields.leafClosing = *rc::gen::oneOf(rc::gen::just(getIxaActionMeta(state).leafClosing),
                                       rc::gen::map(rc::gen::inRange(0, 101), [](int p) { return p / 100.0; }));
  fields.portalBg = *rc::gen::element(QString(), QStringLiteral("none"), QStringLiteral("auto"));
  const double start = *rc::gen::inRange(0, 60'000) / 1000.0;
  constexpr int kTicks = 90;
  const auto others = *rc::gen::container<std::vector<Pace>>(
      kTicks, rc::gen::element(Pace::everyFrame, Pace::calmFrames, Pace::restFrames));
  const auto wakes = *rc::gen::container<std::vector<bool>>(kTicks, rc::gen::weightedElement<bool>({{1, true}, {9, false}}));
  const QSizeF canvas = mascotCanvasSize(280, fields.compact);

  const std::vector<Drawn> drawn = follow(
      fields, canvas, start, kTicks, [&](int tick) { return others[size_t(tick)]; },
      [&](int tick) { return wakes[size_t(tick)]; });
  std::vector<Drawn> figures;
  std::copy_if(drawn.begin(), drawn.end(), std::back_inserter(figures), [](const Drawn& d) { return d.figureDraws; });
  RC_ASSERT(!figures.empty());
  for (size_t i = 1; i < figures.size(); ++i) {
    if (figures[i].frame - figures[i - 1].frame == 1) continue;
    const double step = CalmFramePacing::largestStep(figures[i - 1].fields, figures[i].fields, canvas);
    RC_ASSERT(step <= CalmFramePacing::kMaxStep);
  }
}

// A reaction's spring settling on its own skips a tick where, left out, the step it leaves out
// shown with the next stays under the rule; never two in a row, never while the leaf moves. The
// spring still steps on every tick.
TEST(CalmFramePacingTest, ASettlingSpringSkipsATickOnlyWhereItMovesLittleInTwo) {
  // Long after any typing, so the gaze stays at rest.
  constexpr qint64 kNowMs = 1'000'000;
  constexpr double kTick = 0.016;
  auto fieldsOf = [](const MascotAnimator& animator) {
    MascotPainterFields fields = at(animator.effectiveState(), animator.time());
    fields.yaw = animator.yaw();
    fields.pitch = animator.pitch();
    fields.leafClosing = animator.leafClosing();
    fields.boopDisp = animator.boopDisp();
    return fields;
  };
  struct Change {
    MascotState from, to;
    // Whether ticks may be left out at all: not while the leaf closes.
    bool skips;
  };
  const Change changes[] = {{MascotState::idle, MascotState::reading, true},
                            {MascotState::christmas, MascotState::idle, true},
                            {MascotState::idle, MascotState::hiding, false}};
  for (const auto& [from, to, skips] : changes) {
    const QString name = mascotStateName(from) + QStringLiteral(" to ") + mascotStateName(to);
    MascotAnimator animator(MascotAnimatorInputs{from}, 0);
    double time = 1.0;
    while (!animator.isSettled()) animator.tick(time += kTick, kNowMs, {});
    animator.setInputs(MascotAnimatorInputs{to});
    CalmFramePacing pacing;
    pacing.drew(fieldsOf(animator));
    MascotPainterFields shown = fieldsOf(animator);
    int ticks = 0, leftOut = 0;
    bool lastLeftOut = false;
    while (!animator.isSettled()) {
      animator.tick(time += kTick, kNowMs, {});
      MascotAnimator ahead = animator;
      ahead.tick(time + kTick, kNowMs, {});
      const MascotPainterFields next = fieldsOf(ahead);
      ++ticks;
      if (pacing.drawsEasingFrame(next, kCanvas)) {
        pacing.drew(fieldsOf(animator));
        shown = fieldsOf(animator);
        lastLeftOut = false;
        continue;
      }
      EXPECT_GT(ticks, 1) << qPrintable(name) << ": the kick itself is drawn";
      EXPECT_FALSE(lastLeftOut) << qPrintable(name) << " tick " << ticks;
      EXPECT_EQ(next.leafClosing, shown.leafClosing) << qPrintable(name) << " tick " << ticks;
      EXPECT_LT(CalmFramePacing::largestStep(shown, next, kCanvas), CalmFramePacing::kMaxStep) << qPrintable(name);
      lastLeftOut = true;
      ++leftOut;
    }
    if (skips) {
      EXPECT_GT(leftOut, ticks / 4) << qPrintable(name) << ", " << ticks << " ticks";
    } else {
      EXPECT_EQ(leftOut, 0) << qPrintable(name);
    }
  }
}

// The pieces that move fast (the stage's motes and ornaments, the rain, December's snow, the bats
// and embers, the rising hearts, the bee, the toast and fireworks, the flag and confetti, the
// notes) are drawn often enough that none jumps further than the figure may between two drawn
// frames, and what is drawn with the figure none between the frames that draw it; the rain and
// the fastest props' pieces on every frame, the slower ones (the holo ring's motes, under a pixel a
// frame at the smaller sizes; the bee; the notes) only on the frames they need, and the clock ticks
// no more often than the pieces drawn apart need, measured on their shapes.
TEST(MovingPiecesPacingTest, NoPieceJumpsBetweenDrawnFrames) {
  // How many of the frames draw the pieces, and how many the clock ticks on.
  enum class Share { every, fewer, underThreeQuarters, underHalf };
  struct Case {
    MascotState state;
    bool compact;
    const char* stage;
    double size;
    Share drawn, ticks;
  };
  using enum Share;
  const Case cases[] = {
      {MascotState::rain, false, "none", 280, every, every},
      {MascotState::rain, true, "", 280, every, every},
      {MascotState::christmas, false, "none", 280, every, every},
      {MascotState::christmas, true, "", 280, every, every},
      {MascotState::halloween, false, "none", 280, every, every},
      {MascotState::valentine, true, "", 280, every, every},
      {MascotState::sleeping, false, "none", 280, underHalf, underHalf},
      {MascotState::writing, true, "", 280, underHalf, underHalf},
      {MascotState::gardening, false, "none", 280, underThreeQuarters, underThreeQuarters},
      {MascotState::newyear, true, "", 280, fewer, fewer},
      {MascotState::fiestaspatrias, false, "none", 280, every, every},
      {MascotState::music, false, "none", 280, fewer, every},
      {MascotState::idle, false, "", 280, underThreeQuarters, fewer},
      {MascotState::idle, false, "", 175, underHalf, underHalf},
      {MascotState::idle, false, "cosmos", 280, fewer, every},
      {MascotState::idle, false, "amazonas", 280, underThreeQuarters, every},
      {MascotState::hiding, false, "festive", 280, every, every},
  };
  auto expectShare = [](Share share, size_t count, size_t frames, const std::string& name) {
    switch (share) {
      case every: EXPECT_EQ(count, frames) << name; break;
      case fewer: EXPECT_LT(count, frames) << name; break;
      case underThreeQuarters: EXPECT_LT(count, frames * 3 / 4) << name; break;
      case underHalf: EXPECT_LT(count, frames / 2) << name; break;
    }
  };
  constexpr quint64 kFrames = 150;
  for (const Case& c : cases) {
    const QSizeF canvas = mascotCanvasSize(c.size, c.compact);
    MascotPainterFields fields = at(c.state, 0, false, c.compact);
    fields.portalBg = QString::fromLatin1(c.stage);
    size_t ticks = 0;
    const std::vector<Drawn> drawn = follow(
        fields, canvas, 1.0, kFrames, [&](int) { return ++ticks, Pace::restFrames; }, [](int) { return false; });
    const std::string name = mascotStateName(c.state).toStdString() + (c.compact ? ", compact " : " ") + c.stage +
                             " at " + std::to_string(int(c.size));
    EXPECT_LE(longestLeftOutStep(drawn, canvas), CalmFramePacing::kMaxStep + kPlacedOnPixels) << name;
    expectShare(c.drawn, drawn.size(), size_t(drawn.back().frame - drawn.front().frame + 1), name + ", drawn");
    expectShare(c.ticks, ticks, kFrames, name + ", ticks");
  }
}

// Whatever the state, its stage, size, form and time, and whatever the window's other views and input ask
// of the clock: between two drawn frames with frames left out, no piece around the figure moves
// further than the figure may. A state with nothing moving around the figure draws no frame for
// pieces: it rests as the figure alone allows.
RC_GTEST_PROP(MovingPiecesPacingProperty, NoPieceStepsFurtherThanTheFigureMay, ()) {
  const auto state = MascotState(*rc::gen::inRange(0, kMascotStateCount));
  const bool compact = *rc::gen::arbitrary<bool>();
  const double size = *rc::gen::element(82.0, 165.0, 196.0, 280.0, 340.0);
  MascotPainterFields fields = at(state, 0, false, compact);
  fields.portalBg = *rc::gen::element(QString(), QStringLiteral("none"), QStringLiteral("auto"), QStringLiteral("cosmos"),
                                      QStringLiteral("amazonas"), QStringLiteral("machupicchu"),
                                      QStringLiteral("halloween"), QStringLiteral("christmas"), QStringLiteral("festive"));
  const double start = *rc::gen::inRange(0, 60'000) / 1000.0;
  constexpr int kTicks = 90;
  const auto others = *rc::gen::container<std::vector<Pace>>(
      kTicks, rc::gen::element(Pace::everyFrame, Pace::calmFrames, Pace::restFrames));
  const auto wakes = *rc::gen::container<std::vector<bool>>(kTicks, rc::gen::weightedElement<bool>({{1, true}, {9, false}}));
  const QSizeF canvas = mascotCanvasSize(size, compact);

  const std::vector<Drawn> drawn = follow(
      fields, canvas, start, kTicks, [&](int tick) { return others[size_t(tick)]; },
      [&](int tick) { return wakes[size_t(tick)]; });
  RC_ASSERT(!drawn.empty());
  RC_ASSERT(longestLeftOutStep(drawn, canvas) <= CalmFramePacing::kMaxStep + kPlacedOnPixels);
  if (CalmFramePacing::piecesStep(fields, canvas, 1) == 0) {
    for (const Drawn& frame : drawn) RC_ASSERT(frame.figureDraws);
  }
}
