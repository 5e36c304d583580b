#include "widgets/charts/trend_line_stroke.h"

#include "mascot/smooth_stroke.h"
#include "mascot/writable_image.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The four 8-bit channels of `pixel` times `factor` / 255, rounded, all in one multiplication.
quint32 scaled(quint32 pixel, quint32 factor) {
  constexpr quint64 kLanes = 0x00FF00FF00FF00FFull;
  quint64 lanes = ((quint64(pixel) << 24) | pixel) & kLanes;
  lanes *= factor;
  lanes = ((lanes + ((lanes >> 8) & kLanes) + 0x0080008000800080ull) >> 8) & kLanes;
  return quint32(lanes >> 24) | quint32(lanes);
}

// `source` (premultiplied) laid over `pixel`.
quint32 over(quint32 source, quint32 pixel) { return source + scaled(pixel, 255 - (source >> 24)); }

// The premultiplied colour at `step` of 256 along `stops` spread evenly, as SmoothStroke takes it.
quint32 colourAt(const QList<QColor>& stops, int step) {
  const qsizetype last = stops.size() - 1;
  const double at = double(last) * step / 255.0;
  const qsizetype k = std::min(qsizetype(at), std::max<qsizetype>(last - 1, 0));
  const double f = last > 0 ? at - double(k) : 0;
  const QColor& p = stops[k];
  const QColor& q = stops[std::min(k + 1, last)];
  const double alpha = p.alphaF() + (q.alphaF() - p.alphaF()) * f;
  const auto mix = [&](double a, double b) { return quint32(255 * alpha * (a + (b - a) * f) + 0.5); };
  return quint32(255 * alpha + 0.5) << 24 | mix(p.redF(), q.redF()) << 16 | mix(p.greenF(), q.greenF()) << 8 |
         mix(p.blueF(), q.blueF());
}

// One straight piece of the line, in device pixels.
struct Piece {
  float ax, ay, dx, dy, length, inverseLength2;
};

struct Span {
  float lo = std::numeric_limits<float>::infinity(), hi = -std::numeric_limits<float>::infinity();
  bool empty() const { return lo > hi; }
  void take(float from, float to) {
    if (from <= to) lo = std::min(lo, from), hi = std::max(hi, to);
  }
};

// Where the vertical line x = `cx` meets the points within `r` of the piece: the discs around its
// ends and the band along it.
Span across(const Piece& s, float cx, float r) {
  Span span;
  const auto disc = [&](float x, float y) {
    const float u = cx - x;
    if (std::abs(u) <= r) {
      const float h = std::sqrt(r * r - u * u);
      span.take(y - h, y + h);
    }
  };
  disc(s.ax, s.ay);
  disc(s.ax + s.dx, s.ay + s.dy);
  if (s.length == 0) return span;
  const float u = cx - s.ax;
  if (s.dx == 0) {
    if (std::abs(u) <= r) span.take(std::min(s.ay, s.ay + s.dy), std::max(s.ay, s.ay + s.dy));
    return span;
  }
  // Within r of the piece's line, and beside the piece rather than beyond its ends.
  float from = s.ay + (u * s.dy - r * s.length) / s.dx, to = s.ay + (u * s.dy + r * s.length) / s.dx;
  const float length2 = s.length * s.length;
  if (s.dy != 0) {
    const float a = s.ay - u * s.dx / s.dy, b = s.ay + (length2 - u * s.dx) / s.dy;
    from = std::max(from, std::min(a, b)), to = std::min(to, std::max(a, b));
  } else if (u < 0 || u > s.dx) {
    return span;
  }
  span.take(from, to);
  return span;
}

// Squared distance from the pixel centre (x, y) to the piece, as SmoothStroke measures it.
float distance2(const Piece& s, int x, int y) {
  const float px = float(x) + 0.5f - s.ax, py = float(y) + 0.5f - s.ay;
  const float t = std::clamp((px * s.dx + py * s.dy) * s.inverseLength2, 0.0f, 1.0f);
  const float ex = px - t * s.dx, ey = py - t * s.dy;
  return ex * ex + ey * ey;
}

}  // namespace

namespace TrendLineStroke {

void stroke(QPainter& painter, const QPolygonF& points, double width, const QList<QColor>& stops, double fromX,
            double toX) {
  if (points.size() < 2 || stops.isEmpty() || !(width > 0)) return;
  const bool forwards =
      std::adjacent_find(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) { return b.x() < a.x(); }) ==
      points.end();
  QImage* const target = plainlyScaledImage(painter);
  if (!forwards || !target) {
    SmoothStroke::strokePolyline(painter, points, width, {stops, QPointF(fromX, 0), QPointF(toX, 0)});
    return;
  }
  const QTransform toDevice = painter.deviceTransform();
  std::vector<Piece> pieces;
  pieces.reserve(size_t(points.size()));
  QPointF a = toDevice.map(points.front());
  for (qsizetype i = 1; i < points.size(); ++i) {
    const QPointF b = toDevice.map(points[i]);
    if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y())) return;
    const float dx = float(b.x() - a.x()), dy = float(b.y() - a.y()), length2 = dx * dx + dy * dy;
    pieces.push_back({float(a.x()), float(a.y()), dx, dy, std::sqrt(length2), length2 > 0 ? 1 / length2 : 0});
    a = b;
  }

  const float half = float(width * toDevice.m11() / 2), reach = half + 0.5f, reach2 = reach * reach;
  // Pixels whose centre lies this near a piece are wholly covered.
  const float full = half - 0.5f;
  QImage& image = *target;
  const int left = std::max(0, int(std::ceil(pieces.front().ax - reach - 0.5f)));
  const int right = std::min(image.width() - 1, int(std::floor(pieces.back().ax + pieces.back().dx + reach - 0.5f)));
  const double deviceFrom = toDevice.map(QPointF(fromX, 0)).x(), axis = toDevice.map(QPointF(toX, 0)).x() - deviceFrom;
  const float stepsPerPixel = stops.size() > 1 && axis != 0 ? float(255 / axis) : 0;
  uchar* const bits = image.bits();
  const qsizetype stride = image.bytesPerLine();

  // Per column, the runs of rows whose pixels some piece covers wholly, top to bottom.
  std::vector<std::pair<int, int>> runs;
  size_t first = 0;
  for (int x = left; x <= right; ++x) {
    const float cx = float(x) + 0.5f;
    // Pieces run left to right, so those near the column follow one another.
    while (first < pieces.size() && pieces[first].ax + pieces[first].dx + reach < cx) ++first;
    size_t end = first;
    Span reached;
    runs.clear();
    for (; end < pieces.size() && pieces[end].ax - reach <= cx; ++end) {
      const Span near = across(pieces[end], cx, reach);
      reached.take(near.lo, near.hi);
      if (full <= 0) continue;
      if (const Span inside = across(pieces[end], cx, full); !inside.empty()) {
        const int from = int(std::ceil(inside.lo - 0.5f)), to = int(std::floor(inside.hi - 0.5f));
        if (from <= to) runs.emplace_back(from, to);
      }
    }
    if (reached.empty()) continue;
    std::sort(runs.begin(), runs.end());

    const int step = std::clamp(int((cx - float(deviceFrom)) * stepsPerPixel + 0.5f), 0, 255);
    const quint32 colour = colourAt(stops, stepsPerPixel != 0 ? step : 0);
    const quint32 behind = 255 - (colour >> 24);
    auto pixel = [&](int y) -> quint32& { return reinterpret_cast<quint32*>(bits + y * stride)[x]; };
    // Rows the pen covers in part, by the distance of each pixel's centre to the nearest piece.
    auto edge = [&](int from, int to) {
      for (int y = from; y <= to; ++y) {
        float d2 = reach2;
        for (size_t k = first; k < end; ++k) d2 = std::min(d2, distance2(pieces[k], x, y));
        if (d2 >= reach2) continue;
        const float d = std::sqrt(d2);
        // How far a one-pixel box around the centre overlaps the pen across.
        const float coverage = std::clamp(std::min(d + 0.5f, half) - std::max(d - 0.5f, -half), 0.0f, 1.0f);
        pixel(y) = over(scaled(colour, quint32(coverage * 255 + 0.5f)), pixel(y));
      }
    };
    const int top = std::max(0, int(std::ceil(reached.lo - 0.5f)));
    const int bottom = std::min(image.height() - 1, int(std::floor(reached.hi - 0.5f)));
    int y = top;
    for (const auto& [from, to] : runs) {
      const int last = std::min(to, bottom);
      if (last < y) continue;
      edge(y, from - 1);
      for (y = std::max(y, from); y <= last; ++y) pixel(y) = behind == 0 ? colour : colour + scaled(pixel(y), behind);
    }
    edge(y, bottom);
  }
}

}  // namespace TrendLineStroke
