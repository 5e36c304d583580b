#pragma once
#include <QAbstractAnimation>
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QRect>
#include <QTest>
#include <QWidget>

// Whether an animation that ends (a chip's border, a view's fade) still runs in some window: it moves
// widgets by the clock, so a loaded machine can run many passes of events between two of its frames.
inline bool windowAnimationRunning() {
  for (const QWidget* top : QApplication::topLevelWidgets())
    for (const QAbstractAnimation* animation : top->findChildren<QAbstractAnimation*>())
      if (animation->state() == QAbstractAnimation::Running && animation->loopCount() != -1) return true;
  return false;
}

// Runs events until no widget of any window has moved for three passes in a row and no animation
// that ends is running: a change climbs nested layouts one level per pass of posted events (an
// animated border re-wraps its labels passes later), so how many passes it takes is the view's, never
// a fixed count. False only for a layout that never settles; the bound is there to catch that.
inline bool settleLayouts() {
  QList<QRect> before;
  int still = 0;
  for (int pass = 0; pass < 1000 && still < 3; ++pass) {
    // Waiting for the clock, not spinning: an animation's frames come by its timer.
    if (windowAnimationRunning()) QTest::qWait(10);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<QRect> now;
    for (const QWidget* top : QApplication::topLevelWidgets()) {
      for (const QWidget* widget : top->findChildren<QWidget*>()) now.append(widget->geometry());
    }
    still = now == before && !windowAnimationRunning() ? still + 1 : 0;
    before = std::move(now);
  }
  return still == 3;
}
