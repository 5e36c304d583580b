#pragma once
// A one-line input whose caret has a colour of its own: the line's own caret always takes the
// text's colour, so this one is painted over it, steady while the input has focus.
#include <QLineEdit>

class CaretLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit CaretLineEdit(const QColor& caretColour, QWidget* parent = nullptr);

  // Where the caret is painted, in the input's coordinates; empty while none is shown.
  QRect caretRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor _caretColour;
};
