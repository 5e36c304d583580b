/*
 * Chooses, for every size question and every paint, between QLabel's own behaviour and a layout
 * that may break inside a word. The preferred size, the height for a width and the painting share
 * one cached layout, while the minimum size comes from font metrics alone. All of them allow for
 * the same frame, margin and indent, so the height asked for matches what is drawn.
 */
#include "widgets/common/word_breaking_label.h"

#include "widgets/common/text_box.h"

#include <QPainter>
#include <QTextOption>
#include <algorithm>

namespace {
// The narrowest a breaking label asks for, in letters.
constexpr int kFewestLetters = 4;
// The width its hint reads at, in average letters.
constexpr int kReadingLetters = 80;
}  // namespace

WordBreakingLabel::WordBreakingLabel(const QString& text, QWidget* parent) : QLabel(text, parent), _laidOut(this) {}

bool WordBreakingLabel::breaksItself() const {
  return wordWrap() && !(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable));
}

QSize WordBreakingLabel::chrome() const {
  const QMargins margins = contentsMargins();
  // QLabel reports a negative indent when none is set, so it is clamped to 0. The margin counts on
  // both sides and the indent once: margin 2 and indent 6 give 10, margin 2 and indent -1 give 4.
  const int around = 2 * margin() + std::max(indent(), 0);
  return {margins.left() + margins.right() + around, margins.top() + margins.bottom() + 2 * margin()};
}

LaidOutText& WordBreakingLabel::laidOut() const {
  const Qt::Alignment alignment = this->alignment() & Qt::AlignHorizontal_Mask;
  // Width is not part of the key, because callers pass it to the returned layout. Anything else
  // that shapes the text must be compared here, or a stale layout is kept.
  if (text() != _laidOutFrom || font().key() != _laidOutFont || alignment != _laidOutAlignment) {
    _laidOutFrom = text();
    _laidOutFont = font().key();
    _laidOutAlignment = alignment;
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    _laidOut.setPlainText(TextBox::labelText(_laidOutFrom, font(), true), font(), option);
  }
  return _laidOut;
}

QSize WordBreakingLabel::sizeHint() const {
  if (!breaksItself()) return QLabel::sizeHint();
  return laidOut().hintAt(fontMetrics().averageCharWidth() * kReadingLetters) + chrome();
}

QSize WordBreakingLabel::minimumSizeHint() const {
  if (!breaksItself()) return QLabel::minimumSizeHint();
  const QFontMetrics metrics(font());
  const int letters = metrics.horizontalAdvance(QString(kFewestLetters, QLatin1Char('M')));
  // A text of a few letters asks for its own width; a longer one is wider than the few letters
  // and is not measured whole.
  const int natural = text().size() > 4 * kFewestLetters ? letters : metrics.horizontalAdvance(text());
  return QSize(std::min(letters, natural), metrics.height()) + chrome();
}

int WordBreakingLabel::heightForWidth(int width) const {
  if (!breaksItself()) return QLabel::heightForWidth(width);
  return laidOut().heightAt(width - chrome().width()) + chrome().height();
}

void WordBreakingLabel::paintEvent(QPaintEvent* event) {
  if (!breaksItself()) {
    QLabel::paintEvent(event);
    return;
  }
  const QRect box = contentsRect().adjusted(margin() + std::max(indent(), 0), margin(), -margin(), -margin());
  LaidOutText& text = laidOut();
  const int height = text.heightAt(box.width());
  int top = box.top();
  // QRect::bottom() is the last row inside the box, hence the + 1: a box of 20 rows from 0 has
  // bottom 19, and a text 12 high starts at 8.
  if (alignment() & Qt::AlignBottom) top = box.bottom() + 1 - height;
  else if (!(alignment() & Qt::AlignTop)) top = box.top() + (box.height() - height) / 2;
  QPainter painter(this);
  // A text taller than its box would start above it when centred or bottom-aligned; the max keeps
  // its first line visible.
  text.draw(painter, QPointF(box.left(), std::max(top, box.top())), box.width(), palette().color(foregroundRole()));
}
