#pragma once
// A thin bar cut into one segment per positive point, in proportion to its share; a tap on a
// segment selects its point.
#include "widgets/charts/chart_canvas.h"
#include "widgets/charts/chart_picture.h"

class ProportionStrip : public ChartCanvas {
  Q_OBJECT

 public:
  ProportionStrip(const ChartFigures& figures, bool isDark, double height, QWidget* parent = nullptr);

  // The segment of each point; empty for a point that is not above 0.
  QList<QRectF> segments() const;

 protected:
  int pointAt(const QPointF& position) const override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void paintSegments(QPainter& painter) const;

  double _height;
  ChartPicture _picture;
};
