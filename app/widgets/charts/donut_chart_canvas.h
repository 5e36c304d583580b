#pragma once
// Donut: the ring with the selected point's share and value in its middle, beside a scrollable
// legend of every point; a tap on a legend row selects its point.
#include "widgets/charts/chart_canvas.h"
#include "widgets/charts/chart_picture.h"
#include "widgets/charts/executive_donut_chart_painter.h"

class QScrollArea;
class QVariantAnimation;

// The legend's rows, one per point in series order.
class DonutLegend : public ChartCanvas {
  Q_OBJECT

 public:
  static constexpr double kRowHeight = 46;
  static constexpr double kRowGap = 5;

  DonutLegend(const ChartFigures& figures, bool isDark, QWidget* parent = nullptr);
  void setFigures(const ChartFigures& figures) override;
  QRectF rowRect(int index) const;

 protected:
  int pointAt(const QPointF& position) const override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // How much of the selected look a row has while the selection fades over 180 ms.
  double emphasis(int index) const;
  void paintRows(QPainter& painter, int first, int last) const;

  QVariantAnimation* _fade;
  int _previousSel = -1;
  double _fadeIn = 1;
  ChartPicture _picture;
};

class DonutChartCanvas : public ChartCanvas {
  Q_OBJECT

 public:
  static constexpr int kHeight = 148;
  static constexpr int kBox = 120;
  static constexpr int kRing = 116;
  static constexpr int kGap = 11;

  DonutChartCanvas(const ChartFigures& figures, bool isDark, QWidget* parent = nullptr);
  void setFigures(const ChartFigures& figures) override;

 protected:
  int pointAt(const QPointF& position) const override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeLegend();

  DonutLegend* _legend;
  QScrollArea* _scroll;
  // The slices over the panel, and per colour the guide circle laid over them (the two never meet).
  ChartPicture _slices;
  PicturesPerColour<ChartPicture> _guides;
};
