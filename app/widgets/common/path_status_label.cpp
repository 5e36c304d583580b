#include "widgets/common/path_status_label.h"

#include "widgets/common/text_box.h"

#include <QEvent>
#include <QFontMetrics>
#include <algorithm>

namespace {
// The narrowest the line asks for, in letters: a path shows this much around its "…".
constexpr int kFewestLetters = 12;
}  // namespace

PathStatusLabel::PathStatusLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
}

void PathStatusLabel::setStatus(const QString& text) {
  _status = text;
  fit();
}

QString PathStatusLabel::fitted(const QString& text, const QFont& font, int width) {
  const QFontMetrics metrics(font);
  QStringList words = TextBox::labelText(text, font, true).split(QLatin1Char(' '));
  for (QString& word : words)
    if (metrics.horizontalAdvance(word) > width) word = metrics.elidedText(word, Qt::ElideMiddle, std::max(width, 1));
  return words.join(QLatin1Char(' '));
}

void PathStatusLabel::fit() {
  const int width = contentsRect().width() - 2 * margin();
  // Before its first layout the line reads as wide as the widest screen.
  const QString shown = fitted(_status, font(), testAttribute(Qt::WA_Resized) && width > 0 ? width : TextBox::screenWidth());
  setToolTip(shown != _status ? TextBox::labelText(_status, font(), true) : QString());
  if (shown != text()) setText(shown);
}

QSize PathStatusLabel::minimumSizeHint() const {
  const QFontMetrics metrics(font());
  // Not the widest word's width, as a wrapped label asks: that word is cut to whatever width it gets.
  return {metrics.averageCharWidth() * kFewestLetters + 2 * margin(), metrics.height() + 2 * margin()};
}

int PathStatusLabel::heightForWidth(int width) const {
  const int inner = std::max(1, width - 2 * margin());
  const QRect needed = fontMetrics().boundingRect(QRect(0, 0, inner, 1 << 20), Qt::TextWordWrap, fitted(_status, font(), inner));
  return needed.height() + 2 * margin();
}

void PathStatusLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  fit();
}

void PathStatusLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) fit();
}
