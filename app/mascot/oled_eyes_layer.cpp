/*
 * Draws flat glyph eyes over the mascot with QPainter, placed by projecting points of the posed
 * figure to the screen. The paint method clips to the leaf opening, draws the eyes, then adds a
 * bar for "error_x" or a ring for "dizzy". Each eye is a blurred glow under a lighter glyph, sized
 * from its projected scale. Painter state nests: the clip spans the whole layer, while each eye's
 * move and rotation are undone before the next.
 */
#include "mascot/oled_eyes_layer.h"

#include "mascot/soft_glow.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace {

QColor baseColour(const MascotPainterFields& f) { return QColor::fromRgba(f.eyeColor.value_or(kDefaultEyeArgb)); }

// The base colour mixed 48 % of the way toward white.
QColor coreColour(const MascotPainterFields& f) {
  // Alpha stays as it was; a channel of 100 becomes 174 and 255 stays 255.
  const QColor base = baseColour(f);
  auto mix = [](int c) { return int(std::lround(c + (255 - c) * 0.48)); };
  return QColor(mix(base.red()), mix(base.green()), mix(base.blue()), base.alpha());
}

// The slanted eye outline; `inner` is the x toward the other eye.
QPainterPath slantedEye(double h, double inner, double outerHeight) {
  const double outer = -inner;
  QPainterPath path(QPointF(outer, -outerHeight * h));
  path.lineTo(inner, -0.48 * h);
  // A quadratic curve goes halfway to its control point, so 1.06 bulges this side by only 3 %.
  path.quadTo(QPointF(1.06 * inner, 0), QPointF(inner, 0.48 * h));
  path.lineTo(outer, outerHeight * h);
  path.quadTo(QPointF(1.08 * outer, 0), QPointF(outer, -outerHeight * h));
  return path;
}

}  // namespace

// The lower bound keeps a closed eye as a thin slit: 0 gives 0.14.
double OledEyesLayer::openness(double eyeOpen) { return std::clamp(std::abs(eyeOpen), 0.14, 1.15); }

void OledEyesLayer::paint(QPainter& painter, const MascotFrame& frame) const {
  const MascotPainterFields& f = frame.fields;
  if (f.leafClosing > 0.82) return;
  const Pose3D& pose = frame.values.pose;
  const double s = frame.values.eyeShiftX, z = kEyeZ - 0.06 * f.leafClosing;
  const ProjectedPt L = frame.project(pose, s - kEyeX, kEyeY, z);
  const ProjectedPt R = frame.project(pose, s + kEyeX, kEyeY, z);
  const ProjectedPt M = frame.project(pose, s, 1.045, z);
  const ProjectedPt T = frame.project(pose, s, 1.335, z);
  // One eye above the threshold is enough for both to be drawn.
  if (L.depth <= 0.18 && R.depth <= 0.18) return;

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const LeafRims& rims = frame.rims;
  // Left rim forward, then right rim backward, traces the opening without crossing itself. With
  // too few rim points the eyes are drawn unclipped.
  if (rims.leftPts.size() > 2 && rims.rightPts.size() > 2) {
    QPolygonF opening(rims.leftPts);
    for (qsizetype i = rims.rightPts.size() - 1; i >= 0; --i) opening.append(rims.rightPts[i]);
    QPainterPath clip;
    clip.addPolygon(opening);
    clip.closeSubpath();
    painter.setClipPath(clip);
  }
  // For "wink" the left eye is left to the 3D figure.
  if (frame.expression != QLatin1String("wink")) drawSingleOledEye(painter, frame, -1, {L.x, L.y}, L.scale);
  drawSingleOledEye(painter, frame, 1, {R.x, R.y}, R.scale);

  const QColor core = coreColour(f);
  if (frame.expression == QLatin1String("error_x")) {
    const double m = M.scale;
    painter.setPen(QPen(core, std::max(0.034 * m, 1.8), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(M.x - 0.065 * m, M.y), QPointF(M.x + 0.065 * m, M.y));
  } else if (frame.expression == QLatin1String("dizzy") && f.leafClosing < 0.35) {
    const double t = T.scale;
    // This moves the origin until the final restore, so anything placed in frame coordinates must
    // be drawn earlier.
    painter.translate(T.x, T.y);
    painter.rotate((0.5 * pose.rz - 0.12) * 180 / std::numbers::pi);
    QColor ring = core;
    ring.setAlphaF(f.compact ? 0.9f : 0.62f);
    painter.setPen(QPen(ring, std::max(0.02 * t, 1.3)));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(0, 0), 0.26 * t, 0.055 * t);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Two dots half a turn apart circle the ring, once per about 1.65 units of animTime.
    const double theta = 3.8 * frame.values.animTime;
    for (double a : {theta, theta + std::numbers::pi}) {
      painter.drawEllipse(QPointF(0.26 * t * std::cos(a), 0.055 * t * std::sin(a)), std::max(0.03 * t, 2.2),
                          std::max(0.03 * t, 2.2));
    }
  }
  painter.restore();
}

void OledEyesLayer::drawSingleOledEye(QPainter& painter, const MascotFrame& frame, int side, QPointF at,
                                      double m) const {
  const MascotPainterFields& f = frame.fields;
  // The closing leaf covers the right eye first.
  if (side == 1 && f.leafClosing > 0.65) return;
  if (side == -1 && f.leafClosing > 0.84) return;
  const double beta = std::clamp(f.eyeBrightness, 0.5, 2.1);
  // Only the height follows openness, so a blink flattens the eye without narrowing it.
  const double w = 0.215 * m, h = kEyeHeight * m * openness(frame.values.eyeOpen);
  if (!f.compact) {
    QColor glow = baseColour(f);
    // The cap matters at high brightness: 2.1 would give 0.882 and is held at 0.82.
    glow.setAlphaF(float(std::clamp(0.42 * beta, 0.12, 0.82)));
    SoftGlow::fillBlurredEllipse(painter, at, 1.35 * w, kGlowSpread * h, glow, std::clamp(0.085 * m * beta, 2.5, 14.0));
  }
  const QColor core = coreColour(f);
  const QPen stroke(core, std::max(0.044 * m, 2.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

  painter.save();
  painter.translate(at);
  // The glyph follows 72 % of the roll, converted from radians to degrees; the glow is already
  // painted and stays unrotated.
  painter.rotate(0.72 * frame.values.pose.rz * 180 / std::numbers::pi);
  const QString& e = frame.expression;
  auto fill = [&](const QPainterPath& path) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(core);
    painter.drawPath(path);
  };
  auto strokePath = [&](const QPainterPath& path, const QPen& pen) {
    painter.setPen(pen);
    // An open path would otherwise be filled with whatever brush was set before.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
  };
  const double inner = side == 1 ? -0.52 * w : 0.52 * w;
  if (e == QLatin1String("calm")) {
    QPainterPath path(QPointF(-0.52 * w, -0.2 * h));
    path.lineTo(0.52 * w, -0.2 * h);
    // The curve's lowest point is 0.385 * h, giving a flat-topped half moon.
    path.cubicTo(QPointF(0.5 * w, 0.58 * h), QPointF(-0.5 * w, 0.58 * h), QPointF(-0.52 * w, -0.2 * h));
    fill(path);
  } else if (e == QLatin1String("focused") || e == QLatin1String("worried")) {
    const bool focused = e == QLatin1String("focused");
    // With y pointing down, a positive angle turns clockwise: "focused" lowers the inner ends by
    // about 19 degrees, "worried" raises them by about 21.
    const double turn = focused ? (side == 1 ? -0.34 : 0.34) : (side == 1 ? 0.36 : -0.36);
    painter.rotate(turn * 180 / std::numbers::pi);
    fill(slantedEye(h, inner, focused ? 0.22 : 0.2));
  } else if (e == QLatin1String("dizzy")) {
    // Opposite signs make the two spirals spin in opposite directions.
    const double d = side == 1 ? -1 : 1;
    QPainterPath spiral;
    for (int i = 0; i <= 38; ++i) {
      // About two turns, the radius growing from 0.048 * w to 0.48 * w; h is not used, so blinking
      // leaves the spiral unchanged.
      const double angle = 4.1 * std::numbers::pi * i / 38 + 4.8 * frame.values.animTime * d;
      const double r = (0.1 + 0.9 * i / 38.0) * 0.48 * w;
      const QPointF p(r * std::cos(angle), 0.88 * r * std::sin(angle));
      if (i == 0) spiral.moveTo(p);
      else spiral.lineTo(p);
    }
    QPen pen = stroke;
    pen.setWidthF(std::max(0.032 * m, 1.8));
    strokePath(spiral, pen);
  } else if (e == QLatin1String("error_x")) {
    QPainterPath cross(QPointF(-0.38 * w, -0.44 * h));
    cross.lineTo(0.38 * w, 0.44 * h);
    cross.moveTo(-0.38 * w, 0.44 * h);
    cross.lineTo(0.38 * w, -0.44 * h);
    strokePath(cross, stroke);
  } else if (e == QLatin1String("happy") || e == QLatin1String("wink")) {
    QPainterPath arch(QPointF(-0.48 * w, 0.26 * h));
    // The arch peaks at -0.21 * h, well short of its control point.
    arch.quadTo(QPointF(0, -0.68 * h), QPointF(0.48 * w, 0.26 * h));
    strokePath(arch, stroke);
  }
  painter.restore();
}
