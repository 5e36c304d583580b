#include "widgets/common/lazy_rows.h"

#include "widgets/common/keyboard_place.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <utility>

LazyRows::LazyRows(int count, int rowHeight, int spacing, MakeRow makeRow, QWidget* parent)
    : QWidget(parent), _count(std::max(0, count)), _rowHeight(std::max(1, rowHeight)), _spacing(spacing),
      _makeRow(std::move(makeRow)), _rows(_count) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize LazyRows::sizeHint() const {
  return {0, _count == 0 ? 0 : _count * _rowHeight + (_count - 1) * _spacing};
}

int LazyRows::builtCount() const {
  return int(std::count_if(_rows.cbegin(), _rows.cend(), [](const QPointer<QWidget>& row) { return !row.isNull(); }));
}

QWidget* LazyRows::rowAt(int index) const { return index >= 0 && index < _count ? _rows.at(index).data() : nullptr; }

QRect LazyRows::_seen() const {
  if (_area && _area->viewport()) {
    const QWidget* viewport = _area->viewport();
    return QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size());
  }
  // Not in a scroll area yet: no view is taller than the screen.
  const QScreen* screen = QGuiApplication::primaryScreen();
  return QRect(0, 0, width(), screen != nullptr ? screen->availableGeometry().height() : 1080);
}

void LazyRows::_place() {
  const QRect seen = _seen();
  const int pitch = _rowHeight + _spacing;
  _build(std::max(0, seen.top() / pitch), std::min(_count - 1, seen.bottom() / pitch), false);
  if (std::exchange(_marginsDue, true)) return;
  QTimer::singleShot(0, this, [this] {
    _marginsDue = false;
    const QRect seen = _seen();
    const int pitch = _rowHeight + _spacing;
    _build(std::max(0, (seen.top() - seen.height()) / pitch), std::min(_count - 1, (seen.bottom() + seen.height()) / pitch), true);
  });
}

void LazyRows::_build(int first, int last, bool dropOthers) {
  const int pitch = _rowHeight + _spacing;
  bool added = false;
  for (int index = 0; index < _count; ++index) {
    QPointer<QWidget>& row = _rows[index];
    if (index < first || index > last) {
      if (!dropOthers) continue;
      // Later: the row may be the one a wheel event that scrolled here is still passing up from.
      if (row) row->deleteLater();
      row.clear();
      continue;
    }
    if (!row) {
      row = _makeRow(index, this);
      row->show();
      added = true;
    }
    // A paint pass that reaches the list before it shows sends its first resize with the list's
    // updates held off for the while: the rows made then took that for good and would never paint.
    if (updatesEnabled() && !row->updatesEnabled()) row->setUpdatesEnabled(true);
    row->setGeometry(0, index * pitch, width(), _rowHeight);
  }
  if (added) _orderFocus();
}

// The rows' controls are chained in their order right after the list itself, where Tab reaches it.
void LazyRows::_orderFocus() {
  QList<QWidget*> rows;
  for (const QPointer<QWidget>& row : std::as_const(_rows))
    if (row) rows.append(row);
  KeyboardPlace::chainAfter(this, rows);
}

void LazyRows::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!_area) {
    for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget()) {
      if (auto* area = qobject_cast<QScrollArea*>(up)) {
        _area = area;
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyRows::_place);
        area->viewport()->installEventFilter(this);
        break;
      }
    }
  }
  _place();
}

bool LazyRows::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && _area && watched == _area->viewport()) _place();
  return QWidget::eventFilter(watched, event);
}

void LazyRows::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _place();
}
