#pragma once
// The data table of a table card, painted in one widget: a header row of column names and one row
// per row map. Its width is the columns' natural width, each at most kShownCellWidth, so a scroll area
// can move it sideways; a longer header or cell shows its start, ending in "…".
#include <QList>
#include <QStringList>
#include <QWidget>

class CardDataTable : public QWidget {
  Q_OBJECT

 public:
  CardDataTable(QStringList columns, QList<QStringList> cells, QWidget* parent = nullptr);

  // A cell shows on one line of at most kShownCellWidth pixels: the table scrolls sideways, but a
  // word of a hundred thousand letters or emoji would cost the window seconds to measure and no one
  // reads it there. No glyph is narrower than a pixel and a code point takes at most two units, so
  // a cell is read from the reply up to kShownCellLength units.
  static constexpr int kShownCellWidth = 600;
  static constexpr qsizetype kShownCellLength = 2 * kShownCellWidth;

  // The header and the cells as drawn, each cut to its column.
  const QStringList& columns() const { return _columns; }
  const QList<QStringList>& cells() const { return _cells; }
  static QFont headerFont();
  static QFont cellFont(bool money);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QStringList _columns;
  QList<QStringList> _cells;
  QList<int> _columnWidths;
};
