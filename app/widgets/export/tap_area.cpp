#include "widgets/export/tap_area.h"

#include "widgets/common/fresh_control_guard.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <utility>

TapArea::TapArea(std::function<void()> onTap, QWidget* parent) : QWidget(parent), _onTap(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
  // From Tab only, as a button: a press leaves the keyboard where it was, so a sheet it opens
  // over the typing gives the keys back to it.
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_StyledBackground, true);
  // A sheet closed by a tap uncovers what lies under the pointer half way through a double click.
  FreshControlGuard::watch(this);
}

void TapArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) _pressed = true;
  QWidget::mousePressEvent(event);
}

void TapArea::mouseReleaseEvent(QMouseEvent* event) {
  // Only a press of its own makes a tap: a release alone is the end of a click that began elsewhere.
  if (event->button() != Qt::LeftButton || !std::exchange(_pressed, false)) return;
  if (rect().contains(event->position().toPoint())) _onTap();
}

void TapArea::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    _onTap();
    return;
  }
  QWidget::keyPressEvent(event);
}
