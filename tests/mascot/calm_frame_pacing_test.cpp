#include "mascot/calm_frame_pacing.h"

#include "mascot/ixa_action_meta.h"
#include "mascot/mascot_animator.h"
#include "mascot/mascot_renderer.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <numbers>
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
    if (paced.draws) drawn.push_back({schedule.frame(), fields});
    schedule.told(std::min(paced.pace, others(tick)));
    if (wakes(tick)) schedule.hurry();
  }
  return drawn;
}

std::vector<Drawn> alone(const MascotPainterFields& fields, double start, quint64 frames) {
  return follow(fields, kCanvas, start, frames, [](int) { return Pace::restFrames; }, [](int) { return false; });
}

// Frames from each drawn frame to the next.
std::vector<int> gaps(const std::vector<Drawn>& drawn) {
  std::vector<int> between;
  for (size_t i = 1; i < drawn.size(); ++i) between.push_back(int(drawn[i].frame - drawn[i - 1].frame));
  return between;
}

}  // namespace

// A figure that moves little between the clock's rest frames draws on those only, or on still frames
// while alone with nothing moving around it; one that moves further, on every frame.
TEST(CalmFramePacingTest, TheFigureDrawsAsOftenAsItsMotionNeeds) {
  struct Case {
    const char* name;
    MascotPainterFields fields;
    double start;
    // Frames between drawn frames once the first few are drawn.
    int gap;
  };
  constexpr bool kPending = true, kAlone = true;
  const Case cases[] = {
      {"idle, eyes open", at(MascotState::idle, 0), 1.0, FrameSchedule::kRestEvery},
      {"hidden in the leaf", at(MascotState::hiding, 0), 1.0, FrameSchedule::kRestEvery},
      {"a slow reaction", at(MascotState::reading, 0), 1.0, FrameSchedule::kRestEvery},
      {"sleeping", at(MascotState::sleeping, 0), 1.0, FrameSchedule::kRestEvery},
      {"a local action pending", at(MascotState::idle, 0, kPending), 1.0, FrameSchedule::kCalmEvery},
      {"alone, idle, eyes open", at(MascotState::idle, 0, false, kAlone), 2.0, FrameSchedule::kStillEvery},
      {"alone, hidden in the leaf", at(MascotState::hiding, 0, false, kAlone), 1.0, FrameSchedule::kStillEvery},
      {"alone, holding a prop", at(MascotState::reading, 0, false, kAlone), 1.0, FrameSchedule::kRestEvery},
      {"alone, before a scene", at(MascotState::meditating, 0, false, kAlone), 1.0, FrameSchedule::kRestEvery},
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

// The eyes close fast in a blink: drawn on every frame meanwhile, on rest frames before and after.
TEST(CalmFramePacingTest, ABlinkIsDrawnOnEveryFrame) {
  const std::vector<int> between = gaps(alone(at(MascotState::idle, 0), 6.2, 40));
  EXPECT_NE(std::find(between.begin(), between.end(), 1), between.end());
  // The first frame is drawn at once, the next on a rest frame.
  ASSERT_GT(between.size(), 2u);
  EXPECT_EQ(between[1], FrameSchedule::kRestEvery);
  EXPECT_EQ(between.back(), FrameSchedule::kRestEvery);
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
  const double start = *rc::gen::inRange(0, 60'000) / 1000.0;
  constexpr int kTicks = 90;
  const auto others = *rc::gen::container<std::vector<Pace>>(
      kTicks, rc::gen::element(Pace::everyFrame, Pace::calmFrames, Pace::restFrames));
  const auto wakes = *rc::gen::container<std::vector<bool>>(kTicks, rc::gen::weightedElement<bool>({{1, true}, {9, false}}));
  const QSizeF canvas = mascotCanvasSize(280, fields.compact);

  const std::vector<Drawn> drawn = follow(
      fields, canvas, start, kTicks, [&](int tick) { return others[size_t(tick)]; },
      [&](int tick) { return wakes[size_t(tick)]; });
  RC_ASSERT(!drawn.empty());
  for (size_t i = 1; i < drawn.size(); ++i) {
    if (drawn[i].frame - drawn[i - 1].frame == 1) continue;
    const double step = CalmFramePacing::largestStep(drawn[i - 1].fields, drawn[i].fields, canvas);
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

