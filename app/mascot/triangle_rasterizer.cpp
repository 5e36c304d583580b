#include "mascot/triangle_rasterizer.h"

#include <QPaintDevice>
#include <QPainter>
#include <array>
#include <cstring>

void TriangleRasterizer::sortByDepth(std::vector<GouraudTri>& triangles) {
  // LSD radix sort on the depth's order-preserving bit pattern: stable and linear.
  const std::size_t n = triangles.size();
  std::vector<std::uint64_t> keys(n), scratch(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, &triangles[i].depth, sizeof bits);
    bits = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
    keys[i] = (std::uint64_t(bits) << 32) | std::uint64_t(i);
  }
  for (int shift = 32; shift < 64; shift += 8) {
    std::array<std::size_t, 257> counts{};
    for (std::uint64_t key : keys) ++counts[((key >> shift) & 0xFF) + 1];
    for (std::size_t b = 1; b < counts.size(); ++b) counts[b] += counts[b - 1];
    for (std::uint64_t key : keys) scratch[counts[(key >> shift) & 0xFF]++] = key;
    keys.swap(scratch);
  }
  std::vector<GouraudTri> sorted(n);
  for (std::size_t i = 0; i < n; ++i) sorted[i] = triangles[std::size_t(keys[i] & 0xFFFFFFFFu)];
  triangles.swap(sorted);
}

QImage TriangleRasterizer::rasterize(const std::vector<GouraudTri>& triangles, const QTransform& toDevice,
                                     QPoint& origin) {
  // Painters here only scale and translate; a perspective transform has no use for a batch.
  Q_ASSERT(toDevice.type() <= QTransform::TxShear);
  std::vector<GouraudTri> mapped;
  mapped.reserve(triangles.size());
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
  for (const GouraudTri& t : triangles) {
    GouraudTri d = t;
    auto map = [&](float& x, float& y) {
      const double mx = toDevice.m11() * x + toDevice.m21() * y + toDevice.dx();
      const double my = toDevice.m12() * x + toDevice.m22() * y + toDevice.dy();
      x = float(mx);
      y = float(my);
      if (std::isfinite(x) && std::isfinite(y)) {
        minX = std::min(minX, double(x));
        maxX = std::max(maxX, double(x));
        minY = std::min(minY, double(y));
        maxY = std::max(maxY, double(y));
      }
    };
    map(d.x0, d.y0);
    map(d.x1, d.y1);
    map(d.x2, d.y2);
    mapped.push_back(d);
  }
  // A runaway vertex must not ask for an image of any size.
  constexpr double kLimit = 16384;
  const int left = int(std::floor(std::clamp(minX, -kLimit, kLimit)));
  const int top = int(std::floor(std::clamp(minY, -kLimit, kLimit)));
  const int right = int(std::ceil(std::clamp(maxX, -kLimit, kLimit)));
  const int bottom = int(std::ceil(std::clamp(maxY, -kLimit, kLimit)));
  origin = QPoint(left, top);
  if (right <= left || bottom <= top) return {};

  QImage image(right - left + 1, bottom - top + 1, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  const QRect clip(0, 0, image.width(), image.height());
  auto* bits = reinterpret_cast<quint32*>(image.bits());
  const qsizetype stride = image.bytesPerLine() / 4;
  for (GouraudTri& t : mapped) {
    t.x0 -= float(left), t.x1 -= float(left), t.x2 -= float(left);
    t.y0 -= float(top), t.y1 -= float(top), t.y2 -= float(top);
    forEachPixel(t, clip, [&](int x, int y, quint32 argb) { bits[y * stride + x] = argb; });
  }
  return image;
}

void TriangleRasterizer::drawBatch(QPainter& painter, const std::vector<GouraudTri>& triangles) {
  if (triangles.empty()) return;
  const double dpr = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
  QPoint origin;
  const QImage image = rasterize(triangles, painter.deviceTransform(), origin);
  if (image.isNull()) return;
  painter.save();
  // Device pixels one to one: undo the device pixel ratio the painter applies on top.
  painter.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
  painter.drawImage(origin, image);
  painter.restore();
}
