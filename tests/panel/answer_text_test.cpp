/*
 * Pins down how AnswerText turns reply text into what is shown: colour codes taken out, paragraphs
 * parted from bullets, bold marks turned into spans, and the first paragraph picked. The colour
 * code cases run as a parameterised suite, and the rest are single tests on literal strings.
 */
#include "widgets/panel/answer_text.h"

#include <gtest/gtest.h>

struct StripCase {
  const char* name;
  const char* text;
  const char* expected;
};
// GoogleTest finds this overload by argument type and prints the case's name in a failure instead
// of the struct's raw bytes.
void PrintTo(const StripCase& c, std::ostream* os) { *os << c.name; }

class ColourCodes : public ::testing::TestWithParam<StripCase> {};

TEST_P(ColourCodes, AreRemovedKeepingTheWords) {
  EXPECT_EQ(AnswerText::stripColourCodes(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().expected));
}

// The dash and the spare spaces go along with the code, and parentheses left empty go too. Six hex
// digits alone are not enough for removal: #222222 goes but #123456 stays, and a longer run such
// as #10B981FF is left whole.
INSTANTIATE_TEST_SUITE_P(
    Panel, ColourCodes,
    ::testing::Values(StripCase{"CodeAndDashInParenthesis", "Caja (#10B981 — abierta) hoy", "Caja (abierta) hoy"},
                      StripCase{"HyphenLowerCase", "Caja (#2a9d5c - verde)", "Caja (verde)"},
                      StripCase{"CodeAloneInParenthesis", "Ventas altas ( #00E5FF ) hoy", "Ventas altas hoy"},
                      StripCase{"BareCode", "Color #222222 listo", "Color listo"},
                      StripCase{"OtherCodesStay", "Color #123456", "Color #123456"},
                      StripCase{"LongerHexStays", "#10B981FF", "#10B981FF"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PanelAnswerText, ParagraphsBeforeBulletsEachInOrder) {
  // A mark counts as a bullet only with a space and some text after it, so "-5 soles" and
  // "**Total:**" stay paragraphs, while a lone "-", "•" or "* " yields nothing.
  const auto layout = AnswerText::splitParagraphsAndBullets(
      QString::fromUtf8("Uno\n- a\nDos\n• b\n*   c\n-\n•\n\n**Total:** S/ 5\n-5 soles\n* "));
  EXPECT_EQ(layout.paragraphs, (QStringList{"Uno", "Dos", "**Total:** S/ 5", "-5 soles"}));
  EXPECT_EQ(layout.bullets, (QStringList{"a", "b", "c"}));
}

TEST(PanelAnswerText, BoldSpans) {
  const auto spans = AnswerText::boldSpans(QStringLiteral("  x **y\nz **b** c**  "));
  ASSERT_EQ(spans.size(), 3);
  EXPECT_EQ(spans[0].text, QStringLiteral("x y\nz ")) << "no bold across a line break; a stray mark goes";
  EXPECT_FALSE(spans[0].bold);
  EXPECT_EQ(spans[1].text, QStringLiteral("b"));
  EXPECT_TRUE(spans[1].bold);
  EXPECT_EQ(spans[2].text, QStringLiteral(" c")) << "a stray mark after the last bold span is dropped";
  EXPECT_TRUE(AnswerText::boldSpans(QStringLiteral("   ")).isEmpty());
}

// The space between the currency sign and the figure becomes a no-break space (U+00A0), in plain
// and bold spans alike, so a line cannot wrap between them.
TEST(PanelAnswerText, TheCurrencyIsHeldToItsFigure) {
  const auto spans = AnswerText::boldSpans(QStringLiteral("Total S/ 1,250.50 y **S/. 80**"));
  ASSERT_EQ(spans.size(), 2);
  EXPECT_EQ(spans[0].text, QStringLiteral("Total S/\u00a01,250.50 y "));
  EXPECT_EQ(spans[1].text, QStringLiteral("S/.\u00a080"));
}

TEST(PanelAnswerText, FirstParagraph) {
  // A single line break stays inside the paragraph; the blank line ends it.
  EXPECT_EQ(AnswerText::firstParagraph(QStringLiteral("a\nb\n\nc")), QStringLiteral("a\nb"));
  EXPECT_EQ(AnswerText::firstParagraph(QStringLiteral("a")), QStringLiteral("a"));
}
