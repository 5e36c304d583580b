/*
 * Checks three lookups behind the mascot's drawing: the row that describes a state, the eye
 * expression for a frame, and the brand badges to show with their text, shape and font size. The
 * functions are called directly with small inputs, so nothing is painted. The expression and badge
 * rules are tables of cases, and the expected strings are compared exactly, including order for
 * the badge lists.
 */
#include "mascot/brand_badges_layer.h"
#include "mascot/ixa_action_meta.h"
#include "mascot/oled_eye_expression.h"

#include <gtest/gtest.h>

namespace {

// Enum values 0 to 35 must each find a row carrying the same state, so adding or reordering states
// means changing the table and this count together. An alias returns the other state's row whole:
// shock reports idea as its state and has idea's label.
TEST(ActionTableTest, EveryRowedStateFindsItsOwnRowAndTheFourAliasesFindTheirs) {
  ASSERT_EQ(ixaActionTable().size(), 36);
  for (int i = 0; i < 36; ++i) EXPECT_EQ(getIxaActionMeta(MascotState(i)).state, MascotState(i)) << i;
  EXPECT_EQ(getIxaActionMeta(MascotState::greeting).state, MascotState::speaking);
  EXPECT_EQ(getIxaActionMeta(MascotState::celebrating).state, MascotState::success);
  EXPECT_EQ(getIxaActionMeta(MascotState::alert).state, MascotState::warning);
  EXPECT_EQ(getIxaActionMeta(MascotState::shock).state, MascotState::idea);
  EXPECT_EQ(getIxaActionMeta(MascotState::shock).labelText(), QStringLiteral("¡Nueva Idea!"));
  EXPECT_EQ(getIxaActionMeta(MascotState::hiding).leafClosing, 1.0);
}

TEST(ActionTableTest, EnabledFilterKeepsTableOrderAndCanBeEmpty) {
  // The filter names rain first, yet hiding comes first in the result, because the order is the
  // table's own.
  const QList<IxaActionMeta> some = getEnabledIxaActions(
      [](const QString& name) { return name == QLatin1String("rain") || name == QLatin1String("hiding"); });
  ASSERT_EQ(some.size(), 2);
  EXPECT_EQ(some[0].state, MascotState::hiding);
  EXPECT_EQ(some[1].state, MascotState::rain);
  EXPECT_TRUE(getEnabledIxaActions([](const QString&) { return false; }).isEmpty());
}

struct ExpressionCase {
  const char* name;
  MascotState state;
  const char* setting;
  double boopTimer;
  const char* expected;
};

void PrintTo(const ExpressionCase& c, std::ostream* out) { *out << c.name; }

class EyeExpressionTest : public ::testing::TestWithParam<ExpressionCase> {};

TEST_P(EyeExpressionTest, ResolvesTheFramesExpression) {
  MascotPainterFields fields;
  fields.state = GetParam().state;
  fields.eyeExpression = QString::fromUtf8(GetParam().setting);
  fields.boopTimer = GetParam().boopTimer;
  EXPECT_EQ(resolvedOledExpression(fields), QString::fromUtf8(GetParam().expected));
}

// The setting is trimmed and lower-cased, so \" Error_X \" gives error_x, and an empty one acts
// like auto. A tap overrides the setting with happy at 0.3 but no longer at 0.05, and a sleeping
// or hiding mascot ignores it.
INSTANTIATE_TEST_SUITE_P(
    States, EyeExpressionTest,
    ::testing::Values(ExpressionCase{"beanSettingKeeps3DEyes", MascotState::thinking, "bean", 0, "bean"},
                      ExpressionCase{"autoIdleIsBean", MascotState::idle, "auto", 0, "bean"},
                      ExpressionCase{"autoThinkingIsDizzy", MascotState::thinking, "auto", 0, "dizzy"},
                      ExpressionCase{"autoCodingIsFocused", MascotState::coding, " Auto ", 0, "focused"},
                      ExpressionCase{"autoSleepingIsCalm", MascotState::sleeping, "auto", 0, "calm"},
                      ExpressionCase{"autoIdeaWinks", MascotState::idea, "auto", 0, "wink"},
                      ExpressionCase{"autoWarningIsWorried", MascotState::warning, "", 0, "worried"},
                      ExpressionCase{"autoBirthdayIsHappy", MascotState::birthday, "auto", 0, "happy"},
                      ExpressionCase{"namedSettingWins", MascotState::idle, " Error_X ", 0, "error_x"},
                      ExpressionCase{"tapShowsHappy", MascotState::idle, "bean", 0.3, "happy"},
                      ExpressionCase{"tapEndingKeepsSetting", MascotState::idle, "bean", 0.05, "bean"},
                      ExpressionCase{"noTapJoyAsleep", MascotState::sleeping, "bean", 0.3, "bean"},
                      ExpressionCase{"noTapJoyHiding", MascotState::hiding, "auto", 0.3, "bean"}),
    [](const auto& info) { return std::string(info.param.name); });

// The id also fills the second field, so a case needs to spell out only the id and the short text.
MascotBrandBadge badge(const char* id, const char* shortText, quint32 primary = 0xFF742284) {
  return {QString::fromUtf8(id), QString::fromUtf8(id), QString::fromUtf8(shortText), primary, 0xFFFFFFFF};
}

struct BadgeCase {
  const char* name;
  QList<MascotBrandBadge> input;
  // Ids in display order, including the one made up for a coin by adding \"_coin\" to the brand's
  // id.
  QStringList shownIds;
  QStringList texts;
};

void PrintTo(const BadgeCase& c, std::ostream* out) { *out << c.name; }

class BadgeSelectionTest : public ::testing::TestWithParam<BadgeCase> {};

TEST_P(BadgeSelectionTest, ShowsDistinctShortTextsWithACoinForALoneBrand) {
  const QList<MascotBrandBadge> shown = BrandBadges::shownBadges(GetParam().input);
  QStringList ids, texts;
  for (const MascotBrandBadge& b : shown) {
    ids << b.id;
    // Compares the text as drawn, which can differ from the stored short text: \"Yape\" is shown
    // as \"yape\".
    texts << BrandBadges::textFor(b);
  }
  EXPECT_EQ(ids, GetParam().shownIds);
  EXPECT_EQ(texts, GetParam().texts);
}

// Duplicates are judged by short text without regard to case, and the first one wins: VIP, vip and
// BOX leave vip and box. A single brand gains a second badge reading S/, but two brands that
// collapse into one do not. After that at most three are shown, so five distinct brands lose the
// last two.
INSTANTIATE_TEST_SUITE_P(
    Lists, BadgeSelectionTest,
    ::testing::Values(
        BadgeCase{"sharedShortTextShowsOneAndNoCoin", {badge("efectivo", "S/"), badge("ventas", "S/")}, {"efectivo"}, {"S/"}},
        BadgeCase{"loneBankGetsACoin", {badge("bcp", "BCP")}, {"bcp", "bcp_coin"}, {"BCP", "S/"}},
        BadgeCase{"yapeReadsLowerCaseAndItsCoinIsAWallet", {badge("yape", "Yape")}, {"yape", "yape_coin"}, {"yape", "S/"}},
        BadgeCase{"fiveBrandsShowTheFirstThree",
                  {badge("bcp", "BCP"), badge("sunat", "SUNAT"), badge("plin", "Plin"), badge("bbva", "BBVA"),
                   badge("pos", "POS")},
                  {"bcp", "sunat", "plin"},
                  {"BCP", "SUNAT", "plin"}},
        BadgeCase{"caseOnlyDifferenceIsADuplicate", {badge("vip", "VIP"), badge("vip2", "vip"), badge("box", "BOX")},
                  {"vip", "box"}, {"VIP", "BOX"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BadgeSelectionTest, ShapeAndFontFollowTheIdAndTextLength) {
  // The added coin keeps its brand's shape, since the id with its suffix is still recognised. The
  // next check shows that an upper-case id is matched too.
  EXPECT_EQ(BrandBadges::shapeFor(badge("yape_coin", "S/")), BadgeShape::walletBubble);
  EXPECT_EQ(BrandBadges::shapeFor(badge("PLIN", "Plin")), BadgeShape::disc);
  EXPECT_EQ(BrandBadges::shapeFor(badge("bcp", "BCP")), BadgeShape::tag);
  EXPECT_DOUBLE_EQ(BrandBadges::fontSizeFor(badge("bcp", "S/"), 20), 12.8);   // short factor 0.64
  EXPECT_DOUBLE_EQ(BrandBadges::fontSizeFor(badge("bcp", "BCP"), 20), 9.6);   // long factor 0.48
  EXPECT_DOUBLE_EQ(BrandBadges::fontSizeFor(badge("plin", "Plin"), 28), 15);  // capped
  // The long factor gives 14 × 0.48 = 6.72, which is raised to the smallest size, 8.
  EXPECT_DOUBLE_EQ(BrandBadges::fontSizeFor(badge("tag", "SUNAT"), 14), 8);   // floor
}

}  // namespace
