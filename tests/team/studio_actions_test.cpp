/*
 * Runs the settings' actions against prepared server answers and checks three things: the request
 * sent, the notice shown and what is handed back to the workspace. The fixture's callbacks record
 * rather than apply, so `overview` stays as it was during a test. Results are awaited before
 * anything is checked. The tests at the end need no fixture: they cover how the studio's fields
 * are filled, limited and put into words.
 */
#include "team_fixture.h"
#include "widgets/team_settings/studio_design.h"
#include "widgets/team_settings/team_settings_actions.h"

namespace {

// Only ids 1 and 4 exist, so any other id stands for a group that is gone.
const Json kOverview = {{"groups", Json::array({Json{{"id", 1}, {"name", "General"}}, Json{{"id", 4}, {"name", "Caja"}}})}};

// A workspace that records what the actions hand back to it.
class StudioActionsTest : public TeamTest {
 protected:
  void SetUp() override {
    TeamTest::SetUp();
    signInAtShop();
    // Each call hands out a fresh copy, so an action holds a snapshot that later changes to the
    // member do not reach.
    host.overview = [this] { return std::make_shared<const Json>(overview); };
    // Adopted overviews are collected and not written into `overview`, so a test can count them.
    host.adoptOverview = [this](const Json& adopted) { adoptedOverviews.append(adopted); };
    host.showNotice = [this](const TeamNotice& notice) { notices.append(notice); };
    host.groupDeleted = [this] { ++deletions; };
  }

  Json overview = kOverview;
  TeamSettingsHost host;
  QList<Json> adoptedOverviews;
  QList<TeamNotice> notices;
  int deletions = 0;
};

// The parameter is true for deleting the group and false for clearing its chat.
class MissingGroup : public StudioActionsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MissingGroup, NothingIsClearedOrDeletedAndTheUserIsToldWhy) {
  const bool deleting = GetParam();
  // Group 9 is not in the overview, so the action stops before any request, returns false and
  // names the id in a warning.
  const bool ran = QCoro::waitFor(TeamSettingsActions::clearOrDeleteGroup(host, 9, deleting, true));
  EXPECT_FALSE(ran);
  EXPECT_TRUE(teamRequests(QStringLiteral("team_delete_group")).isEmpty());
  EXPECT_TRUE(teamRequests(QStringLiteral("team_clear_group_chat")).isEmpty());
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices[0].color, TeamNotice::warning());
  EXPECT_TRUE(notices[0].text.contains(QStringLiteral("#9")));
  EXPECT_EQ(deletions, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, MissingGroup, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("Delete") : std::string("Clear"); });

TEST_F(StudioActionsTest, ARefusedDeleteIsShownRedWithTheServersMessage) {
  const Json refused = {{"ok", false}, {"message", "No puedes eliminar el grupo principal."}, {"overview", kOverview}};
  answerTeam(QStringLiteral("team_delete_group"), FakeReply::json(refused));
  // The result is true although the server refuses: it tells that the request was made, not that
  // the group was deleted. The notice carries the outcome.
  ASSERT_TRUE(QCoro::waitFor(TeamSettingsActions::clearOrDeleteGroup(host, 4, true, false)));
  const QList<FakeRequest> sent = teamRequests(QStringLiteral("team_delete_group"));
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].json().value("group_id", Json()), 4);
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices[0], (TeamNotice{QStringLiteral("No puedes eliminar el grupo principal."), TeamNotice::refusal()}));
  EXPECT_EQ(deletions, 0);  // the group is still there: the studio stays
}

TEST_F(StudioActionsTest, AClearWithoutMessageSaysSoInGreen) {
  // The answer holds no message, so the notice falls back to the action's own text.
  answerTeam(QStringLiteral("team_clear_group_chat"), FakeReply::json({{"ok", true}, {"status", "ok"}, {"overview", kOverview}}));
  ASSERT_TRUE(QCoro::waitFor(TeamSettingsActions::clearOrDeleteGroup(host, 1, false, false)));
  EXPECT_EQ(notices.value(0), (TeamNotice{QStringLiteral("Conversación vaciada."), TeamNotice::success()}));
  EXPECT_EQ(adoptedOverviews.size(), 1);
  EXPECT_EQ(deletions, 0);
}

TEST_F(StudioActionsTest, ABlankNameIsRefusedBeforeAnythingIsSent) {
  StudioFields fields = StudioDesign::loadGroup(Json{{"id", 4}});
  // Blanks alone count as no name, so the save ends with a warning and `sent` stays false.
  fields.name = QStringLiteral("   ");
  const auto outcome = QCoro::waitFor(TeamSettingsActions::saveStudioGroup(host, fields));
  EXPECT_FALSE(outcome.sent);
  EXPECT_TRUE(teamRequests(QStringLiteral("team_save_group")).isEmpty());
  EXPECT_EQ(notices.value(0), (TeamNotice{StudioDesign::missingNameWarning(), TeamNotice::warning()}));
}

TEST_F(StudioActionsTest, SavingANewGroupSendsTheDesignAndAdoptsTheNewId) {
  answerTeam(QStringLiteral("team_save_group"),
             FakeReply::json({{"ok", true}, {"status", "ok"}, {"group_id", 7}, {"overview", kOverview}}));
  StudioFields fields = StudioDesign::newGroup(QStringLiteral("Bodega Sol"), QStringLiteral("cashier"),
                                               QStringLiteral("#FBBF24"), 1.4, QStringLiteral("focused"));
  // The name is trimmed before it is sent, and the cleared title is rebuilt from the trimmed name:
  // "  Despacho " gives "Despacho" and "IXA · Despacho".
  fields.name = QStringLiteral("  Despacho ");
  fields.title.clear();
  const auto outcome = QCoro::waitFor(TeamSettingsActions::saveStudioGroup(host, fields));
  EXPECT_TRUE(outcome.sent);
  // The new group had no id of its own; 7 comes from the server's answer.
  EXPECT_EQ(outcome.groupId, 7);
  const QList<FakeRequest> sent = teamRequests(QStringLiteral("team_save_group"));
  ASSERT_EQ(sent.size(), 1);
  const Json body = sent[0].json();
  EXPECT_EQ(body.value("group_type", Json()), "custom");
  EXPECT_EQ(body.value("ixa_custom_title", Json()), "IXA · Despacho");
  EXPECT_EQ(body.value("name", Json()), "Despacho");
  EXPECT_EQ(notices.value(0), (TeamNotice{QStringLiteral("Grupo \"Despacho\" guardado y aplicado al IXA de Bodega Sol."),
                                          TeamNotice::success()}));
}

TEST(StudioDesignTest, LoadingAGroupFillsTheDefaults) {
  // Only the id and the persona are given. The name takes its default first, and the title is then
  // built from that name.
  const StudioFields fields = StudioDesign::loadGroup(Json{{"id", 3}, {"agent_persona", "billing"}});
  EXPECT_EQ(fields.groupId, 3);
  EXPECT_EQ(fields.name, QStringLiteral("Grupo"));
  EXPECT_EQ(fields.title, QStringLiteral("IXA · Grupo"));
  EXPECT_EQ(fields.eyeHex, QStringLiteral("#A855F7"));
  EXPECT_EQ(fields.eyeExpression, QStringLiteral("happy"));
  EXPECT_DOUBLE_EQ(fields.eyeGlow, 1.15);
  EXPECT_FALSE(fields.autoEnabled);
  EXPECT_EQ(fields.schedule, QStringLiteral("Todos los días · 8:00 AM"));
  EXPECT_FALSE(fields.isCompanyPrimary);

  // A number written as text is still read, and the expression is trimmed and put in lower case. A
  // title that is present but empty stays empty, unlike an absent one, and the text "1" does not
  // switch automation on.
  const StudioFields odd = StudioDesign::loadGroup(Json{{"color_hex", "#123456"}, {"eye_glow_intensity", "1.4"},
                                                        {"eye_expression", "  Wink "}, {"ixa_custom_title", ""},
                                                        {"auto_enabled", "1"}});
  EXPECT_EQ(odd.eyeHex, QStringLiteral("#123456"));
  EXPECT_DOUBLE_EQ(odd.eyeGlow, 1.4);
  EXPECT_EQ(odd.eyeExpression, QStringLiteral("wink"));
  EXPECT_EQ(odd.title, QString());
  EXPECT_FALSE(odd.autoEnabled);
  // A glow of 3 is cut to the upper limit of 2.0.
  EXPECT_DOUBLE_EQ(StudioDesign::loadGroup(Json{{"eye_glow_intensity", 3}}).eyeGlow, 2.0);
}

TEST(StudioDesignTest, GlowPresetsAndHeaderTexts) {
  // A preset counts as chosen when the glow is near it: 1.20 is 0.05 away from 1.15 and matches,
  // while 1.25 is 0.10 away and does not.
  EXPECT_TRUE(StudioDesign::isGlowPresetSelected(1.2, 1.15));
  EXPECT_FALSE(StudioDesign::isGlowPresetSelected(1.25, 1.15));
  StudioFields fields;
  // Fields without a name are described as a new group of the company.
  EXPECT_EQ(StudioDesign::displayTitle(fields, QStringLiteral("Bodega Sol")), QStringLiteral("IXA · Nuevo Grupo de Bodega Sol"));
  fields.eyeExpression = QStringLiteral("unknown");
  fields.eyeGlow = 0.85;
  // An unknown expression gets a default label, and 0.85 is shown as 85%.
  EXPECT_EQ(StudioDesign::summaryLine(fields, QStringLiteral("B")), QStringLiteral("Ojos: Atento Ejecutivo · Brillo 85% · Nuevo Grupo de B"));
  StudioDesign::choosePersona(fields, QStringLiteral("collections"));
  EXPECT_EQ(fields.eyeHex, QStringLiteral("#34D399"));
  // Choosing a persona changes the eye colour but keeps the glow the user had set.
  EXPECT_DOUBLE_EQ(fields.eyeGlow, 0.85);
}

}  // namespace
