/*
 * Draws the response panel's small building blocks and builds its chips, close control and
 * sideways strips from them. Boxes and tap targets hold a copy of a Look and hand it to one shared
 * paint routine, so a fill, border or shadow comes out alike in both. Text is cut to lines through
 * a cache keyed by width, which both the height calculation and the painting read, so they agree
 * on the number of lines.
 */
#include "widgets/panel/panel_widgets.h"

#include "core/text_bound.h"
#include "widgets/common/text_box.h"
#include "theme/ixa_theme.h"
#include "widgets/common/elided_lines.h"
#include "widgets/common/fresh_control_guard.h"
#include "widgets/common/sideways_scroll_area.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

PanelColors PanelColors::forMode(bool dark) {
  PanelColors colors;
  colors.dark = dark;
  colors.primary = dark ? QColor(Qt::white) : QColor(0x181A1C);
  colors.secondary = dark ? alpha(Qt::white, 0.7) : QColor(0x757D8A);
  colors.surface = dark ? QColor(0x2A2D31) : QColor(0xF8FAFC);
  colors.ground = dark ? QColor(0x181A1C) : QColor(Qt::white);
  return colors;
}

QColor PanelColors::alpha(QColor color, double opacity) {
  // The opacity replaces the colour's own alpha and does not multiply it: a half-clear colour
  // given 0.7 comes out at 0.7, and 1.4 counts as 1.0.
  color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
  return color;
}

QFont panelFont(double size, int weight, double letterSpacing) { return IxaTheme::font(size, weight, letterSpacing); }

namespace {

void paintLook(QPainter& painter, const QRectF& area, const PanelBox::Look& look) {
  painter.setRenderHint(QPainter::Antialiasing);
  const bool hasBorder = look.border.isValid() && look.border.alpha() > 0;
  // Qt centres a stroke on the outline, so half the border's width comes off each side: a 1.0
  // border moves the box in by 0.5 and its outer edge lands on the area's edge.
  const double inset = hasBorder ? look.borderWidth / 2 : 0;
  const QRectF box = area.adjusted(inset, inset, -inset, -inset);
  if (look.shadow.isValid() && look.shadow.alpha() > 0) {
    // A cheap soft shadow: a few widening translucent outlines under the box.
    for (int i = 3; i >= 1; --i) {
      // A shadow alpha of 0.4 gives pens 6, 4 and 2 wide at alpha 0.1, 0.13 and 0.2, so the shade
      // gathers towards the box edge. The fill is painted afterwards, over the inner half of the
      // rings.
      QColor ring = look.shadow;
      ring.setAlphaF(look.shadow.alphaF() / float(i + 1));
      painter.setPen(QPen(ring, i * 2.0));
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(box, look.radius, look.radius);
    }
  }
  if (look.fillEnd.isValid()) {
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, look.fill);
    gradient.setColorAt(1, look.fillEnd);
    painter.setBrush(gradient);
  } else {
    painter.setBrush(look.fill);
  }
  // Set in both cases, as the shadow loop leaves its own ring pen on the painter.
  painter.setPen(hasBorder ? QPen(look.border, look.borderWidth) : Qt::NoPen);
  painter.drawRoundedRect(box, look.radius, look.radius);
}

}  // namespace

PanelBox::PanelBox(const Look& look, QWidget* parent) : QWidget(parent), _look(look) {}

void PanelBox::setLook(const Look& look) {
  _look = look;
  update();
}

void PanelBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintLook(painter, rect(), _look);
}

namespace {
constexpr int kWidestHint = 600;

qsizetype firstLineEnd(const QString& text) {
  const qsizetype end = text.indexOf(QLatin1Char('\n'));
  return end < 0 ? text.size() : end;
}
}  // namespace

// _keptFrom at the text's size means no part is kept whole, and a line limit below 1 is raised to
// 1.
ElidedText::ElidedText(const QString& text, const QFont& font, const QColor& color, int maxLines, QWidget* parent)
    : QWidget(parent), _text(text), _color(color), _maxLines(std::max(1, maxLines)), _keptFrom(text.size()) {
  setFont(font);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  if (_maxLines > 1) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
}

void ElidedText::keepIdentifierWhole() {
  if (_maxLines > 1) return;
  _keptFrom = ElidedLines::identifierStart(_text);
  // Lines cut before the identifier was known are dropped. The hint width stays, since it measures
  // the text uncut.
  _lines.clear();
  update();
}

// The text is fixed at construction, so the width is enough of a key until the font or the kept
// part changes, and both of those empty the cache. With eight widths held, a ninth clears them
// first.
QStringList ElidedText::linesFor(int width) const {
  if (const auto known = _lines.constFind(width); known != _lines.cend()) return *known;
  // A window dragged wider asks a new width at every step.
  if (_lines.size() >= 8) _lines.clear();
  if (_keptFrom < _text.size() && width > 0) return _lines[width] = QStringList{ElidedLines::keepingEnd(_text, font(), width, _keptFrom)};
  return _lines[width] = ElidedLines::of(_text, font(), width, _maxLines);
}

QSize ElidedText::sizeHint() const {
  const QFontMetrics metrics(font());
  // Measured once: each layout of the panel asks every text again, and a line of emoji costs
  // hundreds of letters to measure.
  if (_hintWidth < 0)
    _hintWidth = std::min(TextBox::shownWidth(font(), QStringView(_text).first(firstLineEnd(_text)), kWidestHint) + 2, kWidestHint);
  // The final width is unknown here, so wrapped text hints two lines at most: with 16-pixel lines,
  // a limit of 4 gives 32. heightForWidth gives the real count.
  return {_hintWidth, metrics.height() * (_maxLines > 1 ? std::min(_maxLines, 2) : 1)};
}

void ElidedText::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    // Reset before the base handler runs, because that asks for a new layout, which must not read
    // sizes measured in the old font.
    _hintWidth = -1;
    _lines.clear();
  }
  QWidget::changeEvent(event);
}

QSize ElidedText::minimumSizeHint() const { return {10, QFontMetrics(font()).height()}; }

int ElidedText::heightForWidth(int width) const {
  return QFontMetrics(font()).height() * std::max<qsizetype>(1, linesFor(width).size());
}

void ElidedText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(_color);
  painter.setFont(font());
  const QFontMetrics metrics(font());
  const QStringList lines = linesFor(width());
  for (int i = 0; i < lines.size(); ++i) {
    painter.drawText(QRect(0, i * metrics.height(), width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     lines[i]);
  }
}

PanelIconView::PanelIconView(PanelIcon icon, const QColor& color, double size, QWidget* parent)
    : QWidget(parent), _icon(icon), _color(color), _size(size) {
  const int side = int(std::ceil(size));
  setFixedSize(side, side);
  // A tap on the symbol falls through to the chip or control around it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PanelIconView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, PanelIcons::pixmap(_icon, _color, _size, devicePixelRatioF() * 2));
}

PanelTapTarget::PanelTapTarget(const PanelBox::Look& look, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), _look(look) {
  setCursor(Qt::PointingHandCursor);
  // The panel rebuilds its chips and forms after a tap, often right under the pointer.
  FreshControlGuard::watch(this);
  // Calling an empty std::function throws, so without an action the click is left unconnected.
  if (onTap) connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

void PanelTapTarget::setLook(const PanelBox::Look& look) {
  _look = look;
  update();
}

QSize PanelTapTarget::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(24, 24); }
QSize PanelTapTarget::minimumSizeHint() const { return layout() ? layout()->minimumSize() : QSize(24, 24); }

void PanelTapTarget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintLook(painter, rect(), _look);
}

PanelTapTarget* makePanelChip(PanelIcon icon, double iconSize, const QString& label, const QColor& iconColor,
                              const QColor& textColor, const QFont& font, const PanelBox::Look& look, QMargins padding,
                              std::function<void()> onTap) {
  auto* chip = new PanelTapTarget(look, std::move(onTap));
  auto* row = new QHBoxLayout(chip);
  row->setContentsMargins(padding);
  row->setSpacing(5);
  row->addWidget(new PanelIconView(icon, iconColor, iconSize));
  auto* text = new ElidedText(label, font, textColor);
  text->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The label is fixed at its one-line hint, so the chip's width is a plain sum: padding of 8 and
  // 8, a 14 icon, the gap of 5 and a 60 text make 95. A label past the hint's cap of 600 is cut.
  text->setFixedSize(text->sizeHint());
  row->addWidget(text);
  chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  chip->setAccessibleName(label);
  return chip;
}

PanelTapTarget* makeCloseControl(bool dark, std::function<void()> onTap) {
  PanelBox::Look look;
  look.fill = dark ? PanelColors::alpha(Qt::white, 0.10) : PanelColors::alpha(Qt::black, 0.06);
  // Half of the 26-pixel side, which turns the rounded box into a disc; the margins of 6 leave 14
  // for the cross.
  look.radius = 13;
  auto* control = new PanelTapTarget(look, std::move(onTap));
  control->setFixedSize(26, 26);
  auto* row = new QHBoxLayout(control);
  row->setContentsMargins(6, 6, 6, 6);
  row->addWidget(new PanelIconView(PanelIcon::close, PanelColors::forMode(dark).primary, 14));
  control->setAccessibleName(QStringLiteral("Cerrar"));
  return control;
}

QWidget* horizontalStrip(const QList<QWidget*>& items, int spacing, const QString& objectName, QWidget* inSight) {
  auto* strip = new QWidget;
  strip->setObjectName(objectName);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  for (QWidget* item : items) row->addWidget(item);
  row->addStretch();
  auto* scroller = new SidewaysScrollArea(strip);
  // Read after the items are in, as the height comes from the tallest of them.
  scroller->setFixedHeight(strip->sizeHint().height());
  if (inSight) scroller->keepInSight(inSight);
  return scroller;
}
