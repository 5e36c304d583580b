#pragma once
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QRect>
#include <QWidget>

// Runs events until no widget of any window has moved for three passes in a row: a change climbs
// nested layouts one level per pass of posted events (an animated border re-wraps its labels passes
// later), so how many passes it takes is the view's, never a fixed count. False only for a layout that
// never settles; the bound is there to catch that.
inline bool settleLayouts() {
  QList<QRect> before;
  int still = 0;
  for (int pass = 0; pass < 1000 && still < 3; ++pass) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<QRect> now;
    for (const QWidget* top : QApplication::topLevelWidgets()) {
      for (const QWidget* widget : top->findChildren<QWidget*>()) now.append(widget->geometry());
    }
    still = now == before ? still + 1 : 0;
    before = std::move(now);
  }
  return still == 3;
}
