#pragma once
// A long text is laid out only as far as a view can show it, the rest shown on demand; this says
// where a shown part ends and what of it is shown. A view's reach is its lines and width, not a
// count of characters: each code point is counted by the least width it is drawn with, and as a
// colour emoji costs hundreds of times a letter to shape and draw, a line shapes only a few.
#include <QString>
#include <QStringView>
#include <limits>

namespace TextBound {

// Combining marks kept in a row on one letter: a letter under thousands of accents is one cluster
// that the shaper takes whole, and no reader tells more than a few apart.
constexpr int kMarksInRow = 30;

// A colour emoji costs a hundred times a letter to shape and draw at every layout pass, so a line
// draws at most this many pictures, however wide it is: a screen-wide line of pictures costs what
// one of letters costs, while a title with a family or a few emoji shows every one its width has
// room for. A family, a flag or a skin tone is one picture, as it draws.
constexpr qsizetype kPicturesInLine = 16;

// Accents a letter carries as marks of their own that draw on it and count nothing: an accented
// letter typed as its letter and a combining accent is as wide as the letter alone. Marks beyond
// these on one letter count as narrow letters, so a letter under thousands of them costs its work.
constexpr int kMarksOnLetter = 3;

// What a view can show: `lines` lines of `width` pixels in a font where no code point draws
// narrower than `narrowest` pixels (other zero-width ones still cost their shaping, so they count
// as that too), a colour picture takes `pictureWidth` (the parts joined into one picture, as a
// family's members or a skin tone, draw inside it), a letter's first kMarksOnLetter marks draw on
// it and at most `pictures` pictures are drawn.
struct Box {
  double width = 0;
  int lines = 1;
  double narrowest = 1;
  double pictureWidth = 1;
  qsizetype pictures = std::numeric_limits<qsizetype>::max();
};

// A code point drawn as a colour picture (emoji, pictographs, flags' letters, the selector that
// turns the letter before it into a picture).
bool isPicture(char32_t codePoint);

// The longest character a reader sees as one, in UTF-16 units: a family of four with their skin
// tones, a kiss, a subdivision's flag, a letter under its accents. A longer cluster (a chain of
// pictures joined on and on, thousands of marks) is no character anyone reads as one.
constexpr qsizetype kLongestCharacter = 32;

// The end of the part of `text` starting at `from` that `box` can hold: the whole rest when it
// fits, else where the code points' least widths fill its lines, never inside a character a reader
// sees as one (a surrogate pair, a flag, an emoji sequence, a letter and its accents). A character
// that alone is more than the box holds is taken whole when the part starts with it, so the part
// is never empty; only a cluster longer than kLongestCharacter is cut inside.
qsizetype boxEnd(QStringView text, qsizetype from, const Box& box);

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

// `text` cut to what `box` can show, ending in "…" when cut: a view measures and lays out only
// this, so a word of a million letters or a run of emoji costs what its visible start costs.
QString shownStart(QStringView text, const Box& box);

}  // namespace TextBound
