#pragma once
// Reply text as the response panel lays it out: the product's colour codes removed, lines split
// into paragraphs and bullets, and the spans ReplyMarkup reads. Pure functions.
#include "core/reply_markup.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace AnswerText {

struct Layout {
  QStringList paragraphs;
  QStringList bullets;
};

// Removes the hexadecimal codes of the product's colours, keeping the words of a parenthesis.
QString stripColourCodes(const QString& text);
// Paragraphs and bullets each in their order; a bullet starts with "•", or "-" or "*" and a blank.
// A line that reads as nothing once its mark-up is gone is left out.
Layout splitParagraphsAndBullets(const QString& cleanedText);
// The spans of a text, trimmed as it reads; empty for a text that reads blank.
QList<ReplyMarkup::Span> boldSpans(const QString& text);
// Up to the first empty line ("\n\n").
QString firstParagraph(const QString& text);
// The start of a reply that the panel lays out: at most kShownLength units and at most what
// kShownLines lines of the answer's font as wide as a screen hold; the chat holds the whole text.
constexpr qsizetype kShownLength = 4000;
constexpr int kShownLines = 7;
QString shownPart(const QString& text);
// Whether shownPart leaves some of `text` out.
bool isCut(const QString& text);

}  // namespace AnswerText
