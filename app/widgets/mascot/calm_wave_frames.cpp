#include "widgets/mascot/calm_wave_frames.h"

#include "widgets/common/widget_backdrop.h"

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

void CalmWaveFrames::keep(int step, qint64 backdropKey, const QImage& frame, const QRect& rows) {
  QImage kept = frame.copy(rows);
  // Over an opaque backdrop the alpha says nothing: three bytes a pixel keep the same colours. They
  // are converted as they are painted, which costs little for a strip's few rows.
  if (everyPixelOpaque(kept)) kept.convertTo(QImage::Format_RGB888);
  QMutexLocker lock(&_mutex);
  if (backdropKey == _backdropKey) _rows[size_t(step)] = std::move(kept);
}

QImage CalmWaveFrames::find(int step, qint64 backdropKey) {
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
