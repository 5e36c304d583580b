/*
 * Keeps the current clock in one shared pointer, built on first use.
 */
#include "core/clock.h"

namespace {
std::shared_ptr<Clock>& current() {
  static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
  return clock;
}
}  // namespace

Clock& Clock::instance() { return *current(); }

// Call instance() again afterwards: the replaced clock is destroyed unless someone else still owns
// it.
void Clock::setInstance(std::shared_ptr<Clock> clock) {
  current() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}
