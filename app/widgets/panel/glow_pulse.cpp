/*
 * Folds elapsed time into a triangle wave: 550 ms gives 0.5, and so does 1650 ms.
 */
#include "widgets/panel/glow_pulse.h"

#include <algorithm>

double GlowPulse::valueAt(qint64 nowMs) const {
  if (!_startedAtMs) return 0;
  const qint64 into = std::max<qint64>(0, nowMs - *_startedAtMs) % (2 * kRiseMs);
  return double(into <= kRiseMs ? into : 2 * kRiseMs - into) / double(kRiseMs);
}
