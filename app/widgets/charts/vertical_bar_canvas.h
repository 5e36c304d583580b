#pragma once
// Bars: one column per point with its share badge, value, bar and name; a tap anywhere in a column
// selects its point. Height changes ease out over 240 ms.
#include "widgets/charts/chart_canvas.h"
#include "widgets/charts/chart_picture.h"

#include <QList>
#include <QRectF>

class QVariantAnimation;

class VerticalBarCanvas : public ChartCanvas {
  Q_OBJECT

 public:
  static constexpr int kHeight = 146;
  static constexpr double kFullBar = 82;

  VerticalBarCanvas(const ChartFigures& figures, bool isDark, QWidget* parent = nullptr);

  void setFigures(const ChartFigures& figures) override;
  // The bar of point `index` as it stands now.
  QRectF barRect(int index) const;

 protected:
  int pointAt(const QPointF& position) const override;
  void paintEvent(QPaintEvent* event) override;

 private:
  double columnWidth() const;
  double shownFraction(int index) const;
  // What point `index` being selected or not changes: its column and the glow reaching past it.
  QRectF columnArea(int index) const;
  // The columns that reach into the painter's clip, or all.
  void paintColumns(QPainter& painter) const;

  QList<double> _fromFractions;
  double _progress = 1;
  QVariantAnimation* _grow;
  ChartPicture _picture;
};
