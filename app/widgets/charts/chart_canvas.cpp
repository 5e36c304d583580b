/*
 * Holds the figures and turns a left press into a point: the subclass's pointAt decides, and a
 * press it answers with -1 goes on to QWidget's own handling.
 */
#include "widgets/charts/chart_canvas.h"

#include <QMouseEvent>

ChartCanvas::ChartCanvas(const ChartFigures& figures, bool isDark, QWidget* parent)
    : QWidget(parent), _figures(figures), _isDark(isDark) {
  setCursor(Qt::PointingHandCursor);
}

void ChartCanvas::setFigures(const ChartFigures& figures) {
  _figures = figures;
  update();
}

void ChartCanvas::mousePressEvent(QMouseEvent* event) {
  const int index = event->button() == Qt::LeftButton ? pointAt(event->position()) : -1;
  if (index >= 0) {
    emit pointSelected(index);
    return;
  }
  QWidget::mousePressEvent(event);
}
