/*
 * Exercises the team operations of the agent service against its local store: tasks, notes,
 * groups, permissions, reactions, chat clearing and routines. The fixtures build on one another:
 * the first puts the shop offline, the second also signs out. A test waits for a coroutine to
 * finish, then checks both the Json it returned and the stored lists, which the fixture exposes by
 * reference. The expected ids and counts rest on the starting data of four groups, twelve routines
 * and two messages, so a change to that data shifts many of the numbers here.
 */
#include "services/team/team_catalogues.h"
#include "team_fixture.h"

namespace {

// A groupId of 0 asks for a new group, any other edits the one with that id. The eye colour is the
// one the company-wide theme is later compared with.
IxaAgentService::TeamGroupDesign design(qint64 groupId, const QString& name) {
  IxaAgentService::TeamGroupDesign value;
  value.groupId = groupId;
  value.name = name;
  value.eyeColorHex = QStringLiteral("#F472B6");
  return value;
}

// The accessors return references into the service's own lists, so a test can replace their
// contents and sees changes without fetching them again. They look up the company scope on each
// call rather than keeping it.
class LocalTeamTest : public TeamTest {
 protected:
  void SetUp() override {
    TeamTest::SetUp();
    offlineAtShop();
  }

  static qint64 scope() { return agent()._currentCompanyScopeKey(); }
  // Indexing by scope creates an empty list when the company has none yet, so a test may read it
  // before anything is saved.
  QList<Json>& tasks() { return agent().teamTasks[scope()]; }
  QList<Json>& memories() { return agent().teamMemories[scope()]; }
  QList<Json>& groups() { return agent()._ensureCompanyLocalGroups(scope()); }
  QList<Json>& routines() { return agent()._ensureCompanyLocalRoutines(scope()); }
};

// Groups, automatic sends, reactions and chats change in the local store only when the session
// never reaches a server.
class LocalOnlyTeamTest : public LocalTeamTest {
 protected:
  void SetUp() override {
    LocalTeamTest::SetUp();
    signedOut();
  }
};

// A new id is the largest one present plus one, not the count plus one. With tasks 1, 2 and 3 and
// task 2 deleted, the count would give 3 again, while the rule gives 4.
TEST_F(LocalOnlyTeamTest, NewIdsFollowTheLargestIdAfterDeletions) {
  for (const char* title : {"A", "B", "C"})
    QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QString::fromUtf8(title)));
  QCoro::waitFor(agent().updateTeamTask(QStringLiteral("delete"), 2));
  const Json saved = QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("D")));
  EXPECT_EQ(saved["task"]["id"], 4);  // never a second task 3
  EXPECT_EQ(idsOf(saved["tasks"]), QList<qint64>({4, 3, 1}));
  // Deleting the task with the largest id frees that number: tasks 3 and 1 remain, so the next is
  // 4 once more. Both "delete" and "deleted" remove a task.
  QCoro::waitFor(agent().updateTeamTask(QStringLiteral("deleted"), 4));
  EXPECT_EQ(QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("E")))["task"]["id"], 4);

  QCoro::waitFor(agent().saveTeamMemory(QStringLiteral("uno")));
  QCoro::waitFor(agent().saveTeamMemory(QStringLiteral("dos")));
  QCoro::waitFor(agent().deleteTeamMemory(1));
  EXPECT_EQ(QCoro::waitFor(agent().saveTeamMemory(QStringLiteral("tres")))["memory"]["id"], 3);

  QCoro::waitFor(agent().deleteTeamGroup(false, 2));
  EXPECT_EQ(QCoro::waitFor(agent().saveTeamGroup(design(0, QStringLiteral("Reparto"))))["group_id"], 5);

  // The ids are out of order on purpose of the check: neither the first (3) nor the last (7) is
  // the largest, so only a scan of the whole list finds 12 and gives 13. The new routine goes to
  // the front.
  routines() = {Json{{"id", 3}}, Json{{"id", 12}}, Json{{"id", 7}}};
  IxaAgentService::TeamRoutineDraft draft;
  draft.title = QStringLiteral("Nueva");
  QCoro::waitFor(agent().saveTeamRoutine(draft));
  EXPECT_EQ(idsOf(TeamCatalogues::arrayOf(routines())), QList<qint64>({13, 3, 12, 7}));

  const Json first = QCoro::waitFor(agent().sendTeamMessage(1, false, QStringLiteral("Hola")));
  // Dropping the oldest message brings the count back to two while id 3 is still in use, so the
  // next message must be 4.
  agent().localTeamMessages.removeFirst();
  const Json second = QCoro::waitFor(agent().sendTeamMessage(1, false, QStringLiteral("Hola otra vez")));
  EXPECT_EQ(agent().localTeamMessages.last()["id"], 4);
  EXPECT_EQ(first["ixa_reply"], nullptr);
  EXPECT_EQ(second["mentions_ixa"], false);
}

TEST_F(LocalTeamTest, TasksAndNotesFollowTheirRules) {
  // Blank input is refused with a message for the user and nothing is stored: the first accepted
  // task below still gets id 1.
  EXPECT_EQ(QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("   "))),
            Json({{"ok", false}, {"message", "Escribe el título de la tarea."}}));
  EXPECT_EQ(QCoro::waitFor(agent().saveTeamMemory(QString())),
            Json({{"ok", false}, {"message", "Escribe el dato o regla que @ixa debe recordar."}}));
  agent().setLocalActiveGroupId(3);
  // Group 0 stands for the active group, set to 3 just above. An empty persona is stored as empty,
  // but the name shown falls back to the general director.
  const Json task = QCoro::waitFor(agent().saveTeamTask(QString(), 0, QStringLiteral("Reponer arroz")))["task"];
  EXPECT_EQ(task, Json({{"id", 1},
                        {"group_id", 3},
                        {"group_name", "Compras, Gastos y Almacén"},
                        {"group_emoji", "📦"},
                        {"title", "Reponer arroz"},
                        {"description", ""},
                        {"status", "working"},
                        {"priority", "normal"},
                        {"assignee_persona", ""},
                        {"assignee_name", "IXA · Director General"},
                        {"source_message_id", 0},
                        {"created_by", "Ana"},
                        {"updated_at", "05/03 09:07"},
                        {"pending", true},
                        {"pending_author", ""}}));
  // An unknown group id is kept as given, and only its name falls back to that of the general
  // group.
  const Json unknownGroup =
      QCoro::waitFor(agent().saveTeamTask(QStringLiteral("cashier"), 42, QStringLiteral("Arqueo")))["task"];
  EXPECT_EQ(unknownGroup["group_id"], 42);
  EXPECT_EQ(unknownGroup["group_name"], "General · Todo el Equipo");
  EXPECT_EQ(unknownGroup["assignee_name"], "IXA · Auditor de Turno");

  const Json moved = QCoro::waitFor(agent().updateTeamTask(QStringLiteral("needs_input"), 1));
  EXPECT_EQ(moved["tasks_summary"]["needs_input"], 1);
  // Actions are matched with their case. "Delete" does not remove the task; it sets its status
  // from needs_input back to working, and both tasks stay. New tasks go to the front, so task 1 is
  // the last.
  QCoro::waitFor(agent().updateTeamTask(QStringLiteral("Delete"), 1));
  EXPECT_EQ(tasks().last()["status"], "working");
  EXPECT_EQ(tasks().size(), 2);

  QCoro::waitFor(agent().saveTeamMemory(QStringLiteral("Yape hasta S/ 500")));
  // Notes are compared without outer spaces or letter case, so this one replaces the first instead
  // of joining it. The newer spelling is kept, trimmed, under the new id 2.
  const Json again = QCoro::waitFor(agent().saveTeamMemory(QStringLiteral("  YAPE hasta s/ 500 ")));
  EXPECT_EQ(again["memories"].size(), 1u);
  EXPECT_EQ(again["memory"], Json({{"id", 2},
                                   {"category", "general"},
                                   {"memory_text", "YAPE hasta s/ 500"},
                                   {"customer_hint", ""},
                                   {"created_by", "Ana"},
                                   {"created_at", "05/03/2026"},
                                   {"pending", true},
                                   {"pending_author", ""}}));
}

// A glow as requested, the value expected in the store after clamping, and the label expected with
// it.
struct GlowCase {
  double glow;
  double stored;
  const char* label;
};

TEST_F(LocalOnlyTeamTest, GroupDesignsAreClampedLabelledAndSavedLocally) {
  // Stored glow stays between 0.5 and 2.0: 3.0 becomes 2.0 and 0.2 becomes 0.5, while values
  // within the range are kept as they are. A blank expression is replaced by "bean".
  for (const GlowCase& c :
       {GlowCase{3.0, 2.0, "Ultra Neón"}, GlowCase{0.2, 0.5, "Suave"}, GlowCase{0.85, 0.85, "Suave"},
        GlowCase{1.3, 1.3, "Normal"}, GlowCase{1.5, 1.5, "Intenso"}}) {
    IxaAgentService::TeamGroupDesign value = design(1, QStringLiteral("General"));
    value.eyeGlowIntensity = c.glow;
    value.eyeExpression = QStringLiteral("   ");
    QCoro::waitFor(agent().saveTeamGroup(value));
    EXPECT_EQ(groups()[0]["eye_glow_intensity"], c.stored);
    EXPECT_EQ(groups()[0]["eye_glow_label"], c.label);
    EXPECT_EQ(groups()[0]["eye_expression"], "bean");
  }

  // The spaces around the name and the command must be gone from what is stored and shown. As the
  // fifth group it gets id 5, the slug grupo_5, and becomes the active one.
  IxaAgentService::TeamGroupDesign reparto = design(0, QStringLiteral(" Reparto "));
  reparto.autoEnabled = true;
  reparto.autoPromptCommand = QStringLiteral(" @ixa resumen ");
  reparto.isCompanyPrimary = true;
  const Json saved = QCoro::waitFor(agent().saveTeamGroup(reparto));
  EXPECT_EQ(saved["message"], "Grupo \"Reparto\" guardado y aplicado al IXA principal de toda tu empresa.");
  EXPECT_EQ(saved["overview"]["active_group_id"], 5);
  const Json group = groups().last();
  EXPECT_EQ(group["slug"], "grupo_5");
  EXPECT_EQ(group["description"], "Grupo personalizado de Korvalis con @ixa.");
  EXPECT_EQ(group["ixa_custom_title"], "IXA · Reparto");
  EXPECT_EQ(group["last_message"], "⚡ Auto (): @ixa resumen");
  // Making a group primary must take that mark from any other, so exactly one is counted.
  EXPECT_EQ(
      std::count_if(groups().begin(), groups().end(), [](const Json& g) { return g["is_company_primary"] == true; }),
      1);
  EXPECT_EQ(routines().first()["title"], "Auto [Reparto]");
  EXPECT_EQ(routines().first()["schedule_label"], "Automático diario · 8:30 AM");
  // A primary group also sets the company's display name and the eye colour of the whole
  // application; #F472B6 is the colour that design() gave it.
  EXPECT_EQ(agent().teamConfigs.value(scope())["ixa_display_name"], "IXA · Reparto");
  EXPECT_EQ(AgentEyeTheme::color(), QColor(0xF4, 0x72, 0xB6));

  // Saving again under id 5 edits the group. The description, now set to empty, stays empty
  // instead of getting the default text back, and the automatic send still has one routine, not
  // two.
  reparto.groupId = 5;
  reparto.description = QString();
  QCoro::waitFor(agent().saveTeamGroup(reparto));
  EXPECT_EQ(groups().last()["description"], "");
  EXPECT_EQ(
      std::count_if(routines().begin(), routines().end(), [](const Json& r) { return r["title"] == "Auto [Reparto]"; }),
      1);
}

TEST_F(LocalOnlyTeamTest, DeletingAGroupKeepsAtLeastOneAndItsFilesWhenAsked) {
  // One message with a report in group 2 and one with an attachment in group 3 give each deletion
  // below a file to keep or to drop.
  agent().localTeamMessages.append(
      Json{{"id", 3}, {"group_id", 2}, {"payload", {{"report_doc", {{"title", "Ventas"}}}}}});
  agent().localTeamMessages.append(
      Json{{"id", 4}, {"group_id", 3}, {"payload", {{"attachment", {{"name", "a.png"}}}}}});
  agent().setLocalActiveGroupId(4);
  // The first argument tells whether the files go too. With false, the report stays in the library
  // under the deleted group's name, but the group's routines are removed. The active group becomes
  // 1 although group 4 still exists.
  const Json kept = QCoro::waitFor(agent().deleteTeamGroup(false, 2));
  EXPECT_EQ(kept["message"],
            "Grupo \"Ventas y Facturación\" eliminado conservando archivos (tu control de créditos sigue intacto).");
  EXPECT_EQ(kept["overview"]["active_group_id"], 1);
  EXPECT_EQ(kept["overview"]["library_items"][1]["group_name"], "Ventas y Facturación");
  EXPECT_TRUE(std::none_of(routines().begin(), routines().end(), [](const Json& r) { return r["group_id"] == 2; }));

  // With true, the attachment of group 3 leaves the library, and only the report kept from group 2
  // remains.
  const Json gone = QCoro::waitFor(agent().deleteTeamGroup(true, 3));
  EXPECT_EQ(gone["message"],
            "Grupo \"Compras, Gastos y Almacén\" y sus archivos eliminados (tu control de créditos sigue intacto).");
  EXPECT_EQ(gone["overview"]["library_items"].size(), 1u);
  QCoro::waitFor(agent().deleteTeamGroup(false, 4));
  // Groups 2, 3 and 4 are gone, so group 1 is the last one and its deletion is refused, leaving
  // the list untouched.
  const Json refused = QCoro::waitFor(agent().deleteTeamGroup(false, 1));
  EXPECT_EQ(refused["ok"], false);
  EXPECT_EQ(refused["message"], "Debe quedar al menos un grupo activo en tu sede.");
  EXPECT_EQ(groups().size(), 1);
}

TEST_F(LocalOnlyTeamTest, PermissionsAreNormalisedAndStored) {
  // The mode is trimmed and lowercased. The user ids 3, 0, 3, 1, -2 become 1, 3: zero and negative
  // ones are dropped, repeats are merged and the rest is sorted.
  const Json result = QCoro::waitFor(
      agent().saveTeamGroupPermissions(QStringLiteral("SELECTED "), {3, 0, 3, 1, -2}, {{"invoke_ixa", false}}, 2));
  EXPECT_EQ(groups()[1]["access_mode"], "selected");
  EXPECT_EQ(groups()[1]["allowed_user_ids"], Json::array({1, 3}));
  // Only invoke_ixa was passed, as false, yet sales_reports also reads false afterwards.
  EXPECT_EQ(groups()[1]["capabilities"]["sales_reports"], false);
  EXPECT_EQ(result["message"], "Accesos y funciones del grupo actualizados correctamente.");
  // A mode that is not recognised opens the group to everyone instead of failing.
  QCoro::waitFor(agent().saveTeamGroupPermissions(QStringLiteral("todos"), {}, Json(), 2));
  EXPECT_EQ(groups()[1]["access_mode"], "all");
}

TEST_F(LocalOnlyTeamTest, ReactionsToggleMoveAndStayOnePerPerson) {
  // User id 0 is recorded as u1, the same person as id 1 in the calls below, so the next emoji
  // moves this reaction rather than adding a second one.
  const Json first = QCoro::waitFor(agent().reactTeamMessage(0, QStringLiteral(" 👍 "), 1, 2));
  EXPECT_EQ(first["my_emoji"], "👍");
  EXPECT_EQ(first["reactions"], Json({{"👍", {{"u1", "Usuario"}}}}));
  const Json moved = QCoro::waitFor(agent().reactTeamMessage(1, QStringLiteral("🎉"), 1, 2));
  EXPECT_EQ(moved["reactions"], Json({{"🎉", {{"u1", "Usuario"}}}}));
  const Json taken = QCoro::waitFor(agent().reactTeamMessage(1, QStringLiteral("🎉"), 1, 2));
  EXPECT_TRUE(taken["my_emoji"].is_null());
  // Taking back the last reaction removes the whole key from the payload instead of leaving an
  // empty object there.
  EXPECT_FALSE(agent().localTeamMessages[1]["payload"].contains("reactions"));
  // A message id that does not exist is answered with ok and no reactions, not with an error.
  const Json missing = QCoro::waitFor(agent().reactTeamMessage(1, QStringLiteral("🎉"), 1, 99));
  EXPECT_EQ(missing["ok"], true);
  EXPECT_EQ(missing["reactions"], Json::object());
}

TEST_F(TeamTest, ReactionsAreReadInEitherForm) {
  EXPECT_EQ(IxaAgentService::normalizeTeamReactions(Json::array()), Json::object());
  EXPECT_EQ(IxaAgentService::normalizeTeamReactions("x"), Json::object());
  // The first emoji uses the list form and the second the map form. In the list, the blank name
  // and the bare number are dropped, the uid "abc" becomes u1, and is_ixa wins over the uid 3. In
  // the map, the blank key is dropped and a null name for ixa becomes "Equipo". An entry with an
  // empty emoji disappears.
  const Json raw = {{" 👍 ", Json::array({{{"uid", "7"}, {"name", " "}},
                                         {{"uid", "abc"}, {"name", "Zoila"}},
                                         {{"uid", 3}, {"is_ixa", true}, {"name", "IXA"}},
                                         5})},
                    {"🎉", {{"u7", "Rosa"}, {" ", "x"}, {"ixa", nullptr}}},
                    {"", {{"u2", "Nadie"}}}};
  EXPECT_EQ(IxaAgentService::normalizeTeamReactions(raw),
            Json({{"👍", {{"u1", "Zoila"}, {"ixa", "IXA"}}}, {"🎉", {{"u7", "Rosa"}, {"ixa", "Equipo"}}}}));
}

TEST_F(LocalOnlyTeamTest, ClearingMarksMessagesAndDropsFilesOnRequest) {
  agent().localTeamMessages.append(
      Json{{"id", 3}, {"group_id", 4}, {"payload", {{"card_type", "draft_card"}, {"draft", {{"body", "x"}}}}}});
  agent().localTeamMessages.append(
      Json{{"id", 4}, {"group_id", 4}, {"payload", {{"card_type", "voucher_card"}, {"voucher", {{"emitted", true}}}}}});
  // Cleared messages stay in the list, at indexes 2 and 3, with their payloads stripped. The draft
  // card loses everything, while the voucher card keeps its card_type and loses its voucher.
  const Json result = QCoro::waitFor(agent().clearTeamGroupChat(true, 4));
  EXPECT_EQ(result["cleared_messages"], 2);
  EXPECT_EQ(result["message"], "Conversación y archivos del grupo eliminados (tu control de créditos sigue intacto).");
  EXPECT_EQ(agent().localTeamMessages[2]["payload"], Json::object());
  EXPECT_EQ(agent().localTeamMessages[3]["payload"], Json({{"card_type", "voucher_card"}}));
  EXPECT_EQ(groups()[3]["last_message"], "🧹 Conversación vaciada");
  // The store on disk must carry the change too; its groups sit under the scope written as text,
  // since Json object keys are strings.
  EXPECT_EQ(storedTeam()["groups"][std::to_string(scope())][3]["last_message"], "🧹 Conversación vaciada");
  // Messages already cleared are not counted a second time.
  EXPECT_EQ(QCoro::waitFor(agent().clearTeamGroupChat(false, 4))["cleared_messages"], 0);
}

TEST_F(LocalOnlyTeamTest, RoutinesAreSavedToggledAndRunLocally) {
  IxaAgentService::TeamRoutineDraft draft;
  draft.triggerMode = QStringLiteral("event");
  draft.eventKey = QStringLiteral("no_such_event");
  draft.title = QStringLiteral(" Aviso ");
  draft.groupId = 0;
  // An unknown event key is stored as it came, while its badge and schedule label fall back to the
  // closing of the cash shift. The reply quotes the title as typed; the stored one is trimmed.
  const Json saved = QCoro::waitFor(agent().saveTeamRoutine(draft));
  EXPECT_EQ(saved["message"], "Automatización \" Aviso \" guardada para tu empresa.");
  const Json routine = routines().first();
  EXPECT_EQ(routine["id"], 13);
  EXPECT_EQ(routine["title"], "Aviso");
  EXPECT_EQ(routine["event_key"], "no_such_event");
  EXPECT_EQ(routine["event_badge"], "Al cerrar turno de caja");
  EXPECT_EQ(routine["schedule_label"], "Al cerrar turno de caja");
  EXPECT_EQ(routine["schedule_freq"], "event");

  // Reusing id 13 turns the event routine into a timed one: the event key is emptied and the label
  // is now built from the frequency and the time.
  draft.routineId = 13;
  draft.triggerMode = QStringLiteral("time");
  draft.scheduleFreq = QStringLiteral("daily");
  draft.scheduleTime = QStringLiteral("08:00");
  QCoro::waitFor(agent().saveTeamRoutine(draft));
  EXPECT_EQ(routines().first()["schedule_label"], "daily · 08:00");
  EXPECT_EQ(routines().first()["event_key"], "");
  EXPECT_EQ(routines().first()["event_badge"], "Al cerrar turno de caja");

  EXPECT_EQ(QCoro::waitFor(agent().toggleTeamRoutine(13, false, true)).size(), 2u);
  EXPECT_EQ(routines().first()["is_active"], true);
  // Here the second argument is true, which deletes the routine and brings the thirteen back to
  // twelve.
  QCoro::waitFor(agent().toggleTeamRoutine(13, true));
  EXPECT_EQ(routines().size(), 12);

  // Taken before the run, to check that posting a sample notice costs no credits.
  const qint64 balance = service().profile().creditsBalance;
  const Json run =
      QCoro::waitFor(agent().runTeamRoutineNow(QStringLiteral("cash_opened"), 4, {}, 12, QStringLiteral("event")));
  // Field order matters here: "active_group_id" would come before "ok" if the keys were sorted, so
  // this holds only while insertion order is kept.
  EXPECT_EQ(run.begin().key(), "ok");
  EXPECT_EQ(run["active_group_id"], 4);
  const Json notice = agent().localTeamMessages.last();
  EXPECT_EQ(notice["sender_name"], "IXA · Aviso en Vivo");
  EXPECT_EQ(notice["action_type"], "event_cash_opened");
  EXPECT_EQ(notice["message_text"],
            "🔓 **Muestra de Aviso Automático · Al abrir turno de caja**\n• **Sede:** Sede Principal\n• **Estado:** Listo para "
            "avisar al equipo apenas ocurra esta acción mientras el interruptor esté encendido.");
  EXPECT_EQ(service().profile().creditsBalance, balance);

  // A blank prompt is not posted as it is; a request for the morning summary goes out in its
  // place.
  const Json timed = QCoro::waitFor(agent().runTeamRoutineNow({}, 1, QStringLiteral("  "), 2, QStringLiteral("time")));
  // The run leaves two messages, the request and then the reply, so the request is the last but
  // one, and the reply must point to its id.
  EXPECT_EQ(agent().localTeamMessages.at(agent().localTeamMessages.size() - 2)["message_text"],
            "@ixa danos el resumen matutino de caja y ventas de hoy");
  EXPECT_EQ(timed["ixa_reply"]["reply_to_id"],
            agent().localTeamMessages.at(agent().localTeamMessages.size() - 2)["id"]);
}

}  // namespace
