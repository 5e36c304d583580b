#include "mascot/triangle_rasterizer.h"

#include <QPaintDevice>
#include <QPainter>
#include <array>
#include <cstring>
#include <utility>

void TriangleRasterizer::sortByDepth(std::vector<GouraudTri>& triangles) {
  // LSD radix sort on the depth's order-preserving bit pattern: stable and linear. Three digits,
  // all counted in one pass; the last pass places the triangles themselves.
  const auto n = std::uint32_t(triangles.size());
  constexpr int kDigitBits = 11;
  constexpr std::uint32_t kDigitMask = (1u << kDigitBits) - 1;
  // Kept between frames: a frame allocates nothing here.
  struct Scratch {
    std::vector<std::uint64_t> keys, spare;
    std::vector<GouraudTri> sorted;
    std::array<std::array<std::uint32_t, kDigitMask + 1>, 3> offsets;
  };
  thread_local Scratch scratch;
  Scratch& s = scratch;
  s.keys.resize(n);
  s.spare.resize(n);
  s.sorted.resize(n);
  std::uint64_t* key = s.keys.data();
  std::uint64_t* spare = s.spare.data();
  const GouraudTri* tris = triangles.data();
  for (auto& digitCounts : s.offsets) digitCounts.fill(0);
  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, &tris[i].depth, sizeof bits);
    // Negative depths flip every bit, others only the sign: the order of the floats.
    bits ^= std::uint32_t(std::int32_t(bits) >> 31) | 0x80000000u;
    // The list index below the depth keeps equal depths in list order.
    key[i] = (std::uint64_t(bits) << 32) | i;
    for (int digit = 0; digit < 3; ++digit) ++s.offsets[std::size_t(digit)][(bits >> (digit * kDigitBits)) & kDigitMask];
  }
  for (auto& digitOffsets : s.offsets) {
    std::uint32_t total = 0;
    for (std::uint32_t& c : digitOffsets) total += std::exchange(c, total);
  }
  auto bucket = [&](int digit, std::uint64_t k) -> std::uint32_t& {
    return s.offsets[std::size_t(digit)][(k >> (32 + digit * kDigitBits)) & kDigitMask];
  };
  for (int digit = 0; digit < 2; ++digit) {
    for (std::uint32_t i = 0; i < n; ++i) spare[bucket(digit, key[i])++] = key[i];
    std::swap(key, spare);
  }
  GouraudTri* sorted = s.sorted.data();
  for (std::uint32_t i = 0; i < n; ++i) sorted[bucket(2, key[i])++] = tris[std::uint32_t(key[i])];
  triangles.swap(s.sorted);
}

namespace {

// Draws front to back: the first triangle to reach a pixel keeps it, which is what painting back
// to front leaves. Each row remembers a few runs of pixels known to be filled, so hidden spans and
// whole hidden triangles are skipped.
class FrontToBackSink {
 public:
  static constexpr int kMaxRuns = 6;
  struct Row {
    std::array<std::pair<int, int>, kMaxRuns> runs{};
    int count = 0;
  };

  FrontToBackSink(QImage& image, std::vector<Row>& rows)
      : _bits(reinterpret_cast<quint32*>(image.bits())), _stride(image.bytesPerLine() / 4), _rows(rows) {
    // Only the counts tell what a row holds.
    _rows.resize(std::size_t(image.height()));
    for (Row& row : _rows) row.count = 0;
  }

  bool coveredSpan(int y, int x0, int x1) const {
    const Row& row = _rows[std::size_t(y)];
    for (int i = 0; i < row.count; ++i) {
      if (x0 >= row.runs[i].first && x1 <= row.runs[i].second) return true;
    }
    return false;
  }

  // Whether every row from y0 to y1 is filled from x0 to x1.
  bool coveredBox(int x0, int y0, int x1, int y1) const {
    for (int y = y0; y <= y1; ++y) {
      if (!coveredSpan(y, x0, x1)) return false;
    }
    return true;
  }

  void operator()(int x, int y, quint32 argb) {
    quint32& pixel = _bits[y * _stride + x];
    if (pixel == 0) pixel = argb;
  }

  void wroteSpan(int y, int x0, int x1) {
    Row& row = _rows[std::size_t(y)];
    // Absorb every run the new one touches, then keep the runs in order.
    int kept = 0;
    for (int i = 0; i < row.count; ++i) {
      const auto run = row.runs[i];
      if (run.second + 1 >= x0 && run.first - 1 <= x1) {
        x0 = std::min(x0, run.first);
        x1 = std::max(x1, run.second);
      } else {
        row.runs[kept++] = run;
      }
    }
    if (kept == kMaxRuns) {
      // Full: the shortest run gives way.
      int shortest = 0;
      for (int i = 1; i < kept; ++i) {
        if (row.runs[i].second - row.runs[i].first < row.runs[shortest].second - row.runs[shortest].first) shortest = i;
      }
      if (row.runs[shortest].second - row.runs[shortest].first >= x1 - x0) {
        row.count = kept;
        return;
      }
      row.runs[shortest] = row.runs[--kept];
    }
    row.runs[kept++] = {x0, x1};
    row.count = kept;
  }

 private:
  quint32* _bits;
  qsizetype _stride;
  std::vector<Row>& _rows;
};

}  // namespace

QImage TriangleRasterizer::rasterize(const std::vector<GouraudTri>& triangles, const QTransform& toDevice,
                                     QPoint& origin) {
  return rasterizeOnto(triangles, toDevice, origin, nullptr);
}

QImage TriangleRasterizer::rasterizeOnto(const std::vector<GouraudTri>& triangles, const QTransform& toDevice,
                                         QPoint& origin, std::vector<quint32>* pixels) {
  // Painters here only scale and translate; a perspective transform has no use for a batch.
  Q_ASSERT(toDevice.type() <= QTransform::TxShear);
  thread_local std::vector<GouraudTri> mapped;
  thread_local std::vector<FrontToBackSink::Row> rows;
  mapped.clear();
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

  const int width = right - left + 1, height = bottom - top + 1;
  QImage image;
  if (pixels) {
    pixels->resize(std::size_t(width) * std::size_t(height));
    std::memset(pixels->data(), 0, pixels->size() * sizeof(quint32));
    image = QImage(reinterpret_cast<uchar*>(pixels->data()), width, height, width * 4,
                   QImage::Format_ARGB32_Premultiplied);
  } else {
    image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
  }
  const QRect clip(0, 0, image.width(), image.height());
  FrontToBackSink sink(image, rows);
  for (auto it = mapped.rbegin(); it != mapped.rend(); ++it) {
    GouraudTri& t = *it;
    if (!std::isfinite(t.x0 + t.x1 + t.x2 + t.y0 + t.y1 + t.y2)) continue;
    t.x0 -= float(left), t.x1 -= float(left), t.x2 -= float(left);
    t.y0 -= float(top), t.y1 -= float(top), t.y2 -= float(top);
    // The box holds every pixel centre the triangle can cover, with a pixel to spare; truncation
    // stands in for floor and ceil, hence the wider margins.
    const int boxLeft = std::max(int(std::min({t.x0, t.x1, t.x2})) - 2, 0);
    const int boxRight = std::min(int(std::max({t.x0, t.x1, t.x2})) + 1, image.width() - 1);
    const int boxTop = std::max(int(std::min({t.y0, t.y1, t.y2})) - 2, 0);
    const int boxBottom = std::min(int(std::max({t.y0, t.y1, t.y2})) + 1, image.height() - 1);
    if (boxLeft <= boxRight && boxTop <= boxBottom && sink.coveredBox(boxLeft, boxTop, boxRight, boxBottom)) {
      continue;
    }
    forEachPixel(t, clip, sink);
  }
  return image;
}

void TriangleRasterizer::drawBatch(QPainter& painter, const std::vector<GouraudTri>& triangles) {
  if (triangles.empty()) return;
  const double dpr = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
  QPoint origin;
  // Device pixels, but without the offset of a child widget inside its window: the painter adds
  // that offset again when it draws the image.
  thread_local std::vector<quint32> pixels;
  const QImage image = rasterizeOnto(triangles, painter.combinedTransform(), origin, &pixels);
  if (image.isNull()) return;
  painter.save();
  // Device pixels one to one: undo the device pixel ratio the painter applies on top.
  painter.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
  painter.drawImage(origin, image);
  painter.restore();
}
