/*
 * Wraps QPainter in the few operations the props are drawn with, and decides how a costly piece
 * reaches the screen. PropCanvas::sprite either marks a piece's box for measuring, takes the piece
 * from a kept image or paints it directly, with the origin moved to the anchor in the last two
 * cases. The kept images rely on inSteps and deviceScale: a caller rounds its sizes to
 * device-pixel steps so that nearby frames share a key. The shape helpers set the painter's pen
 * and brush and leave them set, so no caller may count on earlier values.
 */
#include "mascot/props/prop_kit.h"

#include "mascot/painted_pieces.h"

#include <QFont>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace PropKit {

double frac(double v) { return v - std::floor(v); }

// Rises from 0 at u = 0 to 1 at 0.5 and returns to 0 at 1; the clamp holds it at 0 where the sine
// is negative, as for u between 1 and 2.
double fade(double u) { return std::clamp(std::sin(std::numbers::pi * u), 0.0, 1.0); }

QColor withAlpha(quint32 argb, double alpha) {
  QColor c = QColor::fromRgba(argb);
  c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
  return c;
}

QPointF at(const ProjectedPt& p) { return {p.x, p.y}; }

// With a step of 0.05, 0.37 is 7.4 steps and becomes 0.35. A step of zero or less returns the
// value unchanged instead of dividing by it.
double inSteps(double value, double step) { return step > 0 ? std::round(value / step) * step : value; }

// The determinant is the factor by which areas grow, so its root is the mean length factor: 2 by 2
// gives 4 and then 2. Rotation does not alter it, and the absolute value admits mirrored
// transforms.
double PropCanvas::deviceScale() const { return std::sqrt(std::abs(painter.deviceTransform().determinant())); }

void PropCanvas::sprite(const char* piece, int capacity, QPointF anchor, const QRectF& bounds, const QString& key,
                        const std::function<void(PropCanvas&)>& paint, int stepsPerPixel) {
  if (!sprites && !bounds.isEmpty() && dynamic_cast<PaintedPieces*>(painter.device())) {
    // Measured, the piece lands where its kept image does when drawn: its box at the anchor. It
    // costs a rectangle, not the piece's shapes, on each of the frames the pacing looks ahead to.
    const QPen pen = painter.pen();
    // A pen would widen the measured box by half its width.
    painter.setPen(Qt::NoPen);
    painter.drawRect(bounds.translated(anchor));
    painter.setPen(pen);
    return;
  }
  painter.save();
  painter.translate(anchor);
  const auto drawn = [&](QPainter& onto) {
    // The inner canvas gets no sprites, so a sprite call made inside paint draws directly instead
    // of keeping an image within an image.
    PropCanvas inner{onto, frame};
    paint(inner);
  };
  if (sprites) {
    sprites->cache(piece, capacity).drawNearest(painter, bounds, key, drawn, stepsPerPixel);
  } else {
    drawn(painter);
  }
  painter.restore();
}

Pose3D PropCanvas::lifted() const {
  Pose3D pose;
  pose.ty = body().ty;
  return pose;
}

void PropCanvas::fill(const QPainterPath& path, const QColor& colour) { painter.fillPath(path, colour); }

void PropCanvas::stroke(const QPainterPath& path, const QColor& colour, double width, Qt::PenCapStyle cap) {
  painter.strokePath(path, QPen(colour, width, Qt::SolidLine, cap, Qt::MiterJoin));
}

void PropCanvas::fillAndStroke(const QPainterPath& path, const QColor& fillColour, const QColor& line, double width) {
  // The fill goes first; otherwise it would cover the inner half of the outline.
  fill(path, fillColour);
  stroke(path, line, width);
}

void PropCanvas::ellipse(QPointF centre, double width, double height, const QColor& colour) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawEllipse(centre, width / 2, height / 2);
}

void PropCanvas::disc(QPointF centre, double radius, const QColor& colour) { ellipse(centre, 2 * radius, 2 * radius, colour); }

void PropCanvas::ring(QPointF centre, double radius, const QColor& colour, double width) {
  painter.setPen(QPen(colour, width));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(centre, radius, radius);
}

void PropCanvas::line(QPointF a, QPointF b, const QColor& colour, double width, Qt::PenCapStyle cap) {
  painter.setPen(QPen(colour, width, Qt::SolidLine, cap));
  painter.drawLine(a, b);
}

// QPainterPath::arcTo joins the current point to the arc's start with a straight line. Closed
// shapes use that edge, while PropCanvas::arc first moves to the start to avoid it.
void arcTo(QPainterPath& path, QPointF centre, double rx, double ry, double start, double sweep) {
  // Qt turns counter-clockwise in degrees; screen angles here turn clockwise in radians.
  const double toDeg = 180.0 / std::numbers::pi;
  path.arcTo(QRectF(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry), -start * toDeg, -sweep * toDeg);
}

void PropCanvas::arc(QPointF centre, double rx, double ry, double start, double sweep, const QColor& colour,
                     double width, Qt::PenCapStyle cap) {
  QPainterPath path;
  path.arcMoveTo(QRectF(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry), -start * 180.0 / std::numbers::pi);
  arcTo(path, centre, rx, ry, start, sweep);
  stroke(path, colour, width, cap);
}

void PropCanvas::text(const QString& text, QPointF point, double pixelSize, const QColor& colour, bool centred,
                      double letterSpacing) {
  QFont font = painter.font();
  // QFont needs a pixel size above zero, so very small text stays at 1.
  font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
  font.setWeight(QFont::Black);
  if (letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  const QFontMetricsF metrics(font);
  const QSizeF box(metrics.horizontalAdvance(text), metrics.height());
  const QPointF topLeft = centred ? point - QPointF(box.width() / 2, box.height() / 2) : point;
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(QRectF(topLeft, box), Qt::AlignLeft | Qt::AlignTop, text);
}

}  // namespace PropKit
