/*
 * Keeps the layout's items in a list and passes each new rectangle to the subclass's arrange().
 */
#include "widgets/common/item_list_layout.h"

// takeAt(0) answers null once the list is empty, which ends the loop.
ItemListLayout::~ItemListLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void ItemListLayout::addItem(QLayoutItem* item) { _items.append(item); }

QLayoutItem* ItemListLayout::itemAt(int index) const {
  return index >= 0 && index < _items.size() ? _items.at(index) : nullptr;
}

QLayoutItem* ItemListLayout::takeAt(int index) {
  return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

void ItemListLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}
