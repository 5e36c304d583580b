#include "mascot/calm_frame_pacing.h"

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
    if (drawn.back()) pacing.drew(time);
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
    ahead.drew(c.start);
    EXPECT_EQ(ahead.restFramesSuffice(at(c.state, c.start, c.localActionPending), kCanvas, 0.048), !c.drawn[1]) << c.name;
  }
  EXPECT_FALSE(CalmFramePacing().restFramesSuffice(at(MascotState::idle, 1.0), kCanvas, 0.048)) << "none drawn yet";
}

TEST(CalmFramePacingTest, AFrameAskedForOtherwiseCountsAsDrawn) {
  CalmFramePacing pacing;
  pacing.drew(1.0);
  EXPECT_FALSE(pacing.drawsCalmFrame(at(MascotState::idle, 1.048), kCanvas, true));
  // A state change or an eased motion drew the next one.
  pacing.drew(1.06);
  EXPECT_FALSE(pacing.drawsCalmFrame(at(MascotState::idle, 1.096), kCanvas, true));
  EXPECT_TRUE(pacing.drawsCalmFrame(at(MascotState::idle, 1.144), kCanvas, true));
}

TEST(CalmFramePacingTest, AFrameThatIsNotOptionalIsDrawnHoweverSlowTheFigure) {
  CalmFramePacing pacing;
  for (int i = 0; i < 4; ++i) {
    const double time = 1.0 + 0.048 * i;
    EXPECT_TRUE(pacing.drawsCalmFrame(at(MascotState::idle, time), kCanvas, false)) << i;
    pacing.drew(time);
  }
}
