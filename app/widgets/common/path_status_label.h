#pragma once
// A status line that may name a file or folder: it wraps between words, and a word wider than its
// line (a path) keeps its start and its end around a "…" in its middle instead of running past the
// edge. The whole text, cut to what a wrapped label's box holds, is then its tooltip.
#include <QLabel>

class PathStatusLabel : public QLabel {
 public:
  explicit PathStatusLabel(QWidget* parent = nullptr);

  // The status as written; text() is what the label's width shows of it.
  void setStatus(const QString& text);
  const QString& status() const { return _status; }

  // `text` as lines of `width` pixels in `font` show it: the box's start of it, each word wider than
  // `width` cut in its middle.
  static QString fitted(const QString& text, const QFont& font, int width);

  QSize minimumSizeHint() const override;
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void fit();

  QString _status;
};
