#pragma once
// Counts the paints a widget receives, and those of only part of it, and keeps what each repaints.
#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>
#include <vector>

class PaintCounter : public QObject {
 public:
  int paints = 0, partial = 0;
  std::vector<QRegion> regions;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      const QRect whole = static_cast<QWidget*>(watched)->rect();
      const QRegion& region = static_cast<QPaintEvent*>(event)->region();
      if (!QRegion(whole).subtracted(region).isEmpty()) ++partial;
      regions.push_back(region);
    }
    return false;
  }
};
