#include "widgets/charts/executive_area_trend_chart_painter.h"

#include "widgets/charts/chart_paint.h"
#include "widgets/charts/trend_line_stroke.h"

#include <QLinearGradient>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace ChartPaint;

namespace {

// A dot with a ring around it, drawn once per look: hundreds of antialiased circles are slow. An
// image, not a pixmap: the plot may be drawn off the GUI thread.
const QImage& markerSprite(const QColor& fill, const QColor& ring, double radius, double ringWidth, qreal ratio) {
  // Found by its exact values: a key written out as text cost more than drawing the sprite.
  struct Look {
    QRgb fill, ring;
    double radius, ringWidth, ratio;
    bool operator==(const Look&) const = default;
  };
  static std::vector<std::pair<Look, QImage>> sprites;
  const Look key{fill.rgba(), ring.rgba(), radius, ringWidth, ratio};
  const auto found = std::find_if(sprites.begin(), sprites.end(), [&](const auto& kept) { return kept.first == key; });
  if (found != sprites.end()) return found->second;
  if (sprites.size() > 128) sprites.clear();
  const double side = std::ceil(2 * radius + ringWidth + 2);
  QImage sprite(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
  sprite.setDevicePixelRatio(ratio);
  sprite.fill(Qt::transparent);
  QPainter painter(&sprite);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(side / 2, side / 2);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawEllipse(centre, radius, radius);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(pen(ring, ringWidth, Qt::FlatCap));
  painter.drawEllipse(centre, radius, radius);
  painter.end();
  sprites.emplace_back(key, sprite);
  return sprites.back().second;
}

// The area between `line` (left to right) and `bottom`, filled without antialiasing: the line
// covers the area's top edge and the others are straight across or down, so it looks the same and
// costs a fraction. A polygon is filled scanline by scanline at a cost per crossing, and a line with
// more corners than the plot has pixel columns crosses every scanline hundreds of times: that one is
// filled a device pixel column at a time instead, each from where the line crosses its middle, which
// covers the same pixels.
void fillUnder(QPainter& painter, const QPolygonF& line, double bottom) {
  const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  if (line.size() <= (line.last().x() - line.first().x()) * ratio) {
    QPolygonF area = line;
    area << QPointF(area.last().x(), bottom) << QPointF(area.first().x(), bottom);
    painter.drawPolygon(area);
    return;
  }
  const double step = 1.0 / ratio;
  qsizetype at = 0;
  for (double left = std::floor(line.first().x() * ratio) * step; left < line.last().x(); left += step) {
    const double middle = left + step / 2;
    if (middle < line.first().x()) continue;
    while (at + 2 < line.size() && line[at + 1].x() < middle) ++at;
    const QPointF& from = line[at];
    const QPointF& to = line[at + 1];
    const double y = to.x() > from.x() ? from.y() + (to.y() - from.y()) * (middle - from.x()) / (to.x() - from.x()) : to.y();
    if (y < bottom) painter.fillRect(QRectF(left, y, step, bottom - y), painter.brush());
  }
}

}  // namespace

ExecutiveAreaTrendChartPainter::ExecutiveAreaTrendChartPainter(QList<double> points, int selectedIndex,
                                                               QList<QColor> palette, bool isDark)
    : _points(std::move(points)), _selectedIndex(selectedIndex), _palette(std::move(palette)), _isDark(isDark) {}

double ExecutiveAreaTrendChartPainter::pointX(qsizetype index, qsizetype count, double width) {
  const double plotWidth = std::max(width - 2 * kMargin, 10.0);
  return count == 1 ? width / 2 : kMargin + static_cast<double>(index) * plotWidth / static_cast<double>(count - 1);
}

AreaTrendGeometry ExecutiveAreaTrendChartPainter::geometry(const QSizeF& size) const {
  AreaTrendGeometry result;
  const qsizetype n = _points.size();
  if (n == 0) return result;
  const double w = size.width();
  const double h = size.height();
  const auto [low, high] = std::minmax_element(_points.begin(), _points.end());
  const double max = *high;
  const double min = *low;
  double range = max - min;
  if (range <= 0.001) range = max > 0 ? max : 1;
  const double plotHeight = std::max(h - kMargin - kBottomMargin, 10.0);

  for (int k = 0; k < 3; ++k) result.gridY.append(kMargin + k * plotHeight / 2);
  result.positions.reserve(n);
  for (qsizetype i = 0; i < n; ++i) {
    const double x = pointX(i, n, w);
    const double level = std::clamp(max > min ? (_points[i] - min) / range : 0.6, 0.08, 1.0);
    result.positions.append({x, kMargin + (1 - level) * plotHeight});
  }
  if (n < 2) return result;

  result.line.moveTo(result.positions.first());
  result.flatLine.append(result.positions.first());
  for (qsizetype i = 0; i + 1 < n; ++i) {
    const QPointF& from = result.positions[i];
    const QPointF& to = result.positions[i + 1];
    const QPointF c1((from.x() + to.x()) / 2, from.y());
    const QPointF c2((from.x() + to.x()) / 2, to.y());
    result.line.cubicTo(c1, c2, to);
    // About one piece per 3 pixels across: finer than the eye, coarser than Qt's own flattening.
    const int pieces = std::clamp(static_cast<int>(std::ceil((to.x() - from.x()) / 3)), 1, 24);
    for (int k = 1; k <= pieces; ++k) {
      const double t = static_cast<double>(k) / pieces;
      const double u = 1 - t;
      result.flatLine.append(u * u * u * from + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * to);
    }
  }
  result.area = result.line;
  result.area.lineTo(result.positions.last().x(), h - kBottomMargin);
  result.area.lineTo(result.positions.first().x(), h - kBottomMargin);
  result.area.closeSubpath();
  return result;
}

void ExecutiveAreaTrendChartPainter::paint(QPainter& painter, const QSizeF& size) const {
  paintBase(painter, size);
  paintMarkers(painter, size);
}

void ExecutiveAreaTrendChartPainter::paintBase(QPainter& painter, const QSizeF& size) const {
  if (_points.isEmpty() || _palette.isEmpty()) return;
  const AreaTrendGeometry shape = geometry(size);
  const double w = size.width();
  const double h = size.height();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(pen(_isDark ? withOpacity(Qt::white, 0.08) : QColor(0xE2E8F0), 1, Qt::FlatCap));
  for (double y : shape.gridY) painter.drawLine(QPointF(kMargin, y), QPointF(w - kMargin, y));

  if (!shape.line.isEmpty()) {
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, withOpacity(QColor(0x06B6D4), _isDark ? 0.42 : 0.28));
    fill.setColorAt(0.5, withOpacity(QColor(0x8B5CF6), _isDark ? 0.16 : 0.10));
    fill.setColorAt(1, withOpacity(QColor(0x8B5CF6), 0.01));
    painter.setBrush(fill);
    fillUnder(painter, shape.flatLine, h - kBottomMargin);
    painter.setRenderHint(QPainter::Antialiasing);

    TrendLineStroke::stroke(painter, shape.flatLine, 3.2, _palette, 0, w);
  }
  painter.restore();
}

void ExecutiveAreaTrendChartPainter::paintMarkers(QPainter& painter, const QSizeF& size) const {
  if (_points.isEmpty() || _palette.isEmpty()) return;
  const AreaTrendGeometry shape = geometry(size);
  const double h = size.height();
  const auto colorAt = [&](qsizetype i) { return _palette[i % _palette.size()]; };
  // Under a clip only the markers that reach into it.
  const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF(QPointF(), size);
  const auto reaches = [&](double x) { return x >= clip.left() - 16 && x <= clip.right() + 16; };
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor ground = _isDark ? QColor(0x0A1412) : QColor(Qt::white);
  const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  for (qsizetype i = 0; i < shape.positions.size(); ++i) {
    const QPointF& at = shape.positions[i];
    if (!reaches(at.x())) continue;
    const QColor color = colorAt(i);
    const bool selected = i == _selectedIndex;
    if (selected) {
      painter.setPen(pen(withOpacity(color, 0.45), 1.4, Qt::FlatCap));
      painter.drawLine(QPointF(at.x(), kMargin), QPointF(at.x(), h - kBottomMargin));
      painter.setPen(Qt::NoPen);
      painter.setBrush(withOpacity(color, 0.32));
      painter.drawEllipse(at, 9.5, 9.5);
    }
    const QImage& marker = selected ? markerSprite(Qt::white, color, 5, 2.5, ratio)
                                    : markerSprite(color, ground, 3.8, 1.5, ratio);
    const QSizeF markerSize = marker.deviceIndependentSize();
    painter.drawImage(QRectF(at - QPointF(markerSize.width() / 2, markerSize.height() / 2), markerSize), marker,
                      QRectF(marker.rect()));
  }
  painter.restore();
}
