#pragma once
// Ranking: the six largest points as rows with rank badge, name, value, share and a bar; a tap on a
// row selects its point.
#include "widgets/charts/chart_canvas.h"
#include "widgets/charts/chart_picture.h"

class HorizontalRankingCanvas : public ChartCanvas {
  Q_OBJECT

 public:
  static constexpr double kRowHeight = 44;
  static constexpr double kRowGap = 6.5;

  HorizontalRankingCanvas(const ChartFigures& figures, bool isDark, QWidget* parent = nullptr);

  void setFigures(const ChartFigures& figures) override;
  QRectF rowRect(int rank) const;

 protected:
  int pointAt(const QPointF& position) const override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The rows whose rectangles meet the painter's clip, or all.
  void paintRows(QPainter& painter) const;

  QList<int> _order;
  ChartPicture _picture;
};
