#pragma once
// A wrapping label that also breaks a word wider than its width (a long product name, an e-mail
// address) instead of asking its column for the whole word: it can shrink to a few letters wide
// and takes the height its broken lines need. Without word wrap it is a plain label.
#include <QLabel>

class QTextLayout;

class WordBreakingLabel : public QLabel {
 public:
  explicit WordBreakingLabel(const QString& text, QWidget* parent = nullptr);

  QSize minimumSizeHint() const override;
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Lays the text out in lines of `width` pixels; returns the height they take.
  qreal layOut(QTextLayout& layout, qreal width) const;
  // What the frame, margin and indent take around the text.
  QSize chrome() const;
};
