#include "widgets/common/fresh_control_guard.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>

namespace {

// The last press a watched control took, so that a control rebuilt by it under the same name can
// tell that the press was its former self's.
struct LastPress {
  QString name;
  quint64 at = 0;
};
LastPress lastPress;

bool within(quint64 at, quint64 since) {
  return at >= since && at - since <= quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

}  // namespace

FreshControlGuard::FreshControlGuard(QWidget* control) : QObject(control) { control->installEventFilter(this); }

void FreshControlGuard::watch(QWidget* control) { new FreshControlGuard(control); }

void FreshControlGuard::countRepeatedTaps(QWidget* control) {
  if (auto* guard = control->findChild<FreshControlGuard*>(QString(), Qt::FindDirectChildrenOnly))
    guard->_countsRepeatedTaps = true;
}

bool FreshControlGuard::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
      _lastPressAt.reset();
      break;
    case QEvent::MouseButtonPress:
      _lastPressAt = static_cast<QMouseEvent*>(event)->timestamp();
      lastPress = {watched->objectName(), *_lastPressAt};
      break;
    case QEvent::MouseButtonDblClick: {
      // The double click stands for its second press; its first went to whatever stood here before.
      const quint64 at = static_cast<QMouseEvent*>(event)->timestamp();
      const bool ownFirst = _lastPressAt && within(at, *_lastPressAt);
      const bool formerSelfsFirst = _countsRepeatedTaps && !watched->objectName().isEmpty() &&
                                    lastPress.name == watched->objectName() && within(at, lastPress.at);
      if (!ownFirst && !formerSelfsFirst) return true;
      _lastPressAt = at;
      lastPress = {watched->objectName(), at};
      break;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
