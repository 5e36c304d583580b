#pragma once
// The box a view shows a text in, measured with the view's font: its narrowest glyph and the width
// a colour emoji draws with, each measured once per font, and the pictures its lines may shape.
// Every view that shows outside text cuts it to its box before it is measured or laid out.
#include <QFont>
#include <QString>

#include "core/text_bound.h"

namespace TextBox {

// `lines` lines of `width` pixels in `font`, never narrower than one picture, so a narrow view
// still shows an emoji that starts its text.
TextBound::Box of(const QFont& font, double width, int lines);
// The width in `font` of the start of `text` that one line of `width` pixels shows. Measured once
// per font and start while few others are asked: a table repeats a text down its rows.
int shownWidth(const QFont& font, QStringView text, double width);
// The widest screen's width: for a view whose width is not known yet.
int screenWidth();

// The width in `font` of the widest word of `text`: the least a label wrapping between words,
// never inside one, asks for.
int widestWord(const QFont& font, const QString& text);

// Lines a wrapped label shows at most.
constexpr int kWrappedLines = 4;
// What a label in `font` shows of `text`: one line, or kWrappedLines when it wraps, as wide as the
// widest screen; "…" at the end when cut.
QString labelText(const QString& text, const QFont& font, bool wrap);

}  // namespace TextBox
