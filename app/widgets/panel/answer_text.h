#pragma once
// Reply text as the response panel lays it out: the product's colour codes removed, lines split
// into paragraphs and bullets, and bold spans between double asterisks. Pure functions.
#include <QList>
#include <QString>
#include <QStringList>

namespace AnswerText {

struct Span {
  QString text;
  bool bold = false;
};

struct Layout {
  QStringList paragraphs;
  QStringList bullets;
};

// Removes the hexadecimal codes of the product's colours, keeping the words of a parenthesis.
QString stripColourCodes(const QString& text);
// Paragraphs and bullets each in their order; a bullet starts with "•", or "-" or "*" and a blank.
Layout splitParagraphsAndBullets(const QString& cleanedText);
// Plain and bold spans of a trimmed text; empty for blank text. A stray "**" after the last bold
// span is dropped.
QList<Span> boldSpans(const QString& text);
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
