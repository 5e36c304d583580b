#pragma once
// One paragraph of a message as ReplyMarkup reads it, its bold spans drawn bold. The text is laid
// out as plain runs, never read as HTML, so server text cannot become HTML. A long text is read
// and laid out in parts: the first part at once, each further one on showMore.
#include "core/reply_markup.h"
#include "core/text_bound.h"

#include <QColor>
#include <QFont>
#include <QHash>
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

// Reads a text's spans as ReplyMarkup reads them, from left to right, only as far as it is asked
// to: a reply of megabytes is read as far as it is shown.
class BoldSpanReader {
 public:
  BoldSpanReader(const QString& text, const IxaTextStyle& style, const IxaTextStyle& boldStyle);

  // Appends runs to `runs` until they hold at least `units` more UTF-16 units or the text ends,
  // as they are shown: without the combining marks past TextBound::kMarksInRow in a row.
  // A plain stretch is cut where the units are reached (never inside a surrogate pair), so a long
  // text may come as several plain runs where the whole text reads as one.
  qsizetype read(qsizetype units, QList<IxaTextRun>& runs);
  bool atEnd() const { return _atEnd; }

 private:
  ReplyMarkup::Reader _lines;
  IxaTextStyle _style;
  IxaTextStyle _boldStyle;
  // The spans of the line being read, the one at `_spanAt` read up to `_offset`.
  QList<ReplyMarkup::Span> _line;
  qsizetype _spanAt = 0;
  qsizetype _offset = 0;
  bool _atEnd = false;
  bool _anyRun = false;
  TextBound::MarkRuns _marks;
};

class IxaRichText : public QWidget {
  Q_OBJECT

 public:
  IxaRichText(const QString& text, const IxaTextStyle& style, std::optional<IxaTextStyle> boldStyle = std::nullopt,
              QWidget* parent = nullptr);

  // Runs in order, plain and bold as ReplyMarkup reads the text; never empty.
  static QList<IxaTextRun> parseBoldSpans(const QString& text, const IxaTextStyle& style,
                                          std::optional<IxaTextStyle> boldStyle = std::nullopt);

  // The runs read so far: the whole text's once it is all shown.
  const QList<IxaTextRun>& runs() const { return _runs; }
  // The whole text, runs joined.
  QString plainText() const;

  // Laid out at first and added by each showMore: at most kShownStep units and at most what
  // kShownLines lines as wide as a screen hold (a run of emoji fills them with far fewer units).
  static constexpr qsizetype kShownStep = 6000;
  static constexpr int kShownLines = 8;
  qsizetype shownLength() const { return _shownLength; }
  bool isComplete() const { return _reader.atEnd() && _shownLength >= _joined.size(); }
  // Lays out the next part of the text.
  void showMore();

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Lays the paragraph out at `width` (kept for the last width); returns its height.
  int _layout(int width) const;
  // The end of the part shown after `from`.
  qsizetype _stepEnd(qsizetype from);
  // Hands the shown part and its formats to the text layout.
  void _applyShown();
  // Reads runs until the joined text reaches past `length` units or the text ends.
  void _readPast(qsizetype length);

  QString _text;
  IxaTextStyle _style;
  IxaTextStyle _boldStyle;
  BoldSpanReader _reader;
  QList<IxaTextRun> _runs;
  QString _joined;
  QList<QTextLayout::FormatRange> _formats;
  qsizetype _shownLength = 0;
  mutable QTextLayout _textLayout;
  mutable int _laidOutWidth = -1;
  mutable int _laidOutHeight = 0;
  // Heights at the widths asked, so a layout pass that asks again lays nothing out.
  mutable QHash<int, int> _heights;
  mutable int _naturalWidth = -1;
  mutable int _naturalHeight = 0;
};
