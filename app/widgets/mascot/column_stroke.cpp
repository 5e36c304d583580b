#include "widgets/mascot/column_stroke.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace ColumnStroke {

void strokePolyline(QPainter& painter, const QList<QPointF>& points, double ratio, QSize deviceSize) {
  if (points.isEmpty()) return;
  // How far a cap or a join reaches past its point, with a pixel to spare for the antialiasing.
  const double reach = painter.pen().widthF() / 2 + 2;
  const QTransform scale = painter.transform();
  qsizetype first = 0;
  for (int left = 0; left < deviceSize.width(); left += kColumnWidth) {
    const int right = std::min(deviceSize.width(), left + kColumnWidth);
    const double from = left / ratio - reach, to = right / ratio + reach;
    while (first + 1 < points.size() && points[first + 1].x() <= from) ++first;
    QPainterPath path(points[first]);
    for (qsizetype i = first + 1; i < points.size() && points[i - 1].x() < to; ++i) path.lineTo(points[i]);
    // The clip in device pixels.
    painter.resetTransform();
    painter.setClipRect(QRect(left, 0, right - left, deviceSize.height()));
    painter.setTransform(scale);
    painter.drawPath(path);
  }
  painter.setClipping(false);
}

}  // namespace ColumnStroke
