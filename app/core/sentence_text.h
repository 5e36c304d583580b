#pragma once
// Sentences and bold marks of a reply, one rule for every place that shows or speaks a part of it
// (the spoken summary, the floating bubble, the panel's excerpt): a point inside a number, as in
// "S/ 1,234.56" or "3.5%", and the point of "S/." never end a sentence, and no "**" is left.
#include <QString>
#include <QStringList>

class SentenceText {
 public:
  // Each sentence trimmed, with its closing marks ("." "!" "?", one or more); a closing part
  // without such a mark is no sentence and is left out.
  static QStringList sentences(const QString& text);
  // The text without its "**" marks; a longer run of stars keeps at most one.
  static QString withoutBold(QString text);
};
