/*
 * Compiles ECMAScript patterns with EcmaPattern::compile and compares the first match of the
 * resulting QRegularExpression with the one ECMAScript gives. Each table row runs as a test of its
 * own. The rows dwell on places where the rules of PCRE, the engine behind QRegularExpression, can
 * differ: white space, line terminators, case folding, ASCII classes and escapes.
 */
#include "core/ecma_pattern.h"

#include <gtest/gtest.h>

#include "support/test_names.h"

namespace {

using EcmaPattern::Flag;
using EcmaPattern::Flags;

// Holds bare pointers, which is sound for string literals since they live as long as the program.
// Patterns double their backslashes, so u"a\\sb" reaches compile as a\sb, while an input such as
// u"a\tb" contains a real tab.
struct PatternCase {
  const char* name;
  const char16_t* pattern;
  Flags flags;
  const char16_t* input;
  const char16_t* firstMatch;  // null: no match
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name on failure instead
// of its raw bytes.
void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }

class EcmaPatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(EcmaPatternTest, MatchesWhatECMAScriptMatches) {
  const PatternCase& c = GetParam();
  const QString pattern = QString::fromUtf16(c.pattern);
  const QRegularExpression re = EcmaPattern::compile(pattern, c.flags);
  // Stopping here matters for rows that expect no match: an invalid expression matches nothing, so
  // they would pass for the wrong reason.
  ASSERT_TRUE(re.isValid()) << re.errorString().toStdString() << " in " << re.pattern().toStdString();
  // The search is not anchored, so text before the match is skipped: \S+ on a no-break space, "ab"
  // and an en quad gives "ab".
  const QRegularExpressionMatch match = re.match(QString::fromUtf16(c.input));
  if (!c.firstMatch) {
    EXPECT_FALSE(match.hasMatch()) << "matched " << match.captured().toStdString();
    return;
  }
  ASSERT_TRUE(match.hasMatch()) << re.pattern().toStdString();
  // Compares the text of the whole match, not its position or its groups.
  EXPECT_EQ(match.captured(), QString::fromUtf16(c.firstMatch));
}

const Flags none = Flag::None;
// Without the Unicode flag, ECMAScript does not fold a non-ASCII character to an ASCII one. So
// U+017F does not match s although its capital is S, while U+00F1 and U+00D1 do match each other.
const Flags ci = Flag::IgnoreCase;
// Lets ^ and $ also match beside CR, LF, U+2028 and U+2029. Without it, $ matches at the very end
// only, so a$ fails on "a" followed by LF, where PCRE's default would accept it.
const Flags ml = Flag::Multiline;

// Some rows turn on context. \101 has no group 101 to refer to, so it is read as octal, 65, which
// is "A"; in (a)\1 the group exists and the same form is a back reference. In \bn\b the neighbours
// U+00F1 are not ASCII word characters, so both sides of n are boundaries. The last argument names
// each test from its row; GoogleTest requires these names to be unique and made of letters, digits
// and underscores, so a new row needs a name that stays distinct after testNameFrom.
INSTANTIATE_TEST_SUITE_P(
    Table, EcmaPatternTest,
    ::testing::Values(
        // White space kinds, each alone between two letters.
        PatternCase{"space tab", u"a\\sb", none, u"a\tb", u"a\tb"},
        PatternCase{"space vertical tab", u"a\\sb", none, u"a\vb", u"a\vb"},
        PatternCase{"space form feed", u"a\\sb", none, u"a\fb", u"a\fb"},
        PatternCase{"space nbsp", u"a\\sb", none, u"a\u00a0b", u"a\u00a0b"},
        PatternCase{"space bom", u"a\\sb", none, u"a\ufeffb", u"a\ufeffb"},
        PatternCase{"space ogham", u"a\\sb", none, u"a\u1680b", u"a\u1680b"},
        PatternCase{"space en quad", u"a\\sb", none, u"a\u2000b", u"a\u2000b"},
        PatternCase{"space hair", u"a\\sb", none, u"a\u200ab", u"a\u200ab"},
        PatternCase{"space narrow nbsp", u"a\\sb", none, u"a\u202fb", u"a\u202fb"},
        PatternCase{"space math", u"a\\sb", none, u"a\u205fb", u"a\u205fb"},
        PatternCase{"space ideographic", u"a\\sb", none, u"a\u3000b", u"a\u3000b"},
        PatternCase{"space line separator", u"a\\sb", none, u"a\u2028b", u"a\u2028b"},
        PatternCase{"space paragraph separator", u"a\\sb", none, u"a\u2029b", u"a\u2029b"},
        PatternCase{"space not zero width", u"a\\sb", none, u"a\u200bb", nullptr},
        PatternCase{"space not next line", u"a\\sb", none, u"a\u0085b", nullptr},
        PatternCase{"space in class", u"[\\s,]+", none, u"x\u00a0,\u3000y", u"\u00a0,\u3000"},
        PatternCase{"non space skips nbsp", u"\\S+", none, u"\u00a0ab\u2003", u"ab"},
        PatternCase{"non space in negated class", u"[^\\S]+", none, u"ab\u00a0\u2028c", u"\u00a0\u2028"},
        // Line terminators.
        PatternCase{"dot stops at cr", u"a.b", none, u"a\rb", nullptr},
        PatternCase{"dot stops at line separator", u"a.b", none, u"a\u2028b", nullptr},
        PatternCase{"dot takes next line", u"a.b", none, u"a\u0085b", u"a\u0085b"},
        PatternCase{"dot all takes lf", u"a.b", Flag::DotAll, u"a\nb", u"a\nb"},
        PatternCase{"caret after crlf", u"^x", ml, u"a\r\nx", u"x"},
        PatternCase{"caret after cr", u"^x", ml, u"a\rx", u"x"},
        PatternCase{"caret after paragraph separator", u"^x", ml, u"a\u2029x", u"x"},
        PatternCase{"dollar before cr", u"a$", ml, u"a\rb", u"a"},
        PatternCase{"dollar before line separator", u"a$", ml, u"a\u2028b", u"a"},
        PatternCase{"caret single line only at start", u"^x", none, u"a\nx", nullptr},
        PatternCase{"dollar single line not before final lf", u"a$", none, u"a\n", nullptr},
        PatternCase{"dollar single line at end", u"a$", none, u"ba", u"a"},
        // Case folding.
        PatternCase{"ascii folds", u"hola", ci, u"HoLa", u"HoLa"},
        PatternCase{"long s is not s", u"s", ci, u"\u017f", nullptr},
        PatternCase{"s is not long s", u"\u017f", ci, u"sS", nullptr},
        PatternCase{"kelvin is not k", u"k", ci, u"\u212a", nullptr},
        PatternCase{"class range keeps long s out", u"[a-z]+", ci, u"\u017fAB", u"AB"},
        PatternCase{"accented capital", u"ni\u00f1o", ci, u"NI\u00d1O", u"NI\u00d1O"},
        PatternCase{"accented class capital", u"cu[a\u00e1]nto", ci, u"CU\u00c1NTO", u"CU\u00c1NTO"},
        PatternCase{"sigma forms", u"\u03c3", ci, u"\u03c2", u"\u03c2"},
        PatternCase{"sharp s stays", u"\u00df", ci, u"SS", nullptr},
        PatternCase{"negated class folds", u"[^a]", ci, u"Ab", u"b"},
        PatternCase{"case sensitive by default", u"hola", none, u"HOLA", nullptr},
        // ASCII word and digit classes, ECMAScript escapes.
        PatternCase{"word boundary ascii", u"\\bn\\b", none, u"\u00f1n\u00f1", u"n"},
        PatternCase{"word ascii", u"\\w+", ci, u"\u00e9ab", u"ab"},
        PatternCase{"digit ascii", u"\\d+", none, u"\u0663 42", u"42"},
        PatternCase{"vertical tab escape", u"\\v", none, u"\n\v", u"\v"},
        PatternCase{"z escape is z", u"a\\z", none, u"az", u"az"},
        PatternCase{"hex and unicode escapes", u"\\x41\\u00e1", none, u"A\u00e1", u"A\u00e1"},
        PatternCase{"surrogate pair escape", u"\\uD83D\\uDE00", none, u"x\U0001F600", u"\U0001F600"},
        PatternCase{"unicode code point escape", u"[\\u{1F300}-\\u{1F9FF}]", Flag::Unicode, u"a\U0001F600", u"\U0001F600"},
        PatternCase{"empty class matches nothing", u"a[]", none, u"a]", nullptr},
        PatternCase{"brace without quantifier", u"a{x}", none, u"a{x}", u"a{x}"},
        PatternCase{"quantifier", u"a{2,}", none, u"aaa", u"aaa"},
        PatternCase{"back reference", u"(a)\\1", none, u"aa", u"aa"},
        PatternCase{"octal when no group", u"\\101", none, u"A", u"A"},
        PatternCase{"lazy group and lookahead", u"\\*\\*(.+?)\\*\\*(?!x)", none, u"**a**b", u"**a**"},
        PatternCase{"dash after class escape", u"[\\d-z]+", none, u"1-z", u"1-z"},
        PatternCase{"backspace in class", u"[\\b]", none, u"a\bb", u"\b"}),
    [](const ::testing::TestParamInfo<PatternCase>& info) { return testNameFrom(info.param.name); });

}  // namespace
