#pragma once
// Whether a widget shows whole in its window: no widget it lies in, up to the window, cuts any of
// it (a scroll area's viewport cuts what is scrolled out of sight).
#include <QWidget>
#include <gtest/gtest.h>

inline ::testing::AssertionResult shownWhole(const QWidget* widget, const QWidget* window) {
  if (!widget) return ::testing::AssertionFailure() << "no widget";
  const auto inWindow = [window](const QWidget* w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
  const QRect box = inWindow(widget);
  for (const QWidget* holder = widget->parentWidget(); holder; holder = holder->parentWidget()) {
    if (!inWindow(holder).contains(box))
      return ::testing::AssertionFailure() << widget->objectName().toStdString() << " is cut by "
                                           << holder->metaObject()->className() << " " << holder->objectName().toStdString();
    if (holder == window) break;
  }
  return ::testing::AssertionSuccess();
}
