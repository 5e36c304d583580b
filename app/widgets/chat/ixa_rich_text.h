#pragma once
// One paragraph whose double-asterisk spans are drawn bold. The text is laid out as plain runs,
// never read as markup, so server text cannot become HTML.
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
  // The text as drawn, runs joined.
  QString plainText() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Lays the paragraph out at `width` (cached for the last width); returns its height.
  int _layout(int width) const;

  QList<IxaTextRun> _runs;
  IxaTextStyle _style;
  mutable QTextLayout _textLayout;
  mutable int _laidOutWidth = -1;
  mutable int _laidOutHeight = 0;
  mutable int _naturalWidth = -1;
};
