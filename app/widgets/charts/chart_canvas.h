#pragma once
// Base of the chart block's painted parts: they draw one series' figures and report the point a
// tap lands on.
#include "widgets/charts/chart_figures.h"
#include "widgets/charts/chart_paint.h"

#include <QWidget>


class ChartCanvas : public QWidget {
  Q_OBJECT

 public:
  ChartCanvas(const ChartFigures& figures, bool isDark, QWidget* parent = nullptr);

  const ChartFigures& figures() const { return _figures; }
  virtual void setFigures(const ChartFigures& figures);

 signals:
  void pointSelected(int index);

 protected:
  // The point under a tap, or -1 where a tap does nothing.
  virtual int pointAt(const QPointF& position) const = 0;
  void mousePressEvent(QMouseEvent* event) override;

  ChartFigures _figures;
  bool _isDark;
};
