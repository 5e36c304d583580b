#include "mascot/mascot_animator.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

constexpr qint64 kNow = 1'700'000'000'000;

class MascotAnimatorTest : public ::testing::Test {
 protected:
  // Ticks at 60 Hz from where the animator stands.
  void run(int frames, qint64 nowMs = kNow) {
    for (int i = 0; i < frames; ++i) {
      elapsed += 1.0 / 60;
      animator.tick(elapsed, nowMs, typing);
    }
  }
  MascotAnimator animator{MascotAnimatorInputs{}, 0};
  MascotTypingSignal typing{};
  double elapsed = 0;
};

// A state change's kick: the view may go back to its calm cadence once what is left of the spring
// moves the figure less than about a pixel between calm frames, well before it comes to rest.
TEST_F(MascotAnimatorTest, TheSpringsTailCountsAsCalmAndStaysSmall) {
  run(10);
  ASSERT_TRUE(animator.isSettled());
  animator.setInputs(MascotAnimatorInputs{MascotState::thinking});
  EXPECT_FALSE(animator.isSettled());
  int ticks = 0;
  while (!animator.isSettled() && ticks < 600) {
    run(1);
    ++ticks;
  }
  EXPECT_NE(animator.boopDisp(), 0) << "calm only at rest, after " << ticks << " ticks";
  EXPECT_LT(ticks, 40);
  for (int i = 0; i < 120; ++i) {
    run(1);
    ASSERT_TRUE(animator.isSettled()) << "tick " << i;
    ASSERT_LT(std::abs(animator.boopDisp()), 0.006) << "tick " << i;
  }
  EXPECT_EQ(animator.boopDisp(), 0);
}

// The leaf keeps easing every tick, but its last percent of travel, about a pixel, may be drawn at
// the calm cadence.
TEST_F(MascotAnimatorTest, TheLeafsLastPercentCountsAsCalmAndStillEases) {
  animator.setInputs(MascotAnimatorInputs{MascotState::hiding});
  run(30);  // the state change's kick has died down by the time the leaf nears its end
  int ticks = 0;
  while (!animator.isSettled() && ticks < 600) {
    run(1);
    ++ticks;
  }
  const double calmFrom = animator.leafClosing();
  EXPECT_LT(calmFrom, 0.998);
  EXPECT_GE(calmFrom, 0.99);
  run(60);
  EXPECT_TRUE(animator.isSettled());
  EXPECT_GT(animator.leafClosing(), calmFrom);
}

TEST_F(MascotAnimatorTest, HoverMapsTheBoxEdgesAndTheCameraFollows) {
  const QSizeF box(200, 100);
  animator.pointerMoved({0, 50}, box);
  EXPECT_DOUBLE_EQ(animator.hoverYaw(), -0.28);
  animator.pointerMoved({100, 0}, box);
  EXPECT_NEAR(animator.hoverPitch(), -0.10, 1e-12);
  animator.pointerMoved({100, 100}, box);
  EXPECT_NEAR(animator.hoverPitch(), 0.26, 1e-12);
  animator.pointerMoved({-500, 900}, box);
  EXPECT_DOUBLE_EQ(animator.hoverYaw(), -0.28);
  EXPECT_NEAR(animator.hoverPitch(), 0.26, 1e-12);

  run(120);
  EXPECT_NEAR(animator.yaw(), -0.28, 0.001);
  EXPECT_NEAR(animator.pitch(), 0.26, 0.001);
  EXPECT_NEAR(animator.gazeX(), 0.14 * -0.28, 1e-4);
  animator.pointerLeft();
  run(120);
  EXPECT_NEAR(animator.yaw(), 0, 0.001);
  EXPECT_NEAR(animator.pitch(), 0.08, 0.001);
}

TEST_F(MascotAnimatorTest, PressSquashesAndTheSpringSettles) {
  animator.pressed();
  EXPECT_DOUBLE_EQ(animator.boopDisp(), -0.18);
  EXPECT_DOUBLE_EQ(animator.boopVel(), 1.65);
  EXPECT_DOUBLE_EQ(animator.boopTimer(), 0.45);
  elapsed = 0.02;
  animator.tick(elapsed, kNow, typing);
  // Velocity first, then position with the new velocity.
  const double vel = 1.65 + (-185 * -0.18 - 12.2 * 1.65) * 0.02;
  EXPECT_NEAR(animator.boopVel(), vel, 1e-12);
  EXPECT_NEAR(animator.boopDisp(), -0.18 + vel * 0.02, 1e-12);
  EXPECT_NEAR(animator.boopTimer(), 0.43, 1e-12);
  run(300);
  EXPECT_EQ(animator.boopDisp(), 0.0);
  EXPECT_EQ(animator.boopVel(), 0.0);
  EXPECT_EQ(animator.boopTimer(), 0.0);
}

TEST_F(MascotAnimatorTest, AStalledFrameCountsAtMost45Ms) {
  animator.pressed();
  animator.tick(5.0, kNow, typing);
  EXPECT_NEAR(animator.boopTimer(), 0.45 - 0.045, 1e-12);
}

TEST_F(MascotAnimatorTest, TypingKicksOncePerNoticeAndSteersTheGazeFor1850Ms) {
  typing = {kNow - 100, 1, 0.5};
  elapsed = 0.016;
  animator.tick(elapsed, kNow, typing);
  EXPECT_GT(animator.boopVel(), 0.2);  // +0.28, less one step of damping
  const double afterKick = animator.boopVel();
  animator.tick(elapsed + 0.016, kNow, typing);
  EXPECT_LT(animator.boopVel(), afterKick);  // the same counter kicks no more

  run(200, kNow);
  EXPECT_NEAR(animator.yaw(), 0.11 * 0.5, 1e-3);
  EXPECT_NEAR(animator.pitch(), 0.16, 1e-3);
  run(200, kNow - 100 + 1850);  // the gaze has run out
  EXPECT_NEAR(animator.yaw(), 0, 1e-3);
  EXPECT_NEAR(animator.pitch(), 0.08, 1e-3);
}

// The camera and the gaze come to rest exactly, so what is drawn from them (the floor, the
// landscape) is drawn the same from then on and can be kept.
TEST_F(MascotAnimatorTest, CameraAndGazeLandExactlyOnTheirRest) {
  typing = {kNow - 100, 1, 0.7};
  run(120, kNow);
  ASSERT_GT(animator.yaw(), 0.05);
  run(300, kNow + 1850);
  EXPECT_EQ(animator.yaw(), 0.0);
  EXPECT_EQ(animator.pitch(), 0.08);
  EXPECT_EQ(animator.gazeX(), 0.0);
  EXPECT_EQ(animator.gazeY(), 0.0);
  EXPECT_TRUE(animator.isSettled());
}

TEST_F(MascotAnimatorTest, StateChangeDropsThePickWhileFlagChangesKickLess) {
  animator.pickState(MascotState::hiding);
  EXPECT_EQ(animator.effectiveState(), MascotState::hiding);
  animator.setInputs({MascotState::idle, true, false, false});
  EXPECT_EQ(animator.effectiveState(), MascotState::hiding);  // flags alone keep the pick
  EXPECT_DOUBLE_EQ(animator.boopDisp(), -0.06);
  EXPECT_DOUBLE_EQ(animator.boopVel(), 0.85);

  animator.setInputs({MascotState::shock, true, false, false});
  EXPECT_EQ(animator.effectiveState(), MascotState::idea);
  EXPECT_DOUBLE_EQ(animator.boopDisp(), -0.09);
  EXPECT_DOUBLE_EQ(animator.boopVel(), 1.12);
}

TEST_F(MascotAnimatorTest, LeafEasesTowardTheStatesClosing) {
  animator.setInputs({MascotState::hiding});
  EXPECT_TRUE(animator.tick(0.016, kNow, typing));
  EXPECT_NEAR(animator.leafClosing(), 0.068, 1e-12);
  run(300);
  EXPECT_NEAR(animator.leafClosing(), 1.0, 0.03);
  EXPECT_FALSE(animator.tick(elapsed + 0.016, kNow, typing));
}

TEST_F(MascotAnimatorTest, SheetTurnsAtOnceAfterADragAndPutsTheLeafWithoutEasing) {
  animator.dragStarted();
  animator.dragMoved(50, 0);
  animator.dragEnded();
  animator.setFacingBack(true);
  const double before = animator.yaw();
  run(1);
  EXPECT_GT(animator.yaw(), before);  // no 2.6 s hold

  animator.setLeafOverride(0.4);
  EXPECT_DOUBLE_EQ(animator.leafClosing(), 0.4);
  EXPECT_FALSE(animator.tick(elapsed + 0.016, kNow, typing));  // already there
  animator.pickState(MascotState::hiding);
  EXPECT_EQ(animator.leafOverride(), std::nullopt);
  EXPECT_TRUE(animator.tick(elapsed + 0.032, kNow, typing));  // eases toward the row's closing
}

TEST_F(MascotAnimatorTest, DragTurnsClampsTiltAndHoldsTheCameraFor2_6Seconds) {
  animator.dragStarted();
  animator.dragMoved(100, 500);
  EXPECT_DOUBLE_EQ(animator.yaw(), 1.4);
  EXPECT_DOUBLE_EQ(animator.pitch(), 0.75);
  animator.dragEnded();
  run(150);  // 2.5 s
  EXPECT_DOUBLE_EQ(animator.yaw(), 1.4);
  run(12);
  EXPECT_LT(animator.yaw(), 1.4);
}

}  // namespace
