/*
 * Paints a group's pill from positions worked out once. The constructor measures the lock, emoji,
 * name and marks from left to right, stores them as pieces with their left edges, and fixes the
 * widget's size from the same sums. paintEvent then draws without measuring, and resizeEvent puts
 * the more button and the badge into the room left for them. Measuring and painting share
 * pieceFont, so a piece has to be drawn in the weight it was measured in. The 5 and kBadgeRoom
 * margins recur in all three methods and change together.
 */
#include "widgets/team/team_group_pill.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

#include "core/text_bound.h"
#include "widgets/common/text_box.h"
#include "theme/ixa_theme.h"

namespace {

constexpr double kTextSize = 12;
constexpr int kLeftRoom = 24;
constexpr int kGap = 5;
// The group's emoji mark is one picture, which a family with skin tones draws from eight code
// points, each counted by what a picture costs.
constexpr int kMarkWidth = 800;

// Both fonts are made at the first call and kept. The split at 800 is the one advanceOf files its
// widths under; moving one without the other would hand out widths of the wrong font.
const QFont& pieceFont(int weight) {
  static const QFont plain = IxaTheme::font(kTextSize, 600);
  static const QFont heavy = IxaTheme::font(kTextSize, 800);
  return weight >= 800 ? heavy : plain;
}

// How wide a piece is drawn. Emoji and marks repeat from pill to pill and each measure of a colour
// emoji decodes its picture, so their widths are kept; names are measured as they come.
double advanceOf(const QString& text, int weight, bool repeats) {
  if (!repeats) return QFontMetricsF(pieceFont(weight)).horizontalAdvance(text);
  static QHash<QString, double> kept[2];
  QHash<QString, double>& widths = kept[weight >= 800 ? 1 : 0];
  if (const auto found = widths.constFind(text); found != widths.constEnd()) return *found;
  // Emoji come from the server: the kept widths stay few whatever it sends.
  if (widths.size() >= 256) widths.clear();
  return *widths.insert(text, QFontMetricsF(pieceFont(weight)).horizontalAdvance(text));
}

// What one line of `width` pixels shows of an outside text. The bounded start is cut by the font's
// narrowest glyph, so it may still run far wider: what it kept is elided to the width.
QString shownIn(const QString& text, int weight, int width) {
  const QString start = TextBound::shownStart(text, TextBox::of(pieceFont(weight), width, 1));
  return QFontMetricsF(pieceFont(weight)).elidedText(start, Qt::ElideRight, width);
}

// The three dots that open a group's options, painted without a style sheet.
class MoreButton : public QPushButton {
 public:
  MoreButton(const QColor& color, QWidget* parent) : QPushButton(parent), _color(color) {
    setFont(IxaTheme::font(13, 600));
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setFixedSize(int(std::ceil(advanceOf(QStringLiteral("⋮"), 600, true))) + 10, QFontMetrics(font()).height());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(_color);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("⋮"));
  }

 private:
  QColor _color;
};

QColor withAlpha(const QColor& color, double alpha) {
  QColor result = color;
  result.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
  return result;
}

// A soft glow around `area`: rings of falling opacity, cheap enough for a strip of pills.
void paintHalo(QPainter& painter, const QPainterPath& area, const QColor& color, double opacity, double blur) {
  painter.save();
  painter.setBrush(Qt::NoBrush);
  const int rings = std::max(2, int(blur));
  // From the widest stroke to the narrowest. A pen straddles the path, so a width of ring * 2
  // reaches ring pixels to either side. With blur 8 the outermost ring is 16 wide at 1/18 of the
  // opacity and the innermost 2 wide at 4/9; near the outline they overlap and add up.
  for (int ring = rings; ring >= 1; --ring) {
    painter.setPen(QPen(withAlpha(color, opacity * (1.0 - double(ring) / (rings + 1)) * 0.5), ring * 2.0));
    painter.drawPath(area);
  }
  painter.restore();
}

}  // namespace

// The branches give background, border and text in that order, as Colors is filled by position.
// Gold and emerald keep their own hues whatever the group's colour, and cyber keeps its dark
// ground in either theme.
TeamGroupPill::Colors TeamGroupPill::colorsFor(const QString& style, bool selected, const QColor& pill, const TeamPalette& p) {
  const QColor gold(0xF5, 0x9E, 0x0B), emerald(0x2A, 0x9D, 0x5C);
  if (style == QLatin1String("gold"))
    return {selected ? withAlpha(gold, 0.22) : (p.dark ? QColor(0x23, 0x1D, 0x10) : QColor(0xFF, 0xFB, 0xEB)),
            selected ? QColor(0xFB, 0xBF, 0x24) : withAlpha(gold, 0.55), p.dark ? QColor(0xFD, 0xE6, 0x8A) : QColor(0xB4, 0x53, 0x09)};
  if (style == QLatin1String("cyber"))
    return {QColor(0x0F, 0x17, 0x2A), selected ? pill : withAlpha(pill, 0.55), selected ? pill : QColor(Qt::white)};
  if (style == QLatin1String("emerald"))
    return {withAlpha(emerald, selected ? 0.22 : 0.10), selected ? emerald : withAlpha(emerald, 0.45),
            p.dark ? QColor(0x6E, 0xE7, 0xB7) : QColor(0x04, 0x78, 0x57)};
  if (style == QLatin1String("glass"))
    return {selected ? withAlpha(pill, 0.20) : (p.dark ? withAlpha(Qt::white, 0.08) : QColor(Qt::white)),
            selected ? pill : withAlpha(pill, 0.38), selected ? pill : p.text};
  if (style == QLatin1String("minimal"))
    return {selected ? withAlpha(pill, 0.12) : QColor(Qt::transparent), selected ? pill : p.border, selected ? pill : p.text};
  // An empty or unknown style ends here. The neon test in paintEvent names the same five styles
  // and has to follow when one is added above.
  return {selected ? withAlpha(pill, 0.16) : p.panel, selected ? pill : p.border, selected ? pill : p.text};
}

QString TeamGroupPill::badgeText(int unread) { return unread > 9 ? QStringLiteral("9+") : QString::number(unread); }

TeamGroupPill::TeamGroupPill(const TeamGroupPillLook& look, const TeamPalette& palette, std::function<void()> onTap,
                             std::function<void()> onOptions, QWidget* parent)
    : QWidget(parent), _look(look), _colors(colorsFor(look.nameStyle, look.selected, look.color, palette)) {
  setObjectName(QStringLiteral("teamGroupPill_") + QString::number(look.id));
  double left = kLeftRoom;
  // Records the piece at the current left, then moves left past it: a piece 30 wide at 24 puts the
  // next one at 59.
  const auto add = [&](const QString& text, const QColor& color, int weight, bool repeats) {
    _pieces.append({text, color, weight, left});
    left += advanceOf(text, weight, repeats) + kGap;
  };
  if (look.locked) add(QStringLiteral("🔒"), look.selected ? _colors.text : QColor(0xF5, 0x9E, 0x0B), 600, true);
  if (!look.emoji.isEmpty()) add(shownIn(look.emoji, 600, kMarkWidth), _colors.text, 600, true);
  // The weight goes into the cut, the measure and the piece alike; heavy letters in a place
  // measured for plain ones would run into the next mark.
  const int nameWeight = look.selected ? 800 : 600;
  add(shownIn(look.name, nameWeight, kShownNameWidth), _colors.text, nameWeight, false);
  if (look.automatic) add(QStringLiteral("⚡"), look.color, 600, true);
  if (look.company) add(QStringLiteral("🏢"), _colors.text, 600, true);
  auto* more = new MoreButton(_colors.text, this);
  more->setObjectName(QStringLiteral("ixa_team_pill_more_") + QString::number(look.id));
  // Copies onOptions, which the last line of the constructor moves away.
  if (onOptions) connect(more, &QPushButton::clicked, more, [onOptions] { onOptions(); });
  _more = more;
  const int textHeight = int(std::ceil(QFontMetricsF(pieceFont(600)).height()));
  const int rowHeight = std::max(textHeight, more->height());
  // left already holds the gap after the last piece. A row 18 high gives 5 + 7 + 18 + 5 = 35, and
  // paintEvent takes the same 17 off again to find its text row.
  _size = QSize(int(std::ceil(left)) + more->width() + 4 + kBadgeRoom, 5 + kBadgeRoom + rowHeight + 5);
  if (look.unread > 0) {
    QLabel* badge = TeamUi::label(badgeText(look.unread), Qt::white, 9.5, 800);
    badge->setObjectName(QStringLiteral("teamPillBadge"));
    badge->setParent(this);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("color:white;background:#EF4444;border-radius:8px;border:1.5px solid %1;padding:0 3px;")
                             .arg(TeamUi::css(palette.page)));
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Comes after the style sheet, whose padding and border count in the size. At the least width
    // of 16 the 8 pixel radius makes the badge a circle.
    badge->adjustSize();
    badge->resize(std::max(16, badge->width()), 16);
  }
  setFixedSize(_size);
  TeamUi::onClick(this, std::move(onTap));
  TeamUi::onLongPress(this, std::move(onOptions));
}

// Leaves kBadgeRoom free at the top and right. The 0.75 is half the 1.5 border of a selected pill,
// which would otherwise be cut at the widget's edge. A 200 by 35 widget gives a pill from (0.75,
// 7.75) to (192.25, 34.25).
QRectF TeamGroupPill::_pillRect() const {
  return QRectF(rect()).adjusted(0.75, kBadgeRoom + 0.75, -kBadgeRoom - 0.75, -0.75);
}

void TeamGroupPill::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF pill = _pillRect();
  QPainterPath outline;
  outline.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
  const bool neon = _look.nameStyle != QLatin1String("gold") && _look.nameStyle != QLatin1String("cyber") &&
                    _look.nameStyle != QLatin1String("emerald") && _look.nameStyle != QLatin1String("glass") &&
                    _look.nameStyle != QLatin1String("minimal");
  if (neon && _look.selected) paintHalo(painter, outline, _look.color, std::clamp(0.28 * _look.glow, 0.08, 0.55), 8);
  painter.setPen(QPen(_colors.border, _look.selected ? 1.5 : 1.0));
  painter.setBrush(_colors.background);
  painter.drawPath(outline);
  // The dot and its halo.
  const QPointF dot(pill.left() + 13, pill.center().y());
  // At the default glow of 1.15 the blur is 4.6 and the halo's radius 8.1; below a glow of 0.5 or
  // above 2 the clamp holds the blur at 2 or 8.
  const double blur = std::clamp(4 * _look.glow, 2.0, 8.0);
  QRadialGradient halo(dot, 3.5 + blur);
  halo.setColorAt(0.0, withAlpha(_look.color, std::clamp(0.65 * _look.glow, 0.2, 1.0)));
  halo.setColorAt(1.0, withAlpha(_look.color, 0.0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(halo);
  painter.drawEllipse(dot, 3.5 + blur, 3.5 + blur);
  painter.setBrush(_look.color);
  painter.drawEllipse(dot, 3.5, 3.5);
  // The texts on the row between the badge's room above and the bottom margin.
  const QRectF row(0, 5 + kBadgeRoom, width(), height() - 10 - kBadgeRoom);
  for (const Piece& piece : _pieces) {
    painter.setFont(pieceFont(piece.weight));
    painter.setPen(piece.color);
    painter.drawText(QRectF(piece.left, row.top(), row.width() - piece.left, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     piece.text);
  }
}

void TeamGroupPill::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // x undoes the width sum of the constructor and comes out at ceil(left), right after the last
  // piece's gap; y centres the button in the text row.
  _more->move(width() - kBadgeRoom - 4 - _more->width(), 5 + kBadgeRoom + (height() - 10 - kBadgeRoom - _more->height()) / 2);
  // Over the pill's top right corner.
  if (auto* badge = findChild<QLabel*>(QStringLiteral("teamPillBadge"))) {
    const QRectF pill = _pillRect();
    // In a 200 by 35 widget a badge 16 wide gets x = 192 - 8 - 2 = 182 and y = 7 - 8 + 1 = 0,
    // inside the room kept for it.
    badge->move(int(pill.right()) - badge->width() / 2 - 2, int(pill.top()) - badge->height() / 2 + 1);
    badge->raise();
  }
}
