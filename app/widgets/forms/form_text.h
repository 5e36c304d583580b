#pragma once
// Plain text lines of the operation forms: captions, headings and the one inline refusal line.
// Every text is shown as plain text, never read as markup.
#include <QColor>
#include <QString>

class QLabel;

namespace FormText {

// A wrapping line in the given size, weight and colour; a word wider than the line breaks.
QLabel* line(const QString& text, double size, int weight, const QColor& color);
// The form's refusal, bold red.
QLabel* errorLine(const QString& text, const QString& objectName);

}  // namespace FormText
