#include "widgets/common/scroll_bar_place.h"

#include <QScrollBar>
#include <memory>

namespace ScrollBarPlace {

void restore(QScrollBar* bar, int value) {
  if (value <= 0) return;
  bar->setValue(value);
  if (bar->value() == value) return;
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar, value, connection](int, int max) {
    if (max < value) return;
    bar->setValue(value);
    QObject::disconnect(*connection);
  });
}

}  // namespace ScrollBarPlace
