#pragma once
// A text broken into a few lines of a width, the last ending in "…" when the text goes on; the "…"
// never cuts an amount that no-break spaces hold together ("S/ 500.00"). Only the
// start that such lines can hold is laid out, and a word wider than a line breaks anywhere, so a
// word of a million letters costs what its first lines cost.
#include <QFont>
#include <QString>
#include <QStringList>

namespace ElidedLines {

// At most `maxLines` lines of `width` pixels, line breaks of the text read as blanks; none for a
// width below one pixel.
QStringList of(const QString& text, const QFont& font, int width, int maxLines);

// Where an identifier that ends the text starts ("#1234", "B001-7"): the blank before its last word
// when that word holds a digit and is short; the text's size when it ends in none.
qsizetype identifierStart(const QString& text);
// One line of `width` pixels that shows the text from `keptFrom` on whole (an identifier) and cuts
// the words before it with "…"; the ordinary cut when that part leaves no room for the "…".
QString keepingEnd(const QString& text, const QFont& font, int width, qsizetype keptFrom);

}  // namespace ElidedLines
