#pragma once
// The colours and small label helpers the sign-in screen and the account dialog share, for the
// light or the dark mode.
#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QLineEdit;

class IxaShellStyle {
 public:
  static IxaShellStyle forMode(bool dark);

  bool dark = false;
  QColor page;
  QColor text;
  QColor secondary;
  QColor card;
  QColor cardBorder;
  QColor field;
  QColor fieldBorder;
  QColor error;
  // The brand green, the same in both modes.
  QColor green;
  // Green in light mode, cyan in dark mode.
  QColor accent;

  static QColor withAlpha(QColor color, int alpha);
  // A word-wrapped label that shows its text as plain text, never as markup, cut to what it can
  // show (TextBox::labelText) and laid out once per width.
  static QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color);
  static void setTextColor(QLabel* label, const QColor& color);
  // Rounded field with the green focus outline; `invalid` fields take the error colour.
  void styleField(QLineEdit* edit) const;
};
