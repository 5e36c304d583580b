#pragma once
// A column of rows of one height that builds only the rows its scroll area shows, and one view
// more each way, dropping the rest: a list of ten thousand server items costs a screenful of
// widgets, whichever part the reader scrolled to. The rows in view come first; those a view away
// follow on the next turn of the event loop, so showing the list costs one view at a time.
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QScrollArea;

class LazyRows : public QWidget {
  Q_OBJECT

 public:
  // Makes the row inside `parent`, so it is styled where it is shown rather than again when moved there.
  using MakeRow = std::function<QWidget*(int index, QWidget* parent)>;

  LazyRows(int count, int rowHeight, int spacing, MakeRow makeRow, QWidget* parent = nullptr);

  int count() const { return _count; }
  // The rows that exist now.
  int builtCount() const;
  // The row at `index` when it is built.
  QWidget* rowAt(int index) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The scroll area's view growing shows more rows.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Builds the rows in view now and those a view away on the next turn; drops the others then.
  void _place();
  // Builds the rows from `first` to `last` and places them; with `dropOthers`, drops the rest.
  void _build(int first, int last, bool dropOthers);
  // Puts the built rows' controls in the window's Tab order by their index.
  void _orderFocus();
  QRect _seen() const;

  int _count;
  int _rowHeight;
  int _spacing;
  MakeRow _makeRow;
  QList<QPointer<QWidget>> _rows;
  QPointer<QScrollArea> _area;
  bool _marginsDue = false;
};
