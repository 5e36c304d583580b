#pragma once
// Counts the paints a widget receives, and those of only part of it.
#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

class PaintCounter : public QObject {
 public:
  int paints = 0, partial = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      const QRect whole = static_cast<QWidget*>(watched)->rect();
      if (!QRegion(whole).subtracted(static_cast<QPaintEvent*>(event)->region()).isEmpty()) ++partial;
    }
    return false;
  }
};
