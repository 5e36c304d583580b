#include "theme/enter_presses_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRadioButton>

bool EnterPressesButton::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWidgetType()) return false;
  if (event->type() == QEvent::FocusOut) {
    const auto* leaving = static_cast<QWidget*>(watched);
    _leftGoing = !leaving->isVisible() || !leaving->isEnabled();
    return false;
  }
  if (event->type() == QEvent::FocusIn) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    const bool passedOn = _leftGoing && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason);
    _handedOver = passedOn ? static_cast<QWidget*>(watched) : nullptr;
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) _leftGoing = false;
  if (watched != QApplication::focusWidget()) return false;
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  auto* button = qobject_cast<QAbstractButton*>(watched);
  if (!button || qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) return false;
  // A held key presses once.
  if (!key->isAutoRepeat() && button != _handedOver) button->click();
  return true;
}
