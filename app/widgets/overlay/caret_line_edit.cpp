/*
 * Paints a coloured bar over the caret that QLineEdit draws: the base class paints first, then the
 * rectangle from caretRect is filled.
 */
#include "widgets/overlay/caret_line_edit.h"

#include <QPainter>

namespace {
constexpr int kCaretWidth = 2;
}  // namespace

CaretLineEdit::CaretLineEdit(const QColor& caretColour, QWidget* parent) : QLineEdit(parent), _caretColour(caretColour) {}

QRect CaretLineEdit::caretRect() const {
  if (!hasFocus() || hasSelectedText() || isReadOnly()) return {};
  // The line's caret stands 5 pixels into the area it repaints for it.
  const QRect around = cursorRect();
  // A cursorRect() at left 20, top 4, height 16 gives x 24, y 5, height 15.
  return {around.left() + 5 - kCaretWidth / 2, around.top() + 1, kCaretWidth, around.height() - 1};
}

void CaretLineEdit::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  const QRect caret = caretRect();
  if (caret.isEmpty()) return;
  QPainter(this).fillRect(caret, _caretColour);
}
