#pragma once
// Our own PDF 1.4 writer: uncompressed content streams of text, rectangles and lines in
// Helvetica (/F1) and Helvetica-Bold (/F2), and the file around them with its cross-reference
// table. Content is Latin-1; every variable text passes through PdfText::clean.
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

 private:
  // Kept inline: a page writes thousands of numbers.
  const char* _text = nullptr;
  char _digits[40] = {};
  int _length = 0;
};

// One page's drawing operations, one per line.
class PdfContent {
 public:
  // "r g b" with two decimals per channel of an ARGB colour.
  static QString colour(quint32 argb);

  // A line written exactly as given.
  void raw(const QString& line);
  // Text at (x, y); the content is cleaned here.
  void text(const char* font, const PdfNumber& size, const QString& colour, const PdfNumber& x, const PdfNumber& y,
            const QString& content);
  void fillRect(const QString& colour, const PdfNumber& x, const PdfNumber& y, const PdfNumber& width,
                const PdfNumber& height);
  void strokeRect(const QString& colour, const char* lineWidth, const PdfNumber& x, const PdfNumber& y,
                  const PdfNumber& width, const PdfNumber& height);
  void line(const QString& colour, const char* lineWidth, const PdfNumber& x1, const PdfNumber& y1,
            const PdfNumber& x2, const PdfNumber& y2);
  void dashedLine(const QString& colour, const char* lineWidth, const PdfNumber& x1, const PdfNumber& y1,
                  const PdfNumber& x2, const PdfNumber& y2);

  const QString& text() const { return _text; }

 private:
  void appendLine(const QString& colour, const char* lineWidth, const PdfNumber& x1, const PdfNumber& y1,
                  const PdfNumber& x2, const PdfNumber& y2);
  QString _text;
};

namespace PdfDocument {

// One page per content, every page width × height points (whole points in the media box).
QByteArray assemble(const QStringList& pages, int width = 595, int height = 842);

}  // namespace PdfDocument
