#include "widgets/common/scroll_bar_place.h"

#include <QScrollBar>
#include <algorithm>
#include <memory>

namespace ScrollBarPlace {

void hold(QScrollBar* bar, int value, const QObject* receiver, std::function<void(int)> onMoved) {
  struct Place {
    int chosen;
    bool following = false;
  };
  auto place = std::make_shared<Place>(Place{value});
  const auto follow = [bar, place] {
    place->following = true;
    bar->setValue(std::min(place->chosen, bar->maximum()));
    place->following = false;
  };
  // The slider emits its new range before it bounds its value again: placed here, nothing is cut.
  QObject::connect(bar, &QScrollBar::rangeChanged, bar, follow);
  QObject::connect(bar, &QScrollBar::valueChanged, receiver, [place, onMoved = std::move(onMoved)](int offset) {
    if (place->following) return;
    place->chosen = offset;
    onMoved(offset);
  });
  follow();
}

}  // namespace ScrollBarPlace
