#include "host/colour_key.h"

#include <QImage>
#include <QTransform>

namespace ColourKey {

QRegion visibleRegion(const QImage& image, QRgb key) {
  const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb opaqueKey = key | 0xFF000000u;
  QList<QRect> runs;
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    int x = 0;
    while (x < pixels.width()) {
      while (x < pixels.width() && row[x] == opaqueKey) ++x;
      const int start = x;
      while (x < pixels.width() && row[x] != opaqueKey) ++x;
      if (x > start) runs.append(QRect(start, y, x - start, 1));
    }
  }
  QRegion region;
  // One-pixel rows in order of y, then x, are already the banded form a region is built from.
  region.setRects(runs.constData(), int(runs.size()));
  const qreal ratio = image.devicePixelRatio();
  if (ratio == 1.0) return region;
  return QTransform::fromScale(1.0 / ratio, 1.0 / ratio).map(region);
}

QImage cutAway(const QImage& image, QRgb key) {
  QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb opaqueKey = key | 0xFF000000u;
  for (int y = 0; y < pixels.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(pixels.scanLine(y));
    for (int x = 0; x < pixels.width(); ++x)
      if (row[x] == opaqueKey) row[x] = 0;
  }
  return pixels;
}

}  // namespace ColourKey
