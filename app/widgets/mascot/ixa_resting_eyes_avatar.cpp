/*
 * A timer samples a free-running clock, turns its place in the loop into one frame value and asks
 * for a repaint when that value differs enough from the one shown. Painting reads the kept frame
 * for the leaf and eyes, while the badge on top is drawn straight from the persona id and colour.
 * The timer runs between show and hide; the clock keeps counting while hidden, so the loop resumes
 * where it would have been.
 */
#include "widgets/mascot/ixa_resting_eyes_avatar.h"

#include "mascot/soft_glow.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr int kFrameMs = 16;
// The badge sits this far past the square's right and bottom edges.
constexpr double kBadgeOverhang = 2;
constexpr double kRingWidth = 1.2;
// A shadow of blur radius 5, as a Gaussian sigma.
constexpr double kBadgeShadowSigma = 5 * 0.57735 + 0.5;

// Replaces the alpha, whatever the colour carried before.
QColor faded(QColor c, double alpha) {
  c.setAlphaF(float(alpha));
  return c;
}

// Rounded line glyphs in a square box: a receipt, a storage box, banknotes, a padlock with a clock,
// and sparkles for every other persona.
void drawRoleGlyph(QPainter& painter, const QRectF& box, const QString& personaId, const QColor& colour) {
  // Both axes scale by the width, so the box must be square; coordinates below are fractions of
  // it.
  const double u = box.width();
  auto at = [&](double x, double y) { return QPointF(box.left() + x * u, box.top() + y * u); };
  // Below a box of 10 units the pen stops thinning at 0.9, so small badges keep visible lines.
  painter.setPen(QPen(colour, std::max(0.9, 0.09 * u), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  QPainterPath path;
  if (personaId == QLatin1String("billing")) {
    path.moveTo(at(0.22, 0.06));
    path.lineTo(at(0.78, 0.06));
    path.lineTo(at(0.78, 0.94));
    // Four teeth 0.14 wide run leftwards from 0.78 and end at 0.22, right under the starting
    // corner, so closing the path draws the straight left side.
    for (int k = 0; k < 4; ++k) {
      path.lineTo(at(0.78 - 0.07 - 0.14 * k, 0.86));
      path.lineTo(at(0.78 - 0.14 * (k + 1), 0.94));
    }
    path.closeSubpath();
    for (double y : {0.3, 0.48, 0.66}) {
      path.moveTo(at(0.36, y));
      path.lineTo(at(0.64, y));
    }
  } else if (personaId == QLatin1String("purchases")) {
    path.addRect(QRectF(at(0.14, 0.34), at(0.86, 0.9)));
    path.addRect(QRectF(at(0.06, 0.14), at(0.94, 0.34)));
    path.moveTo(at(0.4, 0.52));
    path.lineTo(at(0.6, 0.52));
  } else if (personaId == QLatin1String("collections")) {
    path.addRoundedRect(QRectF(at(0.04, 0.28), at(0.84, 0.76)), 0.06 * u, 0.06 * u);
    path.addEllipse(at(0.44, 0.52), 0.11 * u, 0.11 * u);
    path.moveTo(at(0.2, 0.86));
    path.lineTo(at(0.96, 0.86));
    path.lineTo(at(0.96, 0.4));
  } else if (personaId == QLatin1String("cashier")) {
    path.addRoundedRect(QRectF(at(0.08, 0.44), at(0.66, 0.92)), 0.06 * u, 0.06 * u);
    path.moveTo(at(0.18, 0.44));
    path.lineTo(at(0.18, 0.3));
    // The sweep is negative, so the shackle goes clockwise from its left end over the top; a
    // positive one would bulge down into the body.
    path.arcTo(QRectF(at(0.18, 0.08), at(0.56, 0.46)), 180, -180);
    path.lineTo(at(0.56, 0.44));
    path.addEllipse(at(0.74, 0.7), 0.22 * u, 0.22 * u);
    path.moveTo(at(0.74, 0.58));
    path.lineTo(at(0.74, 0.7));
    path.lineTo(at(0.84, 0.76));
  } else {
    // Every curve has the star's centre as its control point, which pulls the sides inward between
    // the four tips.
    auto star = [&](QPointF c, double r) {
      path.moveTo(c.x(), c.y() - r);
      path.quadTo(c, QPointF(c.x() + r, c.y()));
      path.quadTo(c, QPointF(c.x(), c.y() + r));
      path.quadTo(c, QPointF(c.x() - r, c.y()));
      path.quadTo(c, QPointF(c.x(), c.y() - r));
      path.closeSubpath();
    };
    star(at(0.42, 0.56), 0.38 * u);
    star(at(0.8, 0.2), 0.16 * u);
    // Only the sparkles are filled; the other glyphs keep the empty brush and stay outlines.
    painter.setBrush(colour);
  }
  painter.drawPath(path);
}

}  // namespace

IxaRestingEyesAvatar::IxaRestingEyesAvatar(const QColor& color, double size, const QString& personaId,
                                           double brightness, const QString& expression, bool showGlow,
                                           QWidget* parent)
    : QWidget(parent),
      _color(color),
      _size(size),
      _personaId(personaId),
      _brightness(brightness),
      _expression(expression),
      _showGlow(showGlow),
      _phaseOffset(phaseOffsetFor(personaId)) {
  setAttribute(Qt::WA_TranslucentBackground);
  // Rounded up so the overhanging badge fits: a size of 40.5 gives a side of 43.
  const int side = int(std::ceil(size + kBadgeOverhang));
  setFixedSize(side, side);
  _ticker.setInterval(kFrameMs);
  connect(&_ticker, &QTimer::timeout, this, &IxaRestingEyesAvatar::tick);
  // Must run before the first tick, which reads the elapsed time.
  _clock.start();
  // A paint may come before the first tick, and that tick needs a frame to compare with.
  _shown = painterAt(0);
}

quint32 IxaRestingEyesAvatar::stableTextHash(const QString& text) {
  // FNV-1a over the UTF-16 units.
  quint32 hash = 2166136261u;
  for (const QChar unit : text) {
    // Xor comes before the multiplication, which wraps modulo 2^32; another order or a wider type
    // would change every avatar's phase.
    hash ^= unit.unicode();
    hash *= 16777619u;
  }
  return hash;
}

double IxaRestingEyesAvatar::phaseOffsetFor(const QString& personaId) {
  // A remainder of 25 gives a quarter turn. There are 100 possible phases, so different ids can
  // share one.
  return double(stableTextHash(personaId) % 100) / 100.0 * kTwoPi;
}

double IxaRestingEyesAvatar::blinkAmount(double cycle, double phaseOffset) {
  // The offset is turned back from radians into a fraction of the loop. A negative sum keeps its
  // sign in fmod and is moved up by one.
  double m = std::fmod(cycle + phaseOffset / kTwoPi, 1.0);
  if (m < 0) m += 1;
  if (m <= 0.88 || m >= 0.96) return 0;
  // Half a sine wave over 0.08 of the loop, about 336 ms: 0 at 0.88, about 0.71 at 0.90, fully
  // shut at 0.92.
  return std::clamp(std::sin(std::numbers::pi * (m - 0.88) / 0.08), 0.0, 1.0);
}

IxaShieldLeafEyesPainter IxaRestingEyesAvatar::painterAt(double cycle) const {
  // Brightness swings between 0.63 and 1.07 of its setting, twice per loop. The blink gets the
  // plain cycle because it adds the offset itself.
  const double phi = kTwoPi * cycle + _phaseOffset;
  return IxaShieldLeafEyesPainter{_color,
                                  _brightness * (0.85 + 0.22 * std::sin(2 * phi)),
                                  _expression,
                                  phi,
                                  std::clamp(0.68 * std::sin(phi) + 0.32 * std::sin(phi / 2), -1.0, 1.0),
                                  0.25 * std::cos(phi / 2),
                                  blinkAmount(cycle, _phaseOffset),
                                  _showGlow};
}

void IxaRestingEyesAvatar::setPersonaId(const QString& personaId) {
  _personaId = personaId;
  // The badge is not part of the frame that tick compares, so a new id has to ask for its own
  // repaint.
  update();
}

void IxaRestingEyesAvatar::setColor(const QColor& color) { _color = color; }
void IxaRestingEyesAvatar::setBrightness(double brightness) { _brightness = brightness; }
void IxaRestingEyesAvatar::setExpression(const QString& expression) { _expression = expression; }
void IxaRestingEyesAvatar::setShowGlow(bool showGlow) { _showGlow = showGlow; }

QSize IxaRestingEyesAvatar::sizeHint() const { return size(); }

double IxaRestingEyesAvatar::cycle() const {
  // Takes the remainder in whole milliseconds, then divides as double: 5250 ms gives 1050 / 4200 =
  // 0.25. The result stays below 1.
  return double(_clock.elapsed() % kCycleMs) / kCycleMs;
}

void IxaRestingEyesAvatar::tick() {
  const IxaShieldLeafEyesPainter next = painterAt(cycle());
  if (next.shouldRepaint(_shown)) {
    // Stored before the repaint is asked for, since paintEvent draws this frame and does not
    // sample the clock.
    _shown = next;
    update();
  }
}

void IxaRestingEyesAvatar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  _ticker.start();
}

void IxaRestingEyesAvatar::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  _ticker.stop();
}

void IxaRestingEyesAvatar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.save();
  // Bobs the leaf by up to 2.2% of its size either way; the restore below keeps the badge still.
  painter.translate(0, 0.022 * _size * std::sin(_shown.phase));
  _shown.paint(painter, QSizeF(_size, _size));
  painter.restore();
  paintBadge(painter);
}

void IxaRestingEyesAvatar::paintBadge(QPainter& painter) const {
  const double icon = 0.24 * _size;
  // Icon, padding and ring on both sides: a size of 50 gives 12 + 6 + 2.4 = 20.4.
  const double diameter = icon + 2 * 0.06 * _size + 2 * kRingWidth;
  const double right = _size + kBadgeOverhang, bottom = _size + kBadgeOverhang;
  const QPointF centre(right - diameter / 2, bottom - diameter / 2);
  // Drawn first, so the opaque disc covers the middle and only the blurred rim shows.
  SoftGlow::fillBlurredEllipse(painter, centre, diameter, diameter, faded(_color, 0.45), kBadgeShadowSigma);
  painter.setPen(QPen(faded(_color, 0.9), kRingWidth));
  painter.setBrush(QColor::fromRgba(0xFF0F172A));
  // The pen straddles the circle, so the radius gives up half the ring width and the outer edge
  // lands exactly on the diameter.
  const double r = (diameter - kRingWidth) / 2;
  painter.drawEllipse(centre, r, r);
  drawRoleGlyph(painter, QRectF(centre.x() - icon / 2, centre.y() - icon / 2, icon, icon), _personaId, _color);
}
