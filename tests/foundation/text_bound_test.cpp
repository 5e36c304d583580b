// Where the shown part of a long text ends.
#include "core/text_bound.h"

#include <QString>
#include <gtest/gtest.h>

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
