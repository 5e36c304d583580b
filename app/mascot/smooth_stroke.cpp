#include "mascot/smooth_stroke.h"

#include "mascot/writable_image.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Each 8-bit channel of `x` times a / 255, rounded.
quint32 byteMul(quint32 x, quint32 a) {
  quint32 t = (x & 0xFF00FF) * a;
  t = ((t + ((t >> 8) & 0xFF00FF) + 0x800080) >> 8) & 0xFF00FF;
  x = ((x >> 8) & 0xFF00FF) * a;
  x = (x + ((x >> 8) & 0xFF00FF) + 0x800080) & 0xFF00FF00;
  return x | t;
}

// The premultiplied colour at 256 steps along the stops, as a gradient spreads them evenly.
std::array<quint32, 256> colourSteps(const QList<QColor>& stops) {
  // Each stop's alpha, red, green and blue, read once.
  std::vector<std::array<double, 4>> channels;
  channels.reserve(size_t(stops.size()));
  for (const QColor& c : stops) channels.push_back({c.alphaF(), c.redF(), c.greenF(), c.blueF()});
  std::array<quint32, 256> steps{};
  const qsizetype last = stops.size() - 1;
  // One colour is read at step 0 only.
  for (int i = 0; i < (last > 0 ? 256 : 1); ++i) {
    const double at = last * i / 255.0;
    const qsizetype k = std::min(qsizetype(at), std::max<qsizetype>(last - 1, 0));
    const double f = last > 0 ? at - double(k) : 0;
    const auto& p = channels[size_t(k)];
    const auto& q = channels[size_t(std::min(k + 1, last))];
    const double a = p[0] + (q[0] - p[0]) * f;
    auto channel = [&](int c) { return quint32(255 * a * (p[c] + (q[c] - p[c]) * f) + 0.5); };
    steps[size_t(i)] = quint32(255 * a + 0.5) << 24 | channel(1) << 16 | channel(2) << 8 | channel(3);
  }
  return steps;
}

void strokeWithQt(QPainter& painter, const QPolygonF& points, double width, const SmoothStroke::Colours& colours,
                  bool closed) {
  QBrush brush(colours.stops.front());
  if (colours.stops.size() > 1) {
    QLinearGradient gradient(colours.from, colours.to);
    const qsizetype last = colours.stops.size() - 1;
    for (qsizetype k = 0; k <= last; ++k) gradient.setColorAt(double(k) / double(last), colours.stops[k]);
    brush = QBrush(gradient);
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(brush, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  if (closed) {
    painter.drawPolygon(points);
  } else {
    painter.drawPolyline(points);
  }
  painter.restore();
}

struct Segment {
  float ax, ay, dx, dy, inverseLength2;
};

// Cells the row of distances has past its last column, for the last group of four to run into.
constexpr int kRowPadding = 3;

// Lowers the cells of columns x0..x1 of a row `py` below the segment's start, and of the columns
// up to the next multiple of four past x0, to the squared distance from their centres to the
// segment where that is less, four columns at a time; `row` holds that row's cells, indexed by
// column. Returns the last column lowered, which may lie in the row's padding past its last column.
[[gnu::always_inline]] inline int lowerToDistances(const Segment& s, float py, int x0, int x1, float* row) {
  using Floats = float __attribute__((vector_size(16)));
  // The same operations as one column at a time, lane by lane, so each distance comes out the same.
  Floats px = Floats{0.5f, 1.5f, 2.5f, 3.5f} + float(x0) - s.ax;
  const Floats across = Floats{} + py * s.dy;
  int x = x0;
  for (; x <= x1; x += 4, px += 4.0f) {
    Floats t = (px * s.dx + across) * s.inverseLength2;
    t = t < 0.0f ? Floats{} : t;
    t = 1.0f < t ? Floats{} + 1.0f : t;
    const Floats ex = px - t * s.dx, ey = py - t * s.dy;
    const Floats d2 = ex * ex + ey * ey;
    Floats cells;
    std::memcpy(&cells, row + x, sizeof cells);
    cells = d2 < cells ? d2 : cells;
    std::memcpy(row + x, &cells, sizeof cells);
  }
  return x - 1;
}

// A segment and the pixels of `area` (device pixels) whose centres lie within about `reach` of it,
// and maybe some farther: the rows `top` to `bottom` (none when bottom < top) and, for a segment
// short across or down, on each of them the columns `left` to `right`.
struct Reach {
  Segment s;
  int top, bottom, left, right;
  bool boxRows;

  Reach(const Segment& segment, float reach, const QRect& area) : s(segment) {
    const float above = std::min(s.ay, s.ay + s.dy) - reach, below = std::max(s.ay, s.ay + s.dy) + reach;
    top = std::max(area.top(), int(std::ceil(above - 0.5f)));
    bottom = std::min(area.bottom(), int(std::floor(below - 0.5f)));
    // A segment that is short across or down has a box little larger than the capsule, and one
    // that spans few columns a box whose extra columns cost less than working out where each row
    // crosses the capsule: each row takes the box's columns, as the distances decide coverage anyway.
    boxRows = std::min(std::abs(s.dx), std::abs(s.dy)) <= reach || std::abs(s.dx) <= 16;
    left = std::max(area.left(), int(std::ceil(s.ax + std::min(s.dx, 0.0f) - reach - 0.5f)));
    right = std::min(area.right(), int(std::floor(s.ax + std::max(s.dx, 0.0f) + reach - 0.5f)));
    if (boxRows && left > right) bottom = top - 1;
  }

  // The columns of the row whose centre lies `py` below the segment's start, as (first, last);
  // first > last when none.
  std::pair<int, int> columns(float py, float reach, const QRect& area) const {
    if (boxRows) return {left, right};
    const float reach2 = reach * reach;
    const float length = s.inverseLength2 > 0 ? 1 / std::sqrt(s.inverseLength2) : 0;
    // Where the row crosses the capsule: the circles at both ends and the band between them.
    float lo = 1e30f, hi = -1e30f;
    auto take = [&](float from, float to) {
      if (from <= to) lo = std::min(lo, from), hi = std::max(hi, to);
    };
    auto circle = [&](float cx, float cy) {
      if (std::abs(cy) <= reach) {
        const float w = std::sqrt(reach2 - cy * cy);
        take(cx - w, cx + w);
      }
    };
    circle(0, py);
    circle(s.dx, py - s.dy);
    if (length > 0) {
      float from = -1e30f, to = 1e30f;
      auto within = [&](float a, float b) { from = std::max(from, std::min(a, b)), to = std::min(to, std::max(a, b)); };
      if (s.dy != 0) {
        within((py * s.dx - reach * length) / s.dy, (py * s.dx + reach * length) / s.dy);
      } else if (std::abs(py) > reach) {
        to = from - 1;
      }
      if (s.dx != 0) {
        within(-py * s.dy / s.dx, (length * length - py * s.dy) / s.dx);
      } else if (py * s.dy < 0 || py * s.dy > length * length) {
        to = from - 1;
      }
      take(from, to);
    }
    if (lo > hi) return {1, 0};
    return {std::max(area.left(), int(std::ceil(s.ax + lo - 0.5f))),
            std::min(area.right(), int(std::floor(s.ax + hi - 0.5f)))};
  }
};

// Strokes the polyline, mapped by `toDevice`, straight into `target`.
void strokeInto(QImage& target, const QTransform& toDevice, const QPolygonF& points, double width,
                const SmoothStroke::Colours& colours, bool closed) {
  QImage* const image = &target;
  const double scale = toDevice.m11();
  // A pixel is covered as far as a one-pixel box around its centre overlaps the pen across.
  const float half = float(width * scale / 2), reach = half + 0.5f;
  std::vector<QPointF> device;
  device.reserve(size_t(points.size()) + 1);
  for (const QPointF& p : points) device.push_back(toDevice.map(p));
  if (closed) device.push_back(device.front());
  double left = device.front().x(), right = left, top = device.front().y(), bottom = top;
  for (const QPointF& p : device) {
    if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return;
    left = std::min(left, p.x()), right = std::max(right, p.x());
    top = std::min(top, p.y()), bottom = std::max(bottom, p.y());
  }
  const QRect area = QRect(QPoint(int(std::floor(left - reach)), int(std::floor(top - reach))),
                           QPoint(int(std::ceil(right + reach)), int(std::ceil(bottom + reach)))) &
                     image->rect();
  if (area.isEmpty()) return;

  std::vector<Segment> segments;
  segments.reserve(device.size());
  for (size_t k = 0; k + 1 < device.size(); ++k) {
    const float dx = float(device[k + 1].x() - device[k].x()), dy = float(device[k + 1].y() - device[k].y());
    const float length2 = dx * dx + dy * dy;
    segments.push_back({float(device[k].x()), float(device[k].y()), dx, dy, length2 > 0 ? 1 / length2 : 0});
  }

  const std::array<quint32, 256> steps = colourSteps(colours.stops);
  const QPointF from = toDevice.map(colours.from), axis = toDevice.map(colours.to) - from;
  const double axisLength2 = QPointF::dotProduct(axis, axis);
  const bool solid = colours.stops.size() == 1 || !(axisLength2 > 0);
  const float ax = solid ? 0 : float(255 * axis.x() / axisLength2), ay = solid ? 0 : float(255 * axis.y() / axisLength2);
  const float fromX = float(from.x()), fromY = float(from.y());
  uchar* const bits = image->bits();
  const qsizetype stride = image->bytesPerLine();

  // Row by row, each pixel's squared distance to the nearest segment that reaches the row, from
  // the segments in the order of their first rows. Between rows every distance is infinite, so
  // the row of distances is never filled again.
  constexpr float kNone = std::numeric_limits<float>::infinity();
  const float far = reach * reach;
  // Centres this near the line are covered fully: their coverage comes to 255 with room to spare,
  // so they take the colour as it is, with no root and no scaling.
  const float inner = half - 0.5f - 1e-3f, whole = inner > 0 ? inner * inner : -1;
  thread_local std::vector<float> nearest;
  // The padding past the row's last column is written but never read.
  const auto cells = size_t(area.width() + kRowPadding);
  if (nearest.size() < cells) nearest.resize(cells, kNone);
  float* const row = nearest.data() - area.left();
  std::vector<Reach> reaches;
  reaches.reserve(segments.size());
  for (const Segment& segment : segments) {
    const Reach r(segment, reach, area);
    if (r.top <= r.bottom) reaches.push_back(r);
  }
  std::sort(reaches.begin(), reaches.end(), [](const Reach& a, const Reach& b) { return a.top < b.top; });
  std::vector<const Reach*> active;
  std::size_t next = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    std::erase_if(active, [y](const Reach* r) { return r->bottom < y; });
    if (active.empty()) {
      if (next == reaches.size()) break;
      y = std::max(y, reaches[next].top);
    }
    for (; next < reaches.size() && reaches[next].top <= y; ++next) active.push_back(&reaches[next]);
    int first = std::numeric_limits<int>::max(), last = std::numeric_limits<int>::min();
    for (const Reach* r : active) {
      const float py = float(y) + 0.5f - r->s.ay;
      const auto [from, to] = r->columns(py, reach, area);
      if (from > to) continue;
      first = std::min(first, from);
      last = std::max(last, std::min(area.right(), lowerToDistances(r->s, py, from, to, row)));
    }
    if (first > last) continue;
    auto* pixels = reinterpret_cast<quint32*>(bits + y * stride);
    const float along = (float(y) + 0.5f - fromY) * ay;
    for (int x = first; x <= last; ++x) {
      const float d2 = std::exchange(row[x], kNone);
      if (d2 >= far) continue;
      const int step = solid ? 0 : std::clamp(int((float(x) + 0.5f - fromX) * ax + along + 0.5f), 0, 255);
      quint32 source = steps[size_t(step)];
      if (!(d2 <= whole)) {
        const float d = std::sqrt(d2);
        // How far a one-pixel box around the centre overlaps the pen across.
        const float coverage = std::clamp(std::min(d + 0.5f, half) - std::max(d - 0.5f, -half), 0.0f, 1.0f);
        source = byteMul(source, quint32(coverage * 255 + 0.5f));
      }
      // Most of the pen's pixels are opaque and covered fully: nothing of the pixel shows through.
      pixels[x] = source >= 0xFF000000u ? source : source + byteMul(pixels[x], 255 - (source >> 24));
    }
    // What ran past the last column.
    std::fill_n(row + last + 1, kRowPadding, kNone);
  }
}

}  // namespace

namespace SmoothStroke {

void strokePolyline(QPainter& painter, const QPolygonF& points, double width, const Colours& colours, bool closed) {
  if (points.size() < 2 || colours.stops.isEmpty() || !(width > 0)) return;
  QImage* image = plainlyScaledImage(painter);
  if (!image) {
    strokeWithQt(painter, points, width, colours, closed);
    return;
  }
  strokeInto(*image, painter.deviceTransform(), points, width, colours, closed);
}

QPolygonF midpointCurve(const QList<QPointF>& points, int piecesPerCurve) {
  QPolygonF line;
  if (points.isEmpty()) return line;
  const qsizetype n = points.size();
  line.reserve((n - 2) * piecesPerCurve + 2);
  QPointF start = points.front();
  line.append(start);
  for (qsizetype i = 1; i + 1 < n; ++i) {
    const QPointF& control = points[i];
    const QPointF end = (points[i] + points[i + 1]) / 2;
    for (int k = 1; k <= piecesPerCurve; ++k) {
      const double t = double(k) / piecesPerCurve, u = 1 - t;
      line.append(u * u * start + 2 * u * t * control + t * t * end);
    }
    start = end;
  }
  if (n > 1) line.append(points.back());
  return line;
}

}  // namespace SmoothStroke
