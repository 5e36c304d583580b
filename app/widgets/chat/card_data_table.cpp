/*
 * Lays out a table once in the constructor and then paints the rows that need it. The constructor
 * shortens the texts, measures the columns and cuts the texts to fit, leaving _columns, _cells and
 * _columnWidths ready for use. sizeHint and paintEvent build on those widths and on fixed row
 * heights, so their sums must stay in step.
 */
#include "widgets/chat/card_data_table.h"

#include "core/text_bound.h"
#include "widgets/common/text_box.h"
#include "theme/ixa_theme.h"
#include "widgets/chat/table_insight_card.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace {
constexpr int kCellPadding = 12;
constexpr int kHeaderHeight = 34;
constexpr int kRowHeight = 32;

}  // namespace

QFont CardDataTable::headerFont() { return IxaTheme::font(12, QFont::Bold); }
QFont CardDataTable::cellFont(bool money) { return IxaTheme::font(12.5, money ? QFont::Bold : QFont::DemiBold); }

CardDataTable::CardDataTable(QStringList columns, QList<QStringList> cells, QWidget* parent)
    : QWidget(parent), _columns(std::move(columns)), _cells(std::move(cells)) {
  // Texts are shortened before anything is measured, so the width calls below never meet a very
  // long string.
  const TextBound::Box headerBox = TextBox::of(headerFont(), kShownCellWidth, 1);
  const TextBound::Box cellBox = TextBox::of(cellFont(false), kShownCellWidth, 1);
  for (QString& name : _columns) name = TextBound::shownStart(name, headerBox);
  for (QStringList& row : _cells) {
    for (QString& cell : row) cell = TextBound::shownStart(cell, cellBox);
  }
  // A column is as wide as its widest text up to kShownCellWidth; a longer text is cut there with
  // "…", so the cut is in sight within the column.
  const QFontMetricsF header(headerFont());
  const QFontMetricsF money(cellFont(true));
  const QFontMetricsF plain(cellFont(false));
  for (int c = 0; c < _columns.size(); ++c) {
    qreal width = header.horizontalAdvance(_columns[c]);
    // Cells are measured in the bold money font, whichever font they are drawn in, so a column has
    // one width for both kinds. A row with too few cells gives an empty text here.
    for (const QStringList& row : _cells) width = std::max(width, money.horizontalAdvance(row.value(c)));
    // Rounded up, so that the widest text is not cut for a fraction of a pixel. A width of 80.3
    // becomes 81, and the column 105 with its padding.
    width = std::min<qreal>(std::ceil(width), kShownCellWidth);
    _columns[c] = header.elidedText(_columns[c], Qt::ElideRight, width);
    for (QStringList& row : _cells) {
      if (c < row.size()) row[c] = (TableInsightCard::isMoneyCell(row[c]) ? money : plain).elidedText(row[c], Qt::ElideRight, width);
    }
    _columnWidths.append(int(width) + 2 * kCellPadding);
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CardDataTable::sizeHint() const {
  int width = 0;
  for (int w : _columnWidths) width += w;
  return {width, kHeaderHeight + int(_cells.size()) * kRowHeight};
}

void CardDataTable::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QColor ink(0x18, 0x1A, 0x1C);
  const QColor green(0x2A, 0x9D, 0x5C);
  const QColor rule(0x18, 0x1A, 0x1C, 22);
  painter.setFont(headerFont());
  painter.setPen(QColor(0x18, 0x1A, 0x1C, 170));
  int x = 0;
  for (int c = 0; c < _columns.size(); ++c) {
    painter.drawText(QRect(x + kCellPadding, 0, _columnWidths[c] - kCellPadding, kHeaderHeight),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, _columns[c]);
    x += _columnWidths[c];
  }
  // Just the rows touching the exposed area are drawn, which keeps scrolling a long table cheap.
  // For an area from y = 100 to 199 these are rows 2 to 5. The bounds keep the header and the
  // space below the last row from giving indexes outside the list.
  const int firstRow = std::max(0, (event->rect().top() - kHeaderHeight) / kRowHeight);
  const int lastRow = std::min(int(_cells.size()) - 1, (event->rect().bottom() - kHeaderHeight) / kRowHeight);
  for (int r = firstRow; r <= lastRow; ++r) {
    const int y = kHeaderHeight + r * kRowHeight;
    painter.setPen(rule);
    // The line lies on the row's top edge, so the first one parts the header from the data and
    // none closes the table below.
    painter.drawLine(0, y, width(), y);
    x = 0;
    for (int c = 0; c < _columns.size(); ++c) {
      // A short row yields empty text for its absent cells, and x still advances, so the columns
      // stay aligned.
      const QString text = _cells[r].value(c);
      const bool money = TableInsightCard::isMoneyCell(text);
      painter.setFont(cellFont(money));
      painter.setPen(money ? green : ink);
      painter.drawText(QRect(x + kCellPadding, y, _columnWidths[c] - kCellPadding, kRowHeight),
                       Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
      x += _columnWidths[c];
    }
  }
}
