/*
 * Draws the marks that show what the assistant is doing, mostly near the head or around the body.
 * A function projects one or more anchors, multiplies its proportions by the projected scale and
 * takes its motion from c.tau(), keeping nothing between frames. The equaliser badges and the
 * voice arcs each have one shared drawing routine fed by a small table of numbers, so their
 * variants differ in figures and not in code. In compact mode translucent fills and glows are left
 * out or replaced by solid dark colours.
 */
#include "mascot/props/status_props.h"

#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

using namespace PropKit;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr quint32 kBadgeDark = 0xFF141E19;
constexpr quint32 kBulbGlass = 0xFFB8F8FF;
constexpr quint32 kWarningOrange = 0xFFFFAB40;
constexpr quint32 kWarningDark = 0xFF28190A;
constexpr quint32 kCloudDark = 0xFF10241D;

// Filled by position at the call sites, and the fields are alike in type, so reordering them would
// compile and silently mix up the look. radius and barStrokeFactor are multiplied by the anchor's
// scale; ringStroke and barStrokeMin are pixels. barPhase is a rate, multiplied by tau.
struct EqualiserLook {
  double x, y, z, radius, ringStroke, barPhase, barStrokeMin, barStrokeFactor;
};

void drawEqualiser(PropCanvas& c, const EqualiserLook& look) {
  const ProjectedPt a = c.inBody(look.x, look.y, look.z);
  const double r = look.radius * a.scale;
  c.disc(at(a), r, QColor::fromRgba(kBadgeDark));
  c.ring(at(a), r, QColor::fromRgba(kCyan), look.ringStroke);
  const double stroke = std::max(look.barStrokeMin, look.barStrokeFactor * a.scale);
  for (int k = -2; k <= 2; ++k) {
    // h is half a bar's height, between 0.22 r and 0.72 r. The outer bars stand 0.56 r from the
    // middle, so their ends come no further than about 0.91 r from the centre and stay within the
    // disc, short of the round caps. The 1.1 * k offset keeps neighbouring bars out of step.
    const double h = r * (0.22 + 0.5 * std::abs(std::sin(1.1 * k + look.barPhase * c.tau())));
    const double x = a.x + 0.28 * r * k;
    c.line({x, a.y - h}, {x, a.y + h}, QColor::fromRgba(kCyan), stroke, Qt::RoundCap);
  }
}

// Also filled by position. spacing is the share of a cycle between arcs, speed the cycles per unit
// of tau; baseRadius and growth are multiplied by the scale, while stroke is in pixels.
struct WaveLook {
  int arcs;
  double spacing, speed, baseRadius, growth, alpha, stroke;
};

void drawVoiceArcs(PropCanvas& c, const WaveLook& look) {
  for (int side : {-1, 1}) {
    const ProjectedPt a = c.inBody(0.78 * side, 1.12, 0.2);
    // An arc spans 1.4 radians, about 80 degrees, so starting 0.7 before 0 or pi centres it on the
    // outward direction of its side.
    const double start = side > 0 ? -0.7 : kPi - 0.7;
    for (int j = 0; j < look.arcs; ++j) {
      // An arc grows and fades by the same u and reaches zero opacity at its widest, which hides
      // the restart. For voiceWaves the radius goes from 0.1 to 0.32 of the scale.
      const double u = frac(look.spacing * j + look.speed * c.tau());
      const double radius = (look.baseRadius + look.growth * u) * a.scale;
      c.arc(at(a), radius, radius, start, 1.4, c.fading(kCyan, look.alpha * std::clamp(1 - u, 0.0, 1.0)), look.stroke,
            Qt::RoundCap);
    }
  }
}

}  // namespace

namespace StatusProps {

void equaliser(PropCanvas& c) { drawEqualiser(c, {0.72, 1.55, 0.35, 0.17, 2.2, 10, 2.5, 0.022}); }

void speakingMark(PropCanvas& c) { drawEqualiser(c, {0.74, 1.66, 0.35, 0.145, 2, 10.5, 2.2, 0.02}); }

void voiceWaves(PropCanvas& c) { drawVoiceArcs(c, {3, 0.33, 1.8, 0.1, 0.22, 1, 2.8}); }

void listeningMark(PropCanvas& c) {
  // The audio level widens the reach of the arcs, from a growth of 0.18 at level 0 to 0.26 at
  // level 1, and leaves their speed and opacity alone.
  drawVoiceArcs(c, {2, 0.45, 1.9, 0.09, 0.18 + 0.08 * c.frame.fields.audioLevel, 0.75, 2.4});
}

// The nodes circle in the body's horizontal plane, cosine on x and sine on z, and are projected
// one by one, so perspective sizes each by itself. The positions are stored because the ring has
// to be stroked before the dots that cover its corners.
void networkNodes(PropCanvas& c) {
  ProjectedPt nodes[6];
  QPainterPath ring;
  for (int k = 0; k < 6; ++k) {
    const double phi = 2 * kPi * k / 6 + 2 * c.tau();
    nodes[k] = c.inBody(0.42 * std::cos(phi), 1.98 + 0.05 * std::sin(k + 3.5 * c.tau()), 0.42 * std::sin(phi));
    if (k == 0) ring.moveTo(at(nodes[k]));
    else ring.lineTo(at(nodes[k]));
  }
  ring.closeSubpath();
  c.stroke(ring, c.fading(kCyan, 0.45), 1.6);
  for (int k = 0; k < 6; ++k)
    c.disc(at(nodes[k]), std::max(3.5, 0.035 * nodes[k].scale), QColor::fromRgba(k % 2 == 0 ? kCyan : kGreen));
}

void lightBulb(PropCanvas& c) {
  const ProjectedPt a = c.inBody(0, 2.04, -0.08);
  const double b = 0.115 * a.scale;
  // The socket comes before the glass, whose disc hides the socket's upper part.
  c.painter.fillRect(QRectF(a.x - 0.45 * b, a.y + 0.65 * b, 0.9 * b, 0.5 * b), QColor::fromRgba(kInk));
  c.disc(at(a), b, QColor::fromRgba(kBulbGlass));
  c.ring(at(a), b, QColor::fromRgba(kCyan), 2.5);
  for (int k = 0; k < 5; ++k) {
    // Angles run from pi to 2 pi in steps of 45 degrees. Screen y grows downwards, so these five
    // rays fan over the top half and leave the socket side free.
    const double angle = kPi + k * kPi / 4;
    const QPointF dir(std::cos(angle), std::sin(angle));
    const double outer = b * (1.76 + 0.22 * std::sin(k + 9 * c.tau()));
    c.line(at(a) + dir * 1.32 * b, at(a) + dir * outer, QColor::fromRgba(kCyan), 2.5, Qt::RoundCap);
  }
}

void warningTriangle(PropCanvas& c) {
  const ProjectedPt a = c.inBody(0, 2.04, -0.05);
  // The whole triangle pulses about its anchor, between 0.125 and 0.165 of the scale.
  const double k = a.scale * (0.145 + 0.02 * std::sin(10 * c.tau()));
  QPainterPath triangle;
  triangle.moveTo(a.x, a.y - k);
  triangle.lineTo(a.x - 0.9 * k, a.y + 0.75 * k);
  triangle.lineTo(a.x + 0.9 * k, a.y + 0.75 * k);
  triangle.closeSubpath();
  c.fill(triangle, c.compact() ? QColor::fromRgba(kWarningDark) : withAlpha(kWarningOrange, 0.28));
  c.stroke(triangle, QColor::fromRgba(kWarningOrange), 2.5);
}

// The parts are laid out upwards from Y, the centre of the plinth, and painted back to front so
// that the cup covers the handles' lower ends and the plinth the foot of the stem. They share one
// bobbing anchor; the sparkles have their own and do not bob.
void trophy(PropCanvas& c) {
  const double tau = c.tau();
  const ProjectedPt a = c.inNeutral(-0.72, 0.9 + 0.045 * std::sin(2.6 * tau), 0.56);
  const double X = a.x, Y = a.y, w = 0.25 * a.scale, h = 0.3 * a.scale;
  if (!c.compact()) {
    const QPointF centre(X, Y - 0.32 * h);
    QRadialGradient glow(centre, 0.85 * w);
    glow.setColorAt(0, QColor::fromRgba(0x44FACC15));
    // The same colour at zero alpha, reached exactly at the ellipse's edge, so the glow ends
    // without a visible rim.
    glow.setColorAt(1, QColor::fromRgba(0x00FACC15));
    c.painter.setPen(Qt::NoPen);
    c.painter.setBrush(glow);
    c.painter.drawEllipse(centre, 0.85 * w, 0.85 * w);
  }
  for (int side : {-1, 1}) {
    QPainterPath handle;
    handle.moveTo(X + 0.38 * side * w, Y - 0.72 * h);
    handle.cubicTo(X + 0.72 * side * w, Y - 0.74 * h, X + 0.68 * side * w, Y - 0.36 * h, X + 0.26 * side * w,
                   Y - 0.34 * h);
    c.stroke(handle, QColor::fromRgba(0xFFF59E0B), 2.6, Qt::RoundCap);
  }
  QPainterPath cup;
  cup.moveTo(X - 0.42 * w, Y - 0.82 * h);
  cup.lineTo(X + 0.42 * w, Y - 0.82 * h);
  cup.quadTo(X + 0.38 * w, Y - 0.28 * h, X, Y - 0.25 * h);
  cup.quadTo(X - 0.38 * w, Y - 0.28 * h, X - 0.42 * w, Y - 0.82 * h);
  c.fillAndStroke(cup, QColor::fromRgba(0xFFFACC15), QColor::fromRgba(0xFFD97706), 1.8);
  c.painter.fillRect(QRectF(X - 0.08 * w, Y - 0.15 * h - 0.1 * h, 0.16 * w, 0.2 * h), QColor::fromRgba(0xFFF59E0B));
  QPainterPath base;
  base.addRoundedRect(QRectF(X - 0.32 * w, Y - 0.09 * h, 0.64 * w, 0.18 * h), 4, 4);
  c.fillAndStroke(base, QColor::fromRgba(0xFF1E293B), QColor::fromRgba(0xFFFACC15), 1.5);
  const QPointF centre(X, Y - 0.56 * h);
  const double r = 0.15 * w;
  QPainterPath star;
  // Each curve takes the centre as its control point, which pulls the sides inwards and gives a
  // four-pointed star.
  star.moveTo(centre + QPointF(0, -r));
  star.quadTo(centre, centre + QPointF(r, 0));
  star.quadTo(centre, centre + QPointF(0, r));
  star.quadTo(centre, centre + QPointF(-r, 0));
  star.quadTo(centre, centre + QPointF(0, -r));
  c.fill(star, QColor::fromRgba(0xFFFEF08A));
  for (int k = 0; k < 6; ++k) {
    const double u = frac(0.17 * k + 0.42 * tau);
    const int side = k % 2 == 0 ? -1 : 1;
    const ProjectedPt s = c.inNeutral(side * (0.74 + 0.11 * (k % 3)), 0.55 + 1.15 * u, 0.35);
    // fade(u) drives both the arm length and the opacity, so a sparkle is longest when brightest.
    const double arm = 3.2 + 2.2 * fade(u);
    const QColor colour = c.fading(k % 2 == 0 ? 0xFFFACC15 : kCyan, fade(u));
    c.line({s.x - arm, s.y}, {s.x + arm, s.y}, colour, 1.8, Qt::RoundCap);
    c.line({s.x, s.y - arm}, {s.x, s.y + arm}, colour, 1.8, Qt::RoundCap);
  }
}

void sleepingLetters(PropCanvas& c) {
  for (int k = 0; k < 3; ++k) {
    const double u = frac(0.33 * k + 0.42 * c.tau());
    const ProjectedPt a = c.inBody(0.32 + 0.52 * u, 1.36 + 0.68 * u, 0.35);
    // Size depends on the letter and not on its progress: 14, 19 and 24 at a scale of 240. The
    // clamp holds the factor at 0.7 below a scale of 168 and at 1.4 above 336.
    const double size = (14 + 5 * k) * std::clamp(a.scale / 240, 0.7, 1.4);
    c.text(QStringLiteral("Z"), at(a), size, c.fading(kCyan, fade(u)));
  }
}

// Only the centre is projected. The corners are placed in screen pixels, so the hexagon stays
// regular and facing the viewer while it turns.
void shieldHexagon(PropCanvas& c) {
  const ProjectedPt a = c.inBody(0, 0.98, 0.2);
  const double R = 0.85 * a.scale;
  QPainterPath hexagon;
  for (int k = 0; k < 6; ++k) {
    const double angle = 2 * kPi * k / 6 + 0.5 * c.tau();
    const QPointF corner(a.x + R * std::cos(angle), a.y + R * std::sin(angle));
    if (k == 0) hexagon.moveTo(corner);
    else hexagon.lineTo(corner);
  }
  hexagon.closeSubpath();
  if (!c.compact()) c.fill(hexagon, withAlpha(kCyan, 0.08));
  c.stroke(hexagon, c.fading(kCyan, 0.65), 2.2);
}

void scanRings(PropCanvas& c) {
  for (double y : {0.4, 1.05, 1.65}) {
    const ProjectedPt a = c.inLifted(0, y, 0);
    // An exact comparison works because the list holds the same literal; change both together.
    const bool middle = y == 1.05;
    c.painter.setPen(QPen(middle ? QColor::fromRgba(kCyan) : c.fading(kGreen, 0.65), middle ? 2.2 : 1.5));
    c.painter.setBrush(Qt::NoBrush);
    c.painter.drawEllipse(at(a), 0.825 * a.scale, 0.2 * a.scale);
  }
}

void dataCloud(PropCanvas& c) {
  const ProjectedPt a = c.inBody(0, 2.04, -0.05);
  const double k = 0.15 * a.scale;
  const QPointF centre(a.x, a.y - 0.15 * k);
  c.disc(centre, 0.9 * k, c.compact() ? QColor::fromRgba(kCloudDark) : withAlpha(kCyan, 0.28));
  c.ring(centre, 0.9 * k, QColor::fromRgba(kCyan), 2);
  for (int d = -1; d <= 1; ++d) {
    // The three drops start a third of a cycle apart and fall from 0.4 k to 1.7 k below the
    // anchor.
    const double u = frac(0.33 * (d + 1) + 2.2 * c.tau());
    c.disc({a.x + 0.45 * k * d, a.y + 0.4 * k + 1.3 * k * u}, 3.5, QColor::fromRgba(kCyan));
  }
}

}  // namespace StatusProps
