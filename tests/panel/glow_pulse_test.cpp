#include "widgets/panel/glow_pulse.h"

#include <gtest/gtest.h>

// The pulse is a value of the time since it started, whatever the cadence it is read at.
TEST(GlowPulse, RisesAndFallsFromItsStart) {
  GlowPulse pulse;
  EXPECT_EQ(pulse.valueAt(5000), 0.0) << "stopped";
  pulse.start(10000);
  const struct {
    qint64 at;
    double value;
  } cases[] = {
      {10000, 0.0}, {10550, 0.5}, {11100, 1.0}, {11650, 0.5}, {12200, 0.0},
      {12475, 0.25}, {10000 + 10 * 2200 + 1100, 1.0}, {9000, 0.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(pulse.valueAt(c.at), c.value) << "at " << c.at;
  pulse.start(20000);
  EXPECT_EQ(pulse.valueAt(20000), 0.0) << "a new start begins from rest";
  pulse.stop();
  EXPECT_FALSE(pulse.running());
  EXPECT_EQ(pulse.valueAt(20550), 0.0);
}
