#include "host/colour_key.h"

#include <QImage>

namespace ColourKey {

namespace {
// The formats a window's backing store comes in, where an opaque pixel reads as 0xFFrrggbb.
bool isPlain32Bit(const QImage& image) {
  return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
         image.format() == QImage::Format_ARGB32_Premultiplied;
}
}  // namespace

QRegion visibleRegion(const QImage& image, const QRect& area, QRgb key) {
  const QRect part = area & image.rect();
  if (part.isEmpty()) return {};
  // Other formats are read from a copy of the part in a plain one.
  const QImage converted = isPlain32Bit(image) ? QImage() : image.copy(part).convertToFormat(QImage::Format_ARGB32);
  const QImage& pixels = converted.isNull() ? image : converted;
  const QPoint origin = converted.isNull() ? QPoint() : part.topLeft();
  const QRgb opaqueKey = key | 0xFF000000u;
  const int skip = part.left() - origin.x();
  const int width = part.width();
  QList<QRect> runs;
  // A figure's row is mostly one or two runs: grown once, not row by row.
  runs.reserve(2 * qsizetype(part.height()));
  for (int y = part.top(); y <= part.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y - origin.y())) + skip;
    int x = 0;
    while (x < width) {
      while (x < width && row[x] == opaqueKey) ++x;
      const int start = x;
      while (x < width && row[x] != opaqueKey) ++x;
      if (x > start) runs.append(QRect(part.left() + start, y, x - start, 1));
    }
  }
  QRegion region;
  // One-pixel rows in order of y, then x, are already the banded form a region is built from.
  region.setRects(runs.constData(), int(runs.size()));
  return region;
}

void cutAway(QImage& image, const QRect& area, QRgb key) {
  const QRect part = area & image.rect();
  if (part.isEmpty() || !image.hasAlphaChannel() || !isPlain32Bit(image)) return;
  const QRgb opaqueKey = key | 0xFF000000u;
  for (int y = part.top(); y <= part.bottom(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = part.left(); x <= part.right(); ++x)
      if (row[x] == opaqueKey) row[x] = 0;
  }
}

}  // namespace ColourKey
