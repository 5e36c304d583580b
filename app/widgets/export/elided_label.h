#pragma once
// A one-line plain-text label that cuts what does not fit with an ellipsis.
#include <QLabel>

class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

  QString fullText() const { return _fullText; }
  // Replaces the text; QLabel::setText would be undone by the next resize.
  void setFullText(const QString& text);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void elide();

  QString _fullText;
};
