#include "team_fixture.h"

namespace {

// A new run: the service forgets everything it held; the preferences stay.
void restart() { IxaAgentService::instance().resetForTests(); }

TEST_F(TeamTest, EachCompanyKeepsItsOwnStoreAcrossARestart) {
  QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("Sin empresa")));
  offlineAtShop();
  QCoro::waitFor(agent().saveTeamMemory(QStringLiteral("Yape solo hasta S/ 500")));

  restart();
  QCoro::waitFor(agent()._ensureLocalTeamStoreLoaded());
  EXPECT_EQ(agent().teamMemories.value(9).first()["memory_text"], "Yape solo hasta S/ 500");
  EXPECT_EQ(agent().teamTasks.value(1).first()["title"], "Sin empresa");
  const Json stored = storedTeam();
  EXPECT_EQ(stored.size(), 5u);
  EXPECT_EQ(stored.begin().key(), "configs");
}

TEST_F(TeamTest, ScopeIsTheCompanyElseTheEstablishmentElseOne) {
  CompanyInfo noId = shop();
  noId.id = 0;
  signInAtShop();
  QCoro::waitFor(service().setCompany(noId, QStringLiteral("Centro")));
  EXPECT_EQ(agent()._currentCompanyScopeKey(), 7);
  QCoro::waitFor(service().setCompany(noId, QStringLiteral("Norte")));
  EXPECT_EQ(agent()._currentCompanyScopeKey(), 1);
  QCoro::waitFor(service().setCompany(shop(), QStringLiteral("Norte")));
  EXPECT_EQ(agent()._currentCompanyScopeKey(), 9);
}

TEST_F(TeamTest, LoadingKeepsOnlyReadableEntries) {
  store->setString(LocalTeamStore::preferenceKey(),
                   R"({"configs":{"12":{"a":1},"x":{"a":2},"-3":{"a":3},"13":[1]},)"
                   R"("groups":{"12":[{"id":1},5,"t"]},"routines":[],"tasks":{"12":{"id":1}}})");
  QCoro::waitFor(agent()._ensureLocalTeamStoreLoaded());
  EXPECT_EQ(agent().teamConfigs.keys(), QList<qint64>({12}));
  EXPECT_EQ(agent().teamGroups.value(12), QList<Json>({Json{{"id", 1}}}));
  EXPECT_TRUE(agent().teamTasks.isEmpty());
  EXPECT_TRUE(agent().teamStoreLoaded);
}

TEST_F(TeamTest, AStoreThatCouldNotBeReadIsNeverOverwritten) {
  const QString damaged = QStringLiteral("{\"groups\": {\"9\": [");
  store->setString(LocalTeamStore::preferenceKey(), damaged);
  offlineAtShop();
  const Json saved = QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("Contar caja")));
  EXPECT_EQ(saved["ok"], true);  // the team keeps working from memory
  EXPECT_EQ(store->getString(LocalTeamStore::preferenceKey()), damaged);
  EXPECT_FALSE(agent().teamStoreLoaded);

  store->setString(LocalTeamStore::preferenceKey(), QStringLiteral(R"({"tasks":{"5":[{"id":3}]}})"));
  store->failReads = true;
  QCoro::waitFor(agent().saveTeamMemory(QStringLiteral("Cerrar a las 9")));
  store->failReads = false;
  EXPECT_EQ(store->getString(LocalTeamStore::preferenceKey()), QStringLiteral(R"({"tasks":{"5":[{"id":3}]}})"));

  // Once it reads, the other company's entry is kept beside this run's changes.
  QCoro::waitFor(agent().saveTeamMemory(QStringLiteral("Cerrar a las 10")));
  EXPECT_EQ(storedTeam()["tasks"]["5"][0]["id"], 3);
  EXPECT_EQ(storedTeam()["memories"]["9"].size(), 2u);
}

TEST_F(TeamTest, ThemeSyncStoresAServerConfigAndAppliesIt) {
  signInAtShop();
  QCoro::waitFor(agent().syncCompanyTeamThemeForActiveCompany(Json::object()));
  EXPECT_EQ(AgentEyeTheme::color(), QColor(0x00, 0xF2, 0xFE));
  EXPECT_EQ(AgentEyeTheme::expression(), QStringLiteral("auto"));
  EXPECT_TRUE(storedTeam().is_null());

  QCoro::waitFor(agent().syncCompanyTeamThemeForActiveCompany(
      Json{{"primary_eye_color_hex", " #0ea5e9 "}, {"primary_eye_glow", "abc"}, {"primary_eye_expression", "  "}}));
  EXPECT_EQ(AgentEyeTheme::color(), QColor(0x0E, 0xA5, 0xE9));
  EXPECT_EQ(AgentEyeTheme::brightness(), 1.15);
  EXPECT_EQ(storedTeam()["configs"]["9"]["primary_eye_color_hex"], " #0ea5e9 ");

  const quint64 before = AgentEyeTheme::revision();
  agent().applyCompanyIxaThemeFromMap({{"auto_sync_to_company_ixa", 0}, {"primary_eye_color_hex", "#FFFFFF"}});
  agent().applyCompanyIxaThemeFromMap({{"auto_sync_to_company_ixa", false}});
  EXPECT_EQ(AgentEyeTheme::revision(), before);
  agent().applyCompanyIxaThemeFromMap({{"auto_sync_to_company_ixa", "0"}, {"eye_color_hex", "#FFFFFF"}});
  EXPECT_EQ(AgentEyeTheme::color(), QColor(Qt::white));
}

TEST_F(TeamTest, HexColoursReadSixOrEightDigits) {
  const QColor fallback(1, 2, 3);
  EXPECT_EQ(IxaAgentService::parseHexColor(QStringLiteral("#0ea5e9")), QColor(0x0E, 0xA5, 0xE9));
  EXPECT_EQ(IxaAgentService::parseHexColor(QStringLiteral("80FFFFFF")), QColor(255, 255, 255, 128));
  for (const char* text : {"", "  ", "#FFF", "#GGGGGG", "0x00FF00", "#12 456"}) {
    EXPECT_EQ(IxaAgentService::parseHexColor(QString::fromUtf8(text), fallback), fallback) << text;
  }
}

}  // namespace
