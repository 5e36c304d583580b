#pragma once
// One paragraph whose double-asterisk spans are drawn bold. The text is laid out as plain runs,
// never read as markup, so server text cannot become HTML. A long text is laid out in parts: the
// first part at once, each further one on showMore.
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <QWidget>
#include <optional>

struct IxaTextStyle {
  QFont font;
  QColor color;
  // Line height as a multiple of the font's size; 0 keeps the font's own.
  double lineHeight = 0;

  bool operator==(const IxaTextStyle&) const = default;
};

struct IxaTextRun {
  QString text;
  IxaTextStyle style;

  bool operator==(const IxaTextRun&) const = default;
};

class IxaRichText : public QWidget {
  Q_OBJECT

 public:
  IxaRichText(const QString& text, const IxaTextStyle& style, std::optional<IxaTextStyle> boldStyle = std::nullopt,
              QWidget* parent = nullptr);

  // Runs in order: text before and between bold spans unchanged, each span's inner text bold,
  // the rest after the last span without its "**" marks; never empty.
  static QList<IxaTextRun> parseBoldSpans(const QString& text, const IxaTextStyle& style,
                                          std::optional<IxaTextStyle> boldStyle = std::nullopt);

  const QList<IxaTextRun>& runs() const { return _runs; }
  // The whole text, runs joined.
  QString plainText() const;

  // Units laid out at first and added by each showMore.
  static constexpr qsizetype kShownStep = 6000;
  qsizetype shownLength() const { return _shownLength; }
  bool isComplete() const { return _shownLength >= _joined.size(); }
  // Lays out the next part of the text.
  void showMore();

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Lays the paragraph out at `width` (cached for the last width); returns its height.
  int _layout(int width) const;
  // Hands the shown part and its formats to the text layout.
  void _applyShown();

  QList<IxaTextRun> _runs;
  IxaTextStyle _style;
  QString _joined;
  QList<QTextLayout::FormatRange> _formats;
  qsizetype _shownLength = 0;
  mutable QTextLayout _textLayout;
  mutable int _laidOutWidth = -1;
  mutable int _laidOutHeight = 0;
  mutable int _naturalWidth = -1;
};
