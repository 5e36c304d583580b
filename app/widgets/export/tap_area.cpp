#include "widgets/export/tap_area.h"

#include <QKeyEvent>
#include <QMouseEvent>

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
