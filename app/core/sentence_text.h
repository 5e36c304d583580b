#pragma once
// Sentences of a reply, one rule for every place that shows or speaks a part of it (the spoken
// summary, the floating bubble, the panel's excerpt): a point inside a number, as in "S/ 1,234.56"
// or "3.5%", inside an abbreviation ("R.U.C.", "S.A.", "Sr.") or a link, and the point of "S/."
// never end a sentence.
#include <QString>
#include <QStringList>

class SentenceText {
 public:
  // Each sentence trimmed, with its closing marks ("." "!" "?", one or more); a closing part
  // without such a mark is no sentence and is left out.
  static QStringList sentences(const QString& text);
  // "a. m." and "p. m." as "AM" and "PM", never inside or across words: "día. Mañana" stays.
  static QString withMeridiemMarks(QString text);
  // "S/" held to its figure, a negative one ("S/ −2.50", "S/ (5.00)") too: each blank between them
  // becomes a no-break space, so no line breaks there. The text keeps its length.
  static QString withAmountsUnbroken(QString text);
  // The part [from, end) of `text` as withAmountsUnbroken(text) holds it, read from the part and
  // the amount around its edges only: a reply of megabytes is held as far as it is read, and
  // neither written nor copied whole.
  static QString heldPart(QStringView text, qsizetype from, qsizetype end);
};
