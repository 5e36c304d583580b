/*
 * Checks that what DynamicEnvironmentCardsState keeps belongs to one user at one company and
 * establishment. A test stores a team overview or fills the forms for a base profile, then passes
 * another profile to followSession and looks at what is left. A change of credits must keep
 * everything, while a change of owner must drop it for good. Two parameterised suites go through
 * the same list of changes, and a property test mixes random fills and profile changes and
 * compares the state with a small model.
 */
#include "panel_test_support.h"
#include "widgets/panel/dynamic_environment_cards_state.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

namespace {

// The base session that the other profiles vary. Its shop needs both establishments, because one
// of the changes moves from the first to the second.
UserProfile ana() {
  CompanyInfo shop;
  shop.id = 9;
  shop.name = QStringLiteral("Bodega Sol");
  shop.establishments = {QStringLiteral("Centro"), QStringLiteral("Norte")};
  UserProfile profile = UserProfile::defaultProfile().copyWith(
      {.company = shop, .currentEstablishment = QStringLiteral("Centro"), .token = QStringLiteral("tok-ana")});
  profile.email = QStringLiteral("ana@bodegasol.pe");
  return profile;
}

struct SessionChange {
  const char* name;
  UserProfile next;
};

void PrintTo(const SessionChange& change, std::ostream* out) { *out << change.name; }

// Only the id changes, from 9 to 12; the name, the establishments and the user stay. A company
// must therefore be told by its id.
UserProfile otherCompany() {
  CompanyInfo company = ana().company;
  company.id = 12;
  return ana().copyWith({.company = company});
}

// Same company, establishment and token: the e-mail alone has to tell the two users apart.
UserProfile otherUser() {
  UserProfile profile = ana();
  profile.email = QStringLiteral("beto@bodegasol.pe");
  return profile;
}

// Every way the session can leave Ana at her shop.
auto sessionChanges() {
  // Apart from signing out, each change alters a single thing, so a failing case points to the
  // part of the session that was not compared.
  return ::testing::Values(SessionChange{"signedOut", UserProfile::defaultProfile()},
                           SessionChange{"otherUser", otherUser()}, SessionChange{"otherCompany", otherCompany()},
                           SessionChange{"otherEstablishment", ana().copyWith({.currentEstablishment = QStringLiteral("Norte")})});
}

// Gives each case its readable name in the test's full name; GoogleTest needs these unique and
// free of spaces.
std::string nameOf(const ::testing::TestParamInfo<SessionChange>& info) { return info.param.name; }

class TeamOverviewKeeping : public ::testing::TestWithParam<SessionChange> {};

TEST_P(TeamOverviewKeeping, IsForgottenWhenTheSessionChanges) {
  DynamicEnvironmentCardsState state;
  const Json overview = PanelTest::json(R"({"groups": [{"id": 1, "name": "Caja de Ana"}]})");
  state.keepTeamOverview(overview, ana());
  state.followSession(ana().copyWith({.creditsBalance = 10}));  // a credits refresh keeps it
  EXPECT_EQ(state.teamOverviewFor(ana()), overview);

  state.followSession(GetParam().next);
  // The new session must not be given the overview of the one before.
  EXPECT_EQ(state.teamOverviewFor(GetParam().next), std::nullopt);
  // Looks at the stored value itself: it has to be dropped, not just withheld by the lookup above.
  EXPECT_EQ(state.teamOverview, std::nullopt);
  state.followSession(ana());  // back to Ana: it does not come back either
  EXPECT_EQ(state.teamOverviewFor(ana()), std::nullopt);
}

// What Ana put in the forms at her shop: a customer with an address, a registration, a pre-sale
// being changed, her establishment's accounts and a receipt's address and e-mail answer.
void fillForms(DynamicEnvironmentCardsState& state) {
  state.customer = SaleCustomer::of(QStringLiteral("Rosa Quispe (45678912)"), QStringLiteral("rosa@correo.pe"), true);
  state.previewCustomer = state.customer;
  state.docNumberCtrl = QStringLiteral("45678912");
  state.customerNameCtrl = QStringLiteral("Rosa Quispe");
  state.salePrevId = 41;
  state.keptLines = {VoucherLine{QStringLiteral("Arroz"), 2, 4.5}};
  state.voucherYapeRows = {YapeRow{QStringLiteral("Yape Centro 987"), QStringLiteral("20.00"), QStringLiteral("555")}};
  state.voucherPlinAccount = QStringLiteral("Plin Centro 912");
  state.voucherBankAccount = QStringLiteral("BCP Centro 191-22");
  state.opNumberCtrl = QStringLiteral("778");
  state.paymentYapeRows = state.voucherYapeRows;
  state.paymentPlinAccount = state.voucherPlinAccount;
  state.paymentBankAccount = state.voucherBankAccount;
  state.paymentOpNumberCtrl = QStringLiteral("779");
  state.receiptEmail = QStringLiteral("rosa@correo.pe");
  state.emailSaleId = 41;
  // Kept under sale 40 while the current one is 41, so clearing only the current sale's outcome
  // would not be enough.
  state.emailOutcomes.insert(40, EmailOutcome{true, QStringLiteral("Enviado a rosa@correo.pe")});
}

// Nothing of what fillForms put is left.
void expectNothingOfAna(const DynamicEnvironmentCardsState& state) {
  EXPECT_TRUE(state.customer.label.isEmpty());
  EXPECT_TRUE(state.customer.email.isEmpty());
  EXPECT_FALSE(state.previewCustomer.has_value());
  EXPECT_TRUE(state.docNumberCtrl.isEmpty());
  EXPECT_TRUE(state.customerNameCtrl.isEmpty());
  EXPECT_EQ(state.salePrevId, std::nullopt);
  EXPECT_TRUE(state.keptLines.isEmpty());
  // The lists may still hold blank rows, so the rows' accounts and references are checked instead
  // of the lists' size.
  for (const QList<YapeRow>& rows : {state.voucherYapeRows, state.paymentYapeRows}) {
    for (const YapeRow& row : rows) {
      EXPECT_TRUE(row.account.isEmpty());
      EXPECT_TRUE(row.refCtrl.isEmpty());
    }
  }
  EXPECT_EQ(state.voucherPlinAccount, std::nullopt);
  EXPECT_EQ(state.voucherBankAccount, std::nullopt);
  EXPECT_EQ(state.paymentPlinAccount, std::nullopt);
  EXPECT_EQ(state.paymentBankAccount, std::nullopt);
  EXPECT_TRUE(state.opNumberCtrl.isEmpty());
  EXPECT_TRUE(state.paymentOpNumberCtrl.isEmpty());
  EXPECT_TRUE(state.receiptEmail.isEmpty());
  EXPECT_EQ(state.emailSaleId, std::nullopt);
  EXPECT_TRUE(state.emailOutcomes.isEmpty());
}

class FormsFollowSession : public ::testing::TestWithParam<SessionChange> {};

TEST_P(FormsFollowSession, HoldNothingOfTheSessionBefore) {
  DynamicEnvironmentCardsState state;
  // The owner is set before the forms are filled, so the later change is seen as leaving that
  // owner.
  state.followSession(ana());
  fillForms(state);
  state.followSession(ana().copyWith({.creditsBalance = 10}));  // a credits refresh keeps them
  EXPECT_EQ(state.salePrevId, 41);
  EXPECT_EQ(state.voucherPlinAccount, QStringLiteral("Plin Centro 912"));

  state.followSession(GetParam().next);
  expectNothingOfAna(state);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, FormsFollowSession,
    sessionChanges(), nameOf);

// Over any run of profile changes, what was put in the forms is there exactly while the same user
// stays at the same company and establishment.
RC_GTEST_PROP(FormsFollowSessionModel, KeepTheFormsOnlyForTheirOwner, ()) {
  // The first two profiles have the same owner and differ only in credits; each of the others is
  // an owner of its own.
  const std::vector<UserProfile> profiles{ana(), ana().copyWith({.creditsBalance = 3}), otherUser(), otherCompany(),
                                          ana().copyWith({.currentEstablishment = QStringLiteral("Norte")}),
                                          UserProfile::defaultProfile()};
  // Maps index 1 to 0 because those two share an owner. It depends on the order of the list above,
  // so both must change together.
  const auto scopeOf = [](std::size_t index) { return index == 1 ? std::size_t{0} : index; };
  DynamicEnvironmentCardsState state;
  std::size_t current = 0;
  state.followSession(profiles[current]);
  // The model: the owner the forms were last filled for, or nothing when they should be empty.
  std::optional<std::size_t> filledFor;
  // The upper bound is excluded, so a run has 1 to 11 steps.
  const int steps = *rc::gen::inRange(1, 12);
  for (int step = 0; step < steps; ++step) {
    if (*rc::gen::arbitrary<bool>()) {
      fillForms(state);
      filledFor = scopeOf(current);
    }
    // May pick the current profile again, which must keep the forms like a credits refresh.
    current = *rc::gen::inRange<std::size_t>(0, profiles.size());
    state.followSession(profiles[current]);
    // Filled at 0, then 1 keeps the forms, 2 empties them, and going back to 0 leaves them empty
    // until the next fill.
    if (filledFor && *filledFor != scopeOf(current)) filledFor.reset();
    // One field each for the pre-sale, the customer, the accounts and the receipt, compared both
    // ways: lost too early fails just as kept too long does.
    RC_ASSERT(state.salePrevId.has_value() == filledFor.has_value());
    RC_ASSERT(state.customer.label.isEmpty() == !filledFor.has_value());
    RC_ASSERT(state.voucherPlinAccount.has_value() == filledFor.has_value());
    RC_ASSERT(state.receiptEmail.isEmpty() == !filledFor.has_value());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, TeamOverviewKeeping,
    sessionChanges(), nameOf);

}  // namespace
