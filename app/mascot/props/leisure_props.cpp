/*
 * Draws the leisure props as functions of the frame's time and pose, keeping no state, so a frame
 * can be drawn without the ones before it. Anchor points are set in model units, projected through
 * inBody or inNeutral, and then dressed with shapes in canvas pixels. Some props come as a still
 * function and a moving one drawn over it; these must work out shared positions from the same
 * helpers or anchors to stay together. Within a function, later shapes cover earlier ones, so the
 * order of calls matters.
 */
#include "mascot/props/leisure_props.h"

#include "mascot/props/sunflower_pieces.h"

#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

using namespace PropKit;

namespace {

constexpr double kPi = std::numbers::pi;

// The height bounces four times per side-to-side swing, between 1.8 and 2.22, touching its low
// point in the middle and at both ends. With depth on, z runs from 0.30 to 0.58; without it, z
// stays at 0.44. z is written in both cases.
QPointF soccerPath(double t, bool withDepth, double& z) {
  z = withDepth ? 0.44 + 0.14 * std::cos(2.1 * t) : 0.44;
  return {0.42 * std::sin(2.1 * t), 1.8 + 0.42 * std::abs(std::sin(4.2 * t))};
}

ProjectedPt sunflowerPot(const PropCanvas& c) { return c.inNeutral(-0.7, 0.44, 0.56); }

// How far the flower head leans from over the pot, pixels.
double swayOf(double tau) { return 5.5 * std::sin(2.2 * tau); }

// The sway is in pixels, added after projection, so it does not grow with the canvas. At a pot
// scale of 200 the head sits 96 pixels above the pot with a radius of 19.
SunflowerHead headOf(const ProjectedPt& pot, double sway) {
  return {pot.scale, QPointF(pot.x + sway, pot.y - 0.48 * pot.scale), 0.095 * pot.scale};
}

}  // namespace

namespace LeisureProps {

void soccerBall(PropCanvas& c) {
  const double tau = c.tau();
  QPainterPath trail;
  for (int k = 1; k <= 5; ++k) {
    double z = 0;
    // Samples the path from 0.06 to 0.30 of the clock back. The trail is recomputed from time, so
    // no past positions need storing.
    const QPointF p = soccerPath(tau - 0.06 * k, false, z);
    const QPointF point = at(c.inNeutral(p.x(), p.y(), z));
    if (k == 1) trail.moveTo(point);
    else trail.lineTo(point);
  }
  c.stroke(trail, c.fading(kCyan, 0.35), 2);
  double z = 0;
  const QPointF p = soccerPath(tau, true, z);
  const ProjectedPt a = c.inNeutral(p.x(), p.y(), z);
  const double r = 0.155 * a.scale;
  // The highlight sits up and left of the centre, and the gradient reaches only r from it, so the
  // lower right edge keeps the end colour.
  QRadialGradient shade(QPointF(a.x - 0.28 * r, a.y - 0.28 * r), r);
  shade.setColorAt(0, Qt::white);
  shade.setColorAt(1, QColor::fromRgba(0xFFD0F0E4));
  c.painter.setPen(QPen(QColor::fromRgba(kCyan), 2.2));
  c.painter.setBrush(shade);
  c.painter.drawEllipse(at(a), r, r);
  QPainterPath pentagon;
  for (int k = 0; k < 5; ++k) {
    const double angle = 2 * kPi * k / 5 + 5 * tau;
    const QPointF corner(a.x + 0.42 * r * std::cos(angle), a.y + 0.42 * r * std::sin(angle));
    if (k == 0) pentagon.moveTo(corner);
    else pentagon.lineTo(corner);
  }
  pentagon.closeSubpath();
  c.fill(pentagon, QColor::fromRgba(kInk));
  // The seams reuse the pentagon's angles, so they start on its corners and spin with it; ending
  // at 0.94 of the radius keeps them inside the outline.
  for (int k = 0; k < 5; ++k) {
    const double angle = 2 * kPi * k / 5 + 5 * tau;
    const QPointF dir(std::cos(angle), std::sin(angle));
    c.line(at(a) + dir * 0.42 * r, at(a) + dir * 0.94 * r, QColor::fromRgba(kGreen), 2);
  }
}

// The corners are joined in the order p1, p2, p4, p3 to go round the hull; taking p3 before p4
// would cross its sides. A curve reaches half of its control point's offset, so with p1 and p2
// level the 12 pixels sag the top edge by 6.
void canoe(PropCanvas& c) {
  const double t = c.body().ty;
  const QPointF p1 = at(c.inBody(-0.86, 0.42 + t, 0.55)), p2 = at(c.inBody(0.86, 0.42 + t, 0.55));
  const QPointF p3 = at(c.inBody(-0.56, 0.10 + t, 0.65)), p4 = at(c.inBody(0.56, 0.10 + t, 0.65));
  QPainterPath hull;
  hull.moveTo(p1);
  hull.quadTo((p1.x() + p2.x()) / 2, p1.y() + 12, p2.x(), p2.y());
  hull.lineTo(p4);
  hull.quadTo((p4.x() + p3.x()) / 2, p3.y() + 9, p3.x(), p3.y());
  hull.closeSubpath();
  c.fillAndStroke(hull, c.fading(kGreen, 0.9), QColor::fromRgba(kCyan), 2.2);
}

void paddleAndWaves(PropCanvas& c) {
  const double tau = c.tau();
  // Used as an angle of up to 0.45 radians each way, which moves the blade between about 0.60 and
  // 0.76 across while its height changes only from 0.14 to 0.15.
  const double stroke = 0.45 * std::sin(2.6 * tau);
  const QPointF blade = at(c.inBody(0.68 + 0.18 * std::sin(stroke), 0.05 + 0.1 * std::cos(stroke), 0.78));
  c.line(at(c.inBody(0.32, 0.72, 0.72)), blade, QColor::fromRgba(kCyan), 3.6, Qt::RoundCap);
  c.ellipse(blade, 16, 26, QColor::fromRgba(kGreen));
  // Each further row lies lower and nearer, with a phase of its own so the crests do not line up.
  // Subtracting 4.5 * tau from 5 * x moves the crests to the right at 0.9 model units per unit of
  // time.
  for (int k = 0; k < 3; ++k) {
    QPainterPath wave;
    for (int j = 0; j <= 24; ++j) {
      const double x = -1.1 + 2.2 * j / 24;
      const QPointF point = at(c.inNeutral(x, 0.04 - 0.09 * k + 0.035 * std::sin(5 * x - 4.5 * tau + k), 0.7 + 0.08 * k));
      if (j == 0) wave.moveTo(point);
      else wave.lineTo(point);
    }
    c.stroke(wave, k == 0 ? QColor::fromRgba(kCyan) : c.fading(kCyan, 0.55), 2.6 - 0.4 * k);
  }
}

void butterfly(PropCanvas& c) {
  const double tau = c.tau(), d = 1.8 * tau;
  // Doubling the phase for the height makes a figure of eight. The trail and the butterfly both
  // use this function, so the dots lie exactly on the path already flown.
  const auto pathPoint = [&](double phase) {
    return c.inNeutral(0.68 * std::cos(phase), 1.48 + 0.26 * std::sin(2 * phase), 0.58 + 0.25 * std::sin(phase));
  };
  // Radii fall 6, 5, 4, 3, 2, 2: the floor keeps the last dot from shrinking to 1. The opacity
  // drops from 0.6 to 0.1 alongside.
  for (int k = 1; k <= 6; ++k)
    c.disc(at(pathPoint(d - 0.14 * k)), std::max(2, 7 - k), c.fading(kCyan, std::clamp(0.7 - 0.1 * k, 0.1, 0.7)));
  const ProjectedPt b = pathPoint(d);
  const double flap = std::abs(std::sin(15 * tau));
  // The spread stays between 0.35 and 1, so the wings narrow on a beat but do not collapse to a
  // line.
  const double g = 0.12 * b.scale, spread = 0.35 + 0.65 * flap;
  c.painter.save();
  c.painter.translate(b.x, b.y);
  c.painter.rotate(0.25 * std::sin(d) * 180 / kPi);
  for (int side : {-1, 1}) {
    // The sign mirrors the wing: one outline, drawn with x negated, gives both sides around the
    // translated origin.
    const double cs = side * g;
    QPainterPath wing;
    wing.moveTo(0, 0);
    wing.cubicTo(cs * spread, -0.9 * g, 1.1 * cs * spread, 0.2 * g, 0, 0.15 * g);
    wing.cubicTo(0.8 * cs * spread, 0.3 * g, 0.6 * cs * spread, 0.85 * g, 0, 0.45 * g);
    wing.closeSubpath();
    c.fillAndStroke(wing, c.fading(kCyan, 0.85), QColor::fromRgba(kGreen), 1.8);
  }
  c.painter.restore();
}

void panFlute(PropCanvas& c) {
  const ProjectedPt a = c.inBody(0, 0.68 + 0.025 * std::sin(3 * c.tau()), 0.82);
  const double m = 0.042 * a.scale;
  // Pipes share a top edge and lengthen to the right, from 0.14 to 0.308 model units. They are 0.9
  // m wide at steps of 1.18 m, leaving gaps of 0.28 m. Comparing the remainder with 0 also works
  // for negative k, where an odd value gives -1.
  for (int k = -3; k <= 3; ++k) {
    QPainterPath pipe;
    pipe.addRoundedRect(QRectF(a.x + 1.18 * m * k - 0.45 * m, a.y, 0.9 * m, (0.14 + 0.028 * (k + 3)) * a.scale), 4, 4);
    c.fillAndStroke(pipe, QColor::fromRgba(k % 2 == 0 ? kGreen : kInk), QColor::fromRgba(kCyan), 1.6);
  }
  c.painter.fillRect(QRectF(a.x - 3.8 * m, a.y + 0.05 * a.scale, 7.6 * m, 4.5), QColor::fromRgba(kCyan));
}

void musicNotes(PropCanvas& c) {
  const double tau = c.tau();
  static const QString kNotes[] = {QStringLiteral("\u266A"), QStringLiteral("\u266B"), QStringLiteral("\u266C"),
                                   QStringLiteral("\u2669")};
  for (int k = 0; k < 4; ++k) {
    // The four notes run a quarter of a cycle apart, so one starts over while the others are still
    // rising. Over a cycle a note climbs from 0.95 to 1.85 and drifts outward from 0.55 to 0.90.
    const double u = frac(0.25 * k + 0.55 * tau);
    const int side = k % 2 == 0 ? -1 : 1;
    const ProjectedPt note = c.inBody(side * (0.55 + 0.35 * u), 0.95 + 0.9 * u, 0.45);
    // The size is 20 at a scale of 260; the clamp takes over below a scale of 156 and above 312,
    // keeping notes readable on small canvases.
    c.text(kNotes[k], at(note), std::clamp(20 * note.scale / 260, 12.0, 24.0), c.fading(kCyan, fade(u)));
  }
}

void sunflower(PropCanvas& c) {
  const double tau = c.tau();
  const ProjectedPt pot = sunflowerPot(c);
  const double X = pot.x, Y = pot.y, s = pot.scale, cw = 0.27 * s, d = 0.22 * s;
  QPainterPath body;
  body.moveTo(X - 0.46 * cw, Y);
  body.lineTo(X + 0.46 * cw, Y);
  body.lineTo(X + 0.35 * cw, Y + d);
  body.lineTo(X - 0.35 * cw, Y + d);
  body.closeSubpath();
  c.fillAndStroke(body, QColor::fromRgba(0xFFC2410C), QColor::fromRgba(0xFFF97316), 2);
  QPainterPath rim;
  rim.addRoundedRect(QRectF(X - 0.53 * cw, Y - 0.13 * d, 1.06 * cw, 0.26 * d), 4, 4);
  c.fillAndStroke(rim, QColor::fromRgba(0xFFEA580C), QColor::fromRgba(0xFFFDBA74), 1.5);
  c.ellipse({X, Y - 2}, 0.88 * cw, 0.16 * d, QColor::fromRgba(0xFF3E2723));

  const double sway = swayOf(tau);
  const SunflowerHead head = headOf(pot, sway);
  QPainterPath stem;
  stem.moveTo(X, Y - 2);
  // The root stays fixed, the bend takes 0.4 of the sway and the tip all of it, so the stem bends
  // instead of sliding.
  stem.quadTo(X - 9 + 0.4 * sway, Y - 0.52 * 0.48 * s, head.centre.x(), head.centre.y());
  c.stroke(stem, QColor::fromRgba(0xFF15803D), 5.2, Qt::RoundCap);
  c.stroke(stem, QColor::fromRgba(0xFF4ADE80), 2, Qt::RoundCap);
  const double leafSway = 0.06 * std::sin(2.2 * tau);
  // The lower leaf takes 0.25 of the sway and the higher one 0.55, to keep both near the bending
  // stem. Change these shares together with the stem's curve.
  SunflowerPieces::drawLeaf(c, head, {X - 3 + 0.25 * sway, Y - 0.36 * 0.48 * s}, -1, 0.25 + leafSway);
  SunflowerPieces::drawLeaf(c, head, {X - 2 + 0.55 * sway, Y - 0.58 * 0.48 * s}, 1, leafSway - 0.25);

  const double g = head.radius, wobble = 0.08 * std::sin(1.4 * tau);
  // The back ring is longer and turned by kPi / 14, half the spacing of 14 petals, so its tips
  // show between the front ones. Both add the same wobble and so keep that offset.
  SunflowerPieces::drawPetalRing(c, head, {14, 2.38 * g, 0.36 * g, kPi / 14 + wobble, 0xFFF59E0B, 0xFFB45309});
  SunflowerPieces::drawPetalRing(c, head, {14, 2.15 * g, 0.34 * g, wobble, 0xFFFACC15, 0xFFD97706});
  c.painter.setPen(QPen(QColor::fromRgba(0xFFD97706), 2));
  c.painter.setBrush(QColor::fromRgba(0xFF451A03));
  c.painter.drawEllipse(head.centre, g, g);
  for (int k = 0; k < 16; ++k) {
    // Each seed turns about 137.5 degrees from the last, and the square root spaces them evenly
    // over the area. The last one lies at about 0.73 g, inside the disc.
    const double distance = 0.74 * g * std::sqrt((k + 0.6) / 16), angle = 2.39996323 * k + 0.4 * tau;
    c.disc(head.centre + distance * QPointF(std::cos(angle), std::sin(angle)), 1.4,
           QColor::fromRgba(k % 2 == 0 ? 0xFFFBBF24 : 0xFF92400E));
  }
}

void bee(PropCanvas& c) {
  const double tau = c.tau();
  // Rebuilds the head from the same pot and sway as sunflower(), so the bee follows the flower
  // although another pass draws it. The factor 2.38 repeats the outer petals' length and should
  // change with it.
  const SunflowerHead head = headOf(sunflowerPot(c), swayOf(tau));
  const double g = head.radius;
  const QPointF centre(head.centre.x() + 1.05 * 2.38 * g + 8 * std::cos(4.2 * tau),
                       head.centre.y() - 0.72 * 2.38 * g + 6 * std::sin(6.5 * tau));
  // The wings beat between 4 and 7.5 pixels above the centre and are drawn before the body, which
  // covers where they meet it.
  const double wingY = centre.y() - 4 - 3.5 * std::abs(std::sin(28 * tau));
  c.ellipse({centre.x() - 2, wingY}, 6, 8, Qt::white);
  c.ellipse({centre.x() + 3, wingY}, 6, 8, QColor::fromRgba(0xFFE0F2FE));
  c.ellipse(centre, 11, 7.5, QColor::fromRgba(0xFFFACC15));
  c.line(centre + QPointF(-1.5, -3.2), centre + QPointF(-1.5, 3.2), QColor::fromRgba(0xFF0F172A), 2);
  c.line(centre + QPointF(2, -3), centre + QPointF(2, 3), QColor::fromRgba(0xFF0F172A), 2);
}

// Planet and stars move here too, but the prop table runs this in the still pass, so they are
// redrawn only with the figure.
void telescope(PropCanvas& c) {
  const double tau = c.tau();
  const ProjectedPt hub = c.inNeutral(0.62, 0.62, 0.58);
  for (const ProjectedPt& foot : {c.inNeutral(0.44, 0.12, 0.66), c.inNeutral(0.62, 0.10, 0.74), c.inNeutral(0.8, 0.12, 0.54)})
    c.line(at(hub), at(foot), QColor::fromRgba(0xFF94A3B8), 2.6, Qt::RoundCap);
  const QPointF eyepiece = at(c.inNeutral(0.46, 0.78, 0.62)), objective = at(c.inNeutral(0.92, 1.18, 0.52));
  // The tube is built along the x axis from 0 to its projected length, then turned to the line
  // between its two ends. Its outline therefore needs no slanted coordinates, and the lens can sit
  // at (length, 0).
  const QPointF along = objective - eyepiece;
  const double length = std::hypot(along.x(), along.y()), s = hub.scale;
  c.painter.save();
  c.painter.translate(eyepiece);
  c.painter.rotate(std::atan2(along.y(), along.x()) * 180 / kPi);
  QPainterPath tube;
  tube.moveTo(0, -0.042 * s);
  tube.lineTo(length, -0.076 * s);
  tube.lineTo(length, 0.076 * s);
  tube.lineTo(0, 0.042 * s);
  tube.closeSubpath();
  c.fillAndStroke(tube, QColor::fromRgba(0xFF1E293B), QColor::fromRgba(0xFFFFD54F), 2);
  c.ellipse({length, 0}, 0.55 * 0.076 * s, 2.05 * 0.076 * s, QColor::fromRgba(kCyan));
  c.painter.restore();

  const ProjectedPt planet = c.inNeutral(-0.62, 1.88 + 0.04 * std::sin(1.6 * tau), -0.25);
  const double r = 0.135 * planet.scale;
  QRadialGradient shade(QPointF(planet.x - 0.3 * r, planet.y - 0.3 * r), r);
  shade.setColorAt(0, QColor::fromRgba(0xFFFDE68A));
  shade.setColorAt(1, QColor::fromRgba(0xFFD97706));
  c.painter.setPen(Qt::NoPen);
  c.painter.setBrush(shade);
  c.painter.drawEllipse(at(planet), r, r);
  c.painter.save();
  c.painter.translate(at(planet));
  // Qt turns clockwise for positive degrees, so this raises the ring's right end by about 22
  // degrees.
  c.painter.rotate(-0.38 * 180 / kPi);
  c.painter.setPen(QPen(QColor::fromRgba(kCyan), 2.8));
  c.painter.setBrush(Qt::NoBrush);
  c.painter.drawEllipse(QPointF(0, 0), 2.2 * r, 0.62 * r);
  c.painter.restore();

  static constexpr QPointF kStars[] = {{0.05, 2.12}, {0.22, 2.06}, {0.36, 1.96}, {0.52, 1.92},
                                       {0.56, 1.76}, {0.76, 1.78}, {0.74, 1.95}};
  QPointF points[7];
  QPainterPath lines;
  for (int k = 0; k < 7; ++k) {
    points[k] = at(c.inNeutral(kStars[k].x(), kStars[k].y(), -0.2));
    if (k == 0) lines.moveTo(points[k]);
    else lines.lineTo(points[k]);
  }
  // Joins the seventh star back to the fourth, closing the last four into a loop with the first
  // three as a tail. The indices depend on the order of kStars.
  lines.lineTo(points[3]);
  c.stroke(lines, c.fading(kCyan, 0.48), 1.6);
  // Adding k to the angle makes the stars twinkle out of step, with radii between 2.4 and 4.4
  // pixels.
  for (int k = 0; k < 7; ++k) c.disc(points[k], 3.4 + std::sin(k + 4.5 * tau), Qt::white);
}

void viewfinder(PropCanvas& c) {
  const ProjectedPt a = c.inBody(0, 1.05, 0.85);
  const double W = 0.62 * a.scale, H = 0.44 * a.scale;
  const double left = a.x - W / 2, top = a.y - H / 2, right = left + W, bottom = top + H, k = 0.16 * W;
  QPainterPath brackets;
  // Each call begins with moveTo, so the four corners are separate strokes within one path.
  const auto bracket = [&](QPointF from, QPointF corner, QPointF to) {
    brackets.moveTo(from);
    brackets.lineTo(corner);
    brackets.lineTo(to);
  };
  bracket({left, top + k}, {left, top}, {left + k, top});
  bracket({right - k, top}, {right, top}, {right, top + k});
  bracket({left, bottom - k}, {left, bottom}, {left + k, bottom});
  bracket({right - k, bottom}, {right, bottom}, {right, bottom - k});
  c.stroke(brackets, QColor::fromRgba(kCyan), 2.8);
  c.ring(at(a), 0.14 * W, QColor::fromRgba(kCyan), 1.8);
  // The high power leaves a short burst near the sine's peak. The max is needed because an even
  // power would turn the negative half into a second flash. The 0.05 cut-off leaves about 0.45 of
  // each 2.5 units of time lit.
  const double flash = std::pow(std::max(0.0, std::sin(2.5 * c.tau())), 18);
  if (flash > 0.05 && !c.compact()) c.disc(at(a), 0.72 * W, withAlpha(0xFFC8FCFF, std::clamp(0.55 * flash, 0.0, 0.6)));
}

void leafUmbrella(PropCanvas& c) {
  const ProjectedPt top = c.inBody(0, 2.06, 0.1);
  c.line(at(top), at(c.inBody(0.28, 1.25, 0.35)), QColor::fromRgba(kGreen), 3.8, Qt::RoundCap);
  const double R = 0.52 * top.scale;
  const QPointF centre(top.x, top.y + 0.65 * R);
  QPainterPath canopy;
  // QPainterPath counts angles counter-clockwise, hence the minus sign for the same start point
  // that arcTo is given as 1.08 * kPi. The sweep of 0.84 * kPi has its middle at 1.5 * kPi, which
  // centres the canopy on the top.
  canopy.arcMoveTo(QRectF(centre.x() - R, centre.y() - R, 2 * R, 2 * R), -1.08 * 180);
  arcTo(canopy, centre, R, R, 1.08 * kPi, 0.84 * kPi);
  canopy.closeSubpath();
  c.fillAndStroke(canopy, c.fading(kGreen, 0.88), QColor::fromRgba(kCyan), 2.2);
}

void rainDrops(PropCanvas& c) {
  for (int k = 0; k < 10; ++k) {
    // The step of 0.37 per drop scatters neighbours in height as they fall from 2.2 to 0.35.
    const double x = -0.95 + 1.9 * k / 9, y = 2.2 - 1.85 * frac(0.37 * k + 1.9 * c.tau());
    // Keeps the space under the umbrella dry: the six middle drops vanish below 1.98, while the
    // two at each side fall all the way.
    if (std::abs(x) < 0.58 && y < 1.98) continue;
    const ProjectedPt drop = c.inNeutral(x, y, 0.4);
    c.line(at(drop), at(drop) + QPointF(-2, 13), c.fading(kCyan, 0.65), 1.8, Qt::RoundCap);
  }
}

}  // namespace LeisureProps
