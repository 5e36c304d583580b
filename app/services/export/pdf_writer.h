#pragma once
// Our own PDF 1.4 writer: uncompressed content streams of text, rectangles and lines in
// Helvetica (/F1) and Helvetica-Bold (/F2), and the file around them with its cross-reference
// table. Content is Latin-1; every text is cleaned and fitted to its box here.
#include "services/export/pdf_text.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// A number of a drawing operation: a computed value is written with one decimal (714.0), a
// number of the layout's fixed text exactly as the layout writes it ("36", "0.9").
class PdfNumber {
 public:
  PdfNumber(double value);
  PdfNumber(const char* literal) : _text(literal) {}
  PdfNumber(int) = delete;
  QLatin1String text() const { return _text ? QLatin1String(_text) : QLatin1String(_digits, _length); }
  double value() const;

 private:
  // Kept inline: a page writes thousands of numbers.
  const char* _text = nullptr;
  char _digits[40];
  int _length = 0;
  double _value = 0;
};

struct PdfFont {
  const char* resource;
  bool bold;
};
inline constexpr PdfFont kHelvetica{"/F1", false};
inline constexpr PdfFont kHelveticaBold{"/F2", true};

// Where a text may print: its lines start at x (or are centred on the box when `centred`), the
// first baseline at y and each next one `step` lower (less in the same ratio when the text shrinks);
// no line passes x + width, and it takes at most `lines` lines. It prints at `size`, and may shrink
// down to `floor` (0: it keeps its size).
struct PdfTextBox {
  PdfNumber x;
  PdfNumber y;
  double width;
  PdfNumber size;
  double floor = 0;
  int lines = 1;
  double step = 0;
  bool centred = false;
};

// What a text became in its box: the size it printed at, how many lines it took and the step
// between their baselines.
struct PdfPrinted {
  double size;
  int lines;
  double step;
  // From the first baseline to the last.
  double depth() const { return step * double(lines - 1); }
};

// One page's drawing operations, one per line.
class PdfContent {
 public:
  // A content of its own, assembled into a file later.
  PdfContent() { _text.reserve(4096); }

  // "r g b" with two decimals per channel of an ARGB colour.
  static QString colour(quint32 argb);

  // A line written exactly as given.
  void raw(const QString& line);
  // Every text is drawn here, cleaned and fitted to its box by the one rule of PdfText::fit.
  PdfPrinted text(const PdfFont& font, const QString& colour, const PdfTextBox& box, const QString& content);
  // The text as it will print in the box, for a block sized by its texts before it is drawn; then
  // drawn with the same box.
  static PdfText::Fitted fitted(const PdfFont& font, const PdfTextBox& box, const QString& content);
  PdfPrinted text(const PdfFont& font, const QString& colour, const PdfTextBox& box, const PdfText::Fitted& fitted);
  void fillRect(const QString& colour, const PdfNumber& x, const PdfNumber& y, const PdfNumber& width,
                const PdfNumber& height);
  void strokeRect(const QString& colour, const char* lineWidth, const PdfNumber& x, const PdfNumber& y,
                  const PdfNumber& width, const PdfNumber& height);
  void line(const QString& colour, const char* lineWidth, const PdfNumber& x1, const PdfNumber& y1,
            const PdfNumber& x2, const PdfNumber& y2);
  void dashedLine(const QString& colour, const char* lineWidth, const PdfNumber& x1, const PdfNumber& y1,
                  const PdfNumber& x2, const PdfNumber& y2);

  // The page content, Latin-1.
  QByteArray text() const { return _text.sliced(_start); }

 private:
  friend class PdfFile;
  void appendText(const PdfFont& font, QLatin1String size, const QString& colour, const PdfNumber& x,
                  const PdfNumber& y, const QString& line);
  // A rule, with what the operation writes before and after it.
  void appendLine(const char* before, const QString& colour, const char* lineWidth, const PdfNumber& x1,
                  const PdfNumber& y1, const PdfNumber& x2, const PdfNumber& y2, const char* after);
  // A file's page is drawn straight into the file: its operations are what follows `_start`.
  QByteArray _text;
  qsizetype _start = 0;
};

// A PDF file written while it is drawn: each page's operations go straight into the file, never
// copied. What a page can only say once every page is drawn (how many there are) goes into a
// closing content of that page, printed over its drawing. Every page is width × height points.
class PdfFile {
 public:
  // `expectedSize`: about what the file will take, reserved at once.
  PdfFile(int width, int height, qsizetype expectedSize);

  // Ends the page being drawn and starts the next one.
  PdfContent& newPage();
  // A page whose operations are already written.
  void addPage(QByteArrayView content);
  qsizetype pageCount() const { return _pages.size(); }
  // Once every page is drawn: the closing content of page `index` (from 0).
  PdfContent& closing(qsizetype index);
  // The whole file; the writer is spent.
  QByteArray finish();

 private:
  void beginObject(int number);
  void beginStream(int number);
  void endStream();

  struct Page {
    int content;
    int closing = 0;
  };
  // Holds the file's bytes all along: a content of the file is drawn at its end.
  PdfContent _file;
  QByteArray _mediaBox;
  QList<Page> _pages;
  // Where each object starts, by its number from 1.
  QList<qsizetype> _offsets;
  int _stream = 0;
  int _closings = 0;
};

namespace PdfDocument {

// One page per content, every page width × height points (whole points in the media box).
QByteArray assemble(const QList<QByteArray>& pages, int width = 595, int height = 842);

}  // namespace PdfDocument
