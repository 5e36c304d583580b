#include "core/typed_amount.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct AmountCase {
  const char* name;
  const char* typed;
  std::optional<double> amount;
};
void PrintTo(const AmountCase& c, std::ostream* os) { *os << c.name; }

class TypedAmountTest : public ::testing::TestWithParam<AmountCase> {};

TEST_P(TypedAmountTest, ReadsWhatTheShopWrote) {
  EXPECT_EQ(TypedAmount::read(QString::fromUtf8(GetParam().typed)), GetParam().amount) << GetParam().typed;
}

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
                      AmountCase{"PointAlone", ".", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
