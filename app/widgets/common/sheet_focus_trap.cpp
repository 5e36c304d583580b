#include "widgets/common/sheet_focus_trap.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QWidget>
#include <utility>

SheetFocusTrap::SheetFocusTrap(QWidget* sheet) : QObject(sheet), _sheet(sheet) {
  sheet->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { onFocusChanged(now); });
  if (sheet->isVisible()) hold();
}

SheetFocusTrap::~SheetFocusTrap() { release(); }

bool SheetFocusTrap::isSheet(const QWidget* widget) {
  return widget->findChild<SheetFocusTrap*>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

SheetFocusTrap* SheetFocusTrap::returningTo(const QWidget* control) {
  for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
    if (auto* trap = widget->findChild<SheetFocusTrap*>(QString(), Qt::FindDirectChildrenOnly); trap && trap->_holding)
      return trap->_focusBefore.isOf(control) ? trap : nullptr;
  return nullptr;
}

bool SheetFocusTrap::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::TouchBegin) _lastPressByKeys = type == QEvent::KeyPress;
  // A child is polished just before it first shows, fully built.
  if (type == QEvent::ChildPolished && _holding && watched != _sheet && _watched.contains(qobject_cast<QWidget*>(watched))) {
    QObject* child = static_cast<QChildEvent*>(event)->child();
    if (child->isWidgetType()) holdLateChild(static_cast<QWidget*>(watched), static_cast<QWidget*>(child));
  } else if (watched == _sheet) {
    if (event->type() == QEvent::Show) {
      hold();
    } else if (event->type() == QEvent::Hide) {
      release();
      // Only a sheet closed itself, not one hidden with its window, hands the keyboard back.
      if (_sheet->isHidden()) giveFocusBack();
    }
  }
  return QObject::eventFilter(watched, event);
}

// Everything of the window but the sheet and the widgets it sits in: the siblings of the sheet and
// of each of its ancestors. Only what this trap disabled is enabled again.
void SheetFocusTrap::hold() {
  if (_holding) return;
  _holding = true;
  _lastPressByKeys = false;
  // Every press of the user while the sheet is open, wherever it is delivered.
  qApp->installEventFilter(this);
  QWidget* focus = QApplication::focusWidget();
  // A page built again behind the sheet sets its fields' carets itself (a layout that took over
  // the typing carries the newest one).
  _focusBefore = focus && focus != _sheet && !_sheet->isAncestorOf(focus) ? KeyboardPlace(focus, KeyboardPlace::Caret::left) : KeyboardPlace();
  for (QWidget* node = _sheet; !node->isWindow() && node->parentWidget(); node = node->parentWidget()) {
    node->parentWidget()->installEventFilter(this);
    _watched.append(node->parentWidget());
    for (QObject* child : node->parentWidget()->children()) {
      auto* sibling = qobject_cast<QWidget*>(child);
      if (!sibling || sibling == node || sibling->isWindow() || !sibling->isEnabled()) continue;
      sibling->setEnabled(false);
      _disabled.append(sibling);
    }
  }
}

// A page rebuilt behind the sheet (a poll's news) adds its new widgets above the sheet and enabled:
// they go under it and out of reach as the old ones did. A sheet opened over this one stays.
void SheetFocusTrap::holdLateChild(QWidget* parent, QWidget* child) {
  if (child->isWindow() || child == _sheet || child->isAncestorOf(_sheet) || isSheet(child)) return;
  if (parent == _sheet->parentWidget()) _sheet->raise();
  if (!child->isEnabled()) return;
  child->setEnabled(false);
  _disabled.append(child);
}

void SheetFocusTrap::release() {
  if (!_holding) return;
  _holding = false;
  qApp->removeEventFilter(this);
  for (const QPointer<QWidget>& parent : std::as_const(_watched))
    if (parent) parent->removeEventFilter(this);
  _watched.clear();
  for (const QPointer<QWidget>& widget : std::as_const(_disabled))
    if (widget) widget->setEnabled(true);
  _disabled.clear();
}

void SheetFocusTrap::giveFocusBack() {
  // Closed from the keyboard, the user goes on with the keys and needs to see where they landed.
  std::exchange(_focusBefore, KeyboardPlace()).restore(_lastPressByKeys ? Qt::ShortcutFocusReason : Qt::OtherFocusReason);
  emit keyboardReturned();
}

void SheetFocusTrap::onFocusChanged(QWidget* now) {
  // A sheet opened over this one disables it and takes the keyboard itself.
  if (!_holding || !now || !_sheet->isVisible() || !_sheet->isEnabled() || now->window() != _sheet->window()) return;
  if (now == _sheet || _sheet->isAncestorOf(now)) return;
  const QList<QWidget*> stops = KeyboardPlace::tabStopsOf(_sheet);
  if (stops.isEmpty())
    _sheet->setFocus(Qt::OtherFocusReason);
  else
    stops.first()->setFocus(Qt::OtherFocusReason);
}

bool SheetFocusTrap::focusNext(bool next) {
  const QList<QWidget*> stops = KeyboardPlace::tabStopsOf(_sheet);
  if (stops.isEmpty()) {
    _sheet->setFocus(Qt::OtherFocusReason);
    return true;
  }
  QWidget* current = QApplication::focusWidget();
  qsizetype at = stops.indexOf(current);
  // From the sheet itself or a control outside the stops, the first Tab goes to the first stop.
  if (at < 0) at = next ? stops.size() - 1 : 0;
  const qsizetype to = (at + (next ? 1 : stops.size() - 1)) % stops.size();
  stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  bringIntoSight(stops[to]);
  return true;
}

// A list scrolls to its control only for a Tab that starts inside it; one that wraps in from the
// sheet's other end would leave the keys on a control out of sight.
void SheetFocusTrap::bringIntoSight(QWidget* control) const {
  for (QWidget* up = control->parentWidget(); up && up != _sheet; up = up->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(up)) area->ensureWidgetVisible(control);
}
