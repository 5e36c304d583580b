/*
 * Keeps one process-wide source behind current(), made on first use and swapped by setInstance().
 * A reference from instance() holds only while that source stays in place or is owned elsewhere.
 */
#include "core/random.h"

namespace {
class SystemRandom : public Random {
 public:
  int nextInt(int bound) override {
    return bound > 0 ? static_cast<int>(QRandomGenerator::global()->bounded(bound)) : 0;
  }
  double nextDouble() override { return QRandomGenerator::global()->generateDouble(); }
};

std::shared_ptr<Random>& current() {
  static std::shared_ptr<Random> random = std::make_shared<SystemRandom>();
  return random;
}
}  // namespace

Random& Random::instance() { return *current(); }

void Random::setInstance(std::shared_ptr<Random> random) {
  current() = random ? std::move(random) : std::make_shared<SystemRandom>();
}
