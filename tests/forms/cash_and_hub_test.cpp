/*
 * Checks two separate parts of the forms: the sentence that opens the cash box with a typed
 * amount, and the order in which the hub's presets are listed. The amount goes in as raw text and
 * comes back as a finished command or a refusal. The ranking takes a function from preset key to
 * score, which the tests back with a small map per profile.
 */
#include "widgets/forms/cash_commands.h"
#include "widgets/forms/hub_presets.h"

#include "forms_test_support.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

struct OpenCase {
  const char* name;
  const char* typed;
  // The command, or a refusal prefixed "!".
  const char* expected;
};

void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.name; }

class CashOpenCommandTest : public testing::TestWithParam<OpenCase> {};

TEST_P(CashOpenCommandTest, SendsTwoDecimalsOrRefuses) {
  FormsTest::expectOutcome(CashCommands::openCommand(QString::fromUtf8(GetParam().typed)),
                           QString::fromUtf8(GetParam().expected));
}

// The text is read as a number and written back with two decimals, so "150,5" becomes 150.50 and "
// 200 " becomes 200.00. Zero is a valid opening amount. A negative one gets its own message, while
// an empty field is refused just like letters.
INSTANTIATE_TEST_SUITE_P(
    Amounts, CashOpenCommandTest,
    testing::Values(OpenCase{"Untouched", "200.00", "Abre mi caja con S/ 200.00"},
                    OpenCase{"DecimalComma", "150,5", "Abre mi caja con S/ 150.50"},
                    OpenCase{"WholeNumber", " 200 ", "Abre mi caja con S/ 200.00"},
                    OpenCase{"Zero", "0.00", "Abre mi caja con S/ 0.00"},
                    OpenCase{"Empty", "", "!Revisa el monto inicial: escribe un número, por ejemplo 150.50."},
                    OpenCase{"Letters", "doscientos", "!Revisa el monto inicial: escribe un número, por ejemplo 150.50."},
                    OpenCase{"Negative", "-50", "!Revisa el monto inicial: no puede ser negativo."}),
    [](const auto& info) { return std::string(info.param.name); });

// A quick amount is marked by comparing trimmed text, not value: " 200.00 " matches "200.00", but
// "200" does not, although it is the same sum.
TEST(CashCommandsTest, QuickAmountsMarkOnlyTheirExactText) {
  QStringList labels;
  for (const QString& amount : CashCommands::quickAmounts()) labels.append(CashCommands::quickAmountLabel(amount));
  EXPECT_EQ(labels, (QStringList{"S/0", "S/100", "S/200", "S/300", "S/500"}));
  EXPECT_TRUE(CashCommands::isQuickAmountMarked(QStringLiteral(" 200.00 "), QStringLiteral("200.00")));
  EXPECT_FALSE(CashCommands::isQuickAmountMarked(QStringLiteral("200"), QStringLiteral("200.00")));
}

struct RankCase {
  const char* name;
  QMap<QString, qint64> scores;
  QStringList expectedKeys;
};

void PrintTo(const RankCase& c, std::ostream* out) { *out << c.name; }

class HubRankingTest : public testing::TestWithParam<RankCase> {};

// Sorting must be stable, since presets with equal scores keep their listed order. QMap::value
// gives 0 for a key that is not there, so the empty map of "AllEqual" scores each preset 0 and
// returns the list untouched.
TEST_P(HubRankingTest, HighestFirstTiesInListedOrder) {
  const auto& scores = GetParam().scores;
  QStringList keys;
  for (const HubPreset& preset : HubPresets::ranked([&](const QString& key) { return scores.value(key); })) {
    keys.append(preset.key);
  }
  EXPECT_EQ(keys, GetParam().expectedKeys);
}

// For the cashier, 40 and 38 put the cash presets first, voucher and comprobantes tie at 36 and
// stay in listed order, and payment's 28 passes customer's 26. For the accountant just
// comprobantes moves, because the other five tie at 10.
INSTANTIATE_TEST_SUITE_P(
    Profiles, HubRankingTest,
    testing::Values(
        RankCase{"Administrator",
                 {{"voucher", 34}, {"comprobantes", 34}, {"open_cash", 23}, {"close_cash", 22}, {"customer", 21}, {"payment", 20}},
                 {"voucher", "comprobantes", "open_cash", "close_cash", "customer", "payment"}},
        RankCase{"AllEqual", {}, {"voucher", "comprobantes", "open_cash", "close_cash", "customer", "payment"}},
        RankCase{"Cashier",
                 {{"voucher", 36}, {"comprobantes", 36}, {"open_cash", 40}, {"close_cash", 38}, {"customer", 26}, {"payment", 28}},
                 {"open_cash", "close_cash", "voucher", "comprobantes", "payment", "customer"}},
        RankCase{"Accountant",
                 {{"voucher", 10}, {"comprobantes", 35}, {"open_cash", 10}, {"close_cash", 10}, {"customer", 10}, {"payment", 10}},
                 {"comprobantes", "voucher", "open_cash", "close_cash", "customer", "payment"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
