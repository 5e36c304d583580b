#pragma once
// Reply text of the response panel, given as rich text, laid out once per width: its height
// always comes from its width, and a text of several lines takes a reading width.
#include "widgets/common/laid_out_text.h"

#include <QWidget>

class AnswerTextView : public QWidget {
 public:
  AnswerTextView(const QString& html, const QFont& font, QWidget* parent = nullptr);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  mutable LaidOutText _text;
};
