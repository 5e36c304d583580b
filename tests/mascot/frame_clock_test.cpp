#include "widgets/common/frame_clock.h"

#include <QTest>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A shown window with its clock and a listener that counts its own ticks.
struct ClockFixture {
  QWidget window;
  FrameClock* clock = nullptr;
  ClockFixture() {
    window.resize(120, 80);
    window.show();
    clock = FrameClock::of(&window);
  }
  bool waitForTicks(const int& ticks, int atLeast) {
    return QTest::qWaitFor([&] { return ticks >= atLeast; }, 3000);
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
  f.clock->attach(&first, [&] {
    if (++firstTicks == 3) {
      f.clock->detach(&second);
      detached = true;
      doomed.reset();
      deleted = true;
      f.clock->attach(&late, [&] { ++lateTicks; });
    }
  });
  f.clock->attach(&second, [&] {
    if (detached) secondCalledAfterDetach = true;
    ++secondTicks;
  });
  f.clock->attach(&third, [&] {
    if (++thirdTicks == 2) f.clock->detach(&third);
  });
  QObject* doomedObject = doomed.get();
  f.clock->attach(doomedObject, [&] {
    if (deleted) doomedCalledAfterDelete = true;
    ++doomedTicks;
  });
  ASSERT_TRUE(f.clock->isRunning());
  ASSERT_TRUE(f.waitForTicks(firstTicks, 8));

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
  f.clock->attach(&a, [&] { seenByA.push_back(f.clock->isCalmFrame()); });
  f.clock->attach(&b, [&] { seenByB.push_back(f.clock->isCalmFrame()); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return seenByA.size() >= 6; }, 3000));
  ASSERT_EQ(seenByA, seenByB);
  const auto firstCalm = std::find(seenByA.begin(), seenByA.end(), true);
  ASSERT_NE(firstCalm, seenByA.end());
  for (auto tick = firstCalm; tick != seenByA.end(); ++tick) {
    EXPECT_EQ(*tick, (tick - firstCalm) % FrameClock::kCalmEvery == 0) << "tick " << (tick - seenByA.begin());
  }
}

}  // namespace
