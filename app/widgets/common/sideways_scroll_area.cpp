#include "widgets/common/sideways_scroll_area.h"

#include <QScrollBar>
#include <QWheelEvent>

void SidewaysScrollArea::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  const int step = delta.x() != 0 ? delta.x() : delta.y();
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step / 2);
  event->accept();
}
