#pragma once
// A plain mouse on a sideways row: vertical wheel notches and a press dragged across it, sent the
// way a window system delivers them to the widget under the pointer.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace SidewaysRowDriver {

// `item` lies whole inside the visible part of `row`.
inline bool wholeInView(const QAbstractScrollArea* row, const QWidget* item) {
  const QWidget* viewport = row->viewport();
  return viewport->rect().contains(QRect(item->mapTo(viewport, QPoint(0, 0)), item->size()));
}

// One notch of a vertical wheel with the pointer over the middle of `row`, offered to what lies
// under it there and then to its parents until one takes it, as the window system's wheel travels
// (a wheel sent by hand stops at its receiver); down (negative) moves the row on.
inline void wheel(QAbstractScrollArea* row, int notch = -120) {
  QWidget* viewport = row->viewport();
  const QPoint middle = viewport->rect().center();
  QWidget* under = viewport->childAt(middle);
  for (QWidget* target = under ? under : viewport; target != nullptr; target = target->parentWidget()) {
    const QPointF at = target->mapFrom(viewport, middle);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    if (event.isAccepted() || target == viewport) return;
  }
}

// Turns the wheel over `row` until `item` shows whole in it; false after 40 notches.
inline bool wheelUntilInView(QAbstractScrollArea* row, const QWidget* item, int notch = -120) {
  for (int turn = 0; turn < 40 && !wholeInView(row, item); ++turn) wheel(row, notch);
  return wholeInView(row, item);
}

// A left press on the middle of `on`, moved `dx` pixels sideways in steps, then released there.
inline void drag(QWidget* on, int dx) {
  const QPointF from = QRectF(on->rect()).center();
  const auto send = [on](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, on->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(on, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  for (int step = 1; step <= 4; ++step) send(QEvent::MouseMove, from + QPointF(dx * step / 4.0, 0), Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, from + QPointF(dx, 0), Qt::LeftButton, Qt::NoButton);
}

}  // namespace SidewaysRowDriver
