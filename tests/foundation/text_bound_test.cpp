// Where the shown part of a long text ends, and what of it is shown.
#include "core/text_bound.h"
#include "support/whole_characters.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

namespace {
struct PartCase {
  const char* name;
  QString text;
  qsizetype from;
  qsizetype length;
  qsizetype end;
};

class TextBoundTest : public ::testing::TestWithParam<PartCase> {};
}  // namespace

TEST_P(TextBoundTest, PartEndsWhereExpected) {
  const PartCase& c = GetParam();
  EXPECT_EQ(TextBound::partEnd(c.text, c.from, c.length), c.end);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, TextBoundTest,
    ::testing::Values(PartCase{"restFits", QStringLiteral("abc def"), 0, 100, 7},
                      PartCase{"exactFit", QString(16, QLatin1Char('a')), 0, 16, 16},
                      PartCase{"afterBlankInLastEighth", QString(14, QLatin1Char('a')) + QStringLiteral(" bbbbbbbb"), 0, 16, 15},
                      PartCase{"afterLineBreak", QString(15, QLatin1Char('a')) + QStringLiteral("\nbbbbbbbb"), 0, 16, 16},
                      PartCase{"noBlankCutsAtLength", QString(13, QLatin1Char('a')) + QStringLiteral(" bbbbbbbbbb"), 0, 16, 16},
                      PartCase{"pairStaysWhole", QString(15, QLatin1Char('a')) + QStringLiteral("😀bbbbbb"), 0, 16, 15},
                      PartCase{"fromInside", QString(40, QLatin1Char('a')), 10, 16, 26}),
    [](const auto& info) { return std::string(info.param.name); });

struct BoxCase {
  const char* name;
  QString text;
  TextBound::Box box;
  qsizetype end;
};

class TextBoxEndTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(TextBoxEndTest, BoxEndsWhereItsLinesAreFull) {
  const BoxCase& c = GetParam();
  EXPECT_EQ(TextBound::boxEnd(c.text, 0, c.box), c.end);
}

// Letters 4 px, pictures 20 px: two lines of 100 px hold 50 letters or 10 pictures; what draws
// inside a picture takes no room, but counts among the pictures a box shapes.
INSTANTIATE_TEST_SUITE_P(
    Boxes, TextBoxEndTest,
    ::testing::Values(BoxCase{"lettersFit", QString(50, QLatin1Char('a')), {100, 2, 4, 20}, 50},
                      BoxCase{"lettersCut", QString(51, QLatin1Char('a')), {100, 2, 4, 20}, 50},
                      BoxCase{"emojiCutByTheirWidth", QStringLiteral("😀").repeated(30), {100, 2, 4, 20}, 20},
                      BoxCase{"heartSelectorDrawsInItsHeart", QStringLiteral("❤️").repeated(12), {100, 2, 4, 20}, 20},
                      BoxCase{"keycapSelectorDrawsAPicture", QStringLiteral("1️⃣").repeated(10), {100, 2, 4, 20}, 24},
                      BoxCase{"flagDrawsAsOnePicture", QStringLiteral("🇵🇪").repeated(12), {100, 2, 4, 20}, 40},
                      // A family, a kiss, skin tones and a subdivision's flag each draw as one picture.
                      BoxCase{"familyDrawsAsOnePicture", QStringLiteral("👨‍👩‍👧").repeated(12), {100, 2, 4, 20}, 80},
                      BoxCase{"toneDrawsInItsPicture", QStringLiteral("👍🏽").repeated(12), {100, 2, 4, 20}, 40},
                      BoxCase{"subdivisionFlagDrawsAsOnePicture", QStringLiteral("🏴󠁧󠁢󠁳󠁣󠁴󠁿 ").repeated(10), {100, 2, 4, 20}, 120},
                      BoxCase{"aJoinerAfterALetterJoinsNothing", QStringLiteral("a‍😀").repeated(10), {100, 2, 4, 20}, 28},
                      // However wide the box, it draws only so many pictures, a family as one.
                      BoxCase{"picturesBeyondTheBoxsShareAreCut", QStringLiteral("😀").repeated(10), {1000, 1, 4, 20, 4}, 8},
                      BoxCase{"aFamilyCountsOnce", QStringLiteral("ab👨‍👩‍👧😀😀"), {1000, 1, 4, 20, 2}, 12},
                      BoxCase{"aChainLongerThanAnyCharacterCountsItsParts", QStringLiteral("👨").append(QStringLiteral("‍👩").repeated(40)), {1000, 1, 4, 20, 3}, 39},
                      BoxCase{"lettersAreNoPictures", QString(300, QLatin1Char('a')), {1000, 1, 4, 20, 2}, 250},
                      BoxCase{"zeroWidthJoinersStillCost", QString(60, QChar(0x200D)), {100, 2, 4, 20}, 50},
                      BoxCase{"mixedLettersAndEmoji", QString(40, QLatin1Char('a')) + QStringLiteral("😀😀😀"), {100, 2, 4, 20}, 44},
                      // A cut never leaves half of what is read as one character: a lone flag
                      // letter draws as a letter, a lone family member as someone else.
                      BoxCase{"flagKeepsItsTwoLetters", QStringLiteral("🇵🇪").repeated(10), {1000, 1, 4, 20, 5}, 20},
                      BoxCase{"flagAfterAnEmojiKeepsItsTwoLetters", QStringLiteral("😀🇵🇪🇵🇪"), {1000, 1, 4, 20, 1}, 2},
                      BoxCase{"familyStaysWhole", QStringLiteral("a👨‍👩‍👧👨‍👩‍👧"), {1000, 1, 4, 20, 1}, 9},
                      BoxCase{"accentStaysOnItsLetter", QStringLiteral("aaae\u0301bb"), {16, 1, 4, 20}, 5},
                      // An accent typed as a mark of its own draws on its letter and takes no room.
                      BoxCase{"accentMarksTakeNoRoom", QStringLiteral("e\u0301").repeated(8), {16, 1, 4, 20}, 8},
                      // A part that starts with a character more than its box holds shows that one whole.
                      BoxCase{"aLeadingFamilyShowsWhole", QStringLiteral("👨‍👩‍👧 Familia"), {20, 1, 4, 20, 2}, 8},
                      BoxCase{"aLeadingFlagShowsWhole", QStringLiteral("🇵🇪🇵🇪"), {1000, 1, 4, 20, 1}, 4},
                      BoxCase{"aLeadingLetterKeepsItsAccents", QStringLiteral("a\u0301\u0323\u0301bc"), {4, 1, 4, 20}, 4},
                      // Marks by the dozen are no character anyone reads: they are cut where the box ends.
                      BoxCase{"aRunOfMarksIsCut", QStringLiteral("a") + QString(60, QChar(0x0301)), {40, 1, 4, 20}, 13}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// Pieces of text as a shop writes it: letters, precomposed and decomposed accents, ñ, blanks and
// line breaks, emoji with a skin tone, a family joined by ZWJ, a flag, a keycap.
const std::vector<QString> kSpanishPieces = {
    QStringLiteral("a"), QStringLiteral("Ñ"), QStringLiteral("ñ"), QStringLiteral("é"), QStringLiteral("e\u0301"),
    QStringLiteral("n\u0303"), QStringLiteral("u\u0308"), QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("S/ 1,250.00"),
    QStringLiteral("¿Cuánto?"), QStringLiteral("👍🏽"), QStringLiteral("👨‍👩‍👧"), QStringLiteral("🇵🇪"), QStringLiteral("1️⃣"),
    QStringLiteral("❤️")};

QString joined(const std::vector<QString>& pieces) {
  QString text;
  for (const QString& piece : pieces) text += piece;
  return text;
}

// The longest run of combining marks (canonical combining class above 0) in `text`.
int longestMarkRun(const QString& text) {
  int longest = 0;
  int run = 0;
  for (const char32_t codePoint : text.toUcs4()) {
    run = QChar::combiningClass(codePoint) == 0 ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

// Spanish text with now and then a letter under a run of marks of any length.
rc::Gen<QString> textWithMarkRuns() {
  return rc::gen::map(rc::gen::container<std::vector<std::pair<int, int>>>(
                          rc::gen::pair(rc::gen::inRange(0, int(kSpanishPieces.size())), rc::gen::inRange(0, 80))),
                      [](const std::vector<std::pair<int, int>>& steps) {
                        QString text;
                        for (const auto& [piece, marks] : steps) {
                          text += kSpanishPieces.at(size_t(piece));
                          // One step in four puts a run of alternating marks after its piece.
                          if (marks % 4 == 0) {
                            for (int i = 0; i < marks; ++i) text += i % 2 ? QChar(0x0323) : QChar(0x0301);
                          }
                        }
                        return text;
                      });
}

}  // namespace

// A box of `length` pixels on one line where every code point draws a pixel wide.
TextBound::Box pixelBox(qsizetype length) { return {double(length), 1, 1, 1}; }

RC_GTEST_PROP(TextBoundMarks, ShownTextHasNoLongerMarkRun, ()) {
  const QString text = *textWithMarkRuns();
  const qsizetype length = *rc::gen::inRange(1, 400);
  RC_ASSERT(longestMarkRun(TextBound::shownStart(text, pixelBox(length))) <= TextBound::kMarksInRow);
  RC_ASSERT(longestMarkRun(TextBound::MarkRuns().bounded(text)) <= TextBound::kMarksInRow);
}

RC_GTEST_PROP(TextBoundMarks, SpanishTextIsShownUnchanged, ()) {
  const QString text = joined(*rc::gen::container<std::vector<QString>>(rc::gen::elementOf(kSpanishPieces)));
  const qsizetype length = *rc::gen::inRange(1, 400);
  RC_ASSERT(TextBound::MarkRuns().bounded(text) == text);
  const qsizetype boxEnd = TextBound::boxEnd(text, 0, pixelBox(length));
  RC_ASSERT(TextBound::shownStart(text, pixelBox(length)) == (boxEnd < text.size() ? text.left(boxEnd) + QChar(0x2026) : text));
}

// A text shown part by part keeps the count of marks across the parts' seams.
RC_GTEST_PROP(TextBoundMarks, PartsAreBoundedAsTheWhole, ()) {
  const QString text = *textWithMarkRuns();
  qsizetype seam = *rc::gen::inRange<qsizetype>(0, text.size() + 1);
  if (seam > 0 && seam < text.size() && text.at(seam).isLowSurrogate()) --seam;
  TextBound::MarkRuns parts;
  const QString first = parts.bounded(QStringView(text).first(seam));
  RC_ASSERT(first + parts.bounded(QStringView(text).sliced(seam)) == TextBound::MarkRuns().bounded(text));
}

// Wherever a box ends, in whatever part, the cut falls between two characters a reader sees as one,
// and a part never comes out empty.
RC_GTEST_PROP(TextBoundCharacters, ACutFallsBetweenCharacters, ()) {
  const WholeCharacters::Text made = *WholeCharacters::text(true);
  const TextBound::Box box{double(*rc::gen::inRange(20, 200)), *rc::gen::inRange(1, 3), 4, 20};
  const qsizetype from = made.edges.at(*rc::gen::inRange<qsizetype>(0, made.edges.size()));
  const qsizetype end = TextBound::boxEnd(made.text, from, box);
  RC_ASSERT(made.edges.contains(end));
  RC_ASSERT(end > from || from == made.text.size());
  const QString shown = TextBound::shownStart(made.text, box);
  RC_ASSERT(made.edges.contains(shown.endsWith(QChar(0x2026)) ? shown.size() - 1 : shown.size()));
}
