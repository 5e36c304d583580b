#include "mascot/calm_frame_pacing.h"

#include "mascot/mascot_animator.h"
#include "mascot/mascot_renderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const QSizeF kCanvas = mascotCanvasSize(280, false);

MascotPainterFields at(MascotState state, double time, bool localActionPending = false) {
  MascotPainterFields fields;
  fields.state = state;
  fields.time = time;
  fields.pitch = 0.08;
  fields.localActionPending = localActionPending;
  return fields;
}

// Runs calm frames 48 ms apart from `start` on, every other one optional as the clock's calm
// frames between its rest frames are, each drawn one asked for as the view does, and returns which
// were drawn.
std::vector<bool> calmFrames(CalmFramePacing& pacing, MascotState state, bool localActionPending, double start,
                             int count) {
  std::vector<bool> drawn;
  for (int i = 0; i < count; ++i) {
    const double time = start + 0.048 * i;
    drawn.push_back(pacing.drawsCalmFrame(at(state, time, localActionPending), kCanvas, i % 2 == 1));
    if (drawn.back()) pacing.drew(at(state, time));
  }
  return drawn;
}

}  // namespace

TEST(CalmFramePacingTest, ASlowFigureDrawsEveryOtherCalmFrameAndAFastOneEachOne) {
  const std::vector<bool> every(5, true), everyOther{true, false, true, false, true};
  struct Case {
    const char* name;
    MascotState state;
    bool localActionPending;
    double start;
    std::vector<bool> drawn;
  };
  // The eyes close from 6.46 s on (the blink of the idle loop), and are open before.
  const Case cases[] = {
      {"idle, eyes open", MascotState::idle, false, 1.0, everyOther},
      {"idle, blinking", MascotState::idle, false, 6.48, every},
      {"idle, a blink starting after a left-out frame", MascotState::idle, false, 6.37, {true, false, true, true, true}},
      {"hidden in the leaf", MascotState::hiding, false, 1.0, everyOther},
      {"a bouncing reaction", MascotState::christmas, false, 1.0, every},
      {"a slow reaction", MascotState::reading, false, 1.0, everyOther},
      {"a slow reaction whose eyes widen slowly", MascotState::music, false, 1.5, everyOther},
      {"sleeping", MascotState::sleeping, false, 1.0, everyOther},
      {"a local action pending", MascotState::idle, true, 1.0, every},
  };
  for (const Case& c : cases) {
    CalmFramePacing pacing;
    // The first calm frame of a view is always drawn.
    EXPECT_EQ(calmFrames(pacing, c.state, c.localActionPending, c.start, 5), c.drawn) << c.name;
    // Drawn for a rest frame, a frame tells ahead whether the calm frame after it will be left out,
    // so the clock may sleep to the next rest frame.
    CalmFramePacing ahead;
    ahead.drew(at(c.state, c.start));
    EXPECT_EQ(ahead.restFramesSuffice(at(c.state, c.start, c.localActionPending), kCanvas, 0.048), !c.drawn[1]) << c.name;
  }
  EXPECT_FALSE(CalmFramePacing().restFramesSuffice(at(MascotState::idle, 1.0), kCanvas, 0.048)) << "none drawn yet";
}

TEST(CalmFramePacingTest, AFrameAskedForOtherwiseCountsAsDrawn) {
  CalmFramePacing pacing;
  pacing.drew(at(MascotState::idle, 1.0));
  EXPECT_FALSE(pacing.drawsCalmFrame(at(MascotState::idle, 1.048), kCanvas, true));
  // A state change or an eased motion drew the next one.
  pacing.drew(at(MascotState::idle, 1.06));
  EXPECT_FALSE(pacing.drawsCalmFrame(at(MascotState::idle, 1.096), kCanvas, true));
  EXPECT_TRUE(pacing.drawsCalmFrame(at(MascotState::idle, 1.144), kCanvas, true));
}

TEST(CalmFramePacingTest, AFrameThatIsNotOptionalIsDrawnHoweverSlowTheFigure) {
  CalmFramePacing pacing;
  for (int i = 0; i < 4; ++i) {
    const double time = 1.0 + 0.048 * i;
    EXPECT_TRUE(pacing.drawsCalmFrame(at(MascotState::idle, time), kCanvas, false)) << i;
    pacing.drew(at(MascotState::idle, time));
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

