/*
 * Shows a text on one line and keeps a tip for texts longer than 40 characters.
 */
#include "widgets/export/elided_label.h"

#include <QToolTip>

#include "widgets/common/text_box.h"

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : IxaElidedLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
  // A single line: line breaks in the text become blanks.
  QString single = text;
  single.replace(u'\n', u' ');
  setText(single);
  // The empty string clears a tip left by an earlier, longer text.
  setToolTip(text.size() > 40 ? TextBox::labelText(text, QToolTip::font(), true) : QString());
  updateGeometry();
}
