#include "widgets/common/fresh_control_guard.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>

FreshControlGuard::FreshControlGuard(QWidget* control) : QObject(control) { control->installEventFilter(this); }

void FreshControlGuard::watch(QWidget* control) { new FreshControlGuard(control); }

bool FreshControlGuard::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
      _lastPressAt.reset();
      break;
    case QEvent::MouseButtonPress:
      _lastPressAt = static_cast<QMouseEvent*>(event)->timestamp();
      break;
    case QEvent::MouseButtonDblClick: {
      // The double click stands for its second press; its first went to whatever stood here before.
      const quint64 at = static_cast<QMouseEvent*>(event)->timestamp();
      const auto interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
      if (!_lastPressAt || at < *_lastPressAt || at - *_lastPressAt > interval) return true;
      break;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
