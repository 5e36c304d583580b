/*
 * Turns a list of values into the strokes of a donut ring and paints the slices as filled bands.
 * strokes() works out the layout anew on each call; painting the guide, painting the slices and
 * measuring one slice all start from its list, so they agree on where a slice lies. The size comes
 * with each call and is not kept.
 */
#include "widgets/charts/executive_donut_chart_painter.h"

#include "widgets/charts/chart_paint.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <numbers>

using namespace ChartPaint;

namespace {

// The ring turns clockwise with y down; Qt counts counter-clockwise in sixteenths of a degree.
int toQtAngle16(double radians) { return static_cast<int>(std::lround(-radians * 180.0 / std::numbers::pi * 16.0)); }

// An arc stroke with flat caps as a filled band: hundreds of stroked arcs are slow to draw.
QPolygonF arcBand(const DonutStroke& stroke) {
  const QPointF centre = stroke.rect.center();
  const double radius = stroke.rect.width() / 2;
  const double outer = radius + stroke.width / 2;
  const double inner = std::max(radius - stroke.width / 2, 0.0);
  // Back from Qt's counter-clockwise sixteenths to screen angles (y down).
  const double start = -stroke.startAngle16 / 16.0 * std::numbers::pi / 180.0;
  const double span = -stroke.spanAngle16 / 16.0 * std::numbers::pi / 180.0;
  // A corner about every 2 degrees: a quarter turn gets some 46 on each edge. At least two, as the
  // loops divide by steps - 1.
  const int steps = std::max(2, static_cast<int>(std::ceil(std::abs(span) / (2 * std::numbers::pi / 180))) + 1);
  QPolygonF band;
  band.reserve(2 * steps);
  for (int k = 0; k < steps; ++k) {
    const double angle = start + span * k / (steps - 1);
    band.append(centre + QPointF(std::cos(angle), std::sin(angle)) * outer);
  }
  for (int k = steps - 1; k >= 0; --k) {
    const double angle = start + span * k / (steps - 1);
    band.append(centre + QPointF(std::cos(angle), std::sin(angle)) * inner);
  }
  return band;
}

QRectF circleRect(const QPointF& centre, double radius) {
  return {centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius};
}

}  // namespace

ExecutiveDonutChartPainter::ExecutiveDonutChartPainter(QList<double> points, QList<QColor> colors, int selectedIndex)
    : _points(std::move(points)), _colors(std::move(colors)), _selectedIndex(selectedIndex) {}

QList<DonutStroke> ExecutiveDonutChartPainter::strokes(const QSizeF& size) const {
  QList<DonutStroke> result;
  double total = 0;
  for (double value : _points) {
    if (value > 0) total += value;
  }
  if (!(total > 0) || _colors.isEmpty()) return result;
  const auto colorAt = [&](qsizetype i) {
    const qsizetype n = _colors.size();
    // Wraps either way: with 5 colours index 7 gives 2 and -1 gives 4.
    return _colors[((i % n) + n) % n];
  };

  const QPointF centre(size.width() / 2, size.height() / 2);
  // For the canvas's 116 pixel ring this is 58 - 13 = 45. The guide then lies at 32, inside the
  // glow's inner edge at 47.5 - 12 = 35.5.
  const double ring = std::min(size.width(), size.height()) / 2 - 13;
  result.append({circleRect(centre, ring - 13), 0, 360 * 16, 1.6, withOpacity(colorAt(_selectedIndex), 0.16), true});

  double start = -std::numbers::pi / 2;
  const double gap = _points.size() >= 2 ? 0.045 : 0;
  for (qsizetype i = 0; i < _points.size(); ++i) {
    const double value = _points[i];
    if (!(value > 0)) continue;
    const double sweep = value / total * 2 * std::numbers::pi;
    const double arcStart = start + gap / 2;
    // The gap is taken half from each end. With values 3 and 1 the second sweeps 1.571 radians and
    // is drawn as 1.526; with a gap, a sweep under 0.075 is still drawn as 0.03.
    const double drawn = std::max(sweep - gap, 0.03);
    const bool selected = i == _selectedIndex;
    const QRectF rect = circleRect(centre, selected ? ring + 2.5 : ring);
    const int start16 = toQtAngle16(arcStart);
    const int span16 = toQtAngle16(drawn);
    const int point = static_cast<int>(i);
    // The glow goes in before its slice, which covers all but 3 pixels of it on either side.
    if (selected) result.append({rect, start16, span16, 24, withOpacity(colorAt(i), 0.32), false, point});
    result.append({rect, start16, span16, selected ? 18.0 : 14.0, colorAt(i), false, point});
    // Moves on by the full sweep, not the drawn one, so a slice widened to the minimum does not
    // shift the ones after it.
    start += sweep;
  }
  return result;
}

void ExecutiveDonutChartPainter::paint(QPainter& painter, const QSizeF& size) const {
  paintGuide(painter, size);
  paintSlices(painter, size);
}

void ExecutiveDonutChartPainter::paintGuide(QPainter& painter, const QSizeF& size) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (const DonutStroke& stroke : strokes(size)) {
    if (!stroke.fullCircle) continue;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen(stroke.color, stroke.width, Qt::FlatCap, Qt::MiterJoin));
    painter.drawEllipse(stroke.rect);
  }
  painter.restore();
}

void ExecutiveDonutChartPainter::paintSlices(QPainter& painter, const QSizeF& size) const {
  const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF(QPointF(), size);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  for (const DonutStroke& stroke : strokes(size)) {
    if (stroke.fullCircle) continue;
    const QPolygonF band = arcBand(stroke);
    // The extra pixel leaves room for antialiased edges; sliceBounds adds the same, so both agree
    // on what a slice may touch.
    if (!band.boundingRect().adjusted(-1, -1, 1, 1).intersects(clip)) continue;
    painter.setBrush(stroke.color);
    painter.drawPolygon(band);
  }
  painter.restore();
}

QRectF ExecutiveDonutChartPainter::sliceBounds(int index, const QSizeF& size) const {
  QRectF bounds;
  for (const DonutStroke& stroke : strokes(size)) {
    // The guide's point is -1, so an index of -1 would measure the guide; the donut canvas returns
    // an empty rectangle for it before asking.
    if (stroke.point == index) bounds |= arcBand(stroke).boundingRect().adjusted(-1, -1, 1, 1);
  }
  return bounds;
}

bool ExecutiveDonutChartPainter::shouldRepaint(const ExecutiveDonutChartPainter& previous) const {
  return previous._selectedIndex != _selectedIndex || previous._points != _points || previous._colors != _colors;
}
