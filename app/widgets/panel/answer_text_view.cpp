#include "widgets/panel/answer_text_view.h"

#include <QPainter>

AnswerTextView::AnswerTextView(const QString& html, const QFont& font, QWidget* parent) : QWidget(parent), _text(this) {
  setFont(font);
  _text.setRichText(html, font);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int AnswerTextView::heightForWidth(int width) const {
  const QMargins margins = contentsMargins();
  return _text.heightAt(width - margins.left() - margins.right()) + margins.top() + margins.bottom();
}

// Short text takes the width its line needs; longer text a line of some 80 letters.
QSize AnswerTextView::sizeHint() const {
  return _text.hintAt(fontMetrics().averageCharWidth() * 80).grownBy(contentsMargins());
}

// A line per word at a width of nothing: the least asks for no layout.
QSize AnswerTextView::minimumSizeHint() const { return QSize(40, fontMetrics().height()).grownBy(contentsMargins()); }

void AnswerTextView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect box = contentsRect();
  _text.draw(painter, box.topLeft(), box.width(), palette().color(QPalette::WindowText));
}
