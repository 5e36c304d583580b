/*
 * Watches the application's focus, mouse and key events so that Enter clicks the focused button
 * once. Focus changes tell whether the user chose the button or was handed it when the former
 * holder vanished; a handed-over button swallows Enter until the focus moves again.
 */
#include "theme/enter_presses_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRadioButton>

bool EnterPressesButton::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWidgetType()) return false;
  switch (event->type()) {
    case QEvent::FocusOut: {
      const auto* leaving = static_cast<QWidget*>(watched);
      _leftGoing = !leaving->isVisible() || !leaving->isEnabled();
      return false;
    }
    case QEvent::FocusIn: {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      const bool pressedGone = _afterEnter && (!_pressed || !_pressed->isVisible());
      const bool passedOn = (_leftGoing && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) ||
                            (pressedGone && (reason == Qt::OtherFocusReason || reason == Qt::ShortcutFocusReason));
      _handedOver = passedOn ? static_cast<QWidget*>(watched) : nullptr;
      return false;
    }
    case QEvent::MouseButtonPress: _afterEnter = false; return false;
    case QEvent::KeyPress: break;
    default: return false;
  }
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched != QApplication::focusWidget()) return false;
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  if (!enter) {
    // The user acts: what the keys reach from here on is theirs.
    _afterEnter = false;
    // The user's own Tab arrives with the same focus reason as Qt's hand-over; without this the
    // next button would ignore Enter.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) _leftGoing = false;
    return false;
  }
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  auto* button = qobject_cast<QAbstractButton*>(watched);
  if (!button || qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) return false;
  // A held key presses once.
  if (!key->isAutoRepeat() && button != _handedOver) {
    // Recorded before click(), which may hide or delete the button and move the focus before it
    // returns; the FocusIn case then relies on both.
    _afterEnter = true;
    _pressed = button;
    button->click();
  }
  return true;
}
