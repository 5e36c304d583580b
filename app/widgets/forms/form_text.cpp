/*
 * Makes each text line as a wrapping label with its own font and colour, the refusal line being a
 * preset of the same builder.
 */
#include "widgets/forms/form_text.h"

#include "widgets/common/word_breaking_label.h"
#include "widgets/panel/panel_widgets.h"

namespace FormText {

QLabel* line(const QString& text, double size, int weight, const QColor& color) {
  auto* label = new WordBreakingLabel(text);
  // Without this, QLabel guesses the format, and a name holding tags would be rendered as markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(panelFont(size, weight));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  // Inside a tappable box a label takes the button's text role.
  palette.setColor(QPalette::ButtonText, color);
  label->setPalette(palette);
  return label;
}

QLabel* errorLine(const QString& text, const QString& objectName) {
  QLabel* label = line(text, 11, 800, QColor(0xFFEF4444));
  label->setObjectName(objectName);
  return label;
}

}  // namespace FormText
