/*
 * Draws one line of text cut to the label's width, through two caches. shownText() keeps the part
 * TextBound returns until the text or font changes; drawnText() keeps its elided form until the
 * width changes as well.
 */
#include "widgets/common/ixa_elided_label.h"

#include <QPainter>
#include <cmath>

#include "widgets/common/text_box.h"

const QString& IxaElidedLabel::shownText() const {
  // The text may be set through QLabel at any time, so it is compared rather than followed.
  if (text() != _cutFrom || font().key() != _cutFont) {
    _cutFrom = text();
    _cutFont = font().key();
    _shown = TextBound::shownStart(_cutFrom, TextBox::of(font(), TextBox::screenWidth(), 1));
    // No widget width is negative, so the next drawnText() elides again even at an unchanged
    // width.
    _elidedWidth = -1;
  }
  return _shown;
}

QSize IxaElidedLabel::sizeHint() const {
  const QFontMetricsF metrics(font());
  const QMargins margins = contentsMargins();
  // Rounded up, so an advance of 40.2 asks for 41 pixels.
  return {int(std::ceil(metrics.horizontalAdvance(shownText()))) + margins.left() + margins.right() + 2 * margin(),
          int(std::ceil(metrics.height())) + margins.top() + margins.bottom() + 2 * margin()};
}

const QString& IxaElidedLabel::drawnText() const {
  const QString& shown = shownText();
  // Compared only after shownText(), which may just have reset it.
  if (_elidedWidth != width()) {
    _elided = fontMetrics().elidedText(shown, Qt::ElideRight, width());
    _elidedWidth = width();
  }
  return _elided;
}

void IxaElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setFont(font());
  painter.drawText(rect(), int(alignment()) | Qt::AlignVCenter, drawnText());
}
