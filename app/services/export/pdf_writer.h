#pragma once
// Our own PDF 1.4 writer: uncompressed content streams of text, rectangles and lines in
// Helvetica (/F1) and Helvetica-Bold (/F2), and the file around them with its cross-reference
// table. Content is Latin-1; every text is cleaned and fitted to its box here.
#include "services/export/pdf_text.h"

#include <QByteArray>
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
  char _digits[40] = {};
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
  // A report page is some tens of kilobytes: grown once, not line by line.
  PdfContent() { _text.reserve(16384); }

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
  const QByteArray& text() const { return _text; }

 private:
  void appendText(const PdfFont& font, QLatin1String size, const QString& colour, const PdfNumber& x,
                  const PdfNumber& y, const QString& line);
  void appendLine(const QString& colour, const char* lineWidth, const PdfNumber& x1, const PdfNumber& y1,
                  const PdfNumber& x2, const PdfNumber& y2);
  QByteArray _text;
};

namespace PdfDocument {

// One page per content, every page width × height points (whole points in the media box).
QByteArray assemble(const QList<QByteArray>& pages, int width = 595, int height = 842);

}  // namespace PdfDocument
