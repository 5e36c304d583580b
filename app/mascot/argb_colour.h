#pragma once
// Colours written 0xAARRGGBB; giving one an alpha replaces its alpha rather than scaling it.
#include <QColor>
#include <algorithm>

inline QColor argb(quint32 value) { return QColor::fromRgba(value); }

inline QColor withAlpha(quint32 value, double alpha) {
  QColor c = QColor::fromRgba(value);
  c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
  return c;
}
