/*
 * Paints the payment badges that float around the figure, with five small orbiting dots beneath
 * them. BrandBadges decides, without drawing, which badges appear and with what shape, text and
 * font size; paint places them in fixed slots, and drawBadgeText adds the lettering over a cached
 * blurred shadow. All positions go through the figure's pose, so badges and dots move along with
 * it. Compact frames leave out the glows and draw the dots opaque.
 */
#include "mascot/brand_badges_layer.h"

#include "mascot/soft_glow.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <cmath>
#include <numbers>

namespace {

struct BadgeSlot {
  double x, y, z, sizeFactor;
};
// shownBadges returns at most three badges and paint indexes this table by their position, so the
// limit there and the number of slots must change together. The first slot is the largest.
constexpr BadgeSlot kSlots[] = {{-0.82, 1.44, 0.36, 0.132}, {0.8, 0.82, 0.36, 0.108}, {-0.78, 0.76, 0.34, 0.108}};

// Does not clamp, so alpha must lie between 0 and 1. argb_colour.h declares a global function with
// the same signature; including it here would make these calls ambiguous.
QColor withAlpha(quint32 argb, double alpha) {
  QColor c = QColor::fromRgba(argb);
  c.setAlphaF(float(alpha));
  return c;
}

// Text factors (up to two characters / longer) and font size bounds per shape.
struct TextRule {
  double shortFactor, longFactor, minSize, maxSize;
};
TextRule textRule(BadgeShape shape) {
  switch (shape) {
    case BadgeShape::walletBubble:
      return {0.64, 0.52, 8.5, 15};
    case BadgeShape::disc:
      return {0.66, 0.54, 8.5, 15};
    case BadgeShape::tag:
      break;
  }
  return {0.64, 0.48, 8, 14.5};
}

// A text shadow of blur radius 3, as a Gaussian sigma.
constexpr double kTextShadowSigma = 3 * 0.57735 + 0.5;

// The badge font at `fontSize` pixels, fraction kept: the point size that gives it on `device`.
QFont badgeFont(const QFont& base, double fontSize, const QPaintDevice* device) {
  QFont font = base;
  // 12 pixels at 96 dots per inch are 9 points. The lower bound of 0.5 keeps the point size above
  // zero, which setPointSizeF requires.
  font.setPointSizeF(std::max(fontSize, 0.5) * 72.0 / (device ? device->logicalDpiY() : 96));
  font.setWeight(QFont::Black);
  font.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
  return font;
}

}  // namespace

namespace BrandBadges {

// Keeps the first badge for each short text, ignoring case, and stops at three: "Yape", "YAPE",
// "Plin" give two. An empty list stays empty, and the first badge given is always the first shown.
QList<MascotBrandBadge> shownBadges(const QList<MascotBrandBadge>& badges) {
  QList<MascotBrandBadge> shown;
  QSet<QString> taken;
  for (const MascotBrandBadge& badge : badges) {
    if (shown.size() == 3) break;
    const QString key = badge.shortText.toUpper();
    if (taken.contains(key)) continue;
    taken.insert(key);
    shown.append(badge);
  }
  if (shown.size() == 1 && shown.front().shortText != QLatin1String("S/")) {
    const MascotBrandBadge& only = shown.front();
    // The added coin's id, such as "yape_coin", still begins with the brand, so shapeFor gives it
    // the brand's shape, while textFor compares the whole id and leaves its text as "S/". `only`
    // refers into the list and must not be read once append may have moved the storage.
    shown.append({only.id + QStringLiteral("_coin"), QStringLiteral("S/"), QStringLiteral("S/"), only.primaryArgb,
                  only.secondaryArgb});
  }
  return shown;
}

BadgeShape shapeFor(const MascotBrandBadge& badge) {
  const QString id = badge.id.toLower();
  if (id.startsWith(QLatin1String("yape"))) return BadgeShape::walletBubble;
  if (id.startsWith(QLatin1String("plin"))) return BadgeShape::disc;
  return BadgeShape::tag;
}

QString textFor(const MascotBrandBadge& badge) {
  const QString id = badge.id.toLower();
  if (id == QLatin1String("yape") || id == QLatin1String("plin")) return id;
  return badge.shortText;
}

double fontSizeFor(const MascotBrandBadge& badge, double h) {
  const TextRule rule = textRule(shapeFor(badge));
  // Measured on the text actually drawn. With h = 20, "S/" on a tag gets 12.8 and a longer text
  // 9.6; with h = 28, "S/" would get 17.92 and is held to 14.5.
  const double factor = textFor(badge).size() <= 2 ? rule.shortFactor : rule.longFactor;
  return std::clamp(h * factor, rule.minSize, rule.maxSize);
}

}  // namespace BrandBadges

void BrandBadgesLayer::paint(QPainter& painter, const MascotFrame& frame) const {
  const MascotPainterFields& f = frame.fields;
  if (f.badges.isEmpty()) return;
  const Pose3D& pose = frame.values.pose;
  const double tau = frame.values.animTime;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);

  const MascotBrandBadge& first = f.badges.front();
  for (int i = 0; i < 5; ++i) {
    // Five dots, 72 degrees apart, at three base heights: 0.76, 1.08 and 1.40. Reading the first
    // badge's colours is possible because paint has returned already for an empty list.
    const double theta = i * 2 * std::numbers::pi / 5 + 1.1 * tau;
    const ProjectedPt p = frame.project(pose, 0.86 * std::cos(theta),
                                        0.76 + 0.32 * (i % 3) + 0.09 * std::sin(1.3 * i + 2 * tau),
                                        0.14 + 0.52 * std::sin(theta));
    const double r = std::clamp(0.022 * p.scale, 2.2, 5.2);
    const quint32 colour = i % 2 == 1 ? first.primaryArgb : first.secondaryArgb;
    if (f.compact) {
      painter.setBrush(QColor::fromRgba(colour));
    } else {
      SoftGlow::fillBlurredEllipse(painter, {p.x, p.y}, 3.4 * r, 3.4 * r, withAlpha(colour, 0.24), 4);
      painter.setBrush(withAlpha(colour, 0.88));
    }
    painter.drawEllipse(QPointF(p.x, p.y), r, r);
  }

  const QList<MascotBrandBadge> shown = BrandBadges::shownBadges(f.badges);
  for (qsizetype k = 0; k < shown.size(); ++k) {
    const MascotBrandBadge& badge = shown[k];
    const BadgeSlot& slot = kSlots[k];
    // Multiplying k into each phase keeps the badges from bobbing in step.
    const ProjectedPt p = frame.project(pose, slot.x + 0.045 * std::cos(1.9 * k + 1.3 * tau),
                                        slot.y + 0.075 * std::sin(1.65 * k + 1.8 * tau),
                                        slot.z + 0.07 * std::sin(1.2 * k + 1.4 * tau));
    // The unit for every measure of the badge. A projection scale of 180 gives 23.76 in the first
    // slot and 19.44 in the others.
    const double h = std::clamp(p.scale * slot.sizeFactor, 14.0, 28.0);
    const QPointF c(p.x, p.y);
    const QColor primary = QColor::fromRgba(badge.primaryArgb), secondary = QColor::fromRgba(badge.secondaryArgb);
    if (!f.compact) SoftGlow::fillBlurredEllipse(painter, c, 2.44 * h, 2.44 * h, withAlpha(badge.primaryArgb, 0.32), 8);

    switch (BrandBadges::shapeFor(badge)) {
      case BadgeShape::walletBubble: {
        const QRectF square(c.x() - 0.96 * h, c.y() - 0.96 * h, 1.92 * h, 1.92 * h);
        QLinearGradient gradient(square.topLeft(), square.bottomRight());
        gradient.setColorAt(0, primary);
        gradient.setColorAt(1, QColor::fromRgba(0xFF561466));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        // The bubble's tail goes before the square, which covers its inner part; the tip shows
        // outside the rounded corner. The border comes after both, so the tail does not cut it.
        painter.drawPolygon(QPolygonF{{c.x() - 0.55 * h, c.y() + 0.7 * h},
                                      {c.x() - 0.9 * h, c.y() + h},
                                      {c.x() - 0.2 * h, c.y() + 0.86 * h}});
        painter.drawRoundedRect(square, 0.56 * h, 0.56 * h);
        painter.setPen(QPen(secondary, 1.9));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(square, 0.56 * h, 0.56 * h);
        const QPointF plus(c.x() + 0.66 * h, c.y() - 0.66 * h);
        painter.setPen(QPen(QColor::fromRgba(0xFF00C9B7), 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(plus - QPointF(0.18 * h, 0), plus + QPointF(0.18 * h, 0));
        painter.drawLine(plus - QPointF(0, 0.18 * h), plus + QPointF(0, 0.18 * h));
        break;
      }
      case BadgeShape::disc: {
        // The gradient runs between the corners of the box around the disc, so the disc itself
        // shows only about 15 to 85 percent of it.
        QLinearGradient gradient(c - QPointF(h, h), c + QPointF(h, h));
        gradient.setColorAt(0, primary);
        gradient.setColorAt(1, QColor::fromRgba(0xFF0077B6));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(c, h, h);
        painter.setPen(QPen(QColor(255, 255, 255, int(std::lround(0.85 * 255))), 1.8));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(c, h, h);
        break;
      }
      case BadgeShape::tag: {
        const QRectF box(c.x() - 0.975 * h, c.y() - 0.9 * h, 1.95 * h, 1.8 * h);
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, primary);
        // The far corner gets 72 percent of each channel, 200 becoming 144, with the alpha
        // unchanged.
        auto darker = [](int v) { return int(std::lround(v * 0.72)); };
        gradient.setColorAt(1, QColor(darker(primary.red()), darker(primary.green()), darker(primary.blue()),
                                      primary.alpha()));
        painter.setPen(QPen(secondary, 1.8));
        painter.setBrush(gradient);
        painter.drawRoundedRect(box, 0.5 * h, 0.5 * h);
        break;
      }
    }
    drawBadgeText(painter, BrandBadges::textFor(badge), c, BrandBadges::fontSizeFor(badge, h));
    painter.setPen(Qt::NoPen);
  }
  painter.restore();
}

void BrandBadgesLayer::drawBadgeText(QPainter& painter, const QString& text, QPointF centre, double fontSize) const {
  // The blurred shadow is kept per text and quarter pixel of size, centred on a whole device pixel
  // one pixel below the text: moving badges reuse it instead of blurring it anew every frame.
  const double shadowSize = std::round(fontSize * 4) / 4;
  const QTransform toDevice = painter.deviceTransform();
  const QPointF onDevice = toDevice.map(centre + QPointF(0, 1));
  // Rounds in device pixels and maps back, so a kept shadow lands on the pixel grid under any
  // scaling of the painter.
  const QPointF shadowCentre = toDevice.inverted().map(QPointF(std::round(onDevice.x()), std::round(onDevice.y())));
  painter.save();
  painter.translate(shadowCentre);
  const QFont shadowFont = badgeFont(painter.font(), shadowSize, painter.device());
  const QSizeF shadowBox(QFontMetricsF(shadowFont).horizontalAdvance(text), QFontMetricsF(shadowFont).height());
  const double margin = 3 * kTextShadowSigma;
  // Centred on the origin, which the translation has put at shadowCentre: the kept picture does
  // not depend on where the badge is. The margin of three sigmas, about 6.7, leaves room for the
  // blur to fade out.
  const QRectF shadowText(-shadowBox.width() / 2, -shadowBox.height() / 2, shadowBox.width(), shadowBox.height());
  _textShadows.draw(
      painter, shadowText.adjusted(-margin, -margin, margin, margin), text + QLatin1Char(' ') + QString::number(shadowSize),
      [&](QPainter& inner) {
        // The point size is worked out again for the inner device, whose resolution may differ
        // from the painter's.
        inner.setFont(badgeFont(painter.font(), shadowSize, inner.device()));
        inner.setPen(QColor(0, 0, 0, 0x61));
        inner.drawText(shadowText, Qt::AlignCenter, text);
      },
      [](QImage& image, double scale) { blurImage(image, kTextShadowSigma * scale); });
  painter.restore();

  // The lettering uses the exact size, at most an eighth of a pixel from the shadow's.
  // painter.font() may be the previous badge's font, but badgeFont sets size, weight and spacing
  // outright, so nothing accumulates.
  const QFont font = badgeFont(painter.font(), fontSize, painter.device());
  const QFontMetricsF metrics(font);
  const QSizeF box(metrics.horizontalAdvance(text), metrics.height());
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRectF(centre - QPointF(box.width() / 2, box.height() / 2), box), Qt::AlignCenter, text);
}
