#pragma once
// The panel button's attention pulse: 0 rising to 1 over 1.1 s and back, linear, repeating from the
// moment it started. A value of time, so whoever draws it may do so at any cadence and the pulse
// keeps its speed.
#include <QtGlobal>
#include <optional>

class GlowPulse {
 public:
  static constexpr qint64 kRiseMs = 1100;

  void start(qint64 nowMs) { _startedAtMs = nowMs; }
  void stop() { _startedAtMs.reset(); }
  bool running() const { return _startedAtMs.has_value(); }
  // 0 while stopped.
  double valueAt(qint64 nowMs) const;

 private:
  std::optional<qint64> _startedAtMs{};
};
