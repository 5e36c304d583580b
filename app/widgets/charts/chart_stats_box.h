#pragma once
// The three summary figures (total, mean, leader) in a rounded box, with the proportion strip
// under them when the series has one.
#include "widgets/charts/chart_figures.h"
#include "widgets/charts/chart_picture.h"

#include <QWidget>

class ProportionStrip;

class ChartStatsBox : public QWidget {
  Q_OBJECT

 public:
  ChartStatsBox(const ChartFigures& figures, bool isDark, QWidget* parent = nullptr);

  // The strip, or null when the series has none.
  ProportionStrip* strip() const { return _strip; }
  const ChartFigures& figures() const { return _figures; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void paintBox(QPainter& painter) const;

  ChartFigures _figures;
  bool _isDark;
  ProportionStrip* _strip = nullptr;
  ChartPicture _picture;
};
