#include "core/text_bound.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace TextBound {

bool isPicture(char32_t c) {
  return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2300 && c <= 0x23FF) ||
         (c >= 0x2B00 && c <= 0x2BFF) || (c >= 0xE0020 && c <= 0xE007F) || c == 0xFE0F || c == 0x3030 || c == 0x303D ||
         c == 0x3297 || c == 0x3299;
}

namespace {

bool isFlagLetter(QStringView text, qsizetype at) {
  // U+1F1E6..U+1F1FF, always a surrogate pair.
  return at >= 0 && at + 1 < text.size() && text.at(at).unicode() == 0xD83C && text.at(at + 1).unicode() >= 0xDDE6 &&
         text.at(at + 1).unicode() <= 0xDDFF;
}

// Whether `at` falls between the two letters of a flag: flag letters pair up from the first of a
// run (counted from `from` on), which the system's reading misses after an emoji.
bool splitsFlag(QStringView text, qsizetype from, qsizetype at) {
  if (!isFlagLetter(text, at)) return false;
  qsizetype letters = 0;
  while (at - 2 * (letters + 1) >= from && isFlagLetter(text, at - 2 * (letters + 1))) ++letters;
  return letters % 2 == 1;
}

// Where the character that starts at `from` and reaches past `end` ends, when it is no longer than
// kLongestCharacter; else `end`. Only that many units are read.
qsizetype characterEnd(QStringView text, qsizetype from, qsizetype end) {
  const qsizetype window = std::min(text.size(), from + kLongestCharacter + 2) - from;
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text.data() + from, window);
  characters.setPosition(end - from);
  qsizetype next = characters.toNextBoundary();
  if (next > 0 && splitsFlag(text, from, from + next)) next += 2;
  return next > 0 && (next <= kLongestCharacter || from + next == text.size()) ? from + next : end;
}

// `end`, or where the character a reader sees around it starts (a flag's two letters, a family
// joined by ZWJ, a letter and its accents); where that leaves nothing after `from`, where that
// character ends. Only the part from `from` is read, which the box already bounds.
qsizetype characterStart(QStringView text, qsizetype from, qsizetype end) {
  if (end <= from || end >= text.size()) return end;
  if (splitsFlag(text, from, end)) return end - 2 > from ? end - 2 : end + 2;
  // The code point after the cut decides whether it falls inside a character.
  const qsizetype after = std::min(text.size(), end + 2);
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text.data() + from, after - from);
  characters.setPosition(end - from);
  if (characters.isAtBoundary()) return end;
  const qsizetype start = characters.toPreviousBoundary();
  return start > 0 ? from + start : characterEnd(text, from, end);
}

}  // namespace

qsizetype boxEnd(QStringView text, qsizetype from, const Box& box) {
  double room = box.width * box.lines;
  qsizetype pictures = 0;
  // Whether the code point before is a picture; whether it is part of one (a picture, or a joiner
  // right after one); how many flag letters run up to here.
  bool afterPicture = false;
  bool inPicture = false;
  qsizetype flagLetters = 0;
  qsizetype pictureStart = from;
  int marks = 0;
  for (qsizetype at = from; at < text.size();) {
    const bool pair = text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate();
    const char32_t codePoint = pair ? QChar::surrogateToUcs4(text.at(at), text.at(at + 1)) : text.at(at).unicode();
    const bool picture = isPicture(codePoint);
    const bool flagLetter = codePoint >= 0x1F1E6 && codePoint <= 0x1F1FF;
    const bool joiner = afterPicture && (codePoint == 0x200D || codePoint == 0x20E3);
    // Drawn inside the picture before it: a joiner or a keycap's frame, a skin tone, a selector, a
    // subdivision flag's tags, a member joined on, a flag's second letter.
    const bool inside =
        joiner || (picture && inPicture &&
                   (!afterPicture || codePoint == 0xFE0F || (codePoint >= 0x1F3FB && codePoint <= 0x1F3FF) ||
                    (codePoint >= 0xE0020 && codePoint <= 0xE007F))) ||
        (flagLetter && flagLetters % 2 == 1);
    marks = QChar::combiningClass(codePoint) == 0 ? 0 : marks + 1;
    const bool onLetter = marks > 0 && marks <= kMarksOnLetter && at > from;
    room -= inside || onLetter ? 0 : picture ? box.pictureWidth : box.narrowest;
    if (picture && !inside) pictureStart = at;
    // A picture is drawn once with all that is joined into it; a chain joined on past any character a
    // reader sees as one costs its parts as pictures of their own.
    if (picture && (!inside || at - pictureStart >= kLongestCharacter)) ++pictures;
    if (room < 0 || pictures > box.pictures) return characterStart(text, from, at);
    inPicture = picture || (joiner && codePoint == 0x200D);
    afterPicture = picture;
    flagLetters = flagLetter ? flagLetters + 1 : 0;
    at += pair ? 2 : 1;
  }
  return text.size();
}

QString MarkRuns::bounded(QStringView piece) {
  QString shown;
  qsizetype copied = 0;
  for (qsizetype at = 0; at < piece.size();) {
    const bool pair = piece.at(at).isHighSurrogate() && at + 1 < piece.size() && piece.at(at + 1).isLowSurrogate();
    const char32_t codePoint = pair ? QChar::surrogateToUcs4(piece.at(at), piece.at(at + 1)) : piece.at(at).unicode();
    const qsizetype next = at + (pair ? 2 : 1);
    _inRow = QChar::combiningClass(codePoint) == 0 ? 0 : _inRow + 1;
    if (_inRow > kMarksInRow) {
      if (shown.isNull()) shown.reserve(piece.size());
      shown += piece.sliced(copied, at - copied);
      copied = next;
    }
    at = next;
  }
  if (copied == 0) return piece.toString();
  shown += piece.sliced(copied);
  return shown;
}

QString shownStart(QStringView text, const Box& box) {
  const qsizetype end = boxEnd(text, 0, box);
  const QString shown = MarkRuns().bounded(text.first(end));
  return end < text.size() ? shown + QChar(0x2026) : shown;
}

}  // namespace TextBound
