/*
 * Draws one ring of petals or one leaf in screen pixels, from the geometry the caller has already
 * projected. The two functions share only the head description and keep no state.
 */
#include "mascot/props/sunflower_pieces.h"

#include <cmath>
#include <numbers>

namespace SunflowerPieces {

void drawPetalRing(PropKit::PropCanvas& c, const SunflowerHead& head, const PetalRing& ring) {
  const double cx = head.centre.x(), cy = head.centre.y(), r = head.radius;
  for (int i = 0; i < ring.count; ++i) {
    const double theta = i * 2 * std::numbers::pi / ring.count + ring.angleOffset;
    // Petals start inside the head's radius, so a disc painted after the ring covers their bases.
    const QPointF base(cx + 0.78 * r * std::cos(theta), cy + 0.78 * r * std::sin(theta));
    const QPointF tip(cx + ring.tipRadius * std::cos(theta), cy + ring.tipRadius * std::sin(theta));
    // 0.54 times the sum, not a point between the two: keeps the petals' familiar lean.
    const QPointF mid = 0.54 * (base + tip);
    // A quadratic curve goes halfway to its control point, so the two sides together make a petal
    // ring.width across.
    const QPointF normal = ring.width * QPointF(-std::sin(theta), std::cos(theta));
    QPainterPath petal;
    petal.moveTo(base);
    petal.quadTo(mid + normal, tip);
    petal.quadTo(mid - normal, base);
    petal.closeSubpath();
    c.fillAndStroke(petal, QColor::fromRgba(ring.fillColor), QColor::fromRgba(ring.borderColor), 1.2);
  }
}

void drawLeaf(PropKit::PropCanvas& c, const SunflowerHead& head, QPointF base, int side, double angle) {
  // The side's sign goes into the length alone, which mirrors the leaf; the translation comes
  // before the rotation so that it turns about its base.
  const double l = 0.17 * head.potScale * side, w = 0.085 * head.potScale;
  c.painter.save();
  c.painter.translate(base);
  c.painter.rotate(angle * 180 / std::numbers::pi);
  QPainterPath blade;
  blade.moveTo(0, 0);
  blade.quadTo(0.45 * l, -1.15 * w, l, 0);
  blade.quadTo(0.45 * l, 1.15 * w, 0, 0);
  blade.closeSubpath();
  c.fillAndStroke(blade, QColor::fromRgba(0xFF22C55E), QColor::fromRgba(0xFF15803D), 1.6);
  c.line({0, 0}, {0.82 * l, 0}, QColor::fromRgba(0xFFBBF7D0), 1.2);
  c.painter.restore();
}

}  // namespace SunflowerPieces
