#pragma once
// A long text is laid out up to a length, the rest shown on demand; this says where a shown part
// ends. Lengths count UTF-16 units.
#include <QString>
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

// `text` cut to what a view of `length` units can show, ending in "…" when cut: a view measures and
// lays out only this, so a word of a million units costs what its visible start costs.
inline QString shownStart(const QString& text, qsizetype length) {
  const qsizetype end = partEnd(text, 0, length);
  return end < text.size() ? text.left(end) + QChar(0x2026) : text;
}

}  // namespace TextBound
