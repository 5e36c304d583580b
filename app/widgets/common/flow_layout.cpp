#include "widgets/common/flow_layout.h"

#include <QWidget>
#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : ItemListLayout(parent), _horizontalSpacing(horizontalSpacing), _verticalSpacing(verticalSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : _items) size = size.expandedTo(item->minimumSize());
  const QMargins margins = contentsMargins();
  return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const {
  // The natural size is everything on one row.
  int width = 0;
  int height = 0;
  for (const QLayoutItem* item : _items) {
    if (item->isEmpty()) continue;
    if (width > 0) width += _horizontalSpacing;
    width += item->sizeHint().width();
    height = std::max(height, item->sizeHint().height());
  }
  const QMargins margins = contentsMargins();
  return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int x = area.x();
  int y = area.y();
  int rowHeight = 0;
  for (QLayoutItem* item : _items) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    // A new row when this item would cross the right edge, unless it is the row's first.
    if (x > area.x() && x + hint.width() > area.right() + 1) {
      x = area.x();
      y += rowHeight + _verticalSpacing;
      rowHeight = 0;
    }
    // An item wider than the whole row takes the row, and the height its text needs at that width.
    const int width = std::max(std::min(hint.width(), area.width()), item->minimumSize().width());
    const int height = width < hint.width() && item->hasHeightForWidth() ? item->heightForWidth(width) : hint.height();
    if (apply) item->setGeometry(QRect(QPoint(x, y), QSize(width, height)));
    x += width + _horizontalSpacing;
    rowHeight = std::max(rowHeight, height);
  }
  const QMargins margins = contentsMargins();
  return y + rowHeight - rect.y() + margins.bottom();
}
