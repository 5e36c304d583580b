/*
 * Checks the option lists built for Yape, Plin and bank accounts out of account maps that the
 * tests write as inline JSON. Each wallet row runs through both the Yape and the Plin builder, so
 * one expected list has to hold for the two. A null card leaves the profile's maps as the source,
 * while a card with maps of its own takes their place. Whole lists are compared, so order and
 * dropped duplicates count as much as spelling.
 */
#include "widgets/forms/account_pickers.h"

#include "forms_test_support.h"

#include <gtest/gtest.h>

namespace {

QList<Json> maps(const char* arrayText) {
  QList<Json> list;
  for (const Json& entry : Json::parse(arrayText)) list.append(entry);
  return list;
}

InsightCardModel cardWith(const char* customerData) {
  InsightCardModel card;
  card.id = QStringLiteral("c1");
  card.customerData = Json::parse(customerData);
  return card;
}

struct WalletCase {
  const char* name;
  const char* accounts;
  QStringList expected;
};

// gtest finds this overload by argument-dependent lookup and prints the row's name in a failure
// instead of the struct's raw bytes.
void PrintTo(const WalletCase& c, std::ostream* out) { *out << c.name; }

class WalletLabelTest : public testing::TestWithParam<WalletCase> {};

TEST_P(WalletLabelTest, SpellsEachAccountOnce) {
  EXPECT_EQ(AccountPickers::yapeOptions(nullptr, maps(GetParam().accounts)), GetParam().expected);
  EXPECT_EQ(AccountPickers::plinOptions(nullptr, maps(GetParam().accounts)), GetParam().expected);
}

// Holder and phone are joined when both exist and differ: " Ana " with the number 987654321 gives
// "Ana · 987654321", trimmed. Otherwise label, full_label and holder are tried in that order. A
// null label is passed over, but a blank one is taken, trims to nothing and drops the account even
// though full_label holds "F".
INSTANTIATE_TEST_SUITE_P(
    Wallets, WalletLabelTest,
    testing::Values(
        WalletCase{"HolderAndPhone", R"([{"holder":" Ana ","phone":987654321,"label":"x"}])",
                   {QString::fromUtf8("Ana · 987654321")}},
        WalletCase{"SameHolderAndPhoneUsesLabel", R"([{"holder":"9","phone":"9","label":"Caja"}])", {"Caja"}},
        WalletCase{"ThenFullLabel", R"([{"holder":"9","phone":"9","full_label":"Full"}])", {"Full"}},
        WalletCase{"ThenHolder", R"([{"holder":"Ana"}])", {"Ana"}},
        WalletCase{"BlankLabelIsNotPassedOver", R"([{"label":" ","full_label":"F"}])", {}},
        WalletCase{"PhoneAloneGivesNothing", R"([{"phone":"987"}])", {}},
        WalletCase{"DuplicatesKeepFirstPlace", R"([{"label":"A"},{"label":"B"},{"holder":"A","label":null}])",
                   {"A", "B"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The card's single map has a phone and no label, so it yields no option, yet it still displaces
// the profile and the result is empty. A list that is empty, holds no maps, is not a list or is
// absent falls back to "Perfil".
TEST(AccountPickersTest, CardListReplacesProfileOnlyWhenItHoldsMaps) {
  const QList<Json> profile = maps(R"([{"label":"Perfil"}])");
  const InsightCardModel own = cardWith(R"({"yape_accounts":[{"phone":"1"}]})");
  EXPECT_TRUE(AccountPickers::yapeOptions(&own, profile).isEmpty());
  for (const char* data : {R"({"yape_accounts":[]})", R"({"yape_accounts":["x",1]})", R"({"yape_accounts":"x"})", "{}"}) {
    const InsightCardModel card = cardWith(data);
    EXPECT_EQ(AccountPickers::yapeOptions(&card, profile), QStringList{"Perfil"}) << data;
  }
  EXPECT_EQ(AccountPickers::yapeOptions(nullptr, profile), QStringList{"Perfil"});
}

// Five maps give four choices. A missing bank becomes "Banco", whereas a blank one stays empty and
// leaves " · Luis"; `cci` serves when there is no account. Holder "77" equals account 77, so it is
// written once, and the next map then spells the same "BCP · 77" and is dropped.
TEST(AccountPickersTest, BankLabels) {
  const QList<BankChoice> choices = AccountPickers::bankChoices(
      nullptr, maps(R"([{"holder":"Ana","cci":"002"},{"bank":" ","holder":"Luis"},{"bank":"BCP","holder":"77","account":77},
                     {"bank":"BCP","holder":"77"},{"bank":"BBVA","account":"0011"}])"));
  QStringList labels;
  for (const BankChoice& choice : choices) labels.append(choice.label);
  EXPECT_EQ(labels, (QStringList{QString::fromUtf8("Banco · Ana · 002"), QString::fromUtf8(" · Luis"),
                                 QString::fromUtf8("BCP · 77"), QString::fromUtf8("BBVA · 0011")}));
  EXPECT_EQ(choices.first(), (BankChoice{"Banco", "Ana", "002", QString::fromUtf8("Banco · Ana · 002")}));
}

}  // namespace
