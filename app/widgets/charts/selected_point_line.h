#pragma once
// The selected point's name, share and value on one rounded row in its colour.
#include "widgets/charts/chart_canvas.h"
#include "widgets/charts/chart_picture.h"

class SelectedPointLine : public ChartCanvas {
  Q_OBJECT

 public:
  static constexpr int kHeight = 34;

  SelectedPointLine(const ChartFigures& figures, bool isDark, QWidget* parent = nullptr);

 protected:
  int pointAt(const QPointF& position) const override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The rounded box and the dot in the point's colour, kept per colour; the texts go over it.
  PicturesPerColour<ChartPicture> _boxes;
};
