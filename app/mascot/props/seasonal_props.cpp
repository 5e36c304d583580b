/*
 * Draws the holiday props by projecting an anchor point to the screen and building shapes in
 * pixels, most of them sized from that anchor's scale. Worn and held pieces are anchored with
 * inBody, scenery with inNeutral. Motion comes from c.tau(), so the functions keep no state
 * between frames, and loops wrap a phase u to send pieces round again. Where a holiday is split
 * into a slow and a fast function, the two must agree: both Halloween functions walk the same
 * costume set and take different pieces from it, and the flag waves from the pole top that the
 * pole's own function draws to.
 */
#include "mascot/props/seasonal_props.h"

#include "mascot/props/prop_choice.h"
#include "mascot/props/seasonal_costumes.h"
#include "mascot/soft_glow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace PropKit;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr quint32 kGold = 0xFFFFD700;
constexpr quint32 kPeruRed = 0xFFD91023;

// Takes the centre because the cake's parts are stacked by offsets from one centre point; QRectF
// needs the top left corner, hence the half sizes.
void roundedRect(PropCanvas& c, QPointF centre, double width, double height, double radius, const QColor& colour) {
  QPainterPath path;
  path.addRoundedRect(QRectF(centre.x() - width / 2, centre.y() - height / 2, width, height), radius, radius);
  c.fill(path, colour);
}

// Eight embers rise an eighth of a cycle apart, even k on the left and odd k on the right, in
// three lanes by k % 3. Opacity follows sin(pi * u), which is zero at both ends of the climb, so
// the jump from the top back to the bottom does not show.
void embers(PropCanvas& c) {
  const double tau = c.tau();
  for (int k = 0; k < 8; ++k) {
    const double u = frac(0.125 * k + 0.38 * tau);
    const int o = k % 3;
    const int side = k % 2 == 0 ? -1 : 1;
    const ProjectedPt a = c.inNeutral(side * (0.64 + 0.14 * o) + 0.05 * std::sin(k + 2.2 * tau), 0.28 + 1.65 * u, 0.42);
    const double alpha = std::clamp(0.88 * std::sin(kPi * u), 0.0, 1.0);
    const double r = std::clamp(0.022 * a.scale, 2.2, 4.8);
    // The lane is tested first: k 0, 3 and 6 are yellow, then of the rest the even 2 and 4 are
    // orange and the odd 1, 5 and 7 violet.
    const quint32 colour = o == 0 ? 0xFFFDE047 : k % 2 == 0 ? 0xFFFF7518 : 0xFFC084FC;
    if (!c.compact()) {
      // One glow image per colour and size step, faded as it is placed.
      const double g = inSteps(r, c.pixelStep(2.1));
      // Half of the 4.2 * g ellipse plus 13 pixels, which leaves room for the blurred edge inside
      // the image.
      const double extent = 2.1 * g + 13;
      c.painter.save();
      // The opacity goes on the painter because the image key holds only colour and size; an alpha
      // baked into the image would be reused at the wrong moment of the climb. The restore keeps
      // it off the solid disc, which carries its own alpha.
      c.painter.setOpacity(0.32 * alpha);
      c.sprite("ember glow", 16, at(a), QRectF(-extent, -extent, 2 * extent, 2 * extent),
               QStringLiteral("%1 %2").arg(colour).arg(QString::number(g, 'g', 12)), [&](PropCanvas& p) {
                 SoftGlow::fillBlurredEllipse(p.painter, {0, 0}, 4.2 * g, 4.2 * g, QColor::fromRgba(colour), 4);
               });
      c.painter.restore();
    }
    c.disc(at(a), r, c.fading(colour, alpha));
  }
}

// The top of the pole the figure holds up in fiestas patrias, where the flag waves from.
ProjectedPt flagTop(const PropCanvas& c) { return c.inBody(0.62, 1.88, 0.56); }

}  // namespace

namespace SeasonalProps {

// Draws the hat and the lantern only if the costume set holds them. Bats in the same set are
// passed over here and drawn by batsAndEmbers.
void halloween(PropCanvas& c) {
  for (CostumePiece piece : PropChoice::costumeSetFor(MascotState::halloween)) {
    if (piece == CostumePiece::witchHat) SeasonalCostumes::witchHat(c);
    if (piece == CostumePiece::jackOLantern) {
      const ProjectedPt a = c.inNeutral(-0.78, 0.72 + 0.06 * std::sin(2.6 * c.tau()), 0.58);
      SeasonalCostumes::jackOLantern(c, at(a), 0.24 * a.scale);
    }
  }
}

void batsAndEmbers(PropCanvas& c) {
  const double tau = c.tau();
  // The bats come last in the set: drawn after the hat and the lantern, as it orders them.
  int bat = 0;
  for (CostumePiece piece : PropChoice::costumeSetFor(MascotState::halloween)) {
    if (piece != CostumePiece::bat) continue;
    // Counts bats only, so k does not depend on where they sit in the set. It picks the side, the
    // phase and the image name; a k above 0 falls into the second bat's case, so a larger set
    // would need more cases here.
    const int k = bat++;
    const double baseX = k == 0 ? -0.84 : 0.84, baseY = k == 0 ? 1.78 : 1.84, baseZ = k == 0 ? 0.36 : 0.34;
    const ProjectedPt a = c.inNeutral(baseX + 0.08 * std::sin(2.1 * k + 1.9 * tau),
                                      baseY + 0.07 * std::cos(1.7 * k + 2.5 * tau), baseZ);
    const double tilt = (k == 0 ? -0.14 : 0.14) + 0.08 * std::sin(2.2 * tau + k);
    SeasonalCostumes::bat(c, at(a), 0.165 * a.scale, 1.4 * k + tau, tilt, k == 0 ? "first bat" : "second bat");
  }
  embers(c);
}

void christmas(PropCanvas& c) {
  SeasonalCostumes::santaHatAndBeard(c);
  const ProjectedPt a = c.inNeutral(0.76, 0.32, 0.48);
  // e sets the tree's height and g its width. At a scale of 100, e is 72, g is 42 and the star's
  // radius 5.88; below a scale of about 85 the star stays at 5 pixels.
  const double e = 0.72 * a.scale, g = 0.42 * a.scale, star = std::max(5.0, 0.14 * g);
  // The tree stands in the scene: kept as an image, drawn again only when the camera turns. Drawn
  // around its foot; the bounds reach past the widest tier and the star by the pen's miters.
  const double reach = std::max(0.5 * g, star) + 4;
  const QRectF bounds(-reach, -0.94 * e - star - 4, 2 * reach, 0.94 * e + star + 8);
  // The scale is the only changing input of the drawing, so it alone makes the key. Anything else
  // that came to affect the tree's look would have to join it.
  c.sprite("christmas tree", 2, at(a), bounds, QString::number(a.scale, 'g', 12), [&](PropCanvas& p) {
    // Tiers go from the foot up, each 0.26 e higher and overlapping the tip of the one below. The
    // last tip lies at -0.52 e - 0.42 e = -0.94 e, where the star is centred, so a change to these
    // steps must also reach the star and the bounds.
    for (int k = 0; k < 3; ++k) {
      const double base = -0.26 * e * k, half = 0.5 * g * (1 - 0.22 * k);
      QPainterPath tier;
      tier.moveTo(0, base - 0.42 * e);
      tier.lineTo(-half, base);
      tier.lineTo(half, base);
      tier.closeSubpath();
      p.fillAndStroke(tier, QColor::fromRgba(0xFF15803D), QColor::fromRgba(0xFF4ADE80), 1.6);
    }
    p.disc({0, -0.94 * e}, star, QColor::fromRgba(kGold));
  }, 8);
}

void snowfall(PropCanvas& c) {
  const double tau = c.tau();
  const QColor white = c.fading(kWhite, 0.85);
  // The colour is part of the key, so an image made in one shade is not placed for another.
  const QString shade = QString::number(white.rgba(), 16);
  const double sizeStep = c.pixelStep(4);
  for (int k = 0; k < 18; ++k) {
    // Four fall speeds, from 0.28 to 0.46, keep the flakes from dropping as one sheet.
    const double v = 0.28 + 0.06 * (k % 4), u = frac(v * tau + 0.17 * k);
    // 29 and 100 share no factor, so the 18 flakes get different columns without a random source:
    // k = 4 gives 116 % 100 = 16, which lands at 0.304 - 0.95 = -0.646 before the sway. Height
    // runs from 2.25 down to 0.1.
    const ProjectedPt flake =
        c.inNeutral(((29 * k) % 100) / 100.0 * 1.9 - 0.95 + 0.06 * std::sin(k + 1.8 * tau), 2.25 - 2.15 * u, 0.55);
    // The flakes are alike and fall on every frame: kept as images of their size in steps of a
    // quarter of a device pixel, placed to half a device pixel.
    const qint64 steps = std::llround(std::max(2.0, 0.016 * flake.scale) / sizeStep);
    // Rebuilt from the whole step count, so flakes with equal keys have exactly equal radii. With
    // a step of 0.25, a radius of 3.3 becomes 13 steps and is drawn as 3.25.
    const double radius = double(steps) * sizeStep;
    const QRectF bounds(-radius - 2, -radius - 2, 2 * radius + 4, 2 * radius + 4);
    // Whole numbers make the key: a flake's costs little more than its copy.
    c.sprite("snowflake", 16, at(flake), bounds, shade + QLatin1Char(' ') + QString::number(steps),
             [&](PropCanvas& p) { p.disc({0, 0}, radius, white); }, 2);
  }
}

// Only one point is projected; the outline is laid out in pixels around it, with Y as the lower
// rim and peaks at smaller y. At a scale of 100 the middle peak stands 27.6 pixels above the rim
// and the outer two 24.
void newYearCrown(PropCanvas& c) {
  const ProjectedPt crownAt = c.inBody(0, 1.9, 0.15);
  const double X = crownAt.x, Y = crownAt.y, w = 0.54 * crownAt.scale, h = 0.24 * crownAt.scale;
  QPainterPath crown;
  crown.moveTo(X - 0.5 * w, Y);
  crown.lineTo(X - 0.42 * w, Y - h);
  crown.lineTo(X - 0.18 * w, Y - 0.45 * h);
  crown.lineTo(X, Y - 1.15 * h);
  crown.lineTo(X + 0.18 * w, Y - 0.45 * h);
  crown.lineTo(X + 0.42 * w, Y - h);
  crown.lineTo(X + 0.5 * w, Y);
  crown.closeSubpath();
  c.fillAndStroke(crown, QColor::fromRgba(kGold), QColor::fromRgba(0xFFB45309), 1.8);
}

void toastAndFireworks(PropCanvas& c) {
  const double tau = c.tau();
  // Taking the absolute value makes the glasses swing in and bounce apart: each sits 0.28 from the
  // middle at 0 and 0.2 at 1.
  const double together = std::abs(std::sin(4.4 * tau));
  for (int side : {-1, 1}) {
    const ProjectedPt g = c.inBody(side * (0.28 - 0.08 * together), 0.78, 0.82);
    const double a = 0.11 * g.scale, b = 0.22 * g.scale;
    c.painter.save();
    c.painter.translate(at(g));
    // rotate takes degrees and turns clockwise for positive values, so the right glass gets about
    // -10.3 and the left 10.3, which leans both rims inwards.
    c.painter.rotate(-0.18 * side * 180 / kPi);
    QPainterPath bowl;
    bowl.moveTo(-0.5 * a, -0.5 * b);
    bowl.lineTo(0.5 * a, -0.5 * b);
    bowl.lineTo(0.22 * a, 0.15 * b);
    bowl.lineTo(-0.22 * a, 0.15 * b);
    bowl.closeSubpath();
    c.fillAndStroke(bowl, QColor::fromRgba(0xCCFDE047), Qt::white, 1.8);
    c.line({0, 0.15 * b}, {0, 0.65 * b}, Qt::white, 2);
    c.painter.restore();
  }

  static constexpr quint32 kBurstColours[] = {kGold, kCyan, 0xFFFF4081};
  for (int k = 0; k < 3; ++k) {
    // The same u widens the burst and fades it, from 0.06 of the scale at full colour to 0.42 at
    // none, so a burst restarts unseen.
    const double u = frac(0.33 * k + 0.9 * tau);
    const ProjectedPt a = c.inNeutral((k - 1) * 0.72, 1.88 + 0.24 * (k % 2), -0.25);
    const QColor colour = c.fading(kBurstColours[k], std::clamp(1 - u, 0.0, 1.0));
    const double R = a.scale * (0.06 + 0.36 * u);
    // Twelve rays, 30 degrees apart, start at 0.3 R to leave the centre open.
    for (int j = 0; j < 12; ++j) {
      const QPointF dir(std::cos(2 * kPi * j / 12), std::sin(2 * kPi * j / 12));
      c.line(at(a) + dir * 0.3 * R, at(a) + dir * R, colour, 2, Qt::RoundCap);
    }
  }
}

void fiestasPatrias(PropCanvas& c) {
  const ProjectedPt rosette = c.inBody(-0.32, 0.88, 0.72);
  const double r = 0.095 * rosette.scale;
  // Painted from the largest disc to the smallest; each covers the middle of the one before and
  // leaves a ring.
  c.disc(at(rosette), r, QColor::fromRgba(kPeruRed));
  c.disc(at(rosette), 0.66 * r, Qt::white);
  c.disc(at(rosette), 0.34 * r, QColor::fromRgba(kPeruRed));

  const ProjectedPt top = flagTop(c);
  // The foot repeats the x and z of flagTop, so the pole stays parallel to the body's height axis.
  // The knob comes after it and covers the pole's end.
  c.line(at(c.inBody(0.62, 0.28, 0.56)), at(top), QColor::fromRgba(kGold), 3.4, Qt::RoundCap);
  c.disc(at(top), 4.5, QColor::fromRgba(kGold));
}

void flagAndConfetti(PropCanvas& c) {
  const double tau = c.tau();
  const ProjectedPt top = flagTop(c);
  const double F = 0.58 * top.scale, V = 0.36 * top.scale;
  for (int k = 0; k < 3; ++k) {
    // The extra pixel overlaps the next stripe and hides the seam.
    const double x0 = top.x + k * F / 3, x1 = x0 + F / 3 + 1;
    // A stripe's right edge uses k + 1, the very wave value the next stripe takes for its left
    // edge, so the cloth stays joined as it moves.
    const double w0 = 6 * std::sin(5 * tau - 0.9 * k), w1 = 6 * std::sin(5 * tau - 0.9 * (k + 1));
    QPainterPath stripe;
    stripe.moveTo(x0, top.y + w0);
    stripe.lineTo(x1, top.y + w1);
    stripe.lineTo(x1, top.y + V + w1);
    stripe.lineTo(x0, top.y + V + w0);
    stripe.closeSubpath();
    c.fill(stripe, k == 1 ? QColor(Qt::white) : QColor::fromRgba(kPeruRed));
    // The emblem rides on the mean of the two edge waves. Its radius of 0.08 F is well under the
    // stripe's half width of F / 6, so it stays on the white.
    if (k == 1) c.disc({(x0 + x1) / 2, top.y + V / 2 + (w0 + w1) / 2}, 0.08 * F, QColor::fromRgba(kGold));
  }
  for (int k = 0; k < 18; ++k) {
    // Columns are spread as for the snow, by 37 * k modulo 100, but the pieces share one speed and
    // differ only in phase.
    const ProjectedPt piece = c.inNeutral(((37 * k) % 100) / 100.0 * 1.8 - 0.9, 2.2 - 2 * frac(0.17 * k + 0.5 * tau), 0.45);
    c.disc(at(piece), 3.4, k % 2 == 0 ? QColor::fromRgba(kPeruRed) : QColor(Qt::white));
  }
}

void valentine(PropCanvas& c) {
  const ProjectedPt halo = c.inBody(0, 1.96, 0.1);
  c.painter.setPen(QPen(QColor::fromRgba(kGold), 3));
  c.painter.setBrush(Qt::NoBrush);
  c.painter.drawEllipse(at(halo), 0.33 * halo.scale, 0.09 * halo.scale);
  const ProjectedPt bow = c.inBody(0.58, 0.94, 0.68);
  const double R = 0.28 * bow.scale;
  // The sweep is twice the start angle with the sign turned, so the bow is symmetric about the
  // horizontal, from -75.6 to 75.6 degrees.
  c.arc(at(bow), R, R, -0.42 * kPi, 0.84 * kPi, QColor::fromRgba(kGold), 3.2, Qt::RoundCap);
  c.line({bow.x - 0.3 * R, bow.y}, {bow.x + 1.25 * R, bow.y - 0.2 * R}, QColor::fromRgba(0xFFFB7185), 2.6);
}

void risingHearts(PropCanvas& c) {
  const double tau = c.tau();
  for (int k = 0; k < 7; ++k) {
    const double u = frac(0.15 * k + 0.45 * tau);
    const int side = k % 2 == 0 ? -1 : 1;
    const ProjectedPt a =
        c.inNeutral(side * (0.58 + 0.18 * (k % 3)) + 0.08 * std::sin(k + 2.5 * tau), 0.4 + 1.75 * u, 0.45);
    const double g = a.scale * (0.085 + 0.03 * (k % 2)), X = a.x, Y = a.y;
    QPainterPath heart;
    // Two mirrored curves run from the lower point to the notch and back; both points lie 0.35 g
    // from the anchor.
    heart.moveTo(X, Y + 0.35 * g);
    heart.cubicTo(X - g, Y - 0.25 * g, X - 0.55 * g, Y - g, X, Y - 0.35 * g);
    heart.cubicTo(X + 0.55 * g, Y - g, X + g, Y - 0.25 * g, X, Y + 0.35 * g);
    heart.closeSubpath();
    c.fill(heart, QColor::fromRgba(k % 2 == 0 ? 0xFFF43F5E : 0xFFFB7185));
  }
}

void birthday(PropCanvas& c) {
  const double tau = c.tau();
  // Base and tip are projected separately, so the cone leans and shortens with the body.
  const ProjectedPt base = c.inBody(0, 1.86, 0.14), apex = c.inBody(0, 2.34, 0.1);
  const double hw = 0.22 * base.scale;
  QPainterPath hat;
  hat.moveTo(base.x - hw, base.y);
  hat.lineTo(apex.x, apex.y);
  hat.lineTo(base.x + hw, base.y);
  hat.closeSubpath();
  c.fillAndStroke(hat, QColor::fromRgba(0xFFEC4899), QColor::fromRgba(kCyan), 2);
  c.disc(at(apex), 5.5, QColor::fromRgba(kGold));

  const ProjectedPt cake = c.inBody(0, 0.48, 0.86);
  const double h = 0.18 * cake.scale, w = 0.38 * cake.scale;
  roundedRect(c, at(cake), w, h, 6, QColor::fromRgba(0xFFFDE68A));
  // The icing reaches from 0.51 h to 0.13 h above the cake's centre, just over its top edge, and
  // is slightly wider so that it overhangs.
  roundedRect(c, {cake.x, cake.y - 0.32 * h}, 1.02 * w, 0.38 * h, 5, QColor::fromRgba(0xFFF43F5E));
  c.line({cake.x, cake.y - 0.5 * h}, {cake.x, cake.y - 1.15 * h}, Qt::white, 4.2, Qt::RoundCap);
  c.ellipse({cake.x - 1.5 * std::sin(14 * tau), cake.y - 1.15 * h - 6}, 7, 12, QColor::fromRgba(0xFFFFB300));

  for (int side : {-1, 1}) {
    const ProjectedPt a = c.inNeutral(0.78 * side, 1.62 + 0.08 * std::sin(2.4 * tau + side), 0.45);
    const double r = 0.16 * a.scale;
    // The string goes first, so the balloon covers its upper end.
    c.line({a.x, a.y + r}, {a.x - 8 * side, a.y + 2.4 * r}, QColor::fromRgba(0xB3FFFFFF), 1.4);
    c.ellipse(at(a), 1.75 * r, 2.1 * r, QColor::fromRgba(side > 0 ? 0xFFFF4081 : kCyan));
  }
}

}  // namespace SeasonalProps
