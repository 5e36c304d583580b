#include "widgets/common/frame_clock.h"
#include "support/hang_bound.h"
#include "support/virtual_frames.h"

#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Ticks it takes a clock to reach its first calm frame once every listener is calm.
constexpr std::size_t kCalmEveryTicksToSettle = FrameClock::kCalmEvery;

// A shown window with its clock on virtual time, and a listener that counts its own ticks.
struct ClockFixture {
  VirtualFrames frames;
  QWidget window;
  FrameClock* clock = nullptr;
  ClockFixture() {
    window.resize(120, 80);
    window.show();
    clock = FrameClock::of(&window);
  }
  // Steps the clock until `done`; false if it stopped, or `done` never came in many more ticks
  // than any test waits for.
  bool stepUntil(const std::function<bool()>& done) {
    for (int tick = 0; tick < 1000; ++tick) {
      if (done()) return true;
      if (!frames.step(clock)) return false;
    }
    return done();
  }
};

TEST(FrameClockTest, ListenersMayAttachAndDetachDuringATick) {
  ClockFixture f;
  QObject first, second, third, late;
  auto doomed = std::make_unique<QObject>();
  int firstTicks = 0, secondTicks = 0, thirdTicks = 0, lateTicks = 0, doomedTicks = 0;
  bool secondCalledAfterDetach = false, doomedCalledAfterDelete = false;
  bool detached = false, deleted = false;

  // The first listener detaches the second and deletes the fourth on its third tick, and attaches
  // a late one; the third detaches itself on its second tick.
  // None of them calm: a tick on every frame.
  f.clock->attach(&first, [&] {
    if (++firstTicks == 3) {
      f.clock->detach(&second);
      detached = true;
      doomed.reset();
      deleted = true;
      f.clock->attach(&late, [&] {
        ++lateTicks;
        return FrameClock::Pace::everyFrame;
      });
    }
    return FrameClock::Pace::everyFrame;
  });
  f.clock->attach(&second, [&] {
    if (detached) secondCalledAfterDetach = true;
    ++secondTicks;
    return FrameClock::Pace::everyFrame;
  });
  f.clock->attach(&third, [&] {
    if (++thirdTicks == 2) f.clock->detach(&third);
    return FrameClock::Pace::everyFrame;
  });
  QObject* doomedObject = doomed.get();
  f.clock->attach(doomedObject, [&] {
    if (deleted) doomedCalledAfterDelete = true;
    ++doomedTicks;
    return FrameClock::Pace::everyFrame;
  });
  ASSERT_TRUE(f.clock->isRunning());
  ASSERT_TRUE(f.stepUntil([&] { return firstTicks >= 8; }));

  EXPECT_EQ(secondTicks, 2);
  EXPECT_FALSE(secondCalledAfterDetach);
  EXPECT_EQ(thirdTicks, 2);
  EXPECT_FALSE(f.clock->isAttached(&third));
  EXPECT_EQ(doomedTicks, 2);
  EXPECT_FALSE(doomedCalledAfterDelete);
  // Attached during the third tick: called from the fourth on.
  EXPECT_EQ(lateTicks, firstTicks - 3);
  EXPECT_TRUE(f.clock->isAttached(&late));
}

TEST(FrameClockTest, CalmFramesComeEveryFewTicksAndAreTheSameForEveryListener) {
  ClockFixture f;
  QObject a, b;
  std::vector<bool> seenByA, seenByB;
  f.clock->attach(&a, [&] {
    seenByA.push_back(f.clock->isCalmFrame());
    return FrameClock::Pace::everyFrame;
  });
  f.clock->attach(&b, [&] {
    seenByB.push_back(f.clock->isCalmFrame());
    return FrameClock::Pace::everyFrame;
  });
  ASSERT_TRUE(f.stepUntil([&] { return seenByA.size() >= 6; }));
  ASSERT_EQ(seenByA, seenByB);
  const auto firstCalm = std::find(seenByA.begin(), seenByA.end(), true);
  ASSERT_NE(firstCalm, seenByA.end());
  for (auto tick = firstCalm; tick != seenByA.end(); ++tick) {
    EXPECT_EQ(*tick, (tick - firstCalm) % FrameClock::kCalmEvery == 0) << "tick " << (tick - seenByA.begin());
  }
}

// Every other calm frame is a rest frame and every other rest frame a still frame, and the tick
// before one knows it, awake or asleep.
TEST(FrameClockTest, RestFramesAreEveryOtherCalmFrameAndAnnouncedATickAhead) {
  ClockFixture f;
  QObject listener;
  bool calm = false;
  struct Tick {
    bool calmFrame, restFrame, beforeRestFrame, beforeStillFrame;
  };
  std::vector<Tick> ticks;
  f.clock->attach(&listener, [&] {
    ticks.push_back({f.clock->isCalmFrame(), f.clock->isRestFrame(), f.clock->isBeforeRestFrame(),
                     f.clock->isBeforeStillFrame()});
    return calm ? FrameClock::Pace::calmFrames : FrameClock::Pace::everyFrame;
  });
  auto check = [&](std::size_t count, const char* what) {
    const std::size_t from = ticks.size();
    ASSERT_TRUE(f.stepUntil([&] { return ticks.size() >= from + count; }));
    int calmFrames = 0;
    std::optional<bool> lastBeforeStill;
    for (std::size_t i = from; i + 1 < ticks.size(); ++i) {
      if (ticks[i].restFrame) {
        EXPECT_TRUE(ticks[i].calmFrame) << what << " tick " << i;
      }
      if (ticks[i].calmFrame && ++calmFrames > 1) {
        EXPECT_NE(ticks[i].restFrame, ticks[i - (calm ? 1 : FrameClock::kCalmEvery)].restFrame) << what << " tick " << i;
      }
      EXPECT_EQ(ticks[i].beforeRestFrame, ticks[i + 1].restFrame) << what << " tick " << i;
      if (!ticks[i].beforeRestFrame) {
        EXPECT_FALSE(ticks[i].beforeStillFrame) << what << " tick " << i;
        continue;
      }
      if (lastBeforeStill) {
        EXPECT_NE(ticks[i].beforeStillFrame, *lastBeforeStill) << what << " tick " << i;
      }
      lastBeforeStill = ticks[i].beforeStillFrame;
    }
  };
  check(4 * FrameClock::kCalmEvery, "awake");
  calm = true;
  // Settled into a tick per calm frame.
  const std::size_t settle = ticks.size() + FrameClock::kCalmEvery;
  ASSERT_TRUE(f.stepUntil([&] { return ticks.size() >= settle; }));
  check(6, "asleep");
}

// While every listener is calm the clock ticks on calm frames only, each tick standing for the
// frames it slept through; a listener that is not calm, or a wake, brings back a tick per frame.
TEST(FrameClockTest, SleepsThroughTheFramesBetweenCalmOnesWhileEveryListenerIsCalm) {
  ClockFixture f;
  struct Tick {
    int frames;
    bool calmFrame, beforeCalmFrame;
  };
  QObject calmOne, other;
  bool otherCalm = false;
  std::vector<Tick> ticks;
  f.clock->attach(&calmOne, [] { return FrameClock::Pace::calmFrames; });
  f.clock->attach(&other, [&] {
    ticks.push_back({f.clock->framesElapsed(), f.clock->isCalmFrame(), f.clock->isBeforeCalmFrame()});
    return otherCalm ? FrameClock::Pace::calmFrames : FrameClock::Pace::everyFrame;
  });
  auto waitForTicks = [&](std::size_t more) {
    const std::size_t from = ticks.size();
    EXPECT_TRUE(f.stepUntil([&] { return ticks.size() >= from + more; }));
    return std::vector<Tick>(ticks.begin() + qsizetype(from), ticks.end());
  };

  for (const Tick& tick : waitForTicks(5)) EXPECT_EQ(tick.frames, 1);

  otherCalm = true;
  // Up to the first calm frame the ticks may be closer; from then on, one per calm frame.
  const std::vector<Tick> calm = waitForTicks(kCalmEveryTicksToSettle + 4);
  for (auto tick = calm.begin() + kCalmEveryTicksToSettle; tick != calm.end(); ++tick) {
    EXPECT_EQ(tick->frames, FrameClock::kCalmEvery);
    EXPECT_TRUE(tick->calmFrame);
    EXPECT_TRUE(tick->beforeCalmFrame);
  }

  f.clock->wake();
  EXPECT_EQ(waitForTicks(1).front().frames, 1);
  // Asleep again, then woken with every clock.
  const std::vector<Tick> asleep = waitForTicks(2);
  EXPECT_EQ(asleep.back().frames, FrameClock::kCalmEvery);
  FrameClock::wakeAll();
  EXPECT_EQ(waitForTicks(1).front().frames, 1);

  otherCalm = false;
  waitForTicks(1);
  for (const Tick& tick : waitForTicks(4)) EXPECT_EQ(tick.frames, 1);
}

// While every listener needs the rest frames only, the clock sleeps from one to the next; one that
// needs the calm frames brings them back. Changing pace either way, no rest frame comes without the
// tick before it having announced it, so views at rest have their frames ready for it.
TEST(FrameClockTest, SleepsFromRestFrameToRestFrameWhileNoListenerNeedsMore) {
  ClockFixture f;
  struct Tick {
    int frames;
    bool calmFrame, restFrame, beforeRestFrame;
  };
  QObject resting, changing;
  FrameClock::Pace pace = FrameClock::Pace::restFrames;
  // The pace to change to on the next rest frame: where the calm frames announced the calm one after it.
  std::optional<FrameClock::Pace> onRestFrame;
  std::vector<Tick> ticks;
  f.clock->attach(&resting, [] { return FrameClock::Pace::restFrames; });
  f.clock->attach(&changing, [&] {
    ticks.push_back({f.clock->framesElapsed(), f.clock->isCalmFrame(), f.clock->isRestFrame(), f.clock->isBeforeRestFrame()});
    if (onRestFrame && f.clock->isRestFrame()) pace = *std::exchange(onRestFrame, std::nullopt);
    return pace;
  });
  // The ticks after the change to `next` and the three after it, which may still keep to the
  // frames the pace before announced.
  auto ticksAt = [&](FrameClock::Pace next) {
    onRestFrame = next;
    EXPECT_TRUE(f.stepUntil([&] { return !onRestFrame; }));
    const std::size_t from = ticks.size() + 3;
    EXPECT_TRUE(f.stepUntil([&] { return ticks.size() >= from + 4; }));
    return std::vector<Tick>(ticks.begin() + qsizetype(from), ticks.end());
  };
  for (const Tick& tick : ticksAt(FrameClock::Pace::restFrames)) {
    EXPECT_EQ(tick.frames, FrameClock::kRestEvery);
    EXPECT_TRUE(tick.restFrame);
  }
  for (const Tick& tick : ticksAt(FrameClock::Pace::calmFrames)) {
    EXPECT_EQ(tick.frames, FrameClock::kCalmEvery);
    EXPECT_TRUE(tick.calmFrame);
  }
  for (const Tick& tick : ticksAt(FrameClock::Pace::restFrames)) EXPECT_EQ(tick.frames, FrameClock::kRestEvery);
  // The first tick follows the wake of attaching: it announced the frame after it only.
  for (std::size_t i = 2; i < ticks.size(); ++i) {
    if (ticks[i].restFrame) {
      EXPECT_TRUE(ticks[i - 1].beforeRestFrame) << "tick " << i;
    }
  }
}

// Each tick runs late and its work takes time, and the listeners change the frames between ticks
// as they go; the ticks still come on one grid of frames from the clock's start, each as many
// frames after the one before as it stands for, so motion measured on that grid is measured once,
// whichever tick looks at it.
TEST(FrameClockTest, TicksKeepToTheGridOfFramesWhateverTheirDelaysAndPaceChanges) {
  ClockFixture f;
  constexpr int kLateMs = 5, kWorkMs = 7;
  const FrameClock::Pace paces[] = {FrameClock::Pace::everyFrame, FrameClock::Pace::calmFrames,
                                    FrameClock::Pace::everyFrame, FrameClock::Pace::restFrames,
                                    FrameClock::Pace::calmFrames, FrameClock::Pace::restFrames};
  QObject listener;
  struct Tick {
    double at;
    int frames;
  };
  std::vector<Tick> ticks;
  f.clock->attach(&listener, [&] {
    ticks.push_back({FrameClock::now(), f.clock->framesElapsed()});
    FrameClock::spendVirtualTime(kWorkMs);
    // Each pace for a few ticks, and a wake now and then.
    if (ticks.size() % 5 == 0) f.clock->wake();
    return paces[(ticks.size() / 3) % std::size(paces)];
  });
  while (ticks.size() < 60) ASSERT_TRUE(f.clock->step(kLateMs));
  for (std::size_t i = 1; i < ticks.size(); ++i) {
    const double frames = (ticks[i].at - ticks[i - 1].at) / (FrameClock::kFrameMs / 1000.0);
    EXPECT_NEAR(frames, ticks[i].frames, 1e-6) << "tick " << i;
  }
}

// On virtual time a tick comes only when stepped, and the clocks' time moves on by exactly the
// frames each tick stands for, whatever paces the listeners tell and however long the machine takes;
// the time line goes on without a jump when virtual time ends.
RC_GTEST_PROP(FrameClockProperty, OnVirtualTimeTheTimeMovesByTheFramesEachTickStandsFor, ()) {
  const auto paces = *rc::gen::container<std::vector<FrameClock::Pace>>(
      rc::gen::element(FrameClock::Pace::everyFrame, FrameClock::Pace::calmFrames, FrameClock::Pace::restFrames));
  auto frames = std::make_unique<VirtualFrames>();
  QWidget window;
  window.show();
  FrameClock* clock = FrameClock::of(&window);
  QObject listener;
  std::size_t ticks = 0;
  int frameCount = 0;
  clock->attach(&listener, [&] {
    frameCount += clock->framesElapsed();
    return ticks < paces.size() ? paces[ticks++] : FrameClock::Pace::everyFrame;
  });
  const double start = FrameClock::now();
  QTest::qWait(2 * FrameClock::kFrameMs);
  RC_ASSERT(ticks == 0u);
  RC_ASSERT(FrameClock::now() == start);
  for (std::size_t i = 0; i <= paces.size(); ++i) RC_ASSERT(frames->step(clock));
  RC_ASSERT(ticks == paces.size());
  RC_ASSERT(std::abs(FrameClock::now() - start - frameCount * FrameClock::kFrameMs / 1000.0) < 1e-9);
  const double last = FrameClock::now();
  frames.reset();
  RC_ASSERT(FrameClock::now() >= last);
  RC_ASSERT(FrameClock::now() < last + kHangBoundMs / 1000.0);
}

}  // namespace
