/*
 * Draws the seasonal costume pieces from vector shapes. The Santa and witch pieces take their
 * places from points projected with the body's pose, while the lantern and the bat get centre and
 * size from the caller. Costly parts go through PropCanvas::sprite: the size is first rounded to a
 * step, and bounds, key and shapes must all use that rounded value, or a kept image would not
 * match its key. Moving parts are either drawn afresh, as the two hats' swaying tips are, or keyed
 * by a whole step number, as the lantern's flicker and the bat's wing beat are. Within a piece,
 * later shapes cover the edges of earlier ones, so the order matters.
 */
#include "mascot/props/seasonal_costumes.h"

#include "mascot/soft_glow.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

using namespace PropKit;

namespace {

constexpr quint32 kSantaRed = 0xFFDC2626;
constexpr quint32 kSantaDarkRed = 0xFF991B1B;
constexpr quint32 kBeardWhite = 0xFFF8FAFC;
constexpr quint32 kBeardLine = 0xFFCBD5E1;

QLinearGradient gradient(QPointF from, QPointF to, std::initializer_list<std::pair<double, quint32>> stops) {
  QLinearGradient g(from, to);
  for (const auto& [at, argb] : stops) g.setColorAt(at, QColor::fromRgba(argb));
  return g;
}

// The lantern's fixed features in units of its size, centred on the origin; a frame only scales
// and moves them.
struct LanternShapes {
  // Both paths are built around the origin at size 1, with y pointing down. The eyes, nose and
  // mouth are separate closed parts of one path, so a single fill carries one gradient across the
  // whole face.
  QPainterPath stem, face;
  LanternShapes() {
    stem.moveTo(-0.14, -0.72);
    stem.quadTo(-0.1, -1.18, 0.2, -1.24);
    stem.lineTo(0.28, -1.12);
    stem.quadTo(0.06, -1, 0.14, -0.72);
    stem.closeSubpath();
    // The sign mirrors each horizontal offset, so one outline serves both eyes.
    for (int side : {-1, 1}) {
      const double m = 0.36 * side;
      face.moveTo(m - 0.2 * side, -0.06);
      face.lineTo(m + 0.04 * side, -0.4);
      face.lineTo(m + 0.22 * side, -0.04);
      face.quadTo(m, -0.11, m - 0.2 * side, -0.06);
      face.closeSubpath();
    }
    face.moveTo(0, -0.04);
    face.lineTo(-0.11, 0.12);
    face.lineTo(0.11, 0.12);
    face.closeSubpath();
    // The height the mouth hangs from. The upper edge steps down between -0.16 and -0.04 and the
    // lower edge steps up between 0.02 and 0.14, which leaves one tooth above and one below.
    const double n = 0.24;
    face.moveTo(-0.54, n - 0.04);
    face.quadTo(-0.28, n + 0.14, -0.16, n + 0.12);
    face.lineTo(-0.16, n + 0.22);
    face.lineTo(-0.04, n + 0.22);
    face.lineTo(-0.04, n + 0.14);
    face.quadTo(0.22, n + 0.14, 0.54, n - 0.04);
    face.quadTo(0.34, n + 0.42, 0.14, n + 0.36);
    face.lineTo(0.14, n + 0.26);
    face.lineTo(0.02, n + 0.26);
    face.lineTo(0.02, n + 0.36);
    face.quadTo(-0.32, n + 0.4, -0.54, n - 0.04);
    face.closeSubpath();
  }
};

// Built at the first call and shared from then on, so the shapes must stay unscaled; jackOLantern
// maps them to its size.
const LanternShapes& lanternShapes() {
  static const LanternShapes shapes;
  return shapes;
}

// Blends each channel separately: t = 0 gives the first colour and t = 1 the second. t is not
// clamped, so callers keep it within that range.
QColor mix(quint32 from, quint32 to, double t) {
  const QColor a = QColor::fromRgba(from), b = QColor::fromRgba(to);
  const auto lerp = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
  return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()), lerp(a.alpha(), b.alpha()));
}

}  // namespace

namespace SeasonalCostumes {

void santaHatAndBeard(PropCanvas& c) {
  const ProjectedPt base = c.inBody(0, 1.84, 0.14);
  // Only the tip's height swings with time, by 0.04 either way; the foot stays fixed to the head
  // and the curves between them bend along.
  const ProjectedPt tip = c.inBody(0.34, 2.18 + 0.04 * std::sin(3.2 * c.tau()), 0.1);
  // The hat's foot is 0.88 of the brim's width w, so the brim drawn over it hides both corners and
  // the lower outline.
  const double s = base.scale, w = 0.72 * s, e = 0.44 * w;
  QPainterPath hat;
  hat.moveTo(base.x - e, base.y);
  hat.quadTo(base.x - 0.1 * w, base.y - 0.62 * w, tip.x, tip.y);
  hat.quadTo(base.x + 0.25 * w, base.y - 0.28 * w, base.x + e, base.y);
  hat.closeSubpath();
  c.fillAndStroke(hat, QColor::fromRgba(kSantaRed), QColor::fromRgba(kSantaDarkRed), 1.8);
  QPainterPath brim;
  brim.addRoundedRect(QRectF(base.x - w / 2, base.y - 0.08 * s, w, 0.16 * s), 0.08 * s, 0.08 * s);
  c.fill(brim, Qt::white);
  // The bobble stops shrinking at a radius of 5.5, which takes over once w falls below about 42.
  c.disc(at(tip), std::max(0.13 * w, 5.5), Qt::white);

  const ProjectedPt face = c.inBody(0, 0.88, 0.64);
  // The puffs' outlines cost more than the rest of the costume: kept as an image of the face's
  // size in steps of a device pixel at the beard's ends, placed to half a device pixel.
  const double scale = inSteps(face.scale, c.pixelStep(0.3));
  const double cw = 0.52 * scale, v = 0.26 * scale;
  struct Puff {
    double dx, dy, radius;
  };
  // Drawn from the outside in, so the large middle puff ends on top and its outline stays whole.
  const Puff puffs[] = {{-0.36 * cw, -0.18 * v, 0.21 * cw}, {0.36 * cw, -0.18 * v, 0.21 * cw},
                        {-0.2 * cw, 0.05 * v, 0.21 * cw},   {0.2 * cw, 0.05 * v, 0.21 * cw},
                        {0, 0.18 * v, 0.26 * cw}};
  QRectF bounds;
  for (const Puff& puff : puffs) {
    // The pen's half and the antialiased edge.
    const double r = puff.radius + 2;
    bounds |= QRectF(puff.dx - r, puff.dy - r, 2 * r, 2 * r);
  }
  // The scale is the only varying value the puffs depend on, so it alone forms the key; a colour
  // or width that came to vary would have to join it.
  c.sprite("santa beard", 16, at(face), bounds, QString::number(scale, 'g', 12), [&](PropCanvas& p) {
    p.painter.setPen(QPen(QColor::fromRgba(kBeardLine), 1.2));
    p.painter.setBrush(QColor::fromRgba(kBeardWhite));
    for (const Puff& puff : puffs) p.painter.drawEllipse(QPointF(puff.dx, puff.dy), puff.radius, puff.radius);
  }, 2);
}

void witchHat(PropCanvas& c) {
  const ProjectedPt b = c.inBody(0, 1.79, 0.18);
  const ProjectedPt t = c.inBody(-0.22 + 0.035 * std::sin(2.4 * c.tau()), 2.38, 0.08);
  // Drawn around the brim's centre; the head's size in steps of a device pixel at the brim's ends,
  // so the brim with its shadow and the band with its buckle are kept as images, placed to half a
  // device pixel (the shadow's edge is steep), while the cone follows the tip.
  const double scale = inSteps(b.scale, c.pixelStep(0.56));
  // d is the brim's depth and a its width. Half of 1.06 is 0.53 of the scale, which the reach of
  // 0.56 above covers.
  const double d = 0.25 * scale, a = 1.06 * scale;
  const bool glow = !c.compact();
  const QString size = QString::number(scale, 'g', 12);

  // The shadow reaches three sigmas past its ellipse, squeezed as the ellipse is.
  const double shadowRx = 0.47 * a + 18, shadowRy = shadowRx * (0.475 * d) / (0.47 * a);
  // A cubic curve stays short of its control points: the brim's edge peaks at about -0.47 d and
  // dips to about 0.525 d, although the controls lie at -0.65 d and 0.68 d. The box from -0.5 d to
  // 0.6 d, with two pixels more for the outline, therefore holds it.
  QRectF brimBounds(-0.5 * a - 2, -0.5 * d - 2, a + 4, 1.1 * d + 4);
  if (glow) brimBounds |= QRectF(-shadowRx, 0.22 * d - shadowRy, 2 * shadowRx, 2 * shadowRy);
  // The compact form has no shadow, so the flag is part of the key; without it one form could
  // receive the other's image.
  c.sprite("witch hat brim", 8, {b.x, b.y}, brimBounds, QStringLiteral("%1 %2").arg(size).arg(glow),
           [&](PropCanvas& p) {
             if (glow) SoftGlow::fillBlurredEllipse(p.painter, {0, 0.22 * d}, 0.94 * a, 0.95 * d, QColor(0, 0, 0, 97), 6);
             const double e = 0.06 * d;
             QPainterPath brim;
             brim.moveTo(-0.5 * a, e);
             brim.cubicTo(-0.36 * a, -0.65 * d, 0.36 * a, -0.65 * d, 0.5 * a, e);
             brim.cubicTo(0.32 * a, 0.68 * d, -0.32 * a, 0.68 * d, -0.5 * a, e);
             brim.closeSubpath();
             p.painter.fillPath(brim, gradient({-a / 2, -d / 2}, {a / 2, d / 2},
                                               {{0, 0xFF5B21B6}, {0.55, 0xFF2E1065}, {1, 0xFF170536}}));
             p.stroke(brim, QColor::fromRgba(0xFFFF8C24), 2);
           },
           2);

  // In canvas coordinates: the cone's side heights scale the sum of two canvas heights.
  const double Bx = b.x, By = b.y, L = Bx - 0.31 * a, R = Bx + 0.31 * a, cy = By - 0.04 * d;
  QPainterPath cone;
  cone.moveTo(L, cy);
  cone.cubicTo(Bx - 0.22 * a, 0.58 * (cy + t.y), Bx - 0.04 * a, t.y + 0.3 * d, t.x, t.y);
  cone.cubicTo(Bx + 0.06 * a, t.y + 0.55 * d, Bx + 0.2 * a, 0.52 * (cy + t.y), R, cy);
  cone.quadTo(Bx, cy + 0.3 * d, L, cy);
  cone.closeSubpath();
  // The gradient starts at whichever lies farther left, the cone's foot or its tip, since the tip
  // can lean past the foot as the head turns.
  c.painter.fillPath(cone, gradient({std::min(L, t.x), t.y}, {R, cy + 0.25 * d},
                                    {{0, 0xFF7C3AED}, {0.48, 0xFF4C1D95}, {1, 0xFF1E063B}}));
  QPainterPath highlight;
  highlight.moveTo(L + 0.06 * a, cy - 0.08 * d);
  highlight.quadTo(Bx - 0.12 * a, 0.56 * (cy + t.y), t.x + 0.05 * a, t.y + 0.18 * d);
  c.stroke(highlight, withAlpha(0xFFA78BFA, 0.45), 2.2, Qt::RoundCap);

  const QRectF bandBounds(-0.32 * a - 2, -0.4 * d - 2, 0.64 * a + 4, 0.8 * d + 4);
  // Drawn after the cone to cover its curved lower edge. It looks the same in both forms, so the
  // size alone is its key.
  c.sprite("witch hat band", 8, {b.x, b.y}, bandBounds, size, [&](PropCanvas& p) {
    // l, r and y repeat the cone's L, R and cy relative to the brim's centre; change them together
    // or the band comes away from the cone's foot.
    const double q = 0.34 * d, l = -0.31 * a, r = 0.31 * a, y = -0.04 * d;
    QPainterPath band;
    band.moveTo(l + 0.01 * a, y - 0.85 * q);
    band.quadTo(0, y + 0.26 * d - 0.85 * q, r - 0.01 * a, y - 0.85 * q);
    band.lineTo(r, y + 0.12 * q);
    band.quadTo(0, y + 0.32 * d, l, y + 0.12 * q);
    band.closeSubpath();
    p.painter.fillPath(band, gradient({l, y}, {r, y}, {{0, 0xFFFF9E2C}, {0.5, 0xFFF97316}, {1, 0xFFC2410C}}));

    const double outerW = 0.16 * a, outerH = 0.52 * d;
    const QRectF outer(-outerW / 2, -outerH / 2, outerW, outerH);
    QPainterPath outerPath, innerPath;
    outerPath.addRoundedRect(outer, 0.22 * outerW, 0.22 * outerW);
    innerPath.addRoundedRect(QRectF(-0.28 * outerW, -0.28 * outerH, 0.56 * outerW, 0.56 * outerH), 0.12 * outerW,
                             0.12 * outerW);
    // Subtracting the inner rectangle leaves a frame through which the band shows. The prong below
    // ends at 0.26 of the buckle's width, just inside the opening's edge at 0.28.
    p.painter.fillPath(outerPath.subtracted(innerPath),
                       gradient(outer.topLeft(), outer.bottomRight(), {{0, 0xFFFEF08A}, {0.5, 0xFFFACC15}, {1, 0xFFB45309}}));
    p.line({0, 0}, {0.26 * outerW, 0}, QColor::fromRgba(0xFFFDE047), 2, Qt::RoundCap);
  }, 2);
}

void jackOLantern(PropCanvas& c, QPointF centre, double k) {
  // Its size in steps of half a device pixel at its rim, the flicker in eight steps of a seventh
  // of the face's colour change: the lantern and its face are kept as images, placed to a quarter
  // of a device pixel as it bobs, so its faint lobe outlines stay where they were.
  const bool glow = !c.compact();
  // The reach is twice the 1.3 used for the extent below, which makes each step half a device
  // pixel there instead of a whole one.
  k = inSteps(k, c.pixelStep(2.6));
  // The glow reaches 1.12 k plus three sigmas of 5 and a spare pixel, the stem 1.24 k plus its
  // edge. At k = 50 the glow decides with 72 against 67, at k = 100 the stem with 132 against 128,
  // so both must be compared.
  const double extent = std::max(glow ? 1.12 * k + 16 : 0.0, 1.3 * k + 2);
  const QString size = QString::number(k, 'g', 12);
  const LanternShapes& shapes = lanternShapes();
  QTransform place;
  place.scale(k, k);

  c.sprite("lantern", 8, centre, QRectF(-extent, -extent, 2 * extent, 2 * extent),
           QStringLiteral("%1 %2").arg(size).arg(glow), [&](PropCanvas& p) {
             if (glow) SoftGlow::fillBlurredEllipse(p.painter, {0, 0}, 2.24 * k, 2.24 * k, withAlpha(0xFFFF7518, 0.18), 5);
             p.painter.fillPath(place.map(shapes.stem), gradient({0, -1.25 * k}, {0, -0.72 * k},
                                                                 {{0, 0xFF4D7C0F}, {0.5, 0xFF15803D}, {1, 0xFF14532D}}));
             struct Lobe {
               double dx, width, height;
               quint32 inner, middle, rim;
             };
             // Ordered from back to front: the outer pair, the inner pair, then the middle lobe,
             // each overlapping the ones before. Offsets and sizes are in units of k, so the outer
             // lobes end at 0.56 + 0.46 = 1.02 k.
             static constexpr Lobe kLobes[] = {{-0.56, 0.92, 1.56, 0xFFF97316, 0xFFC2410C, 0xFF7C2D12},
                                               {0.56, 0.92, 1.56, 0xFFF97316, 0xFFC2410C, 0xFF7C2D12},
                                               {-0.3, 0.98, 1.72, 0xFFFF9E2C, 0xFFEA580C, 0xFF9A3412},
                                               {0.3, 0.98, 1.72, 0xFFFF9E2C, 0xFFEA580C, 0xFF9A3412},
                                               {0, 0.96, 1.8, 0xFFFFB74D, 0xFFFF7518, 0xFFC2410C}};
             for (const Lobe& lobe : kLobes) {
               const double cx = lobe.dx * k, W = lobe.width * k, H = lobe.height * k;
               // The light's centre sits up and to the left of each lobe's own centre, so every
               // lobe looks rounded by itself.
               QRadialGradient shade(QPointF(cx - 0.14 * W, -0.2 * H), 0.78 * H);
               shade.setColorAt(0, QColor::fromRgba(lobe.inner));
               shade.setColorAt(0.58, QColor::fromRgba(lobe.middle));
               shade.setColorAt(1, QColor::fromRgba(lobe.rim));
               p.painter.setPen(QPen(withAlpha(0xFF7C2D12, 0.55), 1.3));
               p.painter.setBrush(shade);
               p.painter.drawEllipse(QPointF(cx, 0), W / 2, H / 2);
             }
           },
           4);

  // The sine maps to whole steps from 0 to 7. A sine of 0 gives 3.5, which lround takes to 4, and
  // the flicker drawn is then 4 / 3.5 - 1, about 0.14. Drawing from the step and not from the sine
  // keeps each image true to its key.
  const int flickerStep = int(std::lround(3.5 * (1 + std::sin(11 * c.tau()))));
  const double flicker = flickerStep / 3.5 - 1;
  const QRectF faceBounds(-0.56 * k - 2, -0.42 * k - 2, 1.12 * k + 4, 1.08 * k + 4);
  // The face is kept apart from the lantern so that a flicker never repaints the glow and lobes.
  // Room for 32 images holds the eight steps at four sizes.
  c.sprite("lantern face", 32, centre, faceBounds, QStringLiteral("%1 %2").arg(size).arg(flickerStep),
           [&](PropCanvas& p) {
             QLinearGradient light(QPointF(0, -0.45 * k), QPointF(0, 0.55 * k));
             light.setColorAt(0, QColor::fromRgba(0xFFFFFBEB));
             // Only the middle stop flickers: step 7 leaves it at the first colour, step 0 moves
             // it 0.16 of the way to the second.
             light.setColorAt(0.55, mix(0xFFFDE047, 0xFFF59E0B, 0.08 * (1 - flicker)));
             light.setColorAt(1, QColor::fromRgba(0xFFEA580C));
             const QPainterPath face = place.map(shapes.face);
             p.painter.fillPath(face, light);
             p.painter.strokePath(face,
                                  QPen(QColor::fromRgba(0xFF431407), 1.6, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
           },
           4);
}

void bat(PropCanvas& c, QPointF centre, double k, double flapPhase, double tilt, const char* piece) {
  // Size and wing beat in steps of a device pixel at the wing tips: a bat keeps one image per step
  // of its beat, turned by its tilt as it is placed.
  k = inSteps(k, c.pixelStep(1.05));
  // A change in lift moves the wing tip by k times as much, so k is the reach here, and it must
  // already be rounded.
  const double liftStep = c.pixelStep(k);
  const int liftSteps = int(std::lround(0.26 * std::sin(9.5 * flapPhase) / liftStep));
  const double lift = liftSteps * liftStep;
  c.painter.save();
  c.painter.translate(centre);
  c.painter.rotate(tilt * 180 / std::numbers::pi);
  const QRectF bounds(-1.05 * k - 2, -0.75 * k - 2, 2.1 * k + 4, 1.1 * k + 4);
  // Enough room for every step of a beat, so a flapping bat finds them all kept.
  const int capacity = 2 * int(std::ceil(0.26 / liftStep)) + 2;
  // The tilt is missing from the key because the painter is already rotated around the bat's
  // centre; the image itself is upright.
  c.sprite(piece, capacity, {0, 0}, bounds, QStringLiteral("%1 %2").arg(QString::number(k, 'g', 12)).arg(liftSteps),
           [&](PropCanvas& s) {
             const auto p = [k](double x, double y) { return QPointF(x * k, y * k); };
             QPainterPath wing;
             wing.moveTo(p(-0.18, -0.08));
             // The lift counts fully at the tip, then by 0.5 and 0.2 toward the body and not at
             // all at its middle, so the wing bends instead of moving as a whole. The second half
             // mirrors these factors.
             wing.quadTo(p(-0.55, -0.42 - lift), p(-1, -0.12 - lift));
             wing.quadTo(p(-0.78, 0.04 - 0.6 * lift), p(-0.62, 0.16 - 0.5 * lift));
             wing.quadTo(p(-0.44, 0.02 - 0.3 * lift), p(-0.32, 0.18 - 0.2 * lift));
             wing.quadTo(p(-0.2, 0.08), p(0, 0.22));
             wing.quadTo(p(0.2, 0.08), p(0.32, 0.18 - 0.2 * lift));
             wing.quadTo(p(0.44, 0.02 - 0.3 * lift), p(0.62, 0.16 - 0.5 * lift));
             wing.quadTo(p(0.78, 0.04 - 0.6 * lift), p(1, -0.12 - lift));
             wing.quadTo(p(0.55, -0.42 - lift), p(0.18, -0.08));
             wing.lineTo(p(0.14, -0.3));
             wing.lineTo(p(0.05, -0.16));
             wing.quadTo(p(0, -0.2), p(-0.05, -0.16));
             wing.lineTo(p(-0.14, -0.3));
             wing.closeSubpath();
             s.painter.fillPath(wing, gradient(p(0, -0.4), p(0, 0.3), {{0, 0xFF3B0764}, {1, 0xFF1E1035}}));
             s.painter.strokePath(wing,
                                  QPen(QColor::fromRgba(0xFFC084FC), 1.4, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
             // A small bat keeps eyes of radius 1.5, which takes over below a k of about 27.
             const double eye = std::max(0.055 * k, 1.5);
             s.disc(p(-0.065, -0.06), eye, QColor::fromRgba(0xFFFDE047));
             s.disc(p(0.065, -0.06), eye, QColor::fromRgba(0xFFFDE047));
           });
  c.painter.restore();
}

}  // namespace SeasonalCostumes
