#pragma once
// The donut's ring: one arc per positive value, clockwise from twelve o'clock, the selected slice
// thicker, pushed out and glowing, over a faint guide circle in the selected point's colour.
#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>

class QPainter;

// One stroke of the ring in Qt's terms: angles in sixteenths of a degree, counter-clockwise
// positive, so the ring's clockwise turn has negative spans.
struct DonutStroke {
  QRectF rect;
  int startAngle16 = 0;
  int spanAngle16 = 0;
  double width = 0;
  QColor color;
  // Guide circles are drawn whole; arcs only over their span.
  bool fullCircle = false;
  // The point whose slice this is; -1 for the guide.
  int point = -1;
};

class ExecutiveDonutChartPainter {
 public:
  ExecutiveDonutChartPainter(QList<double> points, QList<QColor> colors, int selectedIndex);

  // The strokes in drawing order; empty when no value is above 0.
  QList<DonutStroke> strokes(const QSizeF& size) const;
  // The guide, then the slices.
  void paint(QPainter& painter, const QSizeF& size) const;
  // The faint guide circle: it never meets a slice.
  void paintGuide(QPainter& painter, const QSizeF& size) const;
  // The slices; under a clip only those reaching into it.
  void paintSlices(QPainter& painter, const QSizeF& size) const;
  // Where point `index`'s slice, with its glow when selected, may draw; empty when it has none.
  QRectF sliceBounds(int index, const QSizeF& size) const;
  bool shouldRepaint(const ExecutiveDonutChartPainter& previous) const;

 private:
  QList<double> _points;
  QList<QColor> _colors;
  int _selectedIndex;
};
