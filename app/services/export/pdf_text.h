#pragma once
// Text helpers shared by the PDF writers: cleaning any text into what a Latin-1 string literal of
// the standard fonts can print, the fonts' printed widths, the one rule that fits a text into its
// box, and the report table's column widths and money columns.
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace PdfText {

// What a text prints as: characters U+0020-U+007E and U+00A1-U+00FF only, single blanks, no
// blanks at the ends.
QString plain(const QString& text);
// A printed text as the content of a string literal: backslash and parentheses escaped, and the
// ellipsis that a cut line ends with written as its WinAnsi code.
QString escaped(const QString& plain);
// plain, then escaped.
QString clean(const QString& text);
// How wide a printed text is in points in Helvetica (or Helvetica-Bold) at `size`, from the
// fonts' own glyph widths.
double width(QStringView plain, double size, bool bold);

// A printed text fitted to a box `width` points wide that holds `maxLines` lines: on one line at
// `size`, or smaller down to `floor`; else wrapped between words (a word wider than the box is
// cut, unless it holds a digit: a number is never split across lines) at the largest size that
// needs no more lines; else at `floor`, its last line cut with "…".
// No line is wider than the box; a box too narrow for even "…" gets one empty line.
struct Fitted {
  double size = 0;
  QStringList lines;
};
Fitted fit(const QString& plain, double width, double size, double floor, bool bold, int maxLines);

// Shares the 523-point table width among the columns by what their titles say, and gives each
// column at least its `least` points (one a column, or none) as far as the width holds them: the
// room comes from the columns wider than their own least.
QList<double> columnWidths(const QStringList& columns, const QList<double>& least = {});
// The widest word of a printed text that holds a digit, in points at `size`: the room a number
// needs, since no number is broken across lines.
double widestNumber(QStringView plain, double size, bool bold);
// Whether the column holds amounts of money.
bool isCurrencyColumn(const QString& column);

}  // namespace PdfText
