#include "widgets/charts/executive_area_trend_chart_painter.h"

#include "widgets/charts/chart_paint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <algorithm>

using namespace ChartPaint;

ExecutiveAreaTrendChartPainter::ExecutiveAreaTrendChartPainter(QList<double> points, int selectedIndex,
                                                               QList<QColor> palette, bool isDark)
    : _points(std::move(points)), _selectedIndex(selectedIndex), _palette(std::move(palette)), _isDark(isDark) {}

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
  const double plotWidth = std::max(w - 2 * kMargin, 10.0);
  const double plotHeight = std::max(h - kMargin - kBottomMargin, 10.0);

  for (int k = 0; k < 3; ++k) result.gridY.append(kMargin + k * plotHeight / 2);
  result.positions.reserve(n);
  for (qsizetype i = 0; i < n; ++i) {
    const double x = n == 1 ? w / 2 : kMargin + static_cast<double>(i) * plotWidth / static_cast<double>(n - 1);
    const double level = std::clamp(max > min ? (_points[i] - min) / range : 0.6, 0.08, 1.0);
    result.positions.append({x, kMargin + (1 - level) * plotHeight});
  }
  if (n < 2) return result;

  result.line.moveTo(result.positions.first());
  for (qsizetype i = 0; i + 1 < n; ++i) {
    const QPointF& from = result.positions[i];
    const QPointF& to = result.positions[i + 1];
    const double midX = (from.x() + to.x()) / 2;
    result.line.cubicTo(QPointF(midX, from.y()), QPointF(midX, to.y()), to);
  }
  result.area = result.line;
  result.area.lineTo(result.positions.last().x(), h - kBottomMargin);
  result.area.lineTo(result.positions.first().x(), h - kBottomMargin);
  result.area.closeSubpath();
  return result;
}

void ExecutiveAreaTrendChartPainter::paint(QPainter& painter, const QSizeF& size) const {
  if (_points.isEmpty() || _palette.isEmpty()) return;
  const AreaTrendGeometry shape = geometry(size);
  const double w = size.width();
  const double h = size.height();
  const auto colorAt = [&](qsizetype i) { return _palette[i % _palette.size()]; };

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(pen(_isDark ? withOpacity(Qt::white, 0.08) : QColor(0xE2E8F0), 1, Qt::FlatCap));
  for (double y : shape.gridY) painter.drawLine(QPointF(kMargin, y), QPointF(w - kMargin, y));

  if (!shape.line.isEmpty()) {
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, withOpacity(QColor(0x06B6D4), _isDark ? 0.42 : 0.28));
    fill.setColorAt(0.5, withOpacity(QColor(0x8B5CF6), _isDark ? 0.16 : 0.10));
    fill.setColorAt(1, withOpacity(QColor(0x8B5CF6), 0.01));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(shape.area);

    QLinearGradient stroke(0, 0, w, 0);
    const qsizetype stops = _palette.size();
    for (qsizetype i = 0; i < stops; ++i) {
      stroke.setColorAt(stops == 1 ? 0 : static_cast<double>(i) / static_cast<double>(stops - 1), _palette[i]);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen(stroke, 3.2, Qt::RoundCap));
    painter.drawPath(shape.line);
  }

  const QColor ground = _isDark ? QColor(0x0A1412) : QColor(Qt::white);
  for (qsizetype i = 0; i < shape.positions.size(); ++i) {
    const QPointF& at = shape.positions[i];
    const QColor color = colorAt(i);
    const bool selected = i == _selectedIndex;
    if (selected) {
      painter.setPen(pen(withOpacity(color, 0.45), 1.4, Qt::FlatCap));
      painter.drawLine(QPointF(at.x(), kMargin), QPointF(at.x(), h - kBottomMargin));
      painter.setPen(Qt::NoPen);
      painter.setBrush(withOpacity(color, 0.32));
      painter.drawEllipse(at, 9.5, 9.5);
    }
    const double radius = selected ? 5 : 3.8;
    painter.setPen(Qt::NoPen);
    painter.setBrush(selected ? QColor(Qt::white) : color);
    painter.drawEllipse(at, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen(selected ? color : ground, selected ? 2.5 : 1.5, Qt::FlatCap));
    painter.drawEllipse(at, radius, radius);
  }
  painter.restore();
}

bool ExecutiveAreaTrendChartPainter::shouldRepaint(const ExecutiveAreaTrendChartPainter& previous) const {
  return previous._selectedIndex != _selectedIndex || previous._isDark != _isDark || previous._points != _points ||
         previous._palette != _palette;
}
