/*
 * Checks the rules behind the group settings without opening a widget: stored JSON goes into a
 * draft, a member row or a group look, and the tests compare what comes out. Two tables drive the
 * larger rules, one for how capabilities switch each other and which preset then matches, the
 * other for which option tiles a person is offered. Single tests cover the choice of
 * collaborators, the access chip and the notice made from a server's reply. The cases share no
 * state, since each one builds its own values.
 */
#include "services/team/team_catalogues.h"
#include "widgets/team_settings/group_access_draft.h"
#include "widgets/team_settings/team_group_look.h"
#include "widgets/team_settings/team_settings_decisions.h"

#include <gtest/gtest.h>

namespace {

using Tile = TeamSettingsDecisions::OptionsTile;

// An unknown key gives a null Json instead of a failure, so a misspelt preset in the table shows
// up only through the expectations that follow.
Json presetCapabilities(const char* key) {
  for (const Json& preset : TeamCatalogues::rolePresets()) {
    if (preset["key"] == key) return preset["capabilities"];
  }
  return Json();
}

// Gathers each preset that matches, in catalogue order, so comparing the whole list also proves
// that no second preset is highlighted. An empty list means the draft fits none of them.
QStringList matchingPresets(const GroupAccessDraft& draft) {
  QStringList keys;
  for (const Json& preset : TeamCatalogues::rolePresets()) {
    if (draft.matchesPreset(preset["capabilities"])) keys.append(QString::fromStdString(preset["key"].get<std::string>()));
  }
  return keys;
}

// A sequence of switches and presets on a fresh draft, and what the sheet then shows.
struct AccessCase {
  const char* name;
  Json capabilities;
  // Applied in the order written, which matters because one switch can move others.
  std::vector<std::pair<const char*, bool>> switches;
  // Null for no preset; otherwise it is applied before the switches.
  const char* preset;
  int activeCount;
  QStringList highlighted;
  // Capabilities that must end up on. The list need not be complete: `activeCount` catches extra
  // or missing ones.
  std::vector<const char*> on;
};
void PrintTo(const AccessCase& c, std::ostream* os) { *os << c.name; }

class AccessRules : public ::testing::TestWithParam<AccessCase> {};

TEST_P(AccessRules, CouplingCountAndPresetHighlight) {
  const AccessCase& c = GetParam();
  GroupAccessDraft draft = GroupAccessDraft::of(Json{{"capabilities", c.capabilities}});
  if (c.preset) draft.applyPreset(presetCapabilities(c.preset));
  for (const auto& [key, on] : c.switches) draft.setCapability(QString::fromUtf8(key), on);
  EXPECT_EQ(draft.activeCount(), c.activeCount);
  EXPECT_EQ(matchingPresets(draft), c.highlighted);
  for (const char* key : c.on) EXPECT_TRUE(draft.capability(QString::fromUtf8(key))) << key;
}

// With nothing stored all 8 capabilities are on. Turning `invoke_ixa` off takes five more with it,
// 8 - 1 - 5 = 2, and a stored `cash_control` of true doesn't survive that. Switching
// `cash_control` on afterwards brings back itself and `invoke_ixa` but not the other four, 2 + 2 =
// 4. `human_only` starts from the same 2, so adding `invoke_ixa` alone makes 3.
INSTANTIATE_TEST_SUITE_P(
    Table, AccessRules,
    ::testing::Values(
        AccessCase{"NothingStoredIsFull", Json(), {}, nullptr, 8, {"full"}, {"invoke_ixa", "cash_control"}},
        AccessCase{"NoAssistantSwitchesItsFiveOff", Json{{"invoke_ixa", false}, {"cash_control", true}}, {}, nullptr, 2,
                   {"human_only"}, {"files_exports", "tasks_notes"}},
        AccessCase{"AnAssistantCapabilityBringsTheAssistantBack", Json(), {{"invoke_ixa", false}, {"cash_control", true}},
                   nullptr, 4, {}, {"invoke_ixa", "cash_control"}},
        AccessCase{"HumanOnlyThenAssistant", Json(), {{"invoke_ixa", true}}, "human_only", 3, {}, {"invoke_ixa"}},
        AccessCase{"SalesPreset", Json(), {}, "sales", 5, {"sales"}, {"emit_vouchers"}},
        AccessCase{"FilesAloneChangeNothingElse", Json(), {{"files_exports", false}}, nullptr, 7, {}, {"invoke_ixa"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GroupAccessDraftTest, ReadsModeAndCollaboratorsAsTheSheetOpensThem) {
  const Json group = {{"access_mode", "selected"}, {"allowed_user_ids", Json::array({"7", "siete", 0, 12})}};
  GroupAccessDraft draft = GroupAccessDraft::of(group);
  EXPECT_TRUE(draft.isSelectedMode());
  // The text "7" is read as a number, while "siete" and 0 are dropped because neither gives a
  // usable id.
  EXPECT_EQ(draft.selectedIds(), (QList<qint64>{7, 12}));
  // The mode is compared with its case, so "Selected" counts as not selected.
  EXPECT_FALSE(GroupAccessDraft::of(Json{{"access_mode", "Selected"}}).isSelectedMode());

  // A role that is present but empty makes an admin; a role that is absent reads as "Colaborador",
  // as checked below.
  const TeamMemberRow admin = TeamMemberRow::of(Json{{"id", 3}, {"role", ""}});
  const TeamMemberRow noId = TeamMemberRow::of(Json{{"name", "Sin id"}, {"role", "Cajero"}});
  const TeamMemberRow cashier = TeamMemberRow::of(Json{{"id", 7}, {"role", "Cajero"}});
  EXPECT_TRUE(admin.isAdmin);
  EXPECT_EQ(admin.roleLine(), QStringLiteral("Acceso permanente"));
  EXPECT_EQ(TeamMemberRow::of(Json{{"id", 4}}).role, QStringLiteral("Colaborador"));
  draft.toggleMember(admin);
  draft.toggleMember(noId);
  draft.toggleMember(cashier);
  // Only the cashier's toggle counts, taking 7 out of {7, 12}. The admin and the row without an id
  // leave the selection as it was.
  EXPECT_EQ(draft.selectedIds(), (QList<qint64>{12}));
  // Checked although id 3 isn't among the selected ids, since an admin's access is permanent.
  EXPECT_TRUE(draft.isChecked(admin));
  // The selection survives switching the mode back and forth.
  draft.setSelectedMode(false);
  draft.setSelectedMode(true);
  EXPECT_EQ(draft.selectedIds(), (QList<qint64>{12}));
}

struct TilesCase {
  const char* name;
  TeamSettingsDecisions::OptionsContext context;
  QList<Tile> tiles;
};
void PrintTo(const TilesCase& c, std::ostream* os) { *os << c.name; }

class OptionsTiles : public ::testing::TestWithParam<TilesCase> {};

TEST_P(OptionsTiles, OfferedTiles) { EXPECT_EQ(TeamSettingsDecisions::optionsTiles(GetParam().context), GetParam().tiles); }

// The lists are compared in order, so a tile in another place fails too. Deleting needs an admin
// and more than one group: with `groupCount` 1 the tile is missing, with 2 it is there. Files and
// tasks are offered unless their flags are false, which is why the last case loses both.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionsTiles,
    ::testing::Values(
        TilesCase{"MemberSeesTheFirstFour", {.isAdmin = false, .groupCount = 3},
                  {Tile::OpenChat, Tile::SharedFiles, Tile::TasksAndNotes, Tile::AlertsSwitch}},
        TilesCase{"ActiveGroupInChatHasNoOpenTile", {.isAdmin = false, .isActiveGroupInChat = true},
                  {Tile::SharedFiles, Tile::TasksAndNotes, Tile::AlertsSwitch}},
        TilesCase{"AdminWithOneGroupCannotDelete", {.isAdmin = true, .isActiveGroupInChat = true, .groupCount = 1},
                  {Tile::SharedFiles, Tile::TasksAndNotes, Tile::AlertsSwitch, Tile::Permissions, Tile::Customize,
                   Tile::ClearChat}},
        TilesCase{"AdminWithTwoGroups", {.isAdmin = true, .groupCount = 2, .hasFiles = false, .hasTasks = false},
                  {Tile::OpenChat, Tile::AlertsSwitch, Tile::Permissions, Tile::Customize, Tile::ClearChat,
                   Tile::DeleteGroup}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GroupLookTest, AccessChipAndFunctionCount) {
  // Without stored ids the chip leaves the count out instead of showing a zero.
  EXPECT_EQ(teamAccessChipText(TeamGroupLook::of(Json{{"access_mode", "selected"}})), QStringLiteral("🔒 Solo autorizados"));
  EXPECT_EQ(teamAccessChipText(TeamGroupLook::of(Json{{"access_mode", "selected"}, {"allowed_user_ids", {1, 2, 3}}})),
            QStringLiteral("🔒 Solo autorizados (3)"));
  EXPECT_EQ(teamAccessChipText(TeamGroupLook::of(Json{{"access_mode", "Selected"}})), QStringLiteral("🌐 Todo el equipo"));
  const TeamGroupLook look = TeamGroupLook::of(Json{{"capabilities", {{"invoke_ixa", false}}}});
  // Capabilities that aren't stored count as on, but the missing assistant takes its five along,
  // which leaves 2 of 8.
  EXPECT_EQ(look.activeCapabilities, 2);
  // A group stored without an id reads as group 1.
  EXPECT_EQ(look.id, 1);
}

// A refusal is red with the server's words, a change whose fate is unknown ("no sé") amber, never
// told as refused nor as done.
TEST(ReplyNoticeTest, ARefusalIsRedWithTheServersWords) {
  using TeamSettingsDecisions::noticeForReply;
  EXPECT_EQ(noticeForReply(Json{{"ok", false}, {"message", "Debe quedar al menos un grupo activo en tu sede."}}, "Grupo eliminado."),
            (TeamNotice{QStringLiteral("Debe quedar al menos un grupo activo en tu sede."), TeamNotice::refusal()}));
  // The reply has no message, so the text passed in is shown.
  EXPECT_EQ(noticeForReply(Json{{"ok", true}}, QStringLiteral("Grupo eliminado.")),
            (TeamNotice{QStringLiteral("Grupo eliminado."), TeamNotice::success()}));
  // `ok` is false here as well, so `uncertain` has to outweigh it for the notice to be a warning.
  EXPECT_EQ(noticeForReply(Json{{"ok", false}, {"uncertain", true}, {"message", "No sé si se realizó."}}, "Grupo eliminado."),
            (TeamNotice{QStringLiteral("No sé si se realizó."), TeamNotice::warning()}));
}

}  // namespace
