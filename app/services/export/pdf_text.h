#pragma once
// Text helpers shared by the PDF writers: cleaning any text into what a Latin-1 string literal of
// the standard fonts can print, greedy wrapping by character count or by printed width, and the
// report table's column widths and money columns.
#include <QList>
#include <QString>
#include <QStringList>

namespace PdfText {

// Characters U+0020-U+007E and U+00A1-U+00FF only, single blanks, no blanks at the ends, and
// backslash and parentheses escaped for a string literal.
QString clean(const QString& text);
// Lines of at most maxChars characters (at least 6); words longer than that are cut. Never empty.
QStringList wrap(const QString& text, int maxChars);
// How wide a text prints in points in Helvetica (or Helvetica-Bold) at `size`, from the fonts'
// own glyph widths; an accented letter is as wide as its letter.
double width(const QString& text, double size, bool bold);
// Lines no wider than `width` points, broken between words; a word wider than that is cut.
QStringList wrapToWidth(const QString& text, double width, double size, bool bold);
// Shares the 523-point table width among the columns by what their titles say.
QList<double> columnWidths(const QStringList& columns);
// Whether the column holds amounts of money.
bool isCurrencyColumn(const QString& column);

}  // namespace PdfText
