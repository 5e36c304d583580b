#pragma once
// A long text is laid out up to a length, the rest shown on demand; this says where a shown part
// ends. Lengths count UTF-16 units.
#include <QStringView>

namespace TextBound {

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

}  // namespace TextBound
