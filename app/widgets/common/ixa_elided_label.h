#pragma once
// One line of plain text cut with an ellipsis at whatever width the layout gives it. Only the start
// of the text that one line as wide as a screen can show is measured and laid out, so a name of a
// hundred thousand letters or emoji costs what that line costs; the cut is elided once per width.
#include <QLabel>

class IxaElidedLabel : public QLabel {
 public:
  using QLabel::QLabel;

  // What of text() the label measures and draws from.
  const QString& shownText() const;
  // The line it draws at its width: shownText(), cut with "…" where it is wider.
  const QString& drawnText() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return QSize(1, sizeHint().height()); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // text() and the font key the shown text was cut for.
  mutable QString _cutFrom;
  mutable QString _cutFont;
  mutable QString _shown;
  mutable int _elidedWidth = -1;
  mutable QString _elided;
};
