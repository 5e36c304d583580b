/*
 * Gathers the colours of one mode into a value and applies them to labels and line edits. Page,
 * text, error and brand colours come from the theme, while the greys of cards and fields are set
 * here for either mode. The label helpers are static and take their colour from the caller;
 * styleField() reads the colours of the object it is called on.
 */
#include "widgets/common/ixa_shell_style.h"

#include <QLabel>
#include <QLineEdit>

#include "theme/ixa_theme.h"
#include "widgets/common/text_box.h"
#include "widgets/common/word_breaking_label.h"

IxaShellStyle IxaShellStyle::forMode(bool dark) {
  const IxaTheme theme = dark ? IxaTheme::darkTheme() : IxaTheme::lightTheme();
  IxaShellStyle style;
  style.dark = dark;
  style.page = theme.screenBackground;
  style.text = theme.onSurface;
  style.error = theme.error;
  style.green = theme.primary;
  if (dark) {
    style.secondary = QColor(0xA3, 0xAB, 0xB5);
    style.card = QColor(0x21, 0x24, 0x28);
    style.cardBorder = QColor(0x30, 0x35, 0x3A);
    style.field = QColor(0x17, 0x19, 0x1B);
    style.fieldBorder = QColor(0x3D, 0x43, 0x49);
    style.accent = theme.secondary;
  } else {
    style.secondary = QColor(0x5E, 0x69, 0x75);
    style.card = QColor(0xF7, 0xF9, 0xF8);
    style.cardBorder = QColor(0xE1, 0xE7, 0xE4);
    style.field = Qt::white;
    style.fieldBorder = QColor(0xCF, 0xD7, 0xD3);
    style.accent = theme.primary;
  }
  return style;
}

// Works on its own copy, so the caller's colour keeps its alpha; the range is 0 to 255.
QColor IxaShellStyle::withAlpha(QColor color, int alpha) {
  color.setAlpha(alpha);
  return color;
}

// The label has no parent yet, so the caller must put it in a layout or widget that owns it.
QLabel* IxaShellStyle::plainLabel(const QString& text, const QFont& font, const QColor& color) {
  auto* label = new WordBreakingLabel(TextBox::labelText(text, font, true));
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  label->setWordWrap(true);
  setTextColor(label, color);
  return label;
}

// Changes one role in a copy of the label's palette, which keeps the other roles as they were.
void IxaShellStyle::setTextColor(QLabel* label, const QColor& color) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
}

void IxaShellStyle::styleField(QLineEdit* edit) const {
  // The five colours go in by one call, so %4 and %5 can each serve several rules. The rule for
  // invalid and focused together is the most specific, so it beats the green outline.
  edit->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 12px;"
                                     " padding: 0 8px; selection-background-color: %4; }"
                                     "QLineEdit:focus { border: 2px solid %4; }"
                                     "QLineEdit[invalid=\"true\"] { border: 1px solid %5; }"
                                     "QLineEdit[invalid=\"true\"]:focus { border: 2px solid %5; }")
                          .arg(field.name(), text.name(), fieldBorder.name(), green.name(), error.name()));
  QPalette palette = edit->palette();
  palette.setColor(QPalette::PlaceholderText, secondary);
  edit->setPalette(palette);
}
