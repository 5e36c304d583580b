/*
 * Checks how the team data kept on this machine is saved, read back, repaired and kept small, and
 * how a server theme is stored and applied. Each test drives the service singleton and then looks
 * at its in-memory lists and at the JSON text in the fixture's preferences. Clearing the service
 * while the preferences stay stands for a new run, so text planted in the store has to go in
 * before the first load or save that follows. What cannot be read is copied under a second key and
 * told in one notice.
 */
#include <QSet>
#include "team_fixture.h"

namespace {

// A new run: the service forgets everything it held; the preferences stay.
void restart() { IxaAgentService::instance().resetForTests(); }

// The first task is saved before any sign-in and lands under key 1; the note is saved at the shop
// and lands under 9. Both must come back from the same stored text.
TEST_F(TeamTest, EachCompanyKeepsItsOwnStoreAcrossARestart) {
  QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("Sin empresa")));
  offlineAtShop();
  QCoro::waitFor(agent().saveTeamMemory(QStringLiteral("Yape solo hasta S/ 500")));

  restart();
  QCoro::waitFor(agent()._ensureLocalTeamStoreLoaded());
  EXPECT_EQ(agent().teamMemories.value(9).first()["memory_text"], "Yape solo hasta S/ 500");
  EXPECT_EQ(agent().teamTasks.value(1).first()["title"], "Sin empresa");
  const Json stored = storedTeam();
  EXPECT_EQ(stored.size(), 7u);  // the six sections and the note still waiting for the server
  EXPECT_EQ(stored.begin().key(), "configs");
  // Two saves were made but one item waits: the note. The task saved with no company put nothing
  // in the queue.
  EXPECT_EQ(agent().teamOutbox.items().size(), 1);
}

TEST_F(TeamTest, WorkWaitingForTheServerThatCannotBeReadIsKeptAsideAndTheRestStillGoes) {
  offlineAtShop();
  QCoro::waitFor(agent().sendTeamMessage(1, false, QStringLiteral("Llego a las 10")));
  Json stored = storedTeam();
  ASSERT_EQ(stored["outbox"].size(), 1u);
  // The outbox is an array, so this pair list is appended as one object. Its serial is a word
  // where a number belongs.
  stored["outbox"].push_back({{"kind", "message"}, {"serial", "dos"}});
  const QString damaged = QString::fromUtf8(JsonValues::dumpUtf8(stored));
  store->setString(LocalTeamStore::preferenceKey(), damaged);

  restart();
  QCoro::waitFor(agent()._ensureLocalTeamStoreLoaded());
  // The copy is the whole text as it stood, including the message that could be read, not just the
  // broken entry.
  EXPECT_EQ(store->getString(LocalTeamStore::damagedKey()), damaged);
  EXPECT_EQ(agent().takeTeamStoreNotice(),
            QStringLiteral("No pude leer parte de los datos guardados del equipo: 1 trabajo sin enviar. Conservé todo lo "
                           "demás y guardé una copia aparte."));
  ASSERT_EQ(agent().teamOutbox.items().size(), 1);
  EXPECT_EQ(agent().localTeamMessages.last()["message_text"], "Llego a las 10");
}

// A company id of 0 counts as no company. Then Centro gives its own id, 7, and Norte, which has
// none to give, falls back to 1. With the shop's id of 9 present, the establishment no longer
// matters.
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

TEST_F(TeamTest, LoadingKeepsOnlyReadableEntriesAndNamesTheRest) {
  // Three configs fail: key "x" is no number, "-3" is not positive, and 13 holds a list instead of
  // an object. Two groups fail, 5 and "t". Routines should be keyed by company and tasks should
  // hold a list, so those sections are named without a count. Sections that are simply absent are
  // not reported.
  const QString stored = QStringLiteral(R"({"configs":{"12":{"a":1},"x":{"a":2},"-3":{"a":3},"13":[1]},)"
                                        R"("groups":{"12":[{"id":1},5,"t"]},"routines":[],"tasks":{"12":{"id":1}}})");
  store->setString(LocalTeamStore::preferenceKey(), stored);
  QCoro::waitFor(agent()._ensureLocalTeamStoreLoaded());
  EXPECT_EQ(store->getString(LocalTeamStore::damagedKey()), stored);
  EXPECT_EQ(agent().takeTeamStoreNotice(),
            QStringLiteral("No pude leer parte de los datos guardados del equipo: 3 diseños de empresa, 2 grupos, los "
                           "envíos automáticos y los pendientes. Conservé todo lo demás y guardé una copia aparte."));
  EXPECT_EQ(agent().teamConfigs.keys(), QList<qint64>({12}));
  EXPECT_EQ(agent().teamGroups.value(12), QList<Json>({Json{{"id", 1}}}));
  EXPECT_TRUE(agent().teamTasks.isEmpty());
  // Damage does not stop the load from counting as done.
  EXPECT_TRUE(agent().teamStoreLoaded);
}

TEST_F(TeamTest, AStoreThatCouldNotBeReadIsKeptAsideAndTheTeamGoesOn) {
  offlineAtShop();
  // The first text is cut off and does not parse; the second is valid JSON but not an object. Both
  // are treated as wholly unreadable.
  for (const QString& damaged : {QStringLiteral("{\"groups\": {\"9\": ["), QStringLiteral("[]")}) {
    restart();
    store->setString(LocalTeamStore::preferenceKey(), damaged);
    // No explicit load comes first: the save itself has to read the store, set the damaged text
    // aside and only then write over it.
    const Json saved = QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("Contar caja")));
    EXPECT_EQ(saved["ok"], true);
    EXPECT_EQ(store->getString(LocalTeamStore::damagedKey()), damaged);
    EXPECT_EQ(storedTeam()["tasks"]["9"][0]["title"], "Contar caja");
    EXPECT_EQ(agent().takeTeamStoreNotice(),
              QStringLiteral("No pude leer los datos guardados del equipo (grupos, envíos automáticos, pendientes, notas y "
                             "trabajo sin enviar). Guardé una copia aparte y el equipo sigue con lo que tiene el servidor."));
    EXPECT_EQ(agent().takeTeamStoreNotice(), std::nullopt);  // told once

    restart();  // the next run reads what this one wrote, and has nothing to tell
    QCoro::waitFor(agent()._ensureLocalTeamStoreLoaded());
    EXPECT_EQ(agent().teamTasks.value(9).size(), 1);
    EXPECT_EQ(agent().takeTeamStoreNotice(), std::nullopt);
  }

  // Preferences that cannot be read at all are never written over.
  restart();
  // This text is sound; only the reading fails. Saving now would replace company 5's task with a
  // team that knows nothing of it, so the text must stay untouched.
  store->setString(LocalTeamStore::preferenceKey(), QStringLiteral(R"({"tasks":{"5":[{"id":3}]}})"));
  store->failReads = true;
  QCoro::waitFor(agent().saveTeamMemory(QStringLiteral("Cerrar a las 9")));
  store->failReads = false;
  EXPECT_EQ(store->getString(LocalTeamStore::preferenceKey()), QStringLiteral(R"({"tasks":{"5":[{"id":3}]}})"));
  // Once reads work again, the save merges: company 5's task is still there, and the note taken
  // during the failure is written along with this one.
  QCoro::waitFor(agent().saveTeamMemory(QStringLiteral("Cerrar a las 10")));
  EXPECT_EQ(storedTeam()["tasks"]["5"][0]["id"], 3);
  EXPECT_EQ(storedTeam()["memories"]["9"].size(), 2u);
}

TEST_F(TeamTest, TheServerCannotGrowTheStoredTeamWithoutEnd) {
  signInAtShop();
  Json tasks = Json::array();
  // Odd ids go to group 2 and even ones to group 1, and every third is done, so each group is
  // offered 1667 open tasks and 833 done ones.
  for (int id = 1; id <= 5000; ++id)
    tasks.push_back({{"id", id}, {"group_id", id % 2 + 1}, {"status", id % 3 == 0 ? "done" : "working"}});
  tasks.push_back({{"id", 9000}, {"group_id", 1}, {"title", std::string(100000, 'x')}});
  Json memories = Json::array();
  for (int id = 1; id <= 5000; ++id) memories.push_back({{"id", id}, {"memory_text", "nota"}});
  // This task has no group, so it reads as group 0 and stays out of both counts below. It is still
  // unsent, so the server's list must not push it out.
  agent().teamTasks[9] = {Json{{"id", 1}, {"title", "Hecho sin conexión"}, {"pending", true}}};
  agent()._syncLocalFromOverviewPayload({{"tasks", tasks}, {"memories", memories}});

  const QList<Json>& kept = agent().teamTasks.value(9);
  EXPECT_EQ(kept.first()["title"], "Hecho sin conexión");
  for (const qint64 group : {1, 2}) {
    const auto count = [&](bool done) {
      return std::count_if(kept.begin(), kept.end(), [&](const Json& task) {
        return task.value("group_id", 0) == group && (task.value("status", "") == "done") == done;
      });
    };
    EXPECT_EQ(count(false), 200) << group;  // open tasks first, then a few done ones
    EXPECT_EQ(count(true), 20) << group;
  }
  EXPECT_FALSE(std::any_of(kept.begin(), kept.end(), [](const Json& task) { return task.value("id", 0) == 9000; }));
  EXPECT_EQ(agent().teamMemories.value(9).size(), 300);
  EXPECT_LT(store->getString(LocalTeamStore::preferenceKey())->size(), 200000);
}

// Tasks spread over many groups, and lists of records near the size limit, are bounded too: the
// stored team stays small whatever the server sends.
TEST_F(TeamTest, GroupsOfTasksAndWholeListsAreCappedAsWellAsTasksPerGroup) {
  signInAtShop();
  const std::string text(12000, 'x');
  Json tasks = Json::array();
  Json groups = Json::array();
  Json routines = Json::array();
  Json memories = Json::array();
  // One task per group means a cap per group trims nothing. Even 100 tasks of 12000 characters
  // make 1.2 million, so the total needs its own bound: 512 * 1024 leaves room for about 43 such
  // records across all lists.
  for (int id = 1; id <= 2000; ++id) {
    tasks.push_back({{"id", id}, {"group_id", id}, {"title", text}});
    groups.push_back({{"id", id}, {"description", text}});
    routines.push_back({{"id", id}, {"prompt", text}});
    memories.push_back({{"id", id}, {"memory_text", text}});
  }
  // The notes alone exceed the final bound, so trimming lists would not be enough.
  agent()._syncLocalFromOverviewPayload({{"company_ixa_config", {{"primary_eye_color_hex", "#112233"}, {"notes", std::string(600000, 'x')}}},
                                         {"groups", groups},
                                         {"routines", routines},
                                         {"tasks", tasks},
                                         {"memories", memories}});

  QSet<qint64> taskGroups;
  for (const Json& task : agent().teamTasks.value(9)) taskGroups.insert(task.value("group_id", 0));
  // Trimming must not empty a list either; the same goes for the memories.
  EXPECT_GE(taskGroups.size(), 1);
  EXPECT_LE(taskGroups.size(), 100);
  EXPECT_FALSE(agent().teamMemories.value(9).isEmpty());
  EXPECT_LT(store->getString(LocalTeamStore::preferenceKey())->size(), 512 * 1024);
}

TEST_F(TeamTest, ThemeSyncStoresAServerConfigAndAppliesIt) {
  signInAtShop();
  // An empty config leaves the default look and writes nothing to the store.
  QCoro::waitFor(agent().syncCompanyTeamThemeForActiveCompany(Json::object()));
  EXPECT_EQ(AgentEyeTheme::color(), QColor(0x00, 0xF2, 0xFE));
  EXPECT_EQ(AgentEyeTheme::expression(), QStringLiteral("auto"));
  EXPECT_TRUE(storedTeam().is_null());

  // The colour is trimmed when applied but stored as it came, spaces included. A glow that is not
  // a number gives 1.15.
  QCoro::waitFor(agent().syncCompanyTeamThemeForActiveCompany(
      Json{{"primary_eye_color_hex", " #0ea5e9 "}, {"primary_eye_glow", "abc"}, {"primary_eye_expression", "  "}}));
  EXPECT_EQ(AgentEyeTheme::color(), QColor(0x0E, 0xA5, 0xE9));
  EXPECT_EQ(AgentEyeTheme::brightness(), 1.15);
  EXPECT_EQ(storedTeam()["configs"]["9"]["primary_eye_color_hex"], " #0ea5e9 ");

  const quint64 before = AgentEyeTheme::revision();
  // Both 0 and false switch the sync off, and the unchanged revision shows nothing was applied.
  // The text "0" below does not switch it off, and there the colour comes from the shorter key.
  agent().applyCompanyIxaThemeFromMap({{"auto_sync_to_company_ixa", 0}, {"primary_eye_color_hex", "#FFFFFF"}});
  agent().applyCompanyIxaThemeFromMap({{"auto_sync_to_company_ixa", false}});
  EXPECT_EQ(AgentEyeTheme::revision(), before);
  agent().applyCompanyIxaThemeFromMap({{"auto_sync_to_company_ixa", "0"}, {"eye_color_hex", "#FFFFFF"}});
  EXPECT_EQ(AgentEyeTheme::color(), QColor(Qt::white));
}

// The hash is optional, and eight digits put alpha first: 80FFFFFF is white at alpha 128.
// "0x00FF00" has eight characters and "#12 456" six after the hash, so length alone does not
// decide; every character must be a hex digit. Three-digit colours are not expanded.
TEST_F(TeamTest, HexColoursReadSixOrEightDigits) {
  const QColor fallback(1, 2, 3);
  EXPECT_EQ(IxaAgentService::parseHexColor(QStringLiteral("#0ea5e9")), QColor(0x0E, 0xA5, 0xE9));
  EXPECT_EQ(IxaAgentService::parseHexColor(QStringLiteral("80FFFFFF")), QColor(255, 255, 255, 128));
  for (const char* text : {"", "  ", "#FFF", "#GGGGGG", "0x00FF00", "#12 456"}) {
    EXPECT_EQ(IxaAgentService::parseHexColor(QString::fromUtf8(text), fallback), fallback) << text;
  }
}

}  // namespace
