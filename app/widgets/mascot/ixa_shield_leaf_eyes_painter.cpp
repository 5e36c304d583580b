/*
 * Paints one still frame of a leaf-shaped shield with a dark visor and two glowing eyes, from the
 * values held in the object, which painting leaves unchanged. Layers go from back to front: outer
 * glow, leaf, visor, then, clipped to the visor, the eye halos, the eye shapes and the extras of
 * some expressions. Shapes are laid out in fractions of the canvas, while several pen widths and
 * blurs are clamped to fixed limits so they hold up at small and large sizes.
 */
#include "widgets/mascot/ixa_shield_leaf_eyes_painter.h"

#include "mascot/argb_colour.h"
#include "mascot/soft_glow.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// A closed path of four cubics from the start point; each row is two controls and an end, in
// fractions of the canvas.
QPainterPath cubicOutline(double w, double h, QPointF start, const double (&segments)[4][6]) {
  QPainterPath path(QPointF(start.x() * w, start.y() * h));
  // Each cubic begins where the previous one ended, so the rows must stay in order and the last
  // must end at the start point.
  for (const auto& s : segments) {
    path.cubicTo(s[0] * w, s[1] * h, s[2] * w, s[3] * h, s[4] * w, s[5] * h);
  }
  path.closeSubpath();
  return path;
}

// Moves each channel the fraction t of its way to 255: at 0.54, 100 becomes 184. Alpha is mixed
// too, so a translucent colour also grows more opaque.
QColor towardWhite(const QColor& c, double t) {
  auto mix = [t](int a) { return int(std::lround(a + (255 - a) * t)); };
  return QColor(mix(c.red()), mix(c.green()), mix(c.blue()), mix(c.alpha()));
}

QColor faded(QColor c, double alpha) {
  // Brightness can push a computed alpha out of range; it is held to 0..1 before it is set.
  c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
  return c;
}

// An upward arc from one corner of the eye to the other.
QPainterPath arcEye(QPointF c, double ex, double k, double endLift, double controlX, double controlLift) {
  // With y growing downwards, endLift puts the corners below the centre and controlLift puts the
  // controls above it. For 0.45 and 0.95 the crest lies 0.6 k above the centre.
  QPainterPath path(QPointF(c.x() - 0.88 * ex, c.y() + endLift * k));
  path.cubicTo(c.x() - controlX * ex, c.y() - controlLift * k, c.x() + controlX * ex, c.y() - controlLift * k,
               c.x() + 0.88 * ex, c.y() + endLift * k);
  return path;
}

QPainterPath beanEye(QPointF c, double side, double ex, double ey) {
  // A side of -1 mirrors the shape left to right; heights depend on ey alone, so a blink flattens
  // it without narrowing it.
  const double v = side * ex, cx = c.x(), cy = c.y();
  const QPointF start(cx - 0.95 * v, cy - 0.05 * ey);
  QPainterPath path(start);
  path.cubicTo(cx - 1.02 * v, cy - 0.72 * ey, cx - 0.25 * v, cy - 0.68 * ey, cx + 0.25 * v, cy - 0.98 * ey);
  path.cubicTo(cx + 0.85 * v, cy - 1.18 * ey, cx + 1.05 * v, cy - 0.45 * ey, cx + 0.96 * v, cy + 0.22 * ey);
  path.cubicTo(cx + 0.85 * v, cy + 0.96 * ey, cx + 0.05 * v, cy + 1.12 * ey, cx - 0.58 * v, cy + 0.82 * ey);
  path.cubicTo(cx - 0.96 * v, cy + 0.62 * ey, cx - 0.94 * v, cy + 0.22 * ey, start.x(), start.y());
  path.closeSubpath();
  return path;
}

QPainterPath quad(QPointF a, QPointF b, QPointF c, QPointF d) {
  QPainterPath path(a);
  path.lineTo(b);
  path.lineTo(c);
  path.lineTo(d);
  path.closeSubpath();
  return path;
}

}  // namespace

void IxaShieldLeafEyesPainter::paint(QPainter& painter, QSizeF size) const {
  const double w = size.width(), h = size.height(), b = brightness;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);

  if (showGlow) {
    // The width serves for both diameters, so the glow stays round. Its alpha is 0.28 at
    // brightness 1 and stops at 0.55 near brightness 2.
    SoftGlow::fillBlurredEllipse(painter, QPointF(0.5 * w, 0.54 * h), 0.92 * w, 0.92 * w,
                                 faded(color, std::clamp(0.28 * b, 0.08, 0.55)), 7);
  }

  // Runs clockwise from the tip at the top: right side, bottom, left side and back to the tip. The
  // visor's table follows the same path.
  constexpr double leaf[4][6] = {{0.62, 0.14, 0.93, 0.26, 0.92, 0.58},
                                 {0.91, 0.85, 0.74, 0.96, 0.50, 0.96},
                                 {0.26, 0.96, 0.09, 0.85, 0.08, 0.58},
                                 {0.07, 0.26, 0.38, 0.14, 0.50, 0.05}};
  const QPainterPath shield = cubicOutline(w, h, QPointF(0.50, 0.05), leaf);
  QLinearGradient green(QPointF(0, 0), QPointF(w, h));
  green.setColorAt(0, argb(0xFF63D492));
  green.setColorAt(0.5, argb(0xFF2A9D5C));
  green.setColorAt(1, argb(0xFF1A6B3C));
  painter.fillPath(shield, green);
  painter.strokePath(shield, QPen(withAlpha(0xFF8FF0B6, 0.45), 1.1));

  constexpr double visorShape[4][6] = {{0.74, 0.22, 0.82, 0.40, 0.77, 0.60},
                                       {0.71, 0.74, 0.56, 0.82, 0.50, 0.90},
                                       {0.44, 0.82, 0.29, 0.74, 0.23, 0.60},
                                       {0.18, 0.40, 0.26, 0.22, 0.50, 0.19}};
  const QPainterPath visor = cubicOutline(w, h, QPointF(0.50, 0.19), visorShape);
  // Centred up and left of the middle, so the lightest tone of the visor sits off centre.
  QRadialGradient dark(QPointF(0.425 * w, 0.375 * h), 0.85 * std::min(w, h));
  dark.setColorAt(0, argb(0xFF101316));
  dark.setColorAt(0.5, argb(0xFF0A0D0F));
  dark.setColorAt(1, argb(0xFF06080A));
  painter.fillPath(visor, dark);

  painter.save();
  // Keeps halos and shifted eyes from spilling onto the leaf; it holds until the inner restore.
  painter.setClipPath(visor);
  // Case and surrounding spaces do not matter; a key that matches no branch gets bean eyes.
  const QString key = expression.trimmed().toLower();
  // A full sideways gaze moves both eyes by 4.8% of the width.
  const double dx = 0.048 * w * gazeX, dy = 0.022 * h * gazeY;
  // A full blink still leaves 14% of the height, so the eyes close to a slit and do not vanish.
  const double openness = std::clamp(1 - blink, 0.14, 1.0);
  const QPointF eyes[2] = {QPointF(0.375 * w + dx, 0.46 * h + dy), QPointF(0.625 * w + dx, 0.46 * h + dy)};
  const double ex = 0.088 * w, ey = 0.062 * h * openness;

  const QColor glow = faded(color, std::clamp(0.56 * b, 0.16, 0.96));
  const double sigma = std::clamp(0.11 * w * b, 2.2, 10.5);
  // The height has a floor of 0.09 h, so the halo outlasts a blink, when 2.6 ey falls to about
  // 0.023 h. Both halos come before either eye, so neither veils the other's shape.
  for (const QPointF& c : eyes) SoftGlow::fillBlurredEllipse(painter, c, 2.5 * ex, std::max(2.6 * ey, 0.09 * h), glow, sigma);

  const QColor eye = towardWhite(color, 0.54);
  // Scales with widths between about 31 and 79 and is constant outside them.
  const double s = std::clamp(0.048 * w, 1.5, 3.8);
  const QPen stroke(eye, s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

  for (int i = 0; i < 2; ++i) {
    const QPointF c = eyes[i];
    // Mirrors the second eye, so one set of numbers serves both.
    const double e = i == 0 ? 1 : -1, cx = c.x(), cy = c.y();
    if (key == QLatin1String("calm")) {
      QPainterPath moon(QPointF(cx - ex, cy - 0.22 * ey));
      moon.lineTo(cx + ex, cy - 0.22 * ey);
      moon.cubicTo(cx + 0.95 * ex, cy + 1.05 * ey, cx - 0.95 * ex, cy + 1.05 * ey, cx - ex, cy - 0.22 * ey);
      moon.closeSubpath();
      painter.fillPath(moon, eye);
    } else if (key == QLatin1String("focused")) {
      // The top edge falls towards the middle of the face, like a frown; the worried shape below
      // slopes the other way.
      painter.fillPath(quad({cx - e * ex, cy - 0.82 * ey}, {cx + 0.95 * e * ex, cy - 0.12 * ey},
                            {cx + 0.72 * e * ex, cy + 0.95 * ey}, {cx - 0.92 * e * ex, cy + 0.05 * ey}),
                       eye);
    } else if (key == QLatin1String("worried")) {
      painter.fillPath(quad({cx + 0.85 * e * ex, cy - 0.88 * ey}, {cx + 0.95 * e * ex, cy + 0.25 * ey},
                            {cx - 0.88 * e * ex, cy + 0.92 * ey}, {cx - 0.96 * e * ex, cy + 0.22 * ey}),
                       eye);
    } else if (key == QLatin1String("dizzy")) {
      QPainterPath spiral;
      for (int j = 0; j <= 26; ++j) {
        // Winds 1.7 turns outwards in 26 steps. The sign applies to the phase alone: the eyes spin
        // in opposite directions but wind the same way. The radius comes from ex, so blinking does
        // not flatten the spiral.
        const double psi = 2.4 * phase * e + j / 26.0 * 3.4 * kPi;
        const double rho = (0.15 + 0.85 * j / 26.0) * 0.88 * ex;
        const QPointF p(cx + rho * std::cos(psi), cy + 0.92 * rho * std::sin(psi));
        if (j == 0) {
          spiral.moveTo(p);
        } else {
          spiral.lineTo(p);
        }
      }
      painter.strokePath(spiral, QPen(eye, std::clamp(0.68 * s, 1.1, 2.5), Qt::SolidLine, Qt::RoundCap));
    } else if (key == QLatin1String("error_x")) {
      // The floor keeps the cross readable through a blink, when 0.82 ey would drop to about 0.007
      // h; the arcs below have floors for the same reason.
      const double k = std::max(0.82 * ey, 0.042 * h);
      painter.setPen(stroke);
      painter.drawLine(QPointF(cx - 0.72 * ex, cy - k), QPointF(cx + 0.72 * ex, cy + k));
      painter.drawLine(QPointF(cx + 0.72 * ex, cy - k), QPointF(cx - 0.72 * ex, cy + k));
    } else if (key == QLatin1String("happy")) {
      painter.strokePath(arcEye(c, ex, std::max(1.15 * ey, 0.055 * h), 0.45, 0.48, 0.95), stroke);
    } else if (key == QLatin1String("wink") && i == 1) {
      painter.strokePath(arcEye(c, ex, std::max(1.05 * ey, 0.052 * h), 0.38, 0.45, 0.92), stroke);
    } else {
      painter.fillPath(beanEye(c, e, ex, ey), eye);
    }
  }

  if (key == QLatin1String("dizzy")) {
    painter.save();
    // The ring moves by half the eyes' sideways shift. With the origin at its centre, negating the
    // dot's position gives the opposite point on the orbit.
    painter.translate(0.5 * w + 0.5 * dx, 0.31 * h);
    // Converts a tilt of 0.12 radians to the degrees rotate expects, about 6.9, counter-clockwise.
    painter.rotate(-0.12 * 180 / kPi);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(faded(eye, 0.82), std::clamp(0.52 * s, 0.9, 1.8)));
    painter.drawEllipse(QPointF(0, 0), 0.15 * w, 0.0375 * h);
    painter.setPen(Qt::NoPen);
    painter.setBrush(eye);
    const QPointF dot(0.15 * w * std::cos(2 * phase), 0.037 * h * std::sin(2 * phase));
    const double big = std::clamp(0.028 * w, 1.2, 2.8), small = std::clamp(0.022 * w, 1.0, 2.2);
    painter.drawEllipse(dot, big, big);
    painter.drawEllipse(-dot, small, small);
    painter.restore();
  } else if (key == QLatin1String("error_x")) {
    painter.setPen(QPen(eye, std::clamp(0.78 * s, 1.2, 2.8), Qt::SolidLine, Qt::RoundCap));
    // A flat mouth 9% of the width long, following the gaze by the full shift.
    painter.drawLine(QPointF(0.455 * w + dx, 0.58 * h + dy), QPointF(0.545 * w + dx, 0.58 * h + dy));
  }
  // The inner restore lifts the visor clip, the outer one returns the caller's painter state.
  painter.restore();
  painter.restore();
}
