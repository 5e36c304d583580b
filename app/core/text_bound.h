#pragma once
// A long text is laid out up to a length, the rest shown on demand; this says where a shown part
// ends and what of it is shown. Lengths count UTF-16 units.
#include <QString>
#include <QStringView>

namespace TextBound {

// Combining marks kept in a row on one letter: a letter under thousands of accents is one cluster
// that the shaper takes whole, and no reader tells more than a few apart.
constexpr int kMarksInRow = 30;

// The end of the part of `text` that starts at `from` and holds at most `length` units: the whole
// rest when it fits, else just after the last line break or blank in the part's final eighth, else
// at `length`, never between the two halves of a surrogate pair.
inline qsizetype partEnd(QStringView text, qsizetype from, qsizetype length) {
  const qsizetype hardEnd = from + length;
  if (hardEnd >= text.size()) return text.size();
  for (qsizetype at = hardEnd; at > hardEnd - length / 8 && at > from; --at) {
    if (text.at(at - 1).isSpace()) return at;
  }
  if (!text.at(hardEnd - 1).isHighSurrogate()) return hardEnd;
  return hardEnd - 1 > from ? hardEnd - 1 : hardEnd + 1;
}

// Drops the combining marks (canonical combining class above 0) past kMarksInRow in a row, counting
// on across the pieces of one text as it is shown part by part.
class MarkRuns {
 public:
  QString bounded(QStringView piece);

 private:
  int _inRow = 0;
};

// The part of `text` from `from` to partEnd, as it is shown.
QString shownPart(QStringView text, qsizetype from, qsizetype length);

// `text` cut to what a view of `length` units can show, ending in "…" when cut: a view measures and
// lays out only this, so a word of a million units costs what its visible start costs.
QString shownStart(QStringView text, qsizetype length);

}  // namespace TextBound
