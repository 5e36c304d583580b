/*
 * Paints the backdrop of the two states that have one, and drops the kept landscape image for any
 * other. Positions are given in the figure's space and projected through the frame's camera; sizes
 * come mostly from the scale of that projection, so they follow the distance. Motion is computed
 * from animTime alone, with no state stepped from frame to frame. What does not move with time is
 * gathered in drawLandscape, so that it can be kept as one image while the camera rests. Within a
 * scene, the order of drawing decides what covers what.
 */
#include "mascot/background_scenery_layer.h"

#include "mascot/argb_colour.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// fmod keeps the sign of its argument, so a negative phase is moved up by one: -0.25 becomes 0.75.
double wrap01(double v) {
  const double m = std::fmod(v, 1.0);
  return m < 0 ? m + 1 : m;
}

// Projects with a default pose instead of the frame's own, so the scenery follows the camera but
// not the figure's movements. `scale` receives the projection's scale at that depth, for sizing
// what is drawn there.
QPointF at(const MascotFrame& frame, double x, double y, double z, double* scale = nullptr) {
  const ProjectedPt p = frame.project(Pose3D{}, x, y, z);
  if (scale) *scale = p.scale;
  return {p.x, p.y};
}

QPen pen(quint32 colour, double width, Qt::PenJoinStyle join = Qt::MiterJoin, Qt::PenCapStyle cap = Qt::FlatCap) {
  return QPen(argb(colour), width, Qt::SolidLine, cap, join);
}

// addPolygon leaves the outline open; without closeSubpath a stroke would miss the edge from the
// last point to the first.
QPainterPath polygon(std::initializer_list<QPointF> points) {
  QPainterPath path;
  path.addPolygon(QPolygonF(QList<QPointF>(points)));
  path.closeSubpath();
  return path;
}

void fillAndStroke(QPainter& painter, const QPainterPath& path, quint32 fill, quint32 stroke, double width) {
  painter.fillPath(path, argb(fill));
  painter.strokePath(path, pen(stroke, width));
}

// Lengths are in painter units, already scaled by the caller, and rotOffset is in radians. radiusY
// is smaller than radiusX in both rings, which makes the circle look as if it lay on the ground.
struct PetalRing {
  int count;
  double radiusX, radiusY, petalLen, petalWidth, rotOffset;
  quint32 fillColor, strokeColor;
};

// Spaces the petals evenly: 12 of them stand 30 degrees apart. Each runs from a base at 0.28 of
// the radii to a tip beyond them. Leaves the vein's pen set on the painter.
void drawLotusPetalRing(QPainter& painter, QPointF centre, bool compact, const PetalRing& ring) {
  for (int i = 0; i < ring.count; ++i) {
    const double theta = double(i) / ring.count * 2 * kPi + ring.rotOffset;
    const double c = std::cos(theta), s = std::sin(theta);
    const QPointF base(centre.x() + 0.28 * ring.radiusX * c, centre.y() + 0.28 * ring.radiusY * s);
    const QPointF tip(centre.x() + (ring.radiusX + 0.35 * ring.petalLen) * c,
                      centre.y() + (ring.radiusY + 0.16 * ring.petalLen) * s - 0.08 * ring.petalLen);
    const QPointF middle = 0.52 * (base + tip);
    // The petal's direction turned by a quarter, with its height cut to 0.42 to match the
    // flattened ring. The two curves bend to opposite sides by this vector, which gives the petal
    // its width.
    const QPointF side(-s * ring.petalWidth, 0.42 * c * ring.petalWidth);
    QPainterPath petal(base);
    petal.quadTo(middle + side, tip);
    petal.quadTo(middle - side, base);
    petal.closeSubpath();
    fillAndStroke(painter, petal, ring.fillColor, ring.strokeColor, 1.7);
    painter.setPen(QPen(withAlpha(ring.strokeColor, compact ? 1.0 : 0.55), 1.0));
    painter.drawLine(base, tip);
  }
}

void drawLandscape(QPainter& painter, const MascotFrame& frame) {
  // Peaks on the plane z = -0.35.
  constexpr double peaks[9][2] = {{-1.22, 0.14}, {-1.02, 1.18}, {-0.72, 1.88}, {-0.42, 1.10}, {0, 0.78},
                                  {0.42, 1.08},  {0.74, 1.68},  {1.02, 1.08},  {1.22, 0.14}};
  // Numbered from 1 to 9 to follow the outline from left foot to right foot; p[0] is not used. The
  // summits are p[3] and p[7].
  QPointF p[10];
  for (int i = 0; i < 9; ++i) p[i + 1] = at(frame, peaks[i][0], peaks[i][1], -0.35);
  QPainterPath silhouette(p[1]);
  silhouette.lineTo(p[2]);
  silhouette.quadTo(QPointF((p[2].x() + p[3].x()) / 2, p[3].y() + 14), p[3]);
  silhouette.lineTo(p[4]);
  silhouette.lineTo(p[5]);
  silhouette.lineTo(p[6]);
  silhouette.quadTo(QPointF((p[6].x() + p[7].x()) / 2, p[7].y() + 12), p[7]);
  silhouette.lineTo(p[8]);
  silhouette.lineTo(p[9]);
  silhouette.closeSubpath();
  painter.fillPath(silhouette, argb(0xFF14532D));
  painter.fillPath(polygon({p[1], p[2], p[3], QPointF(p[3].x() - 6, p[1].y())}), argb(0xFF166534));
  painter.fillPath(polygon({p[5], p[6], p[7], QPointF(p[7].x() - 8, p[9].y()), QPointF(p[5].x(), p[9].y())}),
                   argb(0xFF166534));
  painter.strokePath(silhouette, pen(0xFF4ADE80, 2.2, Qt::RoundJoin));
  QPainterPath trails(p[3]);
  trails.lineTo(p[3].x() + 8, 0.52 * (p[3].y() + p[1].y()));
  trails.moveTo(p[7]);
  trails.lineTo(p[7].x() - 10, 0.55 * (p[7].y() + p[9].y()));
  painter.strokePath(trails, pen(0xFF22C55E, 1.6));

  // Terraces, the top one first so each lower course overlaps the one above.
  for (int n = 3; n >= 0; --n) {
    // Row 3 has a half width of 0.93 at height 0.385, row 0 has 1.14 at 0.04: each lower row is
    // wider.
    const double halfWidth = 1.14 - 0.07 * n, height = 0.04 + 0.115 * n;
    double scale = 0;
    const QPointF left = at(frame, -halfWidth, height, -0.2, &scale);
    const QPointF right = at(frame, halfWidth, height, -0.2);
    // The minimums keep the rows visible when the figure is small: a wall of 7 would give grass of
    // 2.66, so 3.5 is used. Both rectangles take their height from `left` alone, which keeps every
    // row level.
    const double wall = std::max(7.0, 0.052 * scale), grass = std::max(3.5, 0.38 * wall);
    const QRectF wallRect(QPointF(left.x(), left.y()), QPointF(right.x(), left.y() + wall));
    painter.fillRect(wallRect, argb(n % 2 ? 0xFF64748B : 0xFF475569));
    painter.fillRect(QRectF(QPointF(left.x(), left.y() - 0.6 * grass), QPointF(right.x(), left.y() + 0.4 * grass)),
                     argb(n % 2 ? 0xFF4ADE80 : 0xFF22C55E));
    QPainterPath outline;
    outline.addRect(wallRect);
    painter.strokePath(outline, pen(0xFF334155, 1.2));
    // The width of one stone. Row 0 has 14 stones and 13 joints, row 3 has 11 and 10. Odd rows
    // shift their joints by 0.35 of a stone, so that they do not continue those of the next row.
    const double q = (right.x() - left.x()) / (14 - n);
    painter.setPen(pen(0xFF94A3B8, 1.0));
    for (int j = 1; j <= 13 - n; ++j) {
      const double x = left.x() + j * q + (n % 2 ? 0.35 * q : 0);
      if (x > left.x() && x < right.x()) painter.drawLine(QPointF(x, left.y()), QPointF(x, left.y() + wall));
    }
  }

  // House on the left.
  double hs = 0;
  const QPointF h = at(frame, -0.78, 0.5, -0.15, &hs);
  // Screen y grows downwards, so the eave lies at a smaller y than the ground point h. The walls
  // lean inwards, from 0.52 W at the ground to 0.46 W at the eave; the roof is drawn after them
  // and overhangs to 0.58 W.
  const double W = 0.34 * hs, E = 0.24 * hs, eave = h.y() - E;
  fillAndStroke(painter,
                polygon({QPointF(h.x() - 0.52 * W, h.y()), QPointF(h.x() - 0.46 * W, eave),
                         QPointF(h.x() + 0.46 * W, eave), QPointF(h.x() + 0.52 * W, h.y())}),
                0xFFCBD5E1, 0xFF475569, 1.6);
  fillAndStroke(painter,
                polygon({QPointF(h.x() - 0.58 * W, eave + 2), QPointF(h.x(), eave - 0.16 * hs),
                         QPointF(h.x() + 0.58 * W, eave + 2)}),
                0xFFD97706, 0xFFFDE047, 1.6);
  fillAndStroke(painter,
                polygon({QPointF(h.x() - 0.18 * W, h.y()), QPointF(h.x() - 0.12 * W, h.y() - 0.72 * E),
                         QPointF(h.x() + 0.12 * W, h.y() - 0.72 * E), QPointF(h.x() + 0.18 * W, h.y())}),
                0xFF0F172A, 0xFFFACC15, 1.8);
  const double lintelWidth = 0.348 * W;
  painter.fillRect(QRectF(h.x() - lintelWidth / 2, h.y() - 0.72 * E - 2 - 1.75, lintelWidth, 3.5), argb(0xFF94A3B8));

  // Stepped platform on the right.
  double gs = 0;
  const QPointF g = at(frame, 0.78, 0.5, -0.15, &gs);
  // The outline climbs to `step` at 0.55 of the height K, goes inwards, climbs to the full K and
  // comes down mirrored. The dark opening is painted last, over the fill.
  const double I = 0.28 * gs, K = 0.2 * gs, step = g.y() - 0.55 * K;
  fillAndStroke(painter,
                polygon({QPointF(g.x() - 0.5 * I, g.y()), QPointF(g.x() - 0.42 * I, step),
                         QPointF(g.x() - 0.22 * I, step), QPointF(g.x() - 0.18 * I, g.y() - K),
                         QPointF(g.x() + 0.18 * I, g.y() - K), QPointF(g.x() + 0.22 * I, step),
                         QPointF(g.x() + 0.42 * I, step), QPointF(g.x() + 0.5 * I, g.y())}),
                0xFF94A3B8, 0xFFE2E8F0, 1.6);
  painter.fillPath(polygon({QPointF(g.x() - 0.14 * I, g.y() - 0.12 * K), QPointF(g.x() - 0.09 * I, g.y() - 0.48 * K),
                            QPointF(g.x() + 0.09 * I, g.y() - 0.48 * K), QPointF(g.x() + 0.14 * I, g.y() - 0.12 * K)}),
                   argb(0xFF1E293B));
}

}  // namespace

// paint sends any state accepted here other than meditating to drawAndeanScene, so a new state
// needs its own branch there as well as a speed in fastestPieceSpeed, which otherwise answers 0.
bool BackgroundSceneryLayer::hasScene(MascotState state) {
  return state == MascotState::meditating || state == MascotState::machupicchu;
}

double BackgroundSceneryLayer::fastestPieceSpeed(MascotState state) {
  // Measured from the drawing at the view's sizes, each with a tenth to spare.
  switch (state) {
    // These figures do not follow the drawing: changing the speed or reach of the sparks or the
    // condor means measuring them again.
    case MascotState::meditating: return 0.14;
    case MascotState::machupicchu: return 0.122;
    default: return 0;
  }
}

void BackgroundSceneryLayer::paint(QPainter& painter, const MascotFrame& frame) const {
  if (!hasScene(frame.fields.state)) {
    // The scene comes back only with its state, maybe never: its picture is not kept meanwhile.
    dropKept();
    return;
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (frame.fields.state == MascotState::meditating) {
    drawLotusSeat(painter, frame);
  } else {
    drawAndeanScene(painter, frame);
  }
  painter.restore();
}

void BackgroundSceneryLayer::drawLotusSeat(QPainter& painter, const MascotFrame& frame) const {
  const bool compact = frame.fields.compact;
  const double a = frame.values.animTime;
  double scale = 0;
  const QPointF c = at(frame, 0, 0.08, -0.05, &scale);
  const double u = 0.76 * scale;

  if (!compact) {
    QRadialGradient aura(c, 1.15 * u);
    aura.setColorAt(0.0, argb(0x5500E5FF));
    aura.setColorAt(0.65, argb(0x282A9D5C));
    aura.setColorAt(1.0, argb(0x0000E5FF));
    painter.setPen(Qt::NoPen);
    painter.setBrush(aura);
    painter.drawEllipse(QPointF(c.x(), c.y() + 0.06 * u), 1.125 * u, 0.36 * u);
  }
  // The outer ring goes first so the inner one overlaps it. Both turn at 0.35 radians per unit of
  // animTime, and the inner ring is ahead by kPi / 12, half the 30 degree spacing, so its petals
  // stay between the outer ones.
  drawLotusPetalRing(painter, c, compact,
                     {12, 0.82 * u, 0.26 * u, 0.42 * u, 0.2 * u, 0.35 * a, 0xFF0F766E, 0xFF00E5FF});
  drawLotusPetalRing(painter, c, compact,
                     {12, 0.56 * u, 0.18 * u, 0.34 * u, 0.17 * u, 0.35 * a + kPi / 12, 0xFF14B8A6, 0xFF99F6E4});
  QPainterPath pod;
  pod.addEllipse(c, 0.32 * u, 0.1 * u);
  fillAndStroke(painter, pod, 0xFFF59E0B, 0xFFFDE68A, 1.8);

  // The petal rings leave a pen behind that would outline every spark.
  painter.setPen(Qt::NoPen);
  for (int k = 0; k < 6; ++k) {
    // The spark's way up, from 0 at the bottom to 1 at the top, one climb taking 1 / 0.32 = 3.125
    // of animTime. The sine is near 0 at both ends, and sparks at 0.12 or less (m below about
    // 0.038 or above 0.962) are skipped. That hides the jump from top to bottom, even in compact
    // mode where sparks are opaque.
    const double m = wrap01(0.17 * k + 0.32 * a);
    const double side = k % 2 ? 1 : -1;
    const double alpha = std::clamp(std::sin(kPi * m), 0.0, 1.0);
    if (alpha <= 0.12) continue;
    const QPointF spark = at(frame, side * (0.76 + 0.18 * std::sin(1.4 * a + k)), 0.22 + 1.55 * m,
                             0.15 * std::cos(k + a) - 0.15);
    painter.setBrush(compact ? argb(0xFF99F6E4) : withAlpha(0xFF00E5FF, alpha));
    painter.drawEllipse(spark, 3.6, 3.6);
  }
}

void BackgroundSceneryLayer::drawAndeanScene(QPainter& painter, const MascotFrame& frame) const {
  const double a = frame.values.animTime;

  double scale = 0;
  const QPointF sun = at(frame, -0.78, 1.92 + 0.03 * std::sin(1.8 * a), -0.45, &scale);
  const double r = 0.135 * scale;
  if (!frame.fields.compact) {
    QRadialGradient glow(sun, 1.85 * r);
    glow.setColorAt(0, argb(0x88FACC15));
    glow.setColorAt(1, argb(0x00FACC15));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(sun, 1.85 * r, 1.85 * r);
  }
  for (int k = 0; k < 16; ++k) {
    // Sixteen rays, 22.5 degrees apart, long and short in turn. They start at 1.12 r, which leaves
    // a gap around the disc.
    const double phi = k * 2 * kPi / 16 + 0.55 * a;
    const QPointF dir(std::cos(phi), std::sin(phi));
    const bool even = k % 2 == 0;
    painter.setPen(pen(0xFFFACC15, even ? 2.4 : 1.7, Qt::MiterJoin, Qt::RoundCap));
    painter.drawLine(sun + 1.12 * r * dir, sun + (even ? 1.72 : 1.38) * r * dir);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(argb(0xFFF59E0B));
  painter.drawEllipse(sun, r, r);
  painter.setBrush(argb(0xFFFDE047));
  painter.drawEllipse(sun, 0.78 * r, 0.78 * r);

  // Drawn directly while the camera moves; kept as an image once it rests.
  const QString key = QStringLiteral("%1 %2").arg(frame.fields.yaw, 0, 'g', 17).arg(frame.fields.pitch, 0, 'g', 17);
  if (key == _restingCameraKey) {
    _landscape.draw(painter, QRectF(QPointF(0, 0), frame.size), key,
                    [&](QPainter& inner) { drawLandscape(inner, frame); });
  } else {
    _restingCameraKey = key;
    drawLandscape(painter, frame);
  }

  double qs = 0;
  // Height swings at 2.1, twice the 1.05 of the sideways swing, so the path is a closed figure of
  // eight, flown in about 6 of animTime. It is drawn after the landscape so that it passes in
  // front of the peaks.
  const QPointF q = at(frame, 0.28 + 0.48 * std::cos(1.05 * a), 1.95 + 0.07 * std::sin(2.1 * a), -0.3, &qs);
  const double M = 0.145 * qs;
  // Only the wing tips beat, four times per lap since 4.2 is 4 * 1.05. The body's fixed offsets of
  // -2 and +3 keep it 5 thick however small the wings are.
  const double wingY = q.y() - 0.24 * M * std::sin(4.2 * a);
  QPainterPath bird(QPointF(q.x() - M, wingY));
  bird.quadTo(QPointF(q.x() - 0.45 * M, q.y() - 0.28 * M), QPointF(q.x(), q.y() - 2));
  bird.quadTo(QPointF(q.x() + 0.45 * M, q.y() - 0.28 * M), QPointF(q.x() + M, wingY));
  bird.quadTo(QPointF(q.x() + 0.45 * M, q.y() - 0.1 * M), QPointF(q.x(), q.y() + 3));
  bird.quadTo(QPointF(q.x() - 0.45 * M, q.y() - 0.1 * M), QPointF(q.x() - M, wingY));
  bird.closeSubpath();
  fillAndStroke(painter, bird, 0xFF0F172A, 0xFFCBD5E1, 1.3);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawEllipse(q, 0.11 * M, 0.06 * M);
}
