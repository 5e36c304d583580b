#pragma once
// The group settings' host over the local overview of the shop: signed in with the server down, an
// administrator, the notices shown kept in order.
#include "team_fixture.h"

#include "services/team/team_catalogues.h"
#include "widgets/team_settings/team_settings_host.h"

class SettingsHostTest : public TeamTest {
 protected:
  void SetUp() override {
    TeamTest::SetUp();
    offlineAtShop();
    overview = *QCoro::waitFor(agent().fetchTeamOverview());
    host.overview = [this] { return std::make_shared<const Json>(overview); };
    host.adoptOverview = [this](const Json& adopted) { overview = adopted; };
    host.showNotice = [this](const TeamNotice& notice) { notices.append(notice); };
    host.isTeamAdmin = true;
  }

  Json group(qsizetype at) const { return TeamCatalogues::objectsOf(overview["groups"]).at(at); }

  Json overview;
  TeamSettingsHost host;
  QList<TeamNotice> notices;
};
