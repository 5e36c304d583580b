#pragma once
// One plain-text label line for the assistant screen's surfaces, and the style-sheet form of a
// colour with its opacity.
#include <QColor>
#include <QString>

class QLabel;

namespace IxaTextLine {

// "rgba(r,g,b,a)" for style sheets.
QString css(const QColor& color);

// Plain text in the theme font; `elided` cuts it to one line with an ellipsis. An invalid colour
// leaves the colour to the style sheet. Presses go to the surface under it.
QLabel* make(const QString& text, double size, int weight, const QColor& color = {}, bool elided = false);

}  // namespace IxaTextLine
