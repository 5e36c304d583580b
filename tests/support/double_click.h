#pragma once
// A user's double click at `pos` in `window`: two clicks within the double-click interval on the
// events' own clock, the window's event loop running between them as it does between real presses
// (a view the first click rebuilt is laid out by the second).
#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>

inline void doubleClickAt(QWindow* window, QPoint pos) {
  QTest::mouseClick(window, Qt::LeftButton, {}, pos);
  // A test click pushes the next one out of the interval, so that clicks never pair by accident.
  QTest::lastMouseTimestamp -= QGuiApplication::styleHints()->mouseDoubleClickInterval();
  QTest::mouseClick(window, Qt::LeftButton, {}, pos);
}
