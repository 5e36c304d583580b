#pragma once
// A wrapping label that also breaks a word wider than its width (a long product name, an e-mail
// address) instead of asking its column for the whole word: it can shrink to a few letters wide
// and takes the height its broken lines need. It lays out only what a wrapped label's box holds
// (TextBox::labelText), once per width. Without word wrap, or with text to select, it is a plain
// label, which draws the selection.
#include "widgets/common/laid_out_text.h"

#include <QLabel>

class WordBreakingLabel : public QLabel {
 public:
  explicit WordBreakingLabel(const QString& text, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool breaksItself() const;
  // The text laid out, made again when the label's text, font or alignment changed.
  LaidOutText& laidOut() const;
  // What the frame, margin and indent take around the text.
  QSize chrome() const;

  mutable LaidOutText _laidOut;
  mutable QString _laidOutFrom;
  mutable QString _laidOutFont;
  mutable Qt::Alignment _laidOutAlignment;
};
