/*
 * Paints a pill with an icon and one line of text, sized from the same constants that place them.
 * setIcon() and setColors() store what paintEvent() reads and ask for a repaint; until setColors()
 * is called the chip is black on transparent. setInteractive() switches focus, cursor, hover and
 * mouse handling together.
 */
#include "widgets/common/ixa_chip.h"

#include <QPainter>

#include "theme/ixa_theme.h"

namespace {
constexpr int kHeight = 30;
constexpr int kPadding = 11;
constexpr int kIconSize = 15;
constexpr int kGap = 6;
}  // namespace

IxaChip::IxaChip(IxaIcon icon, const QString& text, QWidget* parent)
    : QAbstractButton(parent), _icon(icon), _colors{Qt::black, Qt::transparent, Qt::transparent} {
  setText(text);
  setFont(IxaTheme::font(12.5, QFont::DemiBold));
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  setInteractive(true);
}

void IxaChip::setIcon(IxaIcon icon) {
  _icon = icon;
  update();
}

void IxaChip::setColors(const Colors& colors) {
  _colors = colors;
  update();
}

void IxaChip::setInteractive(bool interactive) {
  setFocusPolicy(interactive ? Qt::StrongFocus : Qt::NoFocus);
  setCursor(interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // A chip that only informs lets clicks through to the widget beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents, !interactive);
  setAttribute(Qt::WA_Hover, interactive);
}

QSize IxaChip::sizeHint() const {
  // A text 60 pixels wide gives 22 + 15 + 6 + 60 + 1 = 104; at that width paintEvent() leaves it
  // 61, one more than it needs.
  return QSize(kPadding * 2 + kIconSize + kGap + fontMetrics().horizontalAdvance(text()) + 1, kHeight);
}

QSize IxaChip::minimumSizeHint() const { return QSize(kPadding * 2 + kIconSize, kHeight); }

void IxaChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a pixel in, the one-pixel border covers whole pixels and stays inside the widget.
  const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(_colors.border.alpha() > 0 ? QPen(_colors.border, 1) : Qt::NoPen);
  painter.setBrush(_colors.background);
  painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
  if (underMouse() || hasFocus()) {
    QColor veil = _colors.foreground;
    // Focus outweighs hover when both hold.
    veil.setAlpha(hasFocus() ? 40 : 22);
    painter.setPen(Qt::NoPen);
    painter.setBrush(veil);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
  }

  const int iconTop = (height() - kIconSize) / 2;
  painter.drawPixmap(kPadding, iconTop, IxaIcons::pixmap(_icon, _colors.foreground, kIconSize, devicePixelRatioF()));
  const QRect textRect(kPadding + kIconSize + kGap, 0, width() - kPadding * 2 - kIconSize - kGap, height());
  painter.setPen(_colors.foreground);
  painter.setFont(font());
  painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
}
