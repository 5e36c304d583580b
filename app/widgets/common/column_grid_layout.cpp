/*
 * Measures and places the grid with the same walk: arrange goes through the rows, returns the
 * height they take, and moves items only when `apply` is set. Empty items are filtered out on each
 * call, so they leave no gap.
 */
#include "widgets/common/column_grid_layout.h"

#include <algorithm>

ColumnGridLayout::ColumnGridLayout(int columns, int spacing) : _columns(std::max(columns, 1)), _spacing(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

QList<QLayoutItem*> ColumnGridLayout::shown() const {
  QList<QLayoutItem*> items;
  for (QLayoutItem* item : _items)
    if (!item->isEmpty()) items.append(item);
  return items;
}

int ColumnGridLayout::columnsAt(int width) const {
  const QList<QLayoutItem*> items = shown();
  int widest = 0;
  for (const QLayoutItem* item : items) widest = std::max(widest, item->minimumSize().width());
  // With three items at most 100 wide at least and a spacing of 10, three columns need 320 and two
  // need 210, so a width of 300 gives two.
  int columns = std::max(1, std::min(_columns, int(items.size())));
  while (columns > 1 && columns * widest + (columns - 1) * _spacing > width) --columns;
  return columns;
}

// As wide as one column of the widest item, because columnsAt can fall back to one; the height is
// the tallest item's, not the sum of rows.
QSize ColumnGridLayout::minimumSize() const {
  QSize least;
  for (const QLayoutItem* item : shown()) least = least.expandedTo(item->minimumSize());
  const QMargins margins = contentsMargins();
  return least + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize ColumnGridLayout::sizeHint() const {
  const QList<QLayoutItem*> items = shown();
  int widest = 0;
  for (const QLayoutItem* item : items) widest = std::max(widest, item->sizeHint().width());
  const int columns = std::max(1, std::min(_columns, int(items.size())));
  const QMargins margins = contentsMargins();
  const int width = columns * widest + (columns - 1) * _spacing + margins.left() + margins.right();
  return {width, heightForWidth(width)};
}

int ColumnGridLayout::arrange(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  const QList<QLayoutItem*> items = shown();
  const int columns = columnsAt(area.width());
  // Items that cannot grow (fixed icons) keep their width and pack to the left.
  int widestMost = 0;
  for (const QLayoutItem* item : items) widestMost = std::max(widestMost, item->maximumSize().width());
  // An inner width of 320 with three columns and a spacing of 10 gives 100 each, or 26 if no item
  // can grow past 26.
  const int columnWidth = std::clamp((area.width() - (columns - 1) * _spacing) / columns, 0, widestMost);
  int y = area.y();
  for (qsizetype first = 0; first < items.size(); first += columns) {
    const qsizetype end = std::min(items.size(), first + columns);
    int rowHeight = 0;
    for (qsizetype at = first; at < end; ++at) {
      const QLayoutItem* item = items[at];
      // Heights are asked at the final column width, and the tallest item sets the row's.
      rowHeight = std::max(rowHeight, item->hasHeightForWidth() ? item->heightForWidth(columnWidth) : item->sizeHint().height());
    }
    if (apply)
      for (qsizetype at = first; at < end; ++at)
        items[at]->setGeometry(QRect(area.x() + int(at - first) * (columnWidth + _spacing), y, columnWidth, rowHeight));
    y += rowHeight + (end < items.size() ? _spacing : 0);
  }
  // The top margin is already in `y`, so only the bottom one is added.
  return y - rect.y() + contentsMargins().bottom();
}
