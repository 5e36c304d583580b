#pragma once
// The box a view shows a text in, measured with the view's font: its narrowest glyph and what a
// colour emoji costs (its width, or the work of shaping and drawing it where that is more), each
// measured once per font. Every view that shows outside text cuts it to its box before it is
// measured or laid out.
#include <QFont>
#include <QString>

#include "core/text_bound.h"

namespace TextBox {

// `lines` lines of `width` pixels in `font`, a picture counted by its cost.
TextBound::Box of(const QFont& font, double width, int lines);
// One line of `width` pixels that is elided where it ends: a picture counted by its width, so the
// line shows every picture it has room for (one line of pictures is a cost a view bears).
TextBound::Box line(const QFont& font, double width);
// The widest screen's width: for a view whose width is not known yet.
int screenWidth();

// Lines a wrapped label shows at most.
constexpr int kWrappedLines = 4;
// What a label in `font` shows of `text`: one line, or kWrappedLines when it wraps, as wide as the
// widest screen; "…" at the end when cut.
QString labelText(const QString& text, const QFont& font, bool wrap);

}  // namespace TextBox
