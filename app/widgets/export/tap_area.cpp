#include "widgets/export/tap_area.h"

#include "widgets/export/export_palette.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
// The corners of the tiles a tap area is styled as.
constexpr qreal kRingRadius = 12;
}  // namespace

TapArea::TapArea(std::function<void()> onTap, QWidget* parent) : QWidget(parent), _onTap(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
  // From Tab only, as a button: a press leaves the keyboard where it was, so a sheet it opens
  // over the typing gives the keys back to it.
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_StyledBackground, true);
}

void TapArea::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) _onTap();
}

void TapArea::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    _onTap();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TapArea::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // Its look comes from a style sheet that knows nothing of the keys: without a ring, a Tab that
  // lands on a tile would leave them unseen.
  if (!hasFocus()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(ExportPalette::current().text, 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRingRadius, kRingRadius);
}
