#include "widgets/export/elided_label.h"

#include <QFontMetrics>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
  _fullText = text;
  setToolTip(text.size() > 40 ? text : QString());
  QLabel::setText(text);
  updateGeometry();
  if (isVisible()) elide();
}

QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

QSize ElidedLabel::sizeHint() const {
  const QMargins margins = contentsMargins();
  return {fontMetrics().horizontalAdvance(_fullText) + margins.left() + margins.right() + 2, QLabel::sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  elide();
}

void ElidedLabel::elide() {
  // A single line: line breaks in the text become blanks.
  QString single = _fullText;
  single.replace(u'\n', u' ');
  QLabel::setText(fontMetrics().elidedText(single, Qt::ElideRight, width()));
}
