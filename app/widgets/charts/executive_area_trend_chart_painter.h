#pragma once
// The curve's plot: three grid lines, a smoothed line with horizontal tangents at every point, the
// area under it and a marker per point, the selected one with a guide line and a halo.
#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QSizeF>

class QPainter;

struct AreaTrendGeometry {
  QList<double> gridY;
  QList<QPointF> positions;
  // Empty with fewer than two points.
  QPainterPath line;
  QPainterPath area;
  // The line cut into short straight pieces: a long curved path is slow to stroke.
  QPolygonF flatLine;
};

class ExecutiveAreaTrendChartPainter {
 public:
  static constexpr double kMargin = 14;
  static constexpr double kBottomMargin = 10;

  ExecutiveAreaTrendChartPainter(QList<double> points, int selectedIndex, QList<QColor> palette, bool isDark);

  AreaTrendGeometry geometry(const QSizeF& size) const;
  // Where point `index` of `count` stands across a plot `width` wide.
  static double pointX(qsizetype index, qsizetype count, double width);
  // The base, then the markers.
  void paint(QPainter& painter, const QSizeF& size) const;
  // Grid lines, area and line: what does not depend on the selected point.
  void paintBase(QPainter& painter, const QSizeF& size) const;
  // The markers, the selected one with its guide line and halo; under a clip only those reaching
  // into it.
  void paintMarkers(QPainter& painter, const QSizeF& size) const;

 private:
  QList<double> _points;
  int _selectedIndex;
  QList<QColor> _palette;
  bool _isDark;
};
