/*
 * Holds one coverage image per step behind a mutex, all for a single backdrop key; a lookup with
 * another key empties the store first.
 */
#include "widgets/mascot/calm_wave_frames.h"

#include <QMutexLocker>
#include <cmath>
#include <numbers>

namespace {
constexpr double kStepPhase = 2 * std::numbers::pi / CalmWaveFrames::kSteps;
}

double CalmWaveFrames::phaseOf(int step) { return step * kStepPhase; }

void CalmWaveFrames::follow(qint64 backdropKey) {
  QMutexLocker lock(&_mutex);
  if (backdropKey == _backdropKey) return;
  _backdropKey = backdropKey;
  _rows.fill(QImage());
}

void CalmWaveFrames::keep(int step, qint64 backdropKey, QImage coverage) {
  QMutexLocker lock(&_mutex);
  if (backdropKey == _backdropKey) _rows[size_t(step)] = std::move(coverage);
}

QImage CalmWaveFrames::find(int step, qint64 backdropKey) {
  // follow locks and releases the mutex itself; QMutex is not recursive, so locking before this
  // call would deadlock.
  follow(backdropKey);
  QMutexLocker lock(&_mutex);
  return _rows[size_t(step)];
}

qsizetype CalmWaveFrames::bytes() const {
  QMutexLocker lock(&_mutex);
  qsizetype total = 0;
  for (const QImage& rows : _rows) total += rows.sizeInBytes();
  return total;
}
