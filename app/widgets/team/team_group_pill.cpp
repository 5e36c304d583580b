#include "widgets/team/team_group_pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <algorithm>

#include "theme/ixa_theme.h"

namespace {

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
  for (int ring = rings; ring >= 1; --ring) {
    painter.setPen(QPen(withAlpha(color, opacity * (1.0 - double(ring) / (rings + 1)) * 0.5), ring * 2.0));
    painter.drawPath(area);
  }
  painter.restore();
}

}  // namespace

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
  return {selected ? withAlpha(pill, 0.16) : p.panel, selected ? pill : p.border, selected ? pill : p.text};
}

QString TeamGroupPill::badgeText(int unread) { return unread > 9 ? QStringLiteral("9+") : QString::number(unread); }

TeamGroupPill::TeamGroupPill(const TeamGroupPillLook& look, const TeamPalette& palette, std::function<void()> onTap,
                             std::function<void()> onOptions, QWidget* parent)
    : QWidget(parent), _look(look), _colors(colorsFor(look.nameStyle, look.selected, look.color, palette)) {
  setObjectName(QStringLiteral("teamGroupPill_") + QString::number(look.id));
  auto* row = new QHBoxLayout(this);
  // Left: room for the dot; top and right: room for the badge.
  row->setContentsMargins(24, 5 + kBadgeRoom, 4 + kBadgeRoom, 5);
  row->setSpacing(5);
  const auto add = [&](const QString& text, const QColor& color, int weight) {
    QLabel* label = TeamUi::label(text, color, 12, weight);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label);
    return label;
  };
  if (look.locked) add(QStringLiteral("🔒"), look.selected ? _colors.text : QColor(0xF5, 0x9E, 0x0B), 600)->setObjectName(QStringLiteral("teamPillLock"));
  if (!look.emoji.isEmpty()) add(look.emoji, _colors.text, 600);
  add(look.name, _colors.text, look.selected ? 800 : 600)->setObjectName(QStringLiteral("teamPillName"));
  if (look.automatic) add(QStringLiteral("⚡"), look.color, 600);
  if (look.company) add(QStringLiteral("🏢"), _colors.text, 600);
  QPushButton* more = TeamUi::pill(QStringLiteral("⋮"), _colors.text, QColor(Qt::transparent), QColor(Qt::transparent), onOptions, 13);
  more->setObjectName(QStringLiteral("ixa_team_pill_more_") + QString::number(look.id));
  more->setStyleSheet(more->styleSheet() + QStringLiteral("QPushButton{padding:0 4px;}"));
  row->addWidget(more);
  if (look.unread > 0) {
    QLabel* badge = TeamUi::label(badgeText(look.unread), Qt::white, 9.5, 800);
    badge->setObjectName(QStringLiteral("teamPillBadge"));
    badge->setParent(this);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("color:white;background:#EF4444;border-radius:8px;border:1.5px solid %1;padding:0 3px;")
                             .arg(TeamUi::css(palette.page)));
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    badge->adjustSize();
    badge->resize(std::max(16, badge->width()), 16);
  }
  TeamUi::onClick(this, std::move(onTap));
  TeamUi::onLongPress(this, std::move(onOptions));
}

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
  const double blur = std::clamp(4 * _look.glow, 2.0, 8.0);
  QRadialGradient halo(dot, 3.5 + blur);
  halo.setColorAt(0.0, withAlpha(_look.color, std::clamp(0.65 * _look.glow, 0.2, 1.0)));
  halo.setColorAt(1.0, withAlpha(_look.color, 0.0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(halo);
  painter.drawEllipse(dot, 3.5 + blur, 3.5 + blur);
  painter.setBrush(_look.color);
  painter.drawEllipse(dot, 3.5, 3.5);
}

void TeamGroupPill::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Over the pill's top right corner.
  if (auto* badge = findChild<QLabel*>(QStringLiteral("teamPillBadge"))) {
    const QRectF pill = _pillRect();
    badge->move(int(pill.right()) - badge->width() / 2 - 2, int(pill.top()) - badge->height() / 2 + 1);
    badge->raise();
  }
}
