/*
 * Draws the stage around the figure in three passes: still shapes, turning ornaments and motes,
 * then the contact shadow. The still shapes and the shadow take the lift rounded to steps, so that
 * their cache keys repeat from frame to frame, while the ornaments follow the exact lift.
 * floorShape works out geometry and key together, and the floor's drawing and caches all read that
 * one result. Ornaments and motes go through PiecesOut, so painting them and measuring them run
 * the same geometry code. The caches and the kept floor shape are mutable, and the const paint
 * methods write to them.
 */
#include "mascot/volumetric_stage_layer.h"

#include "mascot/argb_colour.h"
#include "mascot/upright_ellipse.h"
#include "mascot/smooth_stroke.h"

#include <QByteArray>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kFloorY = -0.02;
// In painter pixels; the blur multiplies it by the cached image's scale, and shadowShape leaves
// three times as much, 36, free around the ellipse.
constexpr double kShadowSigma = 12;

enum class Ornament { spokes, ripples, orbs, embers, beads, ticks };

// The radius is in model units before the lift is applied, the width in painter pixels. The
// colours carry their alpha in the top byte: 0x7AFFD54F is 122 of 255, about 48 percent.
struct Ring {
  double radius = 0, width = 0;
  quint32 stroke = 0;
  std::optional<quint32> fill{};
};

struct Decoration {
  Ring outer;
  std::optional<Ring> inner;
  Ornament ornament;
};

// Two themes share the spokes, so drawOrnaments looks at the theme again to tell them apart. A key
// that matches no name exactly falls through to the last return.
Decoration decorationFor(const QString& theme) {
  if (theme == QLatin1String("machupicchu"))
    return {{0.90, 2.0, 0x7AFFD54F, 0x1AF59E0B}, Ring{0.66, 1.5, 0x732A9D5C}, Ornament::spokes};
  if (theme == QLatin1String("amazonas")) return {{0.94, 1.6, 0x5900E5FF, 0x1F06B6D4}, std::nullopt, Ornament::ripples};
  if (theme == QLatin1String("cosmos"))
    return {{0.95, 1.7, 0x6BA78BFA, 0x1F3B82F6}, Ring{0.68, 1.4, 0x7300E5FF}, Ornament::orbs};
  if (theme == QLatin1String("halloween"))
    return {{0.90, 2.0, 0x80FF7518, 0x1F9333EA}, Ring{0.66, 1.5, 0x73A855F7}, Ornament::embers};
  if (theme == QLatin1String("christmas"))
    return {{0.92, 2.0, 0x807DD3FC, 0x24BAE6FD}, Ring{0.66, 1.4, 0x6BFDE047}, Ornament::spokes};
  if (theme == QLatin1String("festive"))
    return {{0.92, 2.1, 0x8CFFD700, 0x1FFBBF24}, Ring{0.68, 1.5, 0x73FB7185}, Ornament::beads};
  return {{0.88, 1.8, 0x6600E5FF, 0x1400E5FF}, Ring{0.65, 1.4, 0x732A9D5C}, Ornament::ticks};
}

// The 40 corners of a circle on the floor of `radius` model units, as the camera sees it.
QPolygonF floorPolygon(const MascotFrame& frame, double radius) {
  QPolygonF corners;
  corners.reserve(40);
  for (int i = 0; i < 40; ++i) {
    // Corner 39 stands at 351 degrees and drawPolygon closes the outline back to corner 0, so the
    // first corner is not repeated.
    const double theta = i / 40.0 * 2 * kPi;
    const ProjectedPt p = frame.project(Pose3D{}, radius * std::cos(theta), kFloorY, radius * std::sin(theta));
    corners.append(QPointF(p.x, p.y));
  }
  return corners;
}

QPointF floorPoint(const MascotFrame& frame, double radius, double theta, double y = kFloorY) {
  const ProjectedPt p = frame.project(Pose3D{}, radius * std::cos(theta), y, radius * std::sin(theta));
  return {p.x, p.y};
}

// The stage's moving pieces go out one by one: drawn with a painter, or noted as the boxes they
// cover, so a frame can tell where they land without drawing them.
class PiecesOut {
 public:
  // Each constructor sets one pointer and leaves the other null, and the drawing methods choose by
  // _painter. The painter or vector is only pointed at, so it must outlive this object.
  explicit PiecesOut(QPainter& painter) : _painter(&painter) {}
  explicit PiecesOut(std::vector<QRectF>& bounds) : _bounds(&bounds) {}

  void line(QPointF from, QPointF to, double width, quint32 colour) {
    if (_painter) {
      SmoothStroke::strokePolyline(*_painter, QPolygonF{from, to}, width, SmoothStroke::Colours{{argb(colour)}});
      return;
    }
    const double reach = width / 2;
    // A line running left or up gives a rectangle of negative size, which adjusted() would grow
    // the wrong way. From x 10 to x 4 with a width of 2, normalizing first gives 4 to 10 and then
    // 3 to 11.
    _bounds->push_back(QRectF(from, to).normalized().adjusted(-reach, -reach, reach, reach));
  }
  void dot(QPointF centre, double radius, const QColor& colour) {
    if (_painter) {
      UprightEllipse{centre, radius, radius}.fill(*_painter, colour);
      return;
    }
    _bounds->push_back(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius));
  }
  void ring(const UprightEllipse& ring, double width, const QColor& colour) {
    if (_painter) {
      ring.stroke(*_painter, width, colour);
      return;
    }
    // The pen straddles the outline, so half of it lies outside: a half-axis of 50 under a 1.8 pen
    // reaches 50.9.
    const double a = ring.a + width / 2, b = ring.b + width / 2;
    _bounds->push_back(QRectF(ring.centre.x() - a, ring.centre.y() - b, 2 * a, 2 * b));
  }

 private:
  QPainter* _painter = nullptr;
  std::vector<QRectF>* _bounds = nullptr;
};

// Radial lines on the floor, drawn with round ends; a flat end is matched by drawing the line
// half its width shorter at that end.
void drawFloorLines(PiecesOut& out, const MascotFrame& frame, int count, double step, double turn, double from,
                    double to, quint32 colour, double width, Qt::PenCapStyle cap, int every = 1) {
  for (int k = 0; k < count; k += every) {
    const double theta = k * step + turn;
    QPointF inner = floorPoint(frame, from, theta), outer = floorPoint(frame, to, theta);
    const QPointF along = outer - inner;
    const double length = std::hypot(along.x(), along.y());
    // The length test keeps the division below from dividing by zero when both ends project to one
    // point.
    if (cap == Qt::FlatCap && length > 0) {
      const QPointF trim = along * (std::min(width, length) / 2 / length);
      inner += trim;
      outer -= trim;
    }
    out.line(inner, outer, width, colour);
  }
}

void drawDots(PiecesOut& out, const MascotFrame& frame, int count, double turn, double radius, double dot,
              quint32 even, quint32 odd, double y = kFloorY) {
  for (int k = 0; k < count; ++k) {
    out.dot(floorPoint(frame, radius, k * 2 * kPi / count + turn, y), dot, argb(k % 2 == 0 ? even : odd));
  }
}

// Here a is the animation time, and each ornament's factor on it is its speed in radians a second,
// except for the ripples, where it counts cycles. fastestPieceSpeed repeats these factors and
// radii, so a change here needs the same change there.
void drawOrnaments(PiecesOut& out, const MascotFrame& frame, Ornament ornament, const QString& theme, double a,
                   double lift) {
  switch (ornament) {
    case Ornament::spokes:
      if (theme == QLatin1String("machupicchu")) {
        drawFloorLines(out, frame, 16, 2 * kPi / 16, 0.35 * a, 0.68 * lift, 0.90 * lift, 0x6BFFB300, 1.6,
                       Qt::RoundCap);
      } else {
        drawFloorLines(out, frame, 8, 2 * kPi / 8, 0.25 * a, 0.30 * lift, 0.88 * lift, 0x59E0F2FE, 1.4,
                       Qt::FlatCap);
      }
      return;
    case Ornament::ripples:
      for (int k = 0; k < 3; ++k) {
        // m runs from 0 to 1 in about 2.1 seconds. At a = 1 the third ripple has 0.66 + 0.48 =
        // 1.14, so m is 0.14, the radius 0.415 times the lift and the alpha 0.47. The alpha
        // reaches zero at the full radius, which hides the jump back from the rim.
        const double m = std::fmod(0.33 * k + 0.48 * a, 1.0);
        out.ring(UprightEllipse::ofFloorCircle(frame, (0.32 + 0.68 * m) * lift, kFloorY), 1.8,
                 withAlpha(0xFF00E5FF, 0.55 * (1 - m)));
      }
      return;
    case Ornament::orbs:
      drawDots(out, frame, 4, 0.9 * a, 0.95 * lift, 3.8, 0xFF00E5FF, 0xFFC084FC);
      return;
    case Ornament::embers:
      // The negative factor turns the embers against the other ornaments, and the last argument
      // sets them at height 0 instead of kFloorY.
      drawDots(out, frame, 6, -0.6 * a, 0.78 * lift, 3.2, 0xBFFF9800, 0xBFFF9800, 0);
      return;
    case Ornament::beads:
      drawDots(out, frame, 12, 0.7 * a, 0.92 * lift, 2.8, 0xFFFFD700, 0xFF00E5FF);
      return;
    case Ornament::ticks:
      // The final 2 takes every second of 24 places, leaving 12 ticks 30 degrees apart.
      drawFloorLines(out, frame, 24, 2 * kPi / 24, 0.4 * a, 0.72 * lift, 0.84 * lift, 0x5200E5FF, 1.2,
                     Qt::FlatCap, 2);
      return;
  }
}

void drawMotes(PiecesOut& out, const MascotFrame& frame, const MascotStage::Palette& palette, double a) {
  for (int k = 0; k < 10; ++k) {
    const int g = k % 3;
    // The three groups turn at 0.28, 0.36 and 0.44 radians a second, so they drift apart over
    // time. The offset of 0.628 spreads the ten motes over one full turn.
    const double theta = (0.28 + 0.08 * g) * a + 0.628 * k;
    const double orbit = 1.05 + 0.18 * g;
    const double x = orbit * std::cos(theta);
    // The orbit is flattened in depth and pushed back, and larger z is nearer the viewer. On the
    // smallest orbit a mote at x = 0 has z = 0.43 on the near side, where the test below skips it,
    // and -0.73 on the far side, where it is drawn.
    const double z = 0.55 * orbit * std::sin(theta) - 0.15;
    // In front of the figure.
    if (std::abs(x) < 0.65 && z > -0.1) continue;
    double m = std::fmod(0.13 * k + 0.22 * a, 1.0);
    // fmod keeps the sign of its first argument, so a negative time would give a negative m and
    // put the mote below its path.
    if (m < 0) m += 1;
    const ProjectedPt p = frame.project(Pose3D{}, x, 0.2 + 1.65 * m, z);
    // The size follows the perspective, but 1.8 pixels is the least, so motes stay visible on a
    // small canvas.
    const double radius = std::max(1.8, p.scale * (0.015 + 0.007 * g));
    // The sine is zero at both ends of the climb, so a mote is clear when it jumps from height
    // 1.85 back to 0.2.
    out.dot(QPointF(p.x, p.y), radius,
            withAlpha(k % 2 == 0 ? palette.moteEven : palette.moteOdd, 0.45 * std::sin(kPi * m)));
  }
}

// The ornaments and the motes, out in drawing order.
void movingPieces(PiecesOut& out, const MascotFrame& frame, const QString& theme) {
  const double a = frame.values.animTime;
  // The ornaments spread with the lift; the motes take none.
  drawOrnaments(out, frame, decorationFor(theme).ornament, theme, a, frame.values.stageLift);
  drawMotes(out, frame, MascotStage::paletteFor(theme), a);
}

}  // namespace

namespace MascotStage {

// The result can be "none" only when the key itself is, and callers compare against it before
// drawing the themed parts.
QString resolveActivePortalTheme(const QString& key, MascotState state) {
  if (key != QLatin1String("auto")) return key;
  switch (state) {
    case MascotState::machupicchu:
    case MascotState::music:
      return QStringLiteral("machupicchu");
    case MascotState::amazonas:
    case MascotState::butterfly:
    case MascotState::gardening:
    case MascotState::rain:
      return QStringLiteral("amazonas");
    case MascotState::stargazing:
    case MascotState::meditating:
      return QStringLiteral("cosmos");
    case MascotState::halloween:
      return QStringLiteral("halloween");
    case MascotState::christmas:
      return QStringLiteral("christmas");
    case MascotState::newyear:
    case MascotState::fiestaspatrias:
    case MascotState::valentine:
    case MascotState::birthday:
      return QStringLiteral("festive");
    // No table has a branch for this name: decorationFor and paletteFor both reach it through
    // their last return.
    default:
      return QStringLiteral("holo_ring");
  }
}

// The glow colours are already faint, while the mote colours are opaque because drawMotes works
// out their alpha itself.
Palette paletteFor(const QString& theme) {
  if (theme == QLatin1String("machupicchu")) return {0x2EFFE082, 0x142A9D5C, 0xFFFFD54F, 0xFF4ADE80};
  if (theme == QLatin1String("amazonas")) return {0x2E00E5FF, 0x1610B981, 0xFF00E5FF, 0xFF34D399};
  if (theme == QLatin1String("cosmos")) return {0x285865F2, 0x1700E5FF, 0xFFA78BFA, 0xFF00E5FF};
  if (theme == QLatin1String("halloween")) return {0x2BFF7518, 0x168A2BE2, 0xFFFF9800, 0xFFC084FC};
  if (theme == QLatin1String("christmas")) return {0x2E38BDF8, 0x14FACC15, 0xFFE0F2FE, 0xFFFDE047};
  if (theme == QLatin1String("festive")) return {0x2EFFD700, 0x14F43F5E, 0xFFFFD700, 0xFFFB7185};
  return {0x1F00E5FF, 0x102A9D5C, 0xFF00E5FF, 0xFF2A9D5C};
}

}  // namespace MascotStage

const VolumetricStageLayer::FloorShape& VolumetricStageLayer::floorShape(QPainter& painter, const MascotFrame& frame,
                                                                          const QString& theme, QPointF floor,
                                                                          double floorScale) const {
  const Decoration deco = decorationFor(theme);
  // The glow and the rings grow by floorScale times their radius per unit of lift, in painter
  // pixels: a lift rounded to steps that move them less than half a device pixel looks the same
  // and leaves a bobbing figure a few dozen floors to copy at most.
  const double deviceScale = std::max(std::abs(painter.deviceTransform().m11()), 1e-6);
  // One step moves the widest edge 0.45 device pixels: with a floorScale of 150, a radius of 0.94
  // and a device scale of 2, that is 0.45 / 282, about 0.0016. The 0.9 is the glow's radius, which
  // exceeds the default ring's 0.88.
  const double liftStep = 0.45 / (floorScale * std::max(deco.outer.radius, 0.9) * deviceScale);
  const double lift = std::round(frame.values.stageLift / liftStep) * liftStep;
  // Whatever changes the floor's look must be in this key, since it decides both whether the kept
  // shape is returned and which cached floor is used.
  QByteArray key = theme.toUtf8();
  RepeatDrawingCache::appendValues(key, {double(frame.fields.darkMode), frame.fields.yaw, frame.fields.pitch,
                                         frame.size.width(), frame.size.height(), lift});
  if (key == _floorShape.key) return _floorShape;
  FloorShape shape;
  shape.key = key;
  shape.glowRadius = 0.9 * floorScale * lift;
  shape.outerRing = UprightEllipse::ofFloorCircle(frame, deco.outer.radius * lift, kFloorY);
  shape.outerFill = floorPolygon(frame, deco.outer.radius * lift);
  // Without an inner ring this stays default-built, so every reader checks deco.inner first.
  if (deco.inner) shape.innerRing = UprightEllipse::ofFloorCircle(frame, deco.inner->radius * lift, kFloorY);
  // Half the pen past the ellipse, and its antialiased edge.
  auto ringBounds = [](const UprightEllipse& ring, double width) {
    const double a = ring.a + width / 2 + 2, b = ring.b + width / 2 + 2;
    return QRectF(ring.centre.x() - a, ring.centre.y() - b, 2 * a, 2 * b);
  };
  const double d = shape.glowRadius;
  // The glow's box is flattened by the same 0.34 as the ellipse paintFloor draws; the two must
  // change together or the cached picture would cut the glow off.
  shape.bounds = QRectF(floor.x() - d, floor.y() - 0.34 * d, 2 * d, 0.68 * d) |
                 ringBounds(shape.outerRing, deco.outer.width);
  if (deco.inner) shape.bounds |= ringBounds(shape.innerRing, deco.inner->width);
  _floorShape = std::move(shape);
  return _floorShape;
}

VolumetricStageLayer::HaloShape VolumetricStageLayer::haloShape(const MascotFrame& frame) {
  HaloShape halo;
  halo.theme = MascotStage::resolveActivePortalTheme(frame.fields.portalBg, frame.fields.state);
  // Leaving inputs empty is the sign that there is no halo, and the callers test that rather than
  // the radius.
  if (!frame.fields.darkMode || halo.theme == QLatin1String("none")) return halo;
  const ProjectedPt body = frame.project(Pose3D{}, 0, 0.92, 0);
  halo.centre = QPointF(body.x, body.y);
  halo.radius = 1.45 * body.scale;
  halo.rect = QRectF(halo.centre.x() - halo.radius, halo.centre.y() - halo.radius, 2 * halo.radius, 2 * halo.radius);
  halo.inputs = halo.theme.toUtf8();
  // The rectangle's sides are twice the radius, so its corner and the radius fix both place and
  // size.
  RepeatDrawingCache::appendValues(halo.inputs, {halo.rect.x(), halo.rect.y(), halo.radius});
  return halo;
}

QByteArray VolumetricStageLayer::haloInputs(const MascotFrame& frame) { return haloShape(frame).inputs; }

void VolumetricStageLayer::paintHalo(QPainter& painter, const MascotFrame& frame) const {
  const HaloShape halo = haloShape(frame);
  if (halo.inputs.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  paintHalo(painter, halo);
  painter.restore();
}

void VolumetricStageLayer::paintHalo(QPainter& painter, const HaloShape& halo) const {
  const MascotStage::Palette palette = MascotStage::paletteFor(halo.theme);
  _halo.draw(painter, halo.rect, halo.theme, [&](QPainter& inner) {
    inner.setRenderHint(QPainter::Antialiasing);
    QRadialGradient gradient(halo.centre, halo.radius);
    gradient.setColorAt(0.05, argb(palette.glowInner));
    // The outer stop is this same colour at zero alpha, so the halo fades out at the rim without
    // shifting its hue.
    gradient.setColorAt(0.55, argb(palette.glowMiddle));
    gradient.setColorAt(1.0, withAlpha(palette.glowMiddle, 0));
    inner.setPen(Qt::NoPen);
    inner.setBrush(gradient);
    inner.drawEllipse(halo.centre, halo.radius, halo.radius);
  });
}

void VolumetricStageLayer::paintFloor(QPainter& painter, const FloorShape& shape, const QString& theme,
                                      const MascotStage::Palette& palette, QPointF floor) const {
  const Decoration deco = decorationFor(theme);
  // Latin-1 turns each byte of the key into one character, so different keys stay different
  // whatever bytes the numbers add.
  _floor.draw(painter, shape.bounds, QString::fromLatin1(shape.key), [&](QPainter& p) {
    const double d = shape.glowRadius;
    QRadialGradient glow(floor, d);
    glow.setColorAt(0, argb(palette.glowInner));
    glow.setColorAt(1, withAlpha(palette.glowInner, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(floor, d, 0.34 * d);

    // Filled as a polygon of its corners: under the ring's half-clear pen, an edge moved out to the
    // ellipse would show through.
    if (deco.outer.fill) {
      p.setBrush(argb(*deco.outer.fill));
      p.drawPolygon(shape.outerFill);
    }
    // The strokes come after the fill, so the whole width of the pen lies over it.
    shape.outerRing.stroke(p, deco.outer.width, argb(deco.outer.stroke));
    if (deco.inner) shape.innerRing.stroke(p, deco.inner->width, argb(deco.inner->stroke));
  });
}

VolumetricStageLayer::ShadowShape VolumetricStageLayer::shadowShape(const MascotFrame& frame, QPointF floor) {
  // The shadow is blurred far more than its size moves in a step of a quarter of the blur, so a
  // bobbing figure keeps one or two blurred images.
  const double liftStep = kShadowSigma / 4 / std::max(0.36 * frame.size.width(), 1.0);
  ShadowShape shadow;
  // On a canvas 400 wide the step is 3 / 144, about 0.0208. A lift of 1.03 is 49.4 steps, rounds
  // to 49 and becomes 1.0208, which makes the shadow 147 wide instead of 148.3.
  shadow.lift = std::round(frame.values.stageLift / liftStep) * liftStep;
  shadow.width = 0.36 * frame.size.width() * shadow.lift;
  shadow.height = 0.056 * frame.size.height() * shadow.lift;
  // Three sigmas out a Gaussian blur has faded to almost nothing, so the edge of the image does
  // not show.
  const double margin = 3 * kShadowSigma;
  shadow.bounds = QRectF(floor.x() - shadow.width / 2 - margin, floor.y() - shadow.height / 2 - margin,
                         shadow.width + 2 * margin, shadow.height + 2 * margin);
  return shadow;
}

void VolumetricStageLayer::paint(QPainter& painter, const MascotFrame& frame) const {
  paintUnder(painter, frame);
  paintMoving(painter, frame);
  paintOver(painter, frame);
}

void VolumetricStageLayer::paintUnder(QPainter& painter, const MascotFrame& frame) const {
  const QString theme = MascotStage::resolveActivePortalTheme(frame.fields.portalBg, frame.fields.state);
  if (theme == QLatin1String("none")) return;
  const ProjectedPt floorPt = frame.project(Pose3D{}, 0, kFloorY, 0);
  const QPointF floor(floorPt.x, floorPt.y);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const MascotStage::Palette palette = MascotStage::paletteFor(theme);
  // This refers to the kept member, which the next floorShape call may overwrite, so it is used
  // only within this pass.
  const FloorShape& shape = floorShape(painter, frame, theme, floor, floorPt.scale);
  if (!_haloKeptBelow) {
    // The largest fill of the frame; it changes only with the theme, the size and the camera.
    const HaloShape halo = haloShape(frame);
    // The halo has to be painted before the floor, because the floor's copy depends on the pixels
    // already under it.
    if (!halo.inputs.isEmpty()) {
      _haloCopy.draw(painter, halo.rect, halo.inputs, [&](QPainter& p) { paintHalo(p, halo); },
                     RepeatDrawingCache::Footprint::ellipse);
    }
  }
  // The floor holds still between steps of the lift: what it makes of the pixels under it is
  // copied while those hold.
  _floorCopy.draw(painter, shape.bounds, shape.key, [&](QPainter& p) { paintFloor(p, shape, theme, palette, floor); });
  painter.restore();
}

void VolumetricStageLayer::paintMoving(QPainter& painter, const MascotFrame& frame) const {
  const QString theme = MascotStage::resolveActivePortalTheme(frame.fields.portalBg, frame.fields.state);
  if (theme == QLatin1String("none")) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  PiecesOut out(painter);
  movingPieces(out, frame, theme);
  painter.restore();
}

std::vector<QRectF> VolumetricStageLayer::movingPiecesBounds(const MascotFrame& frame) {
  std::vector<QRectF> bounds;
  const QString theme = MascotStage::resolveActivePortalTheme(frame.fields.portalBg, frame.fields.state);
  if (theme == QLatin1String("none")) return bounds;
  PiecesOut out(bounds);
  // Motes hidden in front of the figure add no box, so the number of boxes varies and an index
  // does not follow one piece from frame to frame.
  movingPieces(out, frame, theme);
  return bounds;
}

// The theme is not consulted here, so the contact shadow is drawn under "none" as well.
void VolumetricStageLayer::paintOver(QPainter& painter, const MascotFrame& frame) const {
  const ProjectedPt floorPt = frame.project(Pose3D{}, 0, kFloorY, 0);
  const QPointF floor(floorPt.x, floorPt.y);
  // Over the ornaments: its byte-a-pixel image blends for less than copying the pixels it leaves
  // would cost.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  paintContactShadow(painter, shadowShape(frame, floor), floor);
  painter.restore();
}

// The paint passes do not read compact themselves; leaving the moving pieces out of a compact view
// is up to the caller.
bool VolumetricStageLayer::hasMovingPieces(const MascotPainterFields& fields) {
  return !fields.compact && MascotStage::resolveActivePortalTheme(fields.portalBg, fields.state) != QLatin1String("none");
}

double VolumetricStageLayer::fastestPieceSpeed(const MascotPainterFields& fields) {
  if (!hasMovingPieces(fields)) return 0;
  // Model units a second at the largest lift, from the drawing's angles and radii: a mote
  // circles up to 0.44 rad/s at 1.41 while it rises 0.363; the orbs ride the rim fastest.
  const QString theme = MascotStage::resolveActivePortalTheme(fields.portalBg, fields.state);
  // Each case is the turning speed times the outermost radius from drawOrnaments. The ripples do
  // not turn: their radius grows by 0.68 in each cycle, at 0.48 cycles a second.
  const double ornament = [&] {
    switch (decorationFor(theme).ornament) {
      case Ornament::spokes: return theme == QLatin1String("machupicchu") ? 0.35 * 0.90 : 0.25 * 0.88;
      case Ornament::ripples: return 0.48 * 0.68;
      case Ornament::orbs: return 0.9 * 0.95;
      case Ornament::embers: return 0.6 * 0.78;
      case Ornament::beads: return 0.7 * 0.92;
      case Ornament::ticks: return 0.4 * 0.84;
    }
    return 0.0;
  }();
  const double mote = std::hypot(0.44 * 1.41, 0.22 * 1.65);
  constexpr double kLargestLift = 1.05;
  // The projection's largest scale near the floor's front, 1.26 / (3.68 - 0.95), in canvas
  // heights a model unit, with a tenth to spare.
  constexpr double kHeightsPerUnit = 1.1 * 1.26 / 2.73;
  // The lift applies to the ornament alone. The mote's 0.72 beats every ornament but the orbs,
  // whose 0.855 * 1.05 = 0.898 comes to about 0.46 canvas heights a second.
  return std::max(ornament * kLargestLift, mote) * kHeightsPerUnit;
}

void VolumetricStageLayer::paintContactShadow(QPainter& painter, const ShadowShape& shadow, QPointF floor) const {
  const double w = shadow.width, h = shadow.height, lift = shadow.lift;
  // Drawing around the origin keeps the floor's position out of the bounds and the key, so a
  // shadow that only moves can use the same blurred image.
  const QRectF bounds = shadow.bounds.translated(-floor);
  painter.save();
  painter.translate(floor);
  const QString key = QStringLiteral("shadow %1").arg(lift);
  _shadow.draw(painter, bounds, key, [&](QPainter& inner) {
    inner.setRenderHint(QPainter::Antialiasing);
    inner.setPen(Qt::NoPen);
    inner.setBrush(withAlpha(0xFF000000, 0.16 * lift));
    inner.drawEllipse(QPointF(0, 0), w / 2, h / 2);
  }, [](QImage& image, double scale) {
    // The image has scale times as many pixels as painter units: at a scale of 2 the sigma is 24,
    // and the blur looks equally wide.
    blurImage(image, kShadowSigma * scale);
    // Black but for its alpha: kept at a byte a pixel.
    image.convertTo(QImage::Format_Alpha8);
  });
  painter.restore();
}

// _floorShape stays, as it holds only geometry and its key is checked again before use.
void VolumetricStageLayer::dropKept() const {
  _shadow.clear();
  _halo.clear();
  _haloCopy = RepeatDrawingCache();
  _floorCopy = RepeatDrawingCache();
  _floor.clear();
}
