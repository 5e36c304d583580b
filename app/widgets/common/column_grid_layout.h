#pragma once
// Lays its items out in rows of up to a number of equal columns, left to right; where the width
// does not hold that many at the widest item's least width it takes fewer columns, down to one, so
// a grid of chips never pushes its window wider.
#include "widgets/common/item_list_layout.h"

class ColumnGridLayout : public ItemListLayout {
 public:
  ColumnGridLayout(int columns, int spacing);

  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  QSize minimumSize() const override;
  QSize sizeHint() const override;

 protected:
  int arrange(const QRect& rect, bool apply) const override;

 private:
  QList<QLayoutItem*> shown() const;
  // The columns a row takes in `width`.
  int columnsAt(int width) const;

  int _columns;
  int _spacing;
};
