#include "panel_test_support.h"
#include "widgets/panel/dynamic_environment_cards_state.h"

#include <gtest/gtest.h>

namespace {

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

UserProfile otherCompany() {
  CompanyInfo company = ana().company;
  company.id = 12;
  return ana().copyWith({.company = company});
}

UserProfile otherUser() {
  UserProfile profile = ana();
  profile.email = QStringLiteral("beto@bodegasol.pe");
  return profile;
}

class TeamOverviewKeeping : public ::testing::TestWithParam<SessionChange> {};

TEST_P(TeamOverviewKeeping, IsForgottenWhenTheSessionChanges) {
  DynamicEnvironmentCardsState state;
  const Json overview = PanelTest::json(R"({"groups": [{"id": 1, "name": "Caja de Ana"}]})");
  state.keepTeamOverview(overview, ana());
  state.followSession(ana().copyWith({.creditsBalance = 10}));  // a credits refresh keeps it
  EXPECT_EQ(state.teamOverviewFor(ana()), overview);

  state.followSession(GetParam().next);
  EXPECT_EQ(state.teamOverviewFor(GetParam().next), std::nullopt);
  EXPECT_EQ(state.teamOverview, std::nullopt);
  state.followSession(ana());  // back to Ana: it does not come back either
  EXPECT_EQ(state.teamOverviewFor(ana()), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, TeamOverviewKeeping,
    ::testing::Values(SessionChange{"signedOut", UserProfile::defaultProfile()},
                      SessionChange{"otherUser", otherUser()}, SessionChange{"otherCompany", otherCompany()},
                      SessionChange{"otherEstablishment", ana().copyWith({.currentEstablishment = QStringLiteral("Norte")})}),
    [](const ::testing::TestParamInfo<SessionChange>& info) { return std::string(info.param.name); });

}  // namespace
