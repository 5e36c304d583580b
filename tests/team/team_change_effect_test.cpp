// What a lost change is looked up by: each kind of effect against overviews that hold it, do not,
// or cannot tell.
#include <gtest/gtest.h>

#include "services/team/team_change_effect.h"

namespace {

const Json kOverview = {
    {"current_user_id", 1},
    {"groups", Json::array({{{"id", 1},
                             {"name", "Ventas"},
                             {"access_mode", "selected"},
                             {"allowed_user_ids", Json::array({"2", 4})},
                             {"capabilities", {{"invoice", 1}, {"cash", 0}}}},
                            {{"id", 5}, {"name", "Delivery Nocturno"}, {"auto_enabled", 1}}})},
    {"routines", Json::array({{{"id", 3}, {"title", "Cierre"}, {"is_active", true}}})},
    {"messages",
     Json::array({{{"id", 10}, {"group_id", 1}, {"message_text", "hola"}, {"time", "08:30"}, {"is_chat_cleared", true}},
                  {{"id", 11}, {"group_id", 1}, {"message_text", "@ixa resumen"}, {"sender_user_id", 1}, {"routine_id", 4},
                   {"sender_name", "IXA · Aviso en Vivo"}, {"time", "14:08"},
                   {"payload", {{"reactions", {{"👍", {{"u1", "Ana"}}}, {"🔥", Json::array({{{"uid", 2}}})}}}}}},
                  {{"id", 12}, {"group_id", 2}, {"message_text", "boleta"}, {"time", "09:07"},
                   {"payload", {{"voucher", {{"sale_prev_id", 232}, {"emitted", true}}}}}},
                  // Another user runs the same routine.
                  {{"id", 13}, {"group_id", 1}, {"message_text", "@ixa resumen"}, {"sender_user_id", "2"}, {"routine_id", 4}},
                  {{"id", 14}, {"group_id", 1}, {"message_text", "@ixa stock"}, {"sender_name", "IXA · Aviso en Vivo"}},
                  {{"id", 15}, {"group_id", 1}, {"message_text", "@ixa cierre"}, {"sender_user_id", 1}, {"routine_id", 5}},
                  {{"id", 16}, {"group_id", 1}, {"message_text", "@ixa cierre"}, {"sender_user_id", "1"}}})}};

struct EffectCase {
  const char* name;
  TeamChangeEffect effect;
  std::optional<bool> held;
};
void PrintTo(const EffectCase& c, std::ostream* os) { *os << c.name; }

class TeamChangeEffectTest : public ::testing::TestWithParam<EffectCase> {};

TEST_P(TeamChangeEffectTest, TellsWhetherTheOverviewHoldsTheChange) {
  EXPECT_EQ(GetParam().effect.heldIn(kOverview), GetParam().held) << GetParam().name;
}

using E = TeamChangeEffect;
INSTANTIATE_TEST_SUITE_P(
    Team, TeamChangeEffectTest,
    ::testing::Values(
        EffectCase{"new_group_found", E::newRecord("groups", {1}, {{"name", "Delivery Nocturno"}}), true},
        EffectCase{"known_group_is_not_new", E::newRecord("groups", {1, 5}, {{"name", "Delivery Nocturno"}}), false},
        // A new group the server wrote otherwise (cased, trimmed) may be this one: sending it again
        // would make a second.
        EffectCase{"new_group_written_otherwise", E::newRecord("groups", {1}, {{"name", "Delivery nocturno "}}), std::nullopt},
        EffectCase{"flag_written_as_one", E::record("groups", 5, {{"auto_enabled", true}}), true},
        EffectCase{"value_not_saved", E::record("groups", 1, {{"access_mode", "all"}}, {{"access_mode", "selected"}}), false},
        // Neither the value saved nor the one before: someone may have changed it after this change.
        EffectCase{"a_later_value_tells_nothing", E::record("groups", 1, {{"access_mode", "all"}}, {{"access_mode", "open"}}),
                   std::nullopt},
        EffectCase{"without_the_value_before_nothing_shows_it_not_saved", E::record("groups", 1, {{"access_mode", "all"}}),
                   std::nullopt},
        EffectCase{"permissions_held_whole",
                   E::record("groups", 1,
                             {{"access_mode", "selected"},
                              {"allowed_user_ids", Json::array({2, 4})},
                              {"capabilities", {{"invoice", true}, {"cash", false}}}}),
                   true},
        EffectCase{"same_mode_other_people",
                   E::record("groups", 1, {{"access_mode", "selected"}, {"allowed_user_ids", Json::array({2})}},
                             {{"access_mode", "selected"}, {"allowed_user_ids", Json::array({2, 4})}}),
                   false},
        EffectCase{"same_mode_other_capability",
                   E::record("groups", 1, {{"access_mode", "selected"}, {"capabilities", {{"invoice", false}}}},
                             {{"access_mode", "selected"}, {"capabilities", {{"invoice", true}}}}),
                   false},
        EffectCase{"a_field_the_server_does_not_show_tells_nothing",
                   E::record("groups", 1, {{"name", "Ventas"}, {"ixa_custom_title", "Jefa"}}), std::nullopt},
        EffectCase{"record_gone_meanwhile_tells_nothing", E::record("routines", 9, {{"is_active", false}}), std::nullopt},
        EffectCase{"deleted", E::recordGone("routines", 9), true},
        EffectCase{"not_deleted", E::recordGone("groups", 5), false},
        EffectCase{"chat_cleared", E::chatCleared(1, {10}), true},
        EffectCase{"chat_not_cleared", E::chatCleared(1, {10, 11}), false},
        EffectCase{"reaction_on", E::reaction(1, 11, "👍", "u1", true), true},
        EffectCase{"reaction_in_list_form", E::reaction(1, 11, "🔥", "u2", true), true},
        EffectCase{"reaction_taken_off_is_still_there", E::reaction(1, 11, "👍", "u1", false), false},
        EffectCase{"reaction_on_a_message_not_shown", E::reaction(1, 99, "👍", "u1", true), std::nullopt},
        EffectCase{"preview_issued", E::voucher(2, 0, 232, "emitted"), true},
        EffectCase{"preview_not_discarded", E::voucher(2, 12, 0, "cancelled"), false},
        // The server's clock (its "time") plays no part: only ids newer than the newest seen.
        EffectCase{"run_written_after_the_newest_seen", E::routineRun(1, 4, "@ixa resumen", 10), true},
        // The server's assistant may do the work before its message is in the chat, or without it:
        // no message says nothing, nor does another user's run of the same routine.
        EffectCase{"only_another_users_run_after_the_newest_seen", E::routineRun(1, 4, "@ixa resumen", 11), std::nullopt},
        EffectCase{"run_of_another_routine", E::routineRun(1, 7, "@ixa resumen", 10), std::nullopt},
        EffectCase{"run_written_for_nobody_named", E::routineRun(1, 6, "@ixa stock", 10), std::nullopt},
        EffectCase{"runs_after_the_newest_seen", E::routineRun(1, 5, "@ixa cierre", 14), true},
        // With no read of the chat before the run, one run of the signed-in user tells it; two may
        // be an earlier one and this one.
        EffectCase{"nothing_seen_before_one_run", E::routineRun(1, 4, "@ixa resumen", std::nullopt), true},
        EffectCase{"nothing_seen_before_two_runs", E::routineRun(1, 5, "@ixa cierre", std::nullopt), std::nullopt},
        EffectCase{"no_read_can_tell", E{}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TeamChangeEffectTest, AnOverviewWithoutTheListTellsNothing) {
  EXPECT_EQ(TeamChangeEffect::recordGone("groups", 5).heldIn(Json::object()), std::nullopt);
}

}  // namespace
