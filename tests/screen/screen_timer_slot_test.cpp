// A wait on a screen's timer slot ends when its time comes, or at once when the slot goes, so no
// coroutine of a screen sleeps on past the screen.
#include "widgets/common/screen_timers.h"
#include "support/virtual_timers.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

QCoro::Task<void> waitOn(ScreenTimerSlot& slot, std::optional<bool>& elapsed) { elapsed = co_await slot.wait(450); }

TEST(ScreenTimerSlotTest, AWaitEndsWhenItsTimeComesOrAtOnceWhenItsSlotGoes) {
  const auto timers = std::make_shared<VirtualTimers>(std::make_shared<FixedClock>(0));
  ScreenTimers::setInstance(timers);
  ScreenTimerSlot kept;

  std::optional<bool> timed;
  waitOn(kept, timed);
  timers->advance(449);
  EXPECT_FALSE(timed.has_value());
  timers->advance(1);
  EXPECT_EQ(timed, true);

  std::optional<bool> cancelled, rearmed, destroyed;
  waitOn(kept, cancelled);
  kept.cancel();
  EXPECT_EQ(cancelled, false);
  waitOn(kept, rearmed);
  kept.arm(10, [] {});
  EXPECT_EQ(rearmed, false);
  {
    ScreenTimerSlot gone;
    waitOn(gone, destroyed);
  }
  EXPECT_EQ(destroyed, false);
  ScreenTimers::setInstance(nullptr);
}

}  // namespace
