#pragma once
// Random source injected into everything that draws numbers, so tests can fix the draws.
#include <QRandomGenerator>
#include <memory>

class Random {
 public:
  virtual ~Random() = default;
  // Uniform in [0, bound); 0 when bound <= 0.
  virtual int nextInt(int bound) = 0;
  // Uniform in [0, 1).
  virtual double nextDouble() = 0;

  static Random& instance();
  // Tests put a seeded source in place; nullptr restores the system source.
  static void setInstance(std::shared_ptr<Random> random);
};

class SeededRandom : public Random {
 public:
  explicit SeededRandom(quint32 seed = 0) : _generator(seed) {}
  int nextInt(int bound) override { return bound > 0 ? static_cast<int>(_generator.bounded(bound)) : 0; }
  double nextDouble() override { return _generator.generateDouble(); }

 private:
  QRandomGenerator _generator;
};
