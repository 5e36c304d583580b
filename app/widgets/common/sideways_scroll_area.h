#pragma once
// A one-line row that scrolls sideways without a scroll bar: a mouse wheel turned up or down moves
// it left or right, so the items past its edge stay reachable without a touch pad.
#include <QScrollArea>

class SidewaysScrollArea : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;

 protected:
  void wheelEvent(QWheelEvent* event) override;
};
