#include "widgets/common/keyboard_place.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

namespace {

bool takesKeyboard(const QWidget* widget) {
  return widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus;
}

// The shown control named `name` under `page`: a rebuilt page's old one may wait hidden for deletion.
// A page being deleted (a sheet over it closes with it) holds the children deleted so far as nulls.
QWidget* namesakeIn(const QWidget* page, const QString& name) {
  for (QObject* child : page->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget) continue;
    if (widget->objectName() == name && takesKeyboard(widget)) return widget;
    if (QWidget* namesake = namesakeIn(widget, name)) return namesake;
  }
  return nullptr;
}

}  // namespace

KeyboardPlace::KeyboardPlace(QWidget* control, Caret caret) : _control(control), _name(control->objectName()) {
  if (const auto* line = qobject_cast<const QLineEdit*>(control); line && caret == Caret::carried) _cursor = line->cursorPosition();
  for (QWidget* page = control; page; page = page->isWindow() ? nullptr : page->parentWidget()) _pages.append(page);
}

KeyboardPlace KeyboardPlace::ofFocusIn(const QWidget* holder) {
  QWidget* focus = QApplication::focusWidget();
  return focus && holder->isAncestorOf(focus) ? KeyboardPlace(focus, Caret::carried) : KeyboardPlace();
}

bool KeyboardPlace::isHeld() const {
  return _control && _control->isVisible() && QApplication::focusWidget() == _control;
}

bool KeyboardPlace::restore(Qt::FocusReason reason) const {
  QWidget* target = _control && takesKeyboard(_control) ? _control.data() : nullptr;
  // A namesake takes the caret carried; the control itself keeps its own.
  bool successor = false;
  for (const QPointer<QWidget>& page : _pages) {
    if (target) break;
    if (!page || page == _control || !page->isVisible()) continue;
    target = _name.isEmpty() ? nullptr : namesakeIn(page, _name);
    successor = target != nullptr;
    if (!target) {
      const QList<QWidget*> stops = tabStopsOf(page);
      if (!stops.isEmpty()) target = stops.first();
    }
  }
  if (!target) return false;
  auto* line = qobject_cast<QLineEdit*>(target);
  // A line edit given the keys by a keyboard reason would select its whole text; it keeps its caret.
  const int caret = successor && _cursor >= 0 ? _cursor : line ? line->cursorPosition() : -1;
  target->setFocus(reason);
  if (line) line->setCursorPosition(caret);
  return true;
}

QList<QWidget*> KeyboardPlace::tabStopsOf(const QWidget* holder) {
  QList<QWidget*> stops;
  for (QWidget* widget = holder->nextInFocusChain(); widget && widget != holder; widget = widget->nextInFocusChain()) {
    if (!holder->isAncestorOf(widget) || !(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy()) continue;
    if (widget->isVisibleTo(holder) && widget->isEnabled()) stops.append(widget);
  }
  return stops;
}

void KeyboardPlace::chainAfter(QWidget* anchor, const QList<QWidget*>& holders) {
  const Qt::FocusPolicy own = anchor->focusPolicy();
  // setTabOrder moves nothing after a widget that takes no focus at all; a click-only policy keeps
  // the anchor itself out of Tab's way.
  if (own == Qt::NoFocus) anchor->setFocusPolicy(Qt::ClickFocus);
  QWidget* previous = anchor;
  for (QWidget* holder : holders) {
    QList<QWidget*> controls{holder};
    controls += holder->findChildren<QWidget*>();
    for (QWidget* control : std::as_const(controls)) {
      if (!(control->focusPolicy() & Qt::TabFocus) || control->focusProxy()) continue;
      QWidget::setTabOrder(previous, control);
      previous = control;
    }
  }
  anchor->setFocusPolicy(own);
}
