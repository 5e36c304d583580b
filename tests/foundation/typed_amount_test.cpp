/*
 * Feeds TypedAmount::read typed texts in two ways. A fixed table pairs each text with the number
 * it must give, or with nothing when it must be refused, and settles the doubtful marks: a comma,
 * point, blank or apostrophe that may group thousands or start the decimals. A generated property
 * goes the other way, from a whole number of cents to a text in one of the forms ShopAmounts
 * lists, and expects the same cents back. Refusals are tested by the table alone, since the
 * property demands that its texts be readable.
 */
#include "core/typed_amount.h"

#include "support/shop_amounts.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <optional>

namespace {

// An empty `amount` means that the text must be refused, which is not the same as reading 0.
// `typed` is taken as UTF-8, so a row may hold a no-break space or a typographic apostrophe.
struct AmountCase {
  const char* name;
  const char* typed;
  std::optional<double> amount;
};
// GoogleTest finds this through the namespace of AmountCase, so the two must stay together. It
// makes a failure show the row's name.
void PrintTo(const AmountCase& c, std::ostream* os) { *os << c.name; }

class TypedAmountTest : public ::testing::TestWithParam<AmountCase> {};

TEST_P(TypedAmountTest, ReadsWhatTheShopWrote) {
  // Comparing optionals checks presence and value at once, and the doubles must match exactly,
  // with no tolerance.
  EXPECT_EQ(TypedAmount::read(QString::fromUtf8(GetParam().typed)), GetParam().amount) << GetParam().typed;
}

// A single mark before exactly three digits groups: "1,250" is 1250, while "12,5" and "1,2345" are
// decimals. A lone zero or nothing before the mark makes it decimal, so "0,500" is 0.5. With two
// kinds of mark the last one starts the decimals, as in "1.120,50", except that an apostrophe may
// mark the millions above another grouping mark: "1'250,000" is 1250000. Row names become test
// names, so they must be unique and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedAmountTest,
    ::testing::Values(AmountCase{"CurrencyAndThousands", "S/ 1,120.50", 1120.5},
                      AmountCase{"ThousandsWithCents", "1,480.00", 1480.0},
                      AmountCase{"ThousandsOnly", "1,250", 1250.0},
                      AmountCase{"Millions", "1,250,000.75", 1250000.75},
                      AmountCase{"CurrencyWithPoint", "S/. 80", 80.0},
                      AmountCase{"CurrencyNoBlank", "s/12.50", 12.5},
                      AmountCase{"Plain", " 1250 ", 1250.0},
                      AmountCase{"DecimalComma", "12,5", 12.5},
                      AmountCase{"DecimalCommaTwoDigits", "150,50", 150.5},
                      AmountCase{"CommaBeforeFourDigits", "1,2345", 1.2345},
                      AmountCase{"LeadingCommaIsDecimal", ",500", 0.5},
                      AmountCase{"CurrencyThenLeadingComma", "S/ ,50", 0.5},
                      AmountCase{"Negative", "-50", -50.0},
                      AmountCase{"Empty", "", std::nullopt},
                      AmountCase{"CurrencyAlone", "S/", std::nullopt},
                      AmountCase{"Words", "abc", std::nullopt},
                      AmountCase{"TwoPoints", "1.2.3", std::nullopt},
                      AmountCase{"TwoDecimalCommas", "1,5,5", std::nullopt},
                      AmountCase{"Infinite", "inf", std::nullopt},
                      AmountCase{"NotANumber", "nan", std::nullopt},
                      AmountCase{"TrailingWord", "12 soles", std::nullopt},
                      AmountCase{"PointThousandsCommaDecimal", "1.120,50", 1120.5},
                      AmountCase{"BlankThousandsCommaDecimal", "1 120,50", 1120.5},
                      AmountCase{"PointGroupsThousands", "1.500", 1500.0},
                      AmountCase{"PointGroupsTensOfThousands", "12.500", 12500.0},
                      AmountCase{"PointGroupsMillions", "1.250.000,75", 1250000.75},
                      AmountCase{"BlankGroupsThousands", "1 250", 1250.0},
                      AmountCase{"NoBreakSpaceGroups", "1\u00a0250", 1250.0},
                      AmountCase{"LoneZeroPointIsDecimal", "0.500", 0.5},
                      AmountCase{"LoneZeroCommaIsDecimal", "0,500", 0.5},
                      AmountCase{"PointBeforeTwoDigits", "1.50", 1.5},
                      AmountCase{"CommaGroupsPointThreeDecimals", "1,250.500", 1250.5},
                      AmountCase{"ThousandWord", "2 mil", 2000.0},
                      AmountCase{"ThousandWordWithDecimals", "1.5 mil", 1500.0},
                      AmountCase{"ThousandWordWithComma", "S/ 1,5 mil", 1500.0},
                      AmountCase{"ThousandWordAlone", "mil", std::nullopt},
                      AmountCase{"Exponent", "1e3", std::nullopt},
                      AmountCase{"BlankIsNeverDecimal", "1 50", std::nullopt},
                      AmountCase{"GroupingMarksMixed", "1.250 000", std::nullopt},
                      AmountCase{"DecimalThenGroup", "1,5.000", std::nullopt},
                      AmountCase{"SignAlone", "-", std::nullopt},
                      AmountCase{"PointAlone", ".", std::nullopt},
                      AmountCase{"ApostropheGroupsThousands", "1'250.00", 1250.0},
                      AmountCase{"TypographicApostrophe", "1’250.00", 1250.0},
                      AmountCase{"ApostropheWithDecimalComma", "1'250,50", 1250.5},
                      AmountCase{"ApostropheThroughout", "1'250'000.00", 1250000.0},
                      AmountCase{"OldMillionsMark", "S/ 1'250,000.00", 1250000.0},
                      AmountCase{"OldMillionsMarkOverPoints", "1'250.000,00", 1250000.0},
                      AmountCase{"OldMillionsMarkWithoutCents", "1’250,000", 1250000.0},
                      AmountCase{"ApostropheBeforeTwoDigits", "1'25", std::nullopt},
                      AmountCase{"ApostropheBelowComma", "1,250'000", std::nullopt},
                      AmountCase{"TwoGroupsBelowTheMillionsMark", "1'250,000,000", std::nullopt},
                      AmountCase{"ApostropheFirst", "'250", std::nullopt},
                      AmountCase{"ApostropheAfterLoneZero", "0'500", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

RC_GTEST_PROP(TypedAmountProperty, EveryWayAShopWritesAnAmountReadsBackTheSame, ()) {
  // Upper ends are excluded: one range stays below 10,000.00 and the other below 1,000,000,000.00.
  // Choosing between them keeps small amounts frequent beside those with several groups.
  const qint64 cents =
      *rc::gen::oneOf(rc::gen::inRange<qint64>(0, 1'000'000), rc::gen::inRange<qint64>(0, 100'000'000'000));
  const ShopAmounts::Form form = *rc::gen::elementOf(ShopAmounts::forms());
  // Cents may be left out only when they are zero: 1250 must be written with them, 1200 may go
  // either way. Dropping others would lose part of the amount and fail the comparison below.
  const bool withCents = cents % 100 != 0 || *rc::gen::arbitrary<bool>();
  const QString currency = QString::fromUtf8(*rc::gen::element<const char*>("", "S/ ", "S/. ", "S/", "s/."));
  const QString typed = currency + ShopAmounts::written(cents, form, withCents);
  const std::optional<double> amount = TypedAmount::read(typed);
  RC_ASSERT(amount.has_value());
  // Most cents have no exact double, so the product is rounded, not truncated: 0.29 * 100 gives
  // slightly less than 29, which a cast would turn into 28.
  RC_ASSERT(std::llround(*amount * 100) == cents);
}

}  // namespace
