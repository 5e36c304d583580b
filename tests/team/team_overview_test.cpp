/*
 * Pins down what the team overview holds when it is built on the PC, from the whole document down
 * to its groups, timeline, library and task counts. One test fetches a complete overview through
 * the agent while offline. The others pass small hand-made records straight to the functions that
 * produce single parts, so a failure points at one rule. Group access runs in a fixed order: lists
 * are normalized, then filtered for the user, and the active group is picked from what is left.
 * Many expectations compare whole lists, so order counts as much as content.
 */
#include "services/team/team_catalogues.h"
#include "services/team/team_overview_builder.h"
#include "team_fixture.h"

namespace {

// A null payload leaves the key out altogether instead of storing null, so a plain chat message
// and one carrying a file differ in shape.
Json message(qint64 id, qint64 groupId, Json payload = nullptr) {
  Json record = {{"id", id}, {"group_id", groupId}, {"sender_type", "ixa"}, {"time", "10:00"}};
  if (!payload.is_null()) record["payload"] = std::move(payload);
  return record;
}

TEST_F(TeamTest, ANewCompanyIsSeededWithFourGroupsAndTwelveSwitchedOffRoutines) {
  offlineAtShop();
  const Json overview = *QCoro::waitFor(agent().fetchTeamOverview());
  // Compared as a list, so a key that is added, dropped or moved fails the test, even if its value
  // is right.
  const QStringList keys = {"status",
                            "company_id",
                            "establishment_id",
                            "establishment_name",
                            "current_user_id",
                            "is_team_admin",
                            "active_group_id",
                            "company_ixa_config",
                            "capabilities_catalog",
                            "role_presets",
                            "ixa_personas",
                            "team_members",
                            "groups",
                            "messages",
                            "inspector_screen",
                            "routines",
                            "tasks",
                            "tasks_summary",
                            "memories",
                            "library_items",
                            "event_catalog"};
  QStringList actual;
  for (auto it = overview.begin(); it != overview.end(); ++it) actual.append(QString::fromStdString(it.key()));
  EXPECT_EQ(actual, keys);
  EXPECT_EQ(overview["company_id"], 9);
  EXPECT_EQ(overview["establishment_id"], 7);
  EXPECT_EQ(idsOf(overview["groups"]), QList<qint64>({1, 2, 3, 4}));
  EXPECT_EQ(overview["groups"][0]["is_company_primary"], true);
  EXPECT_EQ(overview["groups"][3]["description"],
            "Verificación de pagos (\"¿el señor Rolando pagó?\") y relevo de caja.");
  // Eight matches the number of flags that normalizeGroupCapabilities returns in the capabilities
  // test below.
  EXPECT_EQ(overview["groups"][1]["capabilities"].size(), 8u);
  EXPECT_EQ(overview["team_members"][0]["initials"], "A");
  QList<qint64> routineGroups;
  for (const Json& routine : overview["routines"]) {
    routineGroups.append(routine["group_id"].get<qint64>());
    EXPECT_EQ(routine["is_active"], false);
  }
  // Routines keep their seeding order and are not sorted by group: group 4 owns four, groups 1 and
  // 2 three each, and group 3 two. The label checked next, at index 6, belongs to group 4.
  EXPECT_EQ(routineGroups, QList<qint64>({4, 1, 3, 2, 4, 1, 4, 2, 3, 2, 1, 4}));
  EXPECT_EQ(overview["routines"][6]["schedule_label"], "Al cerrar turno de caja");
  EXPECT_EQ(overview["messages"].size(), 2u);  // the seeded welcome shows in every group
  EXPECT_TRUE(overview["inspector_screen"].is_null());
}

TEST_F(TeamTest, GroupChoiceFollowsTheTopicWords) {
  const QList<Json> groups = {Json{{"id", 10}, {"name", "Ventas"}}, Json{{"id", 11}, {"name", "Almacén"}},
                              Json{{"id", 12}, {"name", "Caja chica"}}};
  EXPECT_EQ(TeamCatalogues::resolveGroupId(groups, QStringLiteral("venta")), 10);
  EXPECT_EQ(TeamCatalogues::resolveGroupId(groups, QStringLiteral("caja")), 12);
  // No name here contains "compra", and the answer is the first group of the list, not an error or
  // 0.
  EXPECT_EQ(TeamCatalogues::resolveGroupId(groups, QStringLiteral("compra")), 10);
}

TEST_F(TeamTest, MembersSeeOnlyTheGroupsOpenToThem) {
  offlineAtShop();
  // A reference to the agent's own list, so the edits below change the agent's groups and not a
  // copy.
  QList<Json>& groups = agent()._ensureCompanyLocalGroups(9);
  for (Json& group : groups) group["access_mode"] = "selected";
  // Index 2 is the group with id 3. The list mixes an id written as text with a 0, which is no
  // user: normalizing must turn "2" into 2 and drop the 0.
  groups[2]["allowed_user_ids"] = Json::array({"2", 0});
  EXPECT_TRUE(IxaAgentService::isTeamRoleAdmin(QStringLiteral("Gerente de tienda")));
  EXPECT_TRUE(IxaAgentService::isTeamRoleAdmin(QStringLiteral("DUEÑO")));
  // A blank role counts as admin, so a profile without a role is not locked out of groups.
  EXPECT_TRUE(IxaAgentService::isTeamRoleAdmin(QStringLiteral(" ")));
  EXPECT_FALSE(IxaAgentService::isTeamRoleAdmin(QStringLiteral("Cajera")));

  TeamOverviewBuilder::normalizeGroups(groups);
  EXPECT_EQ(groups[2]["allowed_user_ids"], Json::array({2}));
  EXPECT_EQ(idsOf(Json(TeamCatalogues::arrayOf(TeamOverviewBuilder::visibleGroups(groups, false, 2)))),
            QList<qint64>({3}));
  // With nobody listed anywhere, user 2 would see no group. The primary group, id 1, is still
  // returned, so a member has somewhere to land. Asking for group 3, which is now hidden, then
  // gives 1 as the active group.
  for (Json& group : groups) group["allowed_user_ids"] = Json::array();
  const QList<Json> visible = TeamOverviewBuilder::visibleGroups(groups, false, 2);
  EXPECT_EQ(idsOf(Json(TeamCatalogues::arrayOf(visible))), QList<qint64>({1}));
  EXPECT_EQ(TeamOverviewBuilder::activeGroupFor(visible, 3, 3), 1);
}

TEST_F(TeamTest, CapabilitiesFollowTheAssistantSwitch) {
  // The text "0" reads as false. Switching invoke_ixa off also turns off flags the input never
  // mentions, such as sales_reports; tasks_notes alone stays on, as it does not depend on the
  // assistant.
  const Json flags = IxaAgentService::normalizeGroupCapabilities({{"invoke_ixa", "0"}, {"files_exports", false}});
  EXPECT_EQ(flags, Json({{"invoke_ixa", false},
                         {"sales_reports", false},
                         {"collections_debtors", false},
                         {"emit_vouchers", false},
                         {"cash_control", false},
                         {"purchases_stock", false},
                         {"files_exports", false},
                         {"tasks_notes", true}}));
  // An array holds no named flags, so its false is ignored and each flag takes its default, true.
  // A null value, checked below, likewise counts as not set.
  const Json all = IxaAgentService::normalizeGroupCapabilities(Json::array({false}));
  EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](const Json& flag) { return flag == true; }));
  EXPECT_EQ(IxaAgentService::normalizeGroupCapabilities({{"cash_control", nullptr}})["cash_control"], true);
}

TEST_F(TeamTest, TimelineHidesClearedMessagesAndShowsTheWelcomeUntilAThirdMessage) {
  using TeamOverviewBuilder::visibleMessages;
  const QList<Json> seeded = agent().localTeamMessages;
  EXPECT_EQ(visibleMessages(seeded, 3).size(), 2);
  // A copy, so the agent's seeded messages stay as they are. The added message is group 3's own,
  // and once it is there the two seeded ones no longer show in that group.
  QList<Json> three = seeded;
  three.append(message(3, 3));
  EXPECT_EQ(idsOf(TeamCatalogues::arrayOf(visibleMessages(three, 3))), QList<qint64>({3}));

  Json cleared = message(1, 1);
  cleared["is_chat_cleared"] = true;
  // Group 1 has a message of its own, though cleared, so it shows empty and does not borrow
  // message 2. Group 3 has none, so it borrows from the others, but never the cleared one.
  const QList<Json> two = {cleared, message(2, 2)};
  EXPECT_TRUE(visibleMessages(two, 1).isEmpty());
  EXPECT_EQ(idsOf(TeamCatalogues::arrayOf(visibleMessages(two, 3))), QList<qint64>({2}));
}

// A few messages show in every group (the welcome), but never one waiting to be sent from another group.
TEST_F(TeamTest, AWaitingMessageShowsOnlyInItsGroup) {
  // A single message is few enough to be borrowed by other groups, so its pending mark is what
  // keeps it out of group 1.
  const Json sales = {{"id", 5}, {"group_id", 2}, {"sender_type", "user"}, {"message_text", "Vendí 3 panetones"}, {"pending", true}};
  EXPECT_TRUE(TeamOverviewBuilder::visibleMessages({sales}, 1).isEmpty());
  EXPECT_EQ(TeamOverviewBuilder::visibleMessages({sales}, 2).size(), 1);
}

TEST_F(TeamTest, TheLibraryListsOneFilePerMessageNewestFirst) {
  const QList<Json> groups = TeamCatalogues::defaultGroups();
  // Carries two files but gives one item: the report wins over the voucher, as the last item
  // checked shows.
  Json both = message(5, 2, {{"report_doc", {{"pdf_url", "https://x/r.pdf"}}}, {"voucher", {{"emitted", true}}}});
  // Here emitted is the number 1, not true, so the voucher does not count as issued and gives no
  // item.
  Json unissued = message(6, 2, {{"voucher", {{"emitted", 1}, {"total", 10}}}});
  Json voucher = message(7, 2, {{"voucher", {{"emitted", true}, {"document_number", "F001-9"}, {"total", 1234.5}}}});
  Json draft =
      message(8, 4, {{"card_type", "draft_card"}, {"draft", {{"customer_name", "Rolando"}, {"body", "Hola"}}}});
  // Group 8 is not among the default groups, so its name must come from elsewhere: the saved
  // deleted_group_name if there is one, otherwise the general "Archivo de Grupo".
  Json orphan = message(9, 8, {{"attachment", {{"filename", "foto.png"}}}});
  Json kept = orphan;
  kept["id"] = 10;
  kept["deleted_group_name"] = "Reparto";
  Json gone = message(11, 2, {{"report_doc", Json::object()}});
  gone["is_files_deleted"] = true;
  // Seven messages give five items, in the order 10, 9, 8, 7, 5: message 6 was not issued, and
  // message 11 has its files marked as deleted.
  const Json items = TeamOverviewBuilder::libraryItems({both, unissued, voucher, draft, orphan, kept, gone}, groups);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0]["group_name"], "Reparto");
  EXPECT_EQ(items[1]["group_name"], "Archivo de Grupo");
  EXPECT_EQ(items[1]["title"], "foto.png");
  EXPECT_EQ(items[2], Json({{"id", "drf_8"},
                            {"message_id", 8},
                            {"group_id", 4},
                            {"group_name", "Caja, Turnos y Cobranzas"},
                            {"type", "collection_draft"},
                            {"icon", "✉️"},
                            {"title", "Borrador Cobranza · Rolando"},
                            {"subtitle", "Saldo: S/ 0.00"},
                            {"url", ""},
                            {"text_preview", "Hola"},
                            {"time", "10:00"}}));
  EXPECT_EQ(items[3]["title"], "F001-9 · Cliente");
  EXPECT_EQ(items[3]["subtitle"], "SUNAT OK · S/ 1,234.50");
  EXPECT_EQ(items[4]["type"], "report_pdf");
  EXPECT_EQ(items[4]["csv_url"], "");

  QList<Json> thirty;
  // An empty report_doc still counts as a file. The cap keeps the newest 25 of 30, ids 30 down to
  // 6, so index 24 is 30 - 24 = 6.
  for (qint64 id = 1; id <= 30; ++id) thirty.append(message(id, 1, {{"report_doc", Json::object()}}));
  const Json capped = TeamOverviewBuilder::libraryItems(thirty, groups);
  ASSERT_EQ(capped.size(), 25u);
  EXPECT_EQ(capped[24]["message_id"], 6);
}

TEST_F(TeamTest, TaskCountsTreatUnknownStatusesAsWorking) {
  // "blocked" and the record with no status both count as working, giving 2. Open work is 2 + 1 =
  // 3, and the finished task brings the total to 4.
  const QList<Json> tasks = {Json{{"status", "done"}}, Json{{"status", "needs_input"}}, Json{{"status", "blocked"}},
                             Json::object()};
  EXPECT_EQ(IxaAgentService::_buildLocalTasksSummary(tasks),
            Json({{"working", 2}, {"needs_input", 1}, {"done", 1}, {"open_total", 3}, {"total", 4}}));
}

}  // namespace
