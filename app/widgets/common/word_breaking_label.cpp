#include "widgets/common/word_breaking_label.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {
// The narrowest a breaking label asks for, in letters.
constexpr int kFewestLetters = 4;
}  // namespace

WordBreakingLabel::WordBreakingLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

QSize WordBreakingLabel::chrome() const {
  const QMargins margins = contentsMargins();
  const int around = 2 * margin() + std::max(indent(), 0);
  return {margins.left() + margins.right() + around, margins.top() + margins.bottom() + 2 * margin()};
}

qreal WordBreakingLabel::layOut(QTextLayout& layout, qreal width) const {
  QString text = this->text();
  text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  layout.setText(text);
  layout.setFont(font());
  QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  qreal height = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(std::max(width, 1.0));
    line.setPosition(QPointF(0, height));
    height += line.height();
  }
  layout.endLayout();
  return height;
}

QSize WordBreakingLabel::minimumSizeHint() const {
  if (!wordWrap()) return QLabel::minimumSizeHint();
  const QFontMetrics metrics(font());
  const int letters = metrics.horizontalAdvance(QString(kFewestLetters, QLatin1Char('M')));
  const int natural = metrics.horizontalAdvance(text());
  return QSize(std::min(letters, natural), metrics.height()) + chrome();
}

int WordBreakingLabel::heightForWidth(int width) const {
  if (!wordWrap()) return QLabel::heightForWidth(width);
  QTextLayout layout;
  return int(std::ceil(layOut(layout, width - chrome().width()))) + chrome().height();
}

void WordBreakingLabel::paintEvent(QPaintEvent* event) {
  if (!wordWrap()) {
    QLabel::paintEvent(event);
    return;
  }
  const QRect box = contentsRect().adjusted(margin() + std::max(indent(), 0), margin(), -margin(), -margin());
  QTextLayout layout;
  const qreal height = layOut(layout, box.width());
  qreal top = box.top();
  if (alignment() & Qt::AlignBottom) top = box.bottom() + 1 - height;
  else if (!(alignment() & Qt::AlignTop)) top = box.top() + (box.height() - height) / 2;
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  layout.draw(&painter, QPointF(box.left(), std::max<qreal>(top, box.top())));
}
