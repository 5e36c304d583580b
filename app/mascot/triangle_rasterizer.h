#pragma once
// Draws the mascot's Gouraud triangles, which QPainter cannot: edge functions over each
// triangle's box in fixed point, a top-left fill rule so shared edges are filled once, colours
// interpolated across the triangle, into one premultiplied image at the device pixel ratio.
#include "mascot/mesh_shading.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

class QPainter;

class TriangleRasterizer {
 public:
  // Orders back to front by depth; equal depths keep their input order.
  static void sortByDepth(std::vector<GouraudTri>& triangles);

  // Rasterizes the triangles, mapped by `toDevice`, in list order (later over earlier) into a
  // transparent image covering their device box; `origin` receives the image's device position.
  static QImage rasterize(const std::vector<GouraudTri>& triangles, const QTransform& toDevice, QPoint& origin);

  // Rasterizes at the painter's device resolution and composites the result once.
  static void drawBatch(QPainter& painter, const std::vector<GouraudTri>& triangles);

  // Calls visit(x, y, argb) for every device pixel whose centre the triangle covers, within
  // `clip`. Triangle coordinates are device pixels. A visitor with coveredSpan(y, x0, x1) may
  // have a row's span skipped; one with wroteSpan(y, x0, x1) hears of each span it was given.
  template <class Visit>
  static void forEachPixel(const GouraudTri& tri, const QRect& clip, Visit&& visit);

 private:
  // As rasterize; with `pixels` the image lives in that buffer, kept for the next call.
  static QImage rasterizeOnto(const std::vector<GouraudTri>& triangles, const QTransform& toDevice, QPoint& origin,
                              std::vector<quint32>* pixels);

  static constexpr int kSubBits = 8;
  static constexpr std::int64_t kOne = std::int64_t(1) << kSubBits;
};

template <class Visit>
void TriangleRasterizer::forEachPixel(const GouraudTri& tri, const QRect& clip, Visit&& visit) {
  struct V {
    std::int64_t x, y;
    quint32 c;
  };
  if (!std::isfinite(tri.x0) || !std::isfinite(tri.y0) || !std::isfinite(tri.x1) || !std::isfinite(tri.y1) ||
      !std::isfinite(tri.x2) || !std::isfinite(tri.y2)) {
    return;
  }
  // Round to the sub-pixel grid; the offset keeps the truncation a floor for negative values.
  constexpr double kBias = 1 << 20;
  auto fixed = [](float v) {
    const double clamped = std::clamp(double(v), -kBias / 2, kBias / 2);
    return std::int64_t((clamped + kBias) * double(kOne) + 0.5) - std::int64_t(kBias) * kOne;
  };
  V v0{fixed(tri.x0), fixed(tri.y0), tri.c0}, v1{fixed(tri.x1), fixed(tri.y1), tri.c1},
      v2{fixed(tri.x2), fixed(tri.y2), tri.c2};
  std::int64_t area = (v1.x - v0.x) * (v2.y - v0.y) - (v1.y - v0.y) * (v2.x - v0.x);
  if (area == 0) return;
  if (area < 0) {
    std::swap(v1, v2);
    area = -area;
  }
  const std::int64_t minX = std::min({v0.x, v1.x, v2.x}), maxX = std::max({v0.x, v1.x, v2.x});
  const std::int64_t minY = std::min({v0.y, v1.y, v2.y}), maxY = std::max({v0.y, v1.y, v2.y});
  // Pixels whose centres (x + 0.5) can lie in the box.
  const int px0 = std::max(int((minX - kOne / 2 + kOne - 1) >> kSubBits), clip.left());
  const int px1 = std::min(int((maxX - kOne / 2) >> kSubBits), clip.right());
  const int py0 = std::max(int((minY - kOne / 2 + kOne - 1) >> kSubBits), clip.top());
  const int py1 = std::min(int((maxY - kOne / 2) >> kSubBits), clip.bottom());
  if (px0 > px1 || py0 > py1) return;

  // Edge a->b: positive inside. A point exactly on an edge belongs to it only for a top or a
  // left edge, so a pixel on an edge shared by two triangles is filled by exactly one; the -1
  // for the other edges is folded into the start value.
  struct Edge {
    std::int64_t stepX, stepY, value;
  };
  const std::int64_t cx = (std::int64_t(px0) << kSubBits) + kOne / 2;
  const std::int64_t cy = (std::int64_t(py0) << kSubBits) + kOne / 2;
  auto edge = [&](const V& a, const V& b) {
    const std::int64_t dx = b.x - a.x, dy = b.y - a.y;
    const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
    return Edge{-dy * kOne, dx * kOne, dx * (cy - a.y) - dy * (cx - a.x) - (topLeft ? 0 : 1)};
  };
  const Edge edges[3] = {edge(v1, v2), edge(v2, v0), edge(v0, v1)};

  // Colours are planes over the pixel grid, in 16.16 fixed point from the box's corner pixel.
  auto channel = [](quint32 c, int shift) { return double((c >> shift) & 0xFF); };
  const double inv = 1.0 / double(area);
  std::int32_t colourAt[3], colourStepX[3], colourStepY[3];
  for (int k = 0; k < 3; ++k) {
    const int shift = 16 - 8 * k;
    const double c0 = channel(v0.c, shift), d1 = channel(v1.c, shift) - c0, d2 = channel(v2.c, shift) - c0;
    const double at = c0 + 0.5 + (double(edges[1].value) * d1 + double(edges[2].value) * d2) * inv;
    colourAt[k] = std::int32_t(std::clamp(at, -32000.0, 32000.0) * 65536);
    colourStepX[k] = std::int32_t((double(edges[1].stepX) * d1 + double(edges[2].stepX) * d2) * inv * 65536);
    colourStepY[k] = std::int32_t((double(edges[1].stepY) * d1 + double(edges[2].stepY) * d2) * inv * 65536);
  }
  auto ch = [](std::int32_t v) { return quint32(std::clamp(v >> 16, 0, 255)); };

  // Per row, the span inside all three edges. Each edge's bound is walked from the previous
  // row's on exact integer edge values: it moves by about the edge's slope, clamped to the box.
  const std::int64_t width = px1 - px0;
  std::int64_t bound[3], boundValue[3];
  for (int k = 0; k < 3; ++k) {
    bound[k] = edges[k].stepX < 0 ? width : 0;
    boundValue[k] = edges[k].value + edges[k].stepX * bound[k];
  }
  for (int y = py0; y <= py1; ++y) {
    std::int64_t lo = 0, hi = width;
    for (int k = 0; k < 3; ++k) {
      const std::int64_t step = edges[k].stepX;
      std::int64_t& i = bound[k];
      std::int64_t& value = boundValue[k];
      if (step > 0) {
        // The first i in [0, width + 1] with value >= 0 (width + 1 when there is none).
        while (value < 0 && i <= width) value += step, ++i;
        while (i > 0 && value - step >= 0) value -= step, --i;
        lo = std::max(lo, i);
      } else if (step < 0) {
        // The last i in [-1, width] with value >= 0 (-1 when there is none).
        while (value < 0 && i >= 0) value -= step, --i;
        while (i < width && value + step >= 0) value += step, ++i;
        hi = std::min(hi, i);
      } else if (value < 0) {
        hi = -1;
      }
      value += edges[k].stepY;
    }
    if (lo > hi) continue;
    if constexpr (requires { visit.coveredSpan(y, 0, 0); }) {
      if (visit.coveredSpan(y, px0 + int(lo), px0 + int(hi))) continue;
    }
    {
      const auto start = std::int32_t(lo), count = std::int32_t(hi - lo), row = y - py0;
      std::int32_t r = colourAt[0] + row * colourStepY[0] + start * colourStepX[0],
                   g = colourAt[1] + row * colourStepY[1] + start * colourStepX[1],
                   b = colourAt[2] + row * colourStepY[2] + start * colourStepX[2];
      // Colours are linear along the span: when both ends are in range every pixel is, and the
      // channels pack without clamping.
      auto inRange = [count](std::int32_t v, std::int32_t step) {
        const std::int32_t last = v + count * step;
        return v >= 0 && v < (256 << 16) && last >= 0 && last < (256 << 16);
      };
      int x = px0 + start;
      const int end = px0 + int(hi);
      if (inRange(r, colourStepX[0]) && inRange(g, colourStepX[1]) && inRange(b, colourStepX[2])) {
        for (; x <= end; ++x) {
          visit(x, y, 0xFF000000u | (quint32(r) & 0xFF0000u) | ((quint32(g) >> 8) & 0xFF00u) | (quint32(b) >> 16));
          r += colourStepX[0], g += colourStepX[1], b += colourStepX[2];
        }
      } else {
        for (; x <= end; ++x) {
          visit(x, y, 0xFF000000u | ch(r) << 16 | ch(g) << 8 | ch(b));
          r += colourStepX[0], g += colourStepX[1], b += colourStepX[2];
        }
      }
    }
    if constexpr (requires { visit.wroteSpan(y, 0, 0); }) visit.wroteSpan(y, px0 + int(lo), px0 + int(hi));
  }
}
