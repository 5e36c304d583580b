#pragma once
// Curve: the trend plot over a row of point names; a tap on the plot selects the slot under it
// (with two points or more), a tap on a name (or the value under it) selects that point.
#include "widgets/charts/chart_canvas.h"
#include "widgets/charts/chart_picture.h"
#include "widgets/charts/executive_area_trend_chart_painter.h"


class AreaLineChartCanvas : public ChartCanvas {
  Q_OBJECT

 public:
  static constexpr int kPlotHeight = 112;
  static constexpr int kLabelGap = 6;
  static constexpr int kLabelRowHeight = 28;

  AreaLineChartCanvas(const ChartFigures& figures, bool isDark, QWidget* parent = nullptr);

 protected:
  int pointAt(const QPointF& position) const override;
  void paintEvent(QPaintEvent* event) override;

 private:
  ExecutiveAreaTrendChartPainter makePainter() const;
  // The name (and, when selected, value) of cell `index`: the part of the cell that reacts.
  QRectF labelHitRect(int index) const;

  // The plot's base, and the plot: the base with the markers over it, which a new selection redraws
  // around the old and the new selected point only.
  ChartPicture _base;
  ChartPicture _plot;
};
