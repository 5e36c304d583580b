#pragma once
// Lays its items out left to right and wraps them onto a new row when the width runs out, so a row
// of chips stays readable at any width.
#include "widgets/common/item_list_layout.h"

class FlowLayout : public ItemListLayout {
 public:
  explicit FlowLayout(QWidget* parent = nullptr, int horizontalSpacing = 8, int verticalSpacing = 8);

  Qt::Orientations expandingDirections() const override { return {}; }
  QSize minimumSize() const override;
  QSize sizeHint() const override;

 protected:
  int arrange(const QRect& rect, bool apply) const override;

 private:
  int _horizontalSpacing;
  int _verticalSpacing;
};
