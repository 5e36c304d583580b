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

}  // namespace ElidedLines
