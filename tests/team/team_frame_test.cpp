/*
 * Drives the assistant service's team operations against the fake back end and checks three
 * things: the request that leaves, the answer the caller gets, and what is left in memory, in the
 * store and in the log. Two tables feed parameterised tests, one for the shape of each request and
 * one for how a reply is judged; the single tests after them cover normalised values, refusals,
 * time-outs, credits and the mirroring of overviews. The agent is a singleton whose lists are
 * keyed by company id, 9 for the fixture's shop. A test that needs a session signs in first, then
 * sets the reply, then makes the call, because signing in clears the recorded requests and log
 * lines.
 */
#include <functional>

#include "services/team/team_catalogues.h"
#include "team_fixture.h"

namespace {

// One operation: the call to make, the action_type it must post under, and the body keys it must
// add. The keys are compared as a list, so their order counts as well as their presence.
struct OperationCase {
  const char* name;
  const char* actionType;
  std::function<QCoro::Task<Json>(IxaAgentService&)> run;
  QStringList ownKeys;
};
// GoogleTest finds this overload through the argument's type and prints the case's name on a
// failure; without it the struct would be dumped as raw bytes.
void PrintTo(const OperationCase& c, std::ostream* os) { *os << c.name; }

// The overview as a value, like the other operations' answers.
QCoro::Task<Json> overviewOf(IxaAgentService& agent, qint64 groupId) {
  const std::shared_ptr<const Json> overview = co_await agent.fetchTeamOverview(groupId);
  co_return *overview;
}

// Holds values that must change on the way out: a glow of 3.0 is sent as 2.0 and the padded,
// upper-case expression as "happy". The table below checks only the keys of this design;
// BodiesCarryTheNormalisedValues checks the values.
IxaAgentService::TeamGroupDesign sampleDesign() {
  IxaAgentService::TeamGroupDesign design;
  design.groupId = 0;
  design.name = QStringLiteral("Delivery");
  design.eyeGlowIntensity = 3.0;
  design.eyeExpression = QStringLiteral("  HAPPY ");
  return design;
}

// Keys are listed even where the call gives no value for them, such as "description" in SaveTask,
// so a key dropped for being empty fails the row. The two overview rows show the exception: group
// 3 sends "group_id", group 0 leaves it out.
const OperationCase kOperations[] = {
    {"Poll", "team_poll", [](IxaAgentService& a) { return a.pollTeamSummary(); }, {"summary_only"}},
    {"Overview", "team_overview", [](IxaAgentService& a) { return overviewOf(a, 3); }, {"group_id"}},
    {"OverviewWithoutGroup", "team_overview", [](IxaAgentService& a) { return overviewOf(a, 0); }, {}},
    {"Send",
     "team_send_message",
     [](IxaAgentService& a) {
       // The last argument travels as "purchase_data", and the flag before the text as
       // "invoke_ixa".
       return a.sendTeamMessage(2, true, QStringLiteral("@ixa hola"), Json{{"total", 480}});
     },
     {"group_id", "message", "sender_name", "sender_role", "invoke_ixa", "purchase_data"}},
    {"SaveTask",
     "team_save_task",
     [](IxaAgentService& a) { return a.saveTeamTask(QStringLiteral("billing"), 0, QStringLiteral(" Cobrar "), 12); },
     {"group_id", "title", "description", "status", "priority", "assignee_persona", "assignee_name",
      "source_message_id", "sender_name"}},
    {"UpdateTask",
     "team_update_task",
     [](IxaAgentService& a) { return a.updateTeamTask(QStringLiteral("Delete"), 4); },
     {"task_id", "status"}},
    {"SaveMemory",
     "team_save_memory",
     [](IxaAgentService& a) { return a.saveTeamMemory(QStringLiteral(" Yape ")); },
     {"memory_text", "category", "customer_hint", "source_message_id", "sender_name"}},
    {"DeleteMemory", "team_delete_memory", [](IxaAgentService& a) { return a.deleteTeamMemory(5); }, {"memory_id"}},
    {"ClearChat",
     "team_clear_group_chat",
     [](IxaAgentService& a) { return a.clearTeamGroupChat(true, 2); },
     {"group_id", "delete_files"}},
    {"React",
     "team_react_message",
     [](IxaAgentService& a) { return a.reactTeamMessage(1, QStringLiteral("  "), 1, 2); },
     {"group_id", "message_id", "emoji"}},
    {"SaveGroup",
     "team_save_group",
     [](IxaAgentService& a) { return a.saveTeamGroup(sampleDesign()); },
     {"group_id", "name", "description", "agent_persona", "group_type", "color_hex", "eye_color_hex",
      "eye_glow_intensity", "eye_expression", "name_style", "icon_emoji", "ixa_custom_title", "auto_enabled",
      "auto_schedule_label", "auto_prompt_command", "is_company_primary"}},
    {"SavePermissions",
     "team_save_group_permissions",
     [](IxaAgentService& a) {
       // The ids mix a duplicate, a zero and a negative on purpose. Here only the key names are
       // checked; the cleaned list is checked in BodiesCarryTheNormalisedValues.
       return a.saveTeamGroupPermissions(QStringLiteral(" Selected "), {3, 0, 3, 1, -2}, Json::object(), 2);
     },
     {"group_id", "access_mode", "allowed_user_ids", "capabilities"}},
    {"DeleteGroup",
     "team_delete_group",
     [](IxaAgentService& a) { return a.deleteTeamGroup(false, 3); },
     {"group_id", "delete_files"}},
    {"SaveRoutine",
     "team_save_routine",
     [](IxaAgentService& a) {
       // The fields not set here keep the draft's defaults, yet their keys are still expected in
       // the body.
       IxaAgentService::TeamRoutineDraft draft;
       draft.triggerMode = QStringLiteral(" Event ");
       draft.title = QStringLiteral("Cierre");
       return a.saveTeamRoutine(draft);
     },
     {"routine_id", "title", "trigger_mode", "event_key", "schedule_freq", "schedule_time", "schedule_label",
      "prompt_command", "agent_persona", "is_active"}},
    {"ToggleRoutine",
     "team_toggle_routine",
     [](IxaAgentService& a) { return a.toggleTeamRoutine(4, true, false); },
     {"routine_id", "is_active", "delete"}},
    {"RunRoutine",
     "team_run_routine_now",
     [](IxaAgentService& a) {
       // The argument order differs from the body order: the event key comes first in the call but
       // fourth among the operation's own keys.
       return a.runTeamRoutineNow(QStringLiteral("cash_closed"), 4, QStringLiteral("@ixa caja"), 7,
                                  QStringLiteral("event"));
     },
     {"routine_id", "group_id", "trigger_mode", "event_key", "prompt_command"}},
};

class TeamOperationTest : public TeamTest, public ::testing::WithParamInterface<OperationCase> {};

TEST_P(TeamOperationTest, PostsTheFrameAndReturnsASuccessUnchanged) {
  signInAtShop();
  const OperationCase& operation = GetParam();
  // Carries both good words because the operations differ in which one they need: an overview or a
  // message needs "status" "ok", while a saved task goes by "ok" true. The marker, which no
  // operation knows, shows that the reply is handed back whole.
  const Json reply = {{"ok", true}, {"status", "ok"}, {"marker", 42}};
  answerTeam(QString::fromUtf8(operation.actionType), FakeReply::json(reply));
  const Json result = QCoro::waitFor(operation.run(agent()));
  EXPECT_EQ(result, reply);
  // A message or a run may first read the group's newest message, the chat not being shown.
  QList<FakeRequest> ordered = backend.requests();
  // The second condition keeps team_overview requests when the overview is the operation under
  // test; without it those two rows would have nothing left to check.
  ordered.removeIf([&](const FakeRequest& request) {
    return request.actionType() == QStringLiteral("team_overview") && request.actionType() != operation.actionType;
  });
  // Stops the test here when the count is wrong, since first() on an empty list is not allowed. It
  // also catches an operation that posts twice.
  ASSERT_EQ(ordered.size(), 1);
  const FakeRequest sent = ordered.first();
  EXPECT_EQ(sent.method, QByteArray("POST"));
  EXPECT_EQ(sent.query.toString(), QStringLiteral("action=businessapi&action_type=") + operation.actionType);
  EXPECT_EQ(sent.header("Authorization"), QByteArray("Bearer tok-123"));
  EXPECT_EQ(sent.header("Accept"), QByteArray("application/json"));
  // An exact list: the two common keys first, then the operation's own. An extra key, a missing
  // one or a changed order each fail. The action type is expected twice, in the URL above and in
  // the body below.
  EXPECT_EQ(sent.bodyKeys(), QStringList({"action_type", "establishment_id"}) + operation.ownKeys);
  EXPECT_EQ(sent.json()["action_type"], operation.actionType);
  EXPECT_EQ(sent.json()["establishment_id"], 7);
}

// The row's name becomes the test's suffix, so it must be unique in the table and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Team, TeamOperationTest, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TeamTest, BodiesCarryTheNormalisedValues) {
  signInAtShop();
  // An empty action type sets the reply for every team operation without one of its own, so the
  // five calls below all succeed and only their bodies matter.
  answerTeam({}, FakeReply::json({{"ok", true}}));
  QCoro::waitFor(agent().saveTeamGroup(sampleDesign()));
  QCoro::waitFor(agent().saveTeamGroupPermissions(QStringLiteral(" Selected "), {3, 0, 3, 1, -2}, Json::object(), 2));
  QCoro::waitFor(agent().reactTeamMessage(1, QStringLiteral("  "), 1, 2));
  QCoro::waitFor(agent().saveTeamTask(QStringLiteral("billing"), 0, QStringLiteral(" Cobrar "), 12));
  IxaAgentService::TeamRoutineDraft draft;
  draft.triggerMode = QStringLiteral(" Event ");
  QCoro::waitFor(agent().saveTeamRoutine(draft));

  const Json group = teamRequests(QStringLiteral("team_save_group")).first().json();
  // The design asks for 3.0; the value is capped at 2.0 before it is sent.
  EXPECT_EQ(group["eye_glow_intensity"], 2.0);
  EXPECT_EQ(group["eye_expression"], "happy");
  const Json access = teamRequests(QStringLiteral("team_save_group_permissions")).first().json();
  EXPECT_EQ(access["access_mode"], "selected");
  // From {3, 0, 3, 1, -2}: zero and the negative are dropped, the second 3 is merged and the rest
  // is sorted, which leaves 1 and 3.
  EXPECT_EQ(access["allowed_user_ids"], Json::array({1, 3}));
  // The call passed an empty object, so the full set of eight capabilities is filled in before
  // sending.
  EXPECT_EQ(access["capabilities"].size(), 8u);
  // An emoji of blanks only is replaced by the default one instead of being sent empty.
  EXPECT_EQ(teamRequests(QStringLiteral("team_react_message")).first().json()["emoji"], "✅");
  const Json task = teamRequests(QStringLiteral("team_save_task")).first().json();
  EXPECT_EQ(task["title"], "Cobrar");
  EXPECT_EQ(task["group_id"], 1);  // the active local group
  const Json routine = teamRequests(QStringLiteral("team_save_routine")).first().json();
  EXPECT_EQ(routine["trigger_mode"], "event");
  // The draft names no event, so an event routine falls back to this key.
  EXPECT_EQ(routine["event_key"], "cash_closed");
  // Must be the number 0: the JSON library does not treat false and 0 as equal, so a boolean here
  // would fail.
  EXPECT_EQ(routine["is_active"], 0);
}

// A reply and what the caller must get from it: the reply itself (Success), an answer with "ok"
// false and a message (Refused), or an answer made from the local data (Local).
struct RuleCase {
  const char* name;
  const char* actionType;
  int status;
  Json reply;
  enum { Success, Refused, Local } expected;
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

// The same body, "ok" true with "status" "error", is Local for an overview or a message but
// Success for a task, because the rule belongs to the operation. The HTTP code can overrule the
// words: a 500 goes local even with "status" "ok".
const RuleCase kRules[] = {
    {"OverviewNeedsStatusOk", "team_overview", 200, {{"ok", true}, {"status", "error"}}, RuleCase::Local},
    // Done in one word, not in the other: no refusal, so it is never offered to go again.
    {"SendNeedsStatusOk", "team_send_message", 200, {{"ok", true}, {"status", "error"}}, RuleCase::Local},
    {"TaskTakesOkTrue", "team_save_task", 200, {{"ok", true}, {"status", "error"}}, RuleCase::Success},
    // `ok` 1 is neither a success nor a refusal: the server may have saved it.
    {"OkMustBeABoolean", "team_save_task", 200, {{"ok", 1}, {"message", "No se pudo"}}, RuleCase::Local},
    {"ClientErrorIsARefusal", "team_save_task", 403, {{"status", "error"}, {"message", "Sin permiso"}}, RuleCase::Refused},
    {"ServerErrorGoesLocal", "team_save_task", 500, {{"status", "ok"}}, RuleCase::Local},
    {"ArrayBodyGoesLocal", "team_save_task", 200, Json::array({1}), RuleCase::Local},
};

class TeamRuleTest : public TeamTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(TeamRuleTest, RepliesAreUsedRefusedOrAnsweredLocally) {
  signInAtShop();
  const RuleCase& rule = GetParam();
  answerTeam(QString::fromUtf8(rule.actionType), FakeReply::json(rule.reply, rule.status));
  // An action type other than the two named here runs saveTeamTask, so a row for another operation
  // needs its own branch; otherwise its reply would be set for an action that is not called.
  const Json result =
      QString::fromUtf8(rule.actionType) == QStringLiteral("team_overview")
          ? *QCoro::waitFor(agent().fetchTeamOverview())
      : QString::fromUtf8(rule.actionType) == QStringLiteral("team_send_message")
          ? QCoro::waitFor(agent().sendTeamMessage(1, false, QStringLiteral("Hola equipo")))
          : QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("Inventario")));
  const qsizetype localMessages = agent().localTeamMessages.size();
  const qsizetype localTasks = agent().teamTasks.value(9).size();
  switch (rule.expected) {
    case RuleCase::Success:
      EXPECT_EQ(result, rule.reply);
      // A success is not added to the local list by the call itself: this reply brings no tasks,
      // so company 9 still has none.
      EXPECT_EQ(localTasks, 0);
      break;
    case RuleCase::Refused:
      EXPECT_EQ(result["ok"], false);
      EXPECT_FALSE(JsonValues::text(result, {"message"}).isEmpty());
      EXPECT_EQ(localTasks, 0);
      EXPECT_EQ(localMessages, 2);
      break;
    case RuleCase::Local:
      // The local answers differ in their good word, so either is accepted. The null defaults let
      // value() cope with a missing key.
      EXPECT_EQ(result.value("status", Json()) == "ok" || result.value("ok", Json()) == true, true);
      // A local overview has "groups" at its top level, while a local write nests the whole
      // overview under "overview".
      EXPECT_TRUE(result.contains("overview") || result.contains("groups"));
      break;
  }
  // A reply that did arrive is judged without a log line, even when it ends in the local path. The
  // stalled replies in the tests below are the ones that log.
  EXPECT_TRUE(logLines.isEmpty()) << logLines.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Team, TeamRuleTest, ::testing::ValuesIn(kRules),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TeamTest, ARefusalCarriesTheServersMessageAndChangesNothing) {
  signInAtShop();
  answerTeam(QStringLiteral("team_save_memory"),
             FakeReply::json({{"ok", false}, {"message", "Tu plan no incluye notas."}, {"error_code", "plan"}}));
  const Json result = QCoro::waitFor(agent().saveTeamMemory(QStringLiteral("Yape solo hasta S/ 500")));
  // The whole refusal reaches the caller, including "error_code", not just the message.
  EXPECT_EQ(result, Json({{"ok", false}, {"message", "Tu plan no incluye notas."}, {"error_code", "plan"}}));
  EXPECT_TRUE(agent().teamMemories.value(9).isEmpty());
  // The note was kept while it was out; refused, nothing of it stays.
  const Json stored = storedTeam();
  EXPECT_FALSE(stored.contains("outbox"));
  // storedTeam() is null when nothing was stored, and value() throws on null, so this line also
  // relies on the store having been written.
  EXPECT_TRUE(stored.value("memories", Json::object()).value("9", Json::array()).empty());
}

TEST_F(TeamTest, AnUnreachableServerIsLoggedAndAnsweredLocally) {
  signInAtShop();
  // The reply never completes, so the request runs into its deadline, which the fixture shortens.
  answerTeam(QStringLiteral("team_save_task"), FakeReply::raw("{}").stalled());
  const Json result =
      QCoro::waitFor(agent().saveTeamTask(QStringLiteral("purchases"), 0, QStringLiteral("Pedir arroz")));
  EXPECT_EQ(result["ok"], true);
  // The call gives only the persona "purchases"; the local path derives the assignee's display
  // name from it.
  EXPECT_EQ(result["task"]["assignee_name"], "IXA · Compras y Gastos");
  EXPECT_TRUE(logged(QStringLiteral("[IxaAgentService] saveTeamTask fallback local: ")));
  // Stored lists are keyed by the company id as text, hence "9" and not a number.
  EXPECT_EQ(storedTeam()["tasks"]["9"][0]["title"], "Pedir arroz");
}

// No sign-in here, so the overview comes from the local data with its four groups, and the poll
// gives the same empty answer as after a time-out. Neither sends or logs anything.
TEST_F(TeamTest, WithoutASessionNothingIsSent) {
  const Json overview = *QCoro::waitFor(agent().fetchTeamOverview(-1));
  EXPECT_EQ(overview["status"], "ok");
  EXPECT_EQ(overview["groups"].size(), 4u);
  EXPECT_EQ(QCoro::waitFor(agent().pollTeamSummary()), Json({{"ok", false}, {"groups_meta", Json::array()}}));
  EXPECT_TRUE(backend.requests().isEmpty());
  EXPECT_TRUE(logLines.isEmpty());
}

TEST_F(TeamTest, PollSyncsCreditsAndGivesUpQuietlyOnATimeOut) {
  signInAtShop();
  const Json summary = {{"status", "ok"}, {"groups_meta", Json::array()}, {"credits", {{"remaining", 321}}}};
  answerTeam(QStringLiteral("team_poll"), FakeReply::json(summary));
  EXPECT_EQ(QCoro::waitFor(agent().pollTeamSummary()), summary);
  EXPECT_EQ(service().profile().creditsBalance, 321);

  // Replaces the reply set above for the same action. The poll has no local version to fall back
  // on, so the caller gets "ok" false with an empty list, plus a warning in the log.
  answerTeam(QStringLiteral("team_poll"), FakeReply::raw("{}").stalled());
  EXPECT_EQ(QCoro::waitFor(agent().pollTeamSummary()), Json({{"ok", false}, {"groups_meta", Json::array()}}));
  EXPECT_TRUE(logged(QStringLiteral("[IxaAgentService] pollTeamSummary warning: ")));
}

// Figures in a team reply that arrives after its session ended belong to nobody signed in now:
// neither the signed-out profile nor a user who signed in meanwhile is synced with them.
TEST_F(TeamTest, CreditsInAReplyForASessionThatEndedChangeNothing) {
  const Json credits = {{"remaining", 5}, {"used_today", 40}};
  struct Call {
    const char* action;
    Json reply;
    std::function<void()> make;
  };
  // The credits sit at the top level in three of the replies and inside "overview" in the reply to
  // a message, so both places are covered.
  const Call calls[] = {
      {"team_poll", {{"status", "ok"}, {"groups_meta", Json::array()}, {"credits", credits}},
       [] { QCoro::waitFor(agent().pollTeamSummary()); }},
      {"team_overview", {{"status", "ok"}, {"credits", credits}},
       [] { QCoro::waitFor(agent().fetchTeamOverview(-1)); }},
      {"team_send_message", {{"status", "ok"}, {"overview", {{"credits", credits}}}},
       [] { QCoro::waitFor(agent().sendTeamMessage(1, true, QStringLiteral("@ixa ventas"))); }},
      {"team_confirm_preview", {{"ok", true}, {"credits", credits}},
       [] { QCoro::waitFor(agent().confirmTeamVoucherPreview(false, 1, 5, 0)); }},
  };
  for (const Call& call : calls) {
    for (const bool anotherSignsIn : {false, true}) {
      SCOPED_TRACE(std::string(call.action) + (anotherSignsIn ? ", another user signed in" : ", signed out"));
      signInAtShop();
      // Clears what the round before left in the agent, which is one instance for all eight
      // rounds: four calls, each with a sign-out and with a change of user.
      agent().resetForTests();
      std::optional<QString> storedAfterSwitch;
      UserProfile profileAfterSwitch;
      bool switched = false;
      backend.clearReplies();  // the handlers of the calls before hold locals that are gone
      // The session changes inside the handler, that is after the request has left and before its
      // reply is read. The guard makes a second request for the same action get the reply without
      // switching again.
      backend.on(kBusiness, QString::fromUtf8(call.action), [&](const FakeRequest&) {
        if (switched) return FakeReply::json(call.reply);
        switched = true;
        switchSession(anotherSignsIn ? std::optional(otherUser()) : std::nullopt);
        // Taken right after the switch and before the reply goes back, so any difference found
        // later comes from handling the reply.
        storedAfterSwitch = store->getString(ProfileService::profileKey());
        profileAfterSwitch = service().profile();
        return FakeReply::json(call.reply);
      });

      call.make();

      // If the handler never ran, the snapshots would be unset and the comparisons below would say
      // nothing about late credits.
      ASSERT_TRUE(switched);
      EXPECT_EQ(store->getString(ProfileService::profileKey()), storedAfterSwitch);
      EXPECT_EQ(service().profile().toJson(), profileAfterSwitch.toJson());
    }
  }
}

// A refresh whose body is byte for byte the last one changes nothing: it is neither read nor
// mirrored again, and the workspace gets the overview it already had.
TEST_F(TeamTest, AnIdenticalOverviewIsNotReadAgain) {
  signInAtShop();
  const auto overviewWith = [](const char* title) {
    return Json{{"status", "ok"}, {"tasks", Json::array({{{"id", 1}, {"title", title}}})}};
  };
  answerTeam(QStringLiteral("team_overview"), FakeReply::json(overviewWith("Contar caja")));
  EXPECT_EQ(*QCoro::waitFor(agent().fetchTeamOverview()), overviewWith("Contar caja"));
  agent().teamTasks.insert(9, {});  // what mirroring the same overview again would fill

  EXPECT_EQ(*QCoro::waitFor(agent().fetchTeamOverview()), overviewWith("Contar caja"));
  EXPECT_TRUE(agent().teamTasks.value(9).isEmpty());
  // Both refreshes did ask the server; what is saved is the reading and mirroring of the second
  // body, not the request.
  EXPECT_EQ(teamRequests(QStringLiteral("team_overview")).size(), 2);

  // A changed body must be mirrored again, which fills the list emptied by hand above.
  answerTeam(QStringLiteral("team_overview"), FakeReply::json(overviewWith("Pedir arroz")));
  EXPECT_EQ(*QCoro::waitFor(agent().fetchTeamOverview()), overviewWith("Pedir arroz"));
  ASSERT_EQ(agent().teamTasks.value(9).size(), 1);
  EXPECT_EQ(agent().teamTasks.value(9).first()["title"], "Pedir arroz");
}

// A sender's name or role longer than any line can show is kept only that far, cut between
// letters; the message keeps its id, and a name of any usual length stays whole.
TEST_F(TeamTest, ASenderIsKeptOnlyAsFarAsALineCanShowIt) {
  signInAtShop();
  const size_t shown = size_t(TeamCatalogues::kShownSenderLetters);
  const std::string tail(100000, 'x');
  // The second name puts "ñ" exactly at the limit. With a limit of 5 it would be four n's and "ñ":
  // five letters but six bytes in UTF-8, so a cut by bytes would split the letter. The tail makes
  // each long text far exceed the limit.
  const Json messages = Json::array({{{"id", 7}, {"sender_name", std::string(shown, 'n') + tail}, {"sender_role", "Caja"}},
                                     {{"id", 8}, {"sender_name", std::string(shown - 1, 'n') + "ñandú" + tail},
                                      {"sender_role", std::string(shown, 'r') + tail}},
                                     {{"id", 9}, {"sender_name", "Zoila Campos"}}});
  answerTeam(QStringLiteral("team_overview"), FakeReply::json({{"status", "ok"}, {"messages", messages}}));
  const Json overview = *QCoro::waitFor(agent().fetchTeamOverview(1));
  const Json& kept = overview["messages"];
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0]["sender_name"], std::string(shown, 'n'));
  EXPECT_EQ(kept[0]["sender_role"], "Caja");
  EXPECT_EQ(kept[0]["id"], 7);
  EXPECT_EQ(kept[1]["sender_name"], std::string(shown - 1, 'n') + "ñ");
  EXPECT_EQ(kept[1]["sender_role"], std::string(shown, 'r'));
  EXPECT_EQ(kept[2]["sender_name"], "Zoila Campos");
}

// A refresh that brings nothing new hands out the overview already shown, the value itself and
// no copy of it; work that waits meanwhile shows on the next one, and what was handed out stays.
TEST_F(TeamTest, ARefreshThatBringsNothingNewSharesTheOverviewShown) {
  signInAtShop();
  const Json overview = {{"status", "ok"},
                         {"tasks", Json::array({{{"id", 4}, {"title", "Contar caja"}, {"status", "working"}}})}};
  answerTeam(QStringLiteral("team_overview"), FakeReply::json(overview));
  const std::shared_ptr<const Json> first = QCoro::waitFor(agent().fetchTeamOverview());
  // Compares the two pointers, not the JSON behind them, so an equal copy would fail.
  EXPECT_EQ(QCoro::waitFor(agent().fetchTeamOverview()), first);

  // The 503 makes the change wait instead of being refused, and the next overview must show it
  // over the server's own "working".
  answerTeam(QStringLiteral("team_update_task"), FakeReply::json({{"status", "error"}}, 503));
  QCoro::waitFor(agent().updateTeamTask(QStringLiteral("done"), 4));
  const std::shared_ptr<const Json> waiting = QCoro::waitFor(agent().fetchTeamOverview());
  EXPECT_NE(waiting, first);
  EXPECT_EQ((*waiting)["tasks"][0]["status"], "done");
  EXPECT_EQ((*waiting)["tasks"][0][TeamOutbox::kChangeWaits], true);
  // The overview handed out earlier still says "working": the waiting change went into a new
  // value, so a holder of the old pointer does not see its data change.
  EXPECT_EQ(*first, overview);
  // The overview with the waiting change is shared in the same way while nothing new comes in.
  EXPECT_EQ(QCoro::waitFor(agent().fetchTeamOverview()), waiting);
}

TEST_F(TeamTest, AServerOverviewIsMirroredIntoTheStore) {
  signInAtShop();
  // Mixes good records with stray ones: a 7 among the groups, and tasks with nothing but a string.
  // Mirroring keeps objects only, while the caller still gets the overview exactly as sent. The
  // glow comes as text, "3.5", and is read as a number and capped at 2.0.
  Json overview = {{"status", "ok"},
                   {"company_ixa_config", {{"primary_eye_color_hex", "#112233"}, {"primary_eye_glow", "3.5"}}},
                   {"groups", Json::array({{{"id", 10}, {"name", "Ventas"}}, 7})},
                   {"routines", Json::array()},
                   {"tasks", Json::array({"x"})},
                   {"memories", Json::array({{{"id", 1}, {"memory_text", "Yape"}}})}};
  // Puts a task in place first, so that emptying the list can be told from never having filled it.
  agent().teamTasks.insert(9, {Json{{"id", 1}}});
  answerTeam(QStringLiteral("team_overview"), FakeReply::json(overview));
  EXPECT_EQ(*QCoro::waitFor(agent().fetchTeamOverview()), overview);
  EXPECT_EQ(agent().teamGroups.value(9), QList<Json>({Json{{"id", 10}, {"name", "Ventas"}}}));
  EXPECT_TRUE(agent().teamRoutines.value(9).isEmpty());  // an empty list leaves them
  EXPECT_TRUE(agent().teamTasks.value(9).isEmpty());     // a list without objects empties them
  EXPECT_EQ(storedTeam()["memories"]["9"][0]["memory_text"], "Yape");
  EXPECT_EQ(AgentEyeTheme::color(), QColor(0x11, 0x22, 0x33));
  EXPECT_EQ(AgentEyeTheme::brightness(), 2.0);
}

TEST_F(TeamTest, AListReplyWithoutOverviewReplacesTheCompanysList) {
  signInAtShop();
  // The reply brings the routines directly, with no "overview" around them. The list still
  // replaces that of company 9, in memory and in the store, and the stray "x" is left out of both.
  answerTeam(QStringLiteral("team_save_routine"),
             FakeReply::json({{"ok", true}, {"routines", Json::array({{{"id", 5}, {"title", "Caja"}}, "x"})}}));
  QCoro::waitFor(agent().saveTeamRoutine({}));
  EXPECT_EQ(agent().teamRoutines.value(9), QList<Json>({Json{{"id", 5}, {"title", "Caja"}}}));
  EXPECT_EQ(storedTeam()["routines"]["9"].size(), 1u);
}

}  // namespace
