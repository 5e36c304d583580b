#include "mascot/calm_frame_pacing.h"

#include "mascot/mascot_animator.h"
#include "mascot/mascot_renderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const QSizeF kCanvas = mascotCanvasSize(280, false);
constexpr double kCalmFrameSec = 0.048;
using CalmFrame = CalmFramePacing::CalmFrame;

MascotPainterFields at(MascotState state, double time, bool localActionPending = false, bool compact = false) {
  MascotPainterFields fields;
  fields.state = state;
  fields.time = time;
  fields.pitch = 0.08;
  fields.localActionPending = localActionPending;
  fields.compact = compact;
  return fields;
}

// Runs calm frames 48 ms apart from `start` on, a still frame first, each drawn one asked for as
// the view does, and returns which were drawn.
std::vector<bool> calmFrames(CalmFramePacing& pacing, const MascotPainterFields& fields, double start, int count) {
  std::vector<bool> drawn;
  for (int i = 0; i < count; ++i) {
    MascotPainterFields frame = fields;
    frame.time = start + kCalmFrameSec * i;
    drawn.push_back(pacing.drawsCalmFrame(frame, kCanvas, CalmFramePacing::calmFrameAt(i)));
    if (drawn.back()) pacing.drew(frame);
  }
  return drawn;
}

}  // namespace

TEST(CalmFramePacingTest, ASlowFigureDrawsEveryOtherCalmFrameAndAFastOneEachOne) {
  const std::vector<bool> every(5, true), everyOther{true, false, true, false, true},
      stillOnly{true, false, false, false, true};
  struct Case {
    const char* name;
    MascotPainterFields fields;
    double start;
    std::vector<bool> drawn;
  };
  constexpr bool kPending = true, kAlone = true;
  // The eyes close from 6.46 s on (the blink of the idle loop), and are open before.
  const Case cases[] = {
      {"idle, eyes open", at(MascotState::idle, 0), 1.0, everyOther},
      {"idle, blinking", at(MascotState::idle, 0), 6.48, every},
      {"idle, a blink starting after a left-out frame", at(MascotState::idle, 0), 6.37, {true, false, true, true, true}},
      {"hidden in the leaf", at(MascotState::hiding, 0), 1.0, everyOther},
      {"a bouncing reaction", at(MascotState::christmas, 0), 1.0, every},
      {"a slow reaction", at(MascotState::reading, 0), 1.0, everyOther},
      {"a slow reaction whose eyes widen slowly", at(MascotState::music, 0), 1.5, everyOther},
      {"sleeping", at(MascotState::sleeping, 0), 1.0, everyOther},
      {"a local action pending", at(MascotState::idle, 0, kPending), 1.0, every},
      // With no stage, a figure that barely moves draws on still frames only, unless a prop moves with it.
      {"alone, idle, eyes open", at(MascotState::idle, 0, false, kAlone), 1.0, stillOnly},
      {"alone, hidden in the leaf", at(MascotState::hiding, 0, false, kAlone), 1.0, stillOnly},
      {"alone, blinking", at(MascotState::idle, 0, false, kAlone), 6.48, every},
      {"alone, a blink starting after a left-out frame", at(MascotState::idle, 0, false, kAlone), 6.32,
       {true, false, true, true, true}},
      {"alone, holding a prop", at(MascotState::reading, 0, false, kAlone), 1.0, everyOther},
      {"alone, before a scene", at(MascotState::meditating, 0, false, kAlone), 1.0, everyOther},
      {"alone, a local action pending", at(MascotState::idle, 0, kPending, kAlone), 1.0, every},
  };
  for (const Case& c : cases) {
    CalmFramePacing pacing(kCalmFrameSec);
    // The first calm frame of a view is always drawn.
    EXPECT_EQ(calmFrames(pacing, c.fields, c.start, 5), c.drawn) << c.name;
    // Drawn for a rest frame, a frame tells ahead whether the calm frame after it will be left out,
    // so the clock may sleep to the next rest frame.
    CalmFramePacing ahead(kCalmFrameSec);
    MascotPainterFields fields = c.fields;
    fields.time = c.start;
    ahead.drew(fields);
    EXPECT_EQ(ahead.restFramesSuffice(fields, kCanvas), !c.drawn[1]) << c.name;
  }
  EXPECT_FALSE(CalmFramePacing(kCalmFrameSec).restFramesSuffice(at(MascotState::idle, 1.0), kCanvas)) << "none drawn yet";
}

TEST(CalmFramePacingTest, AFrameAskedForOtherwiseCountsAsDrawn) {
  CalmFramePacing pacing(kCalmFrameSec);
  pacing.drew(at(MascotState::idle, 1.0));
  EXPECT_FALSE(pacing.drawsCalmFrame(at(MascotState::idle, 1.048), kCanvas, CalmFrame::calm));
  // Long after the last frame drawn, the figure has moved too far to leave one out.
  CalmFramePacing later = pacing;
  EXPECT_TRUE(later.drawsCalmFrame(at(MascotState::idle, 1.7), kCanvas, CalmFrame::calm));
  // A state change or an eased motion drew one just before.
  pacing.drew(at(MascotState::idle, 1.65));
  EXPECT_FALSE(pacing.drawsCalmFrame(at(MascotState::idle, 1.7), kCanvas, CalmFrame::calm));
}

TEST(CalmFramePacingTest, AStillFrameIsDrawnHoweverSlowTheFigure) {
  CalmFramePacing pacing(kCalmFrameSec);
  for (int i = 0; i < 4; ++i) {
    const double time = 1.0 + 4 * kCalmFrameSec * i;
    EXPECT_TRUE(pacing.drawsCalmFrame(at(MascotState::sleeping, time, false, true), kCanvas, CalmFrame::still)) << i;
    pacing.drew(at(MascotState::sleeping, time));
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
    CalmFramePacing pacing(kCalmFrameSec);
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

