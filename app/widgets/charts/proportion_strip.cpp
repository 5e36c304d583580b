/*
 * Splits a thin bar into coloured segments by weight and finds the point under a position.
 * Painting and hit testing both take their geometry from segments(), worked out anew from the
 * current width, so what is drawn and what answers a tap agree. The drawn strip is kept in a
 * picture keyed by weights, colours and height.
 */
#include "widgets/charts/proportion_strip.h"

#include <QPainter>
#include <QPainterPath>
#include <numeric>

namespace {
constexpr double kGap = 1.5;
}

ProportionStrip::ProportionStrip(const ChartFigures& figures, bool isDark, double height, QWidget* parent)
    : ChartCanvas(figures, isDark, parent), _height(height) {
  setFixedHeight(static_cast<int>(std::ceil(height)));
}

// A point without weight gets an empty rectangle, which keeps list positions equal to point
// indexes, yet its gap still counts. With width 103 and weights 1, 0, 1, the room is 100 and the
// segments span 0 to 50 and 53 to 103.
QList<QRectF> ProportionStrip::segments() const {
  const QList<int> weights = _figures.stripWeights();
  const double weightSum = std::accumulate(weights.begin(), weights.end(), 0.0);
  QList<QRectF> result;
  const double room = width() - kGap * std::max(0, _figures.count() - 1);
  double x = 0;
  for (int i = 0; i < weights.size(); ++i) {
    const double w = weightSum > 0 ? room * weights[i] / weightSum : 0;
    result.append(weights[i] > 0 ? QRectF(x, 0, w, _height) : QRectF());
    x += w + (i + 1 < weights.size() ? kGap : 0);
  }
  return result;
}

int ProportionStrip::pointAt(const QPointF& position) const {
  const QList<QRectF> parts = segments();
  for (int i = 0; i < parts.size(); ++i) {
    // The gap to the right of a segment belongs to it, so a tap between two neighbours still finds
    // a point.
    if (!parts[i].isEmpty() && position.x() >= parts[i].left() && position.x() < parts[i].right() + kGap) return i;
  }
  return -1;
}

void ProportionStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Segments never overlap, so over transparency they blend as if drawn in place.
  _picture.update(size(), ChartPaint::deviceRatio(painter), Qt::transparent,
                  pictureKey(_figures.stripWeights(), _figures.colors, _height),
                  [this](QPainter& strip) { paintSegments(strip); });
  _picture.paint(painter);
}

void ProportionStrip::paintSegments(QPainter& painter) const {
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(0, 0, width(), _height), 6, 6);
  painter.setPen(Qt::NoPen);
  const QList<QRectF> parts = segments();
  for (int i = 0; i < parts.size(); ++i) {
    if (parts[i].isEmpty()) continue;
    painter.setBrush(_figures.colors[i]);
    // Only the ends meet the rounded corners; clipping every segment costs on long series.
    if (parts[i].left() < 6 || parts[i].right() > width() - 6) {
      QPainterPath segment;
      segment.addRect(parts[i]);
      painter.drawPath(rounded.intersected(segment));
    } else {
      painter.drawRect(parts[i]);
    }
  }
}
