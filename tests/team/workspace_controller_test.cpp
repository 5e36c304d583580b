// The workspace controller on virtual time against the fake back end.
#include <algorithm>
#include <functional>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include "screens/team/team_workspace_view_inputs.h"
#include "widgets/team/team_palette.h"
#include "widgets/team/team_payload_card.h"
#include "widgets/team/team_side_views.h"

#include "core/worker_freed.h"
#include "platform/system_opener.h"
#include "services/session/backend_request.h"
#include "services/team/team_catalogues.h"
#include "services/team/team_outbox.h"
#include "workspace_fixture.h"
#include "support/hang_bound.h"

namespace {

// Compared with == in one test and with contains() in another, so the wording and accents must
// match the notice exactly.
const QString kStaleChatText = QStringLiteral("No se pudo leer el equipo del servidor: este chat puede no estar al día.");

// Builds a message signed "Zoila" by a plain user. Strings pass through toStdString() because Json
// holds UTF-8 std::string values. The payload defaults to an empty object rather than null, so
// code that looks up keys in it finds an object.
Json message(qint64 id, const QString& text, Json payload = Json::object()) {
  return {{"id", id}, {"sender_type", "user"}, {"sender_name", "Zoila"}, {"message_text", text.toStdString()},
          {"payload", payload}};
}

// Message ids are groupId * 100 + i, so group 1 starts at 101 and group 2 at 201; tests name 101
// directly. A count above 100 would run group 1's ids into group 2's. The persona argument reaches
// group 2 alone, and group 1 stays "chief".
Json overviewFor(qint64 groupId, int messageCount, const QString& persona = QStringLiteral("chief")) {
  Json messages = Json::array();
  for (int i = 1; i <= messageCount; ++i) messages.push_back(message(groupId * 100 + i, QStringLiteral("hola")));
  return {{"status", "ok"},
          {"active_group_id", groupId},
          {"current_user_id", 4},
          {"groups", Json::array({{{"id", 1}, {"name", "General"}, {"agent_persona", "chief"}},
                                  {{"id", 2}, {"name", "Ventas"}, {"agent_persona", persona.toStdString()},
                                   {"eye_glow_intensity", "3"}}})},
          {"messages", messages}};
}

}  // namespace

// Drives one controller against the fake back end and records what comes out of it: overviews in
// `adopted`, notices in `notices`, the channel hook in `openChannel`, scroll requests in
// `scrolls`. Time for the controller's timers moves by timers->advance(), while replies and their
// delays need the event loop to run, through QCoro::waitFor or waitUntil. A test therefore chooses
// whether a tick comes before or after an answer.
class WorkspaceControllerTest : public WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    serveOverviews();
  }
  void TearDown() override {
    // The controller goes before the base fixture is torn down. Left to member destruction it
    // would outlive `notices` and `adopted`, which are declared after it and so destroyed first,
    // while its callbacks still refer to them.
    controller.reset();
    WorkspaceTest::TearDown();
  }

  // The server answers an overview request with `messageCounts[group]` messages, after `delayMs[group]`.
  void serveOverviews() {
    // The maps are read when a request arrives, not when the handler is set, so a test can change
    // a count or a delay after opening and the next read shows it. Calling this again puts these
    // answers back after a test has served failures for the same action.
    backend.on(kBusiness, QStringLiteral("team_overview"), [this](const FakeRequest& request) {
      // A request that names no group is answered as group 1, which is what the first read of a
      // workspace opened without options gets.
      const qint64 group = request.json().value("group_id", qint64(1));
      FakeReply reply = FakeReply::json(overviewFor(group, messageCounts.value(group, 1), QStringLiteral("billing")));
      reply.delayMs = delayMs.value(group, 0);
      return reply;
    });
  }

  // Overview reads show `serverTasks`; notices the workspace withdraws land in `withdrawn`.
  // Saves a task behind a gateway's 502, so the save may still reach the server, with the server's
  // tasks served from `serverTasks`; returns the notice that it is not confirmed.
  QString saveATaskBehindAGateway(TeamWorkspaceController& workspace) {
    // Needs an open controller, since the connection is made on the current one. Each call adds a
    // connection, so a second call in one test would record every withdrawal twice.
    QObject::connect(controller.get(), &TeamWorkspaceController::noticeWithdrawn,
                     [this](const QString& text) { withdrawn.append(text); });
    // Takes the place of the handler from serveOverviews(), so messageCounts and delayMs no longer
    // count here. `serverTasks` is read at each request, which lets serverHoldsTheTask() change
    // what later reads show.
    backend.on(kBusiness, QStringLiteral("team_overview"), [this](const FakeRequest&) {
      Json overview = overviewFor(1, 1);
      overview["tasks"] = serverTasks;
      return FakeReply::json(overview);
    });
    backend.on(kBusiness, QStringLiteral("team_save_task"), FakeReply::raw("<html>502 Bad Gateway</html>", 502));
    QCoro::waitFor(workspace.createTaskFromMessage(message(9, QStringLiteral("Llamar a Rolando"))));
    // An empty string means no notice came; callers assert on the text before they go on.
    return notices.isEmpty() ? QString() : notices.last().text;
  }
  // The late save lands: the server holds the task.
  void serverHoldsTheTask() {
    // Carries the title of the task saved above under a server id of 7. The tests wait for that id
    // to tell the server's copy from the one set aside here.
    serverTasks.push_back({{"id", 7}, {"group_id", 1}, {"title", "Llamar a Rolando"}, {"status", "working"}});
  }
  // Starts as an empty array, not null, so that the overview's "tasks" is a list even while the
  // server holds no task.
  Json serverTasks = Json::array();
  QStringList withdrawn;

  // Builds and starts a controller wired to the recording members. A second call replaces the
  // controller, so a reference returned earlier dangles; the new one is built before the old one
  // is destroyed. An onOverviewUpdated passed in by the caller is overwritten.
  TeamWorkspaceController& open(TeamWorkspaceOptions options = {}) {
    options.onOverviewUpdated = [this](const Json& overview) { adopted.append(overview); };
    TeamWorkspaceHooks hooks;
    hooks.setOpenChannel = [this](std::optional<qint64> group) { openChannel = group; };
    controller = std::make_unique<TeamWorkspaceController>(std::move(options), std::move(hooks));
    // The signals are connected before start(), so a notice or scroll raised while opening is
    // recorded too.
    QObject::connect(controller.get(), &TeamWorkspaceController::noticeRequested,
                     [this](const TeamNotice& notice) { notices.append(notice); });
    QObject::connect(controller.get(), &TeamWorkspaceController::scrollToEndRequested, [this] { ++scrolls; });
    controller->start();
    return *controller;
  }

  // Opens, waits for the first load and then forgets the overview, scroll and request it caused,
  // so tests count from zero. Notices are kept: one raised while opening is still in the list,
  // which the test of the store kept aside depends on.
  TeamWorkspaceController& openLoaded(TeamWorkspaceOptions options = {}) {
    open(std::move(options));
    waitUntil([this] { return !controller->isLoading(); });
    adopted.clear();
    scrolls = 0;
    backend.clearRequests();
    return *controller;
  }

  // Runs the event loop until the condition holds or the bound passes. The ASSERT returns from
  // this helper alone: after a timeout the failure is recorded and the calling test goes on with
  // its next line.
  static void waitUntil(const std::function<bool()>& done) { ASSERT_TRUE(QTest::qWaitFor(done, kHangBoundMs)); }

  // The sale_prev_id is the message id plus 500, so message 31 previews sale 531. The two numbers
  // stay apart, and a request that mixed them up would show.
  static Json voucherMessage(qint64 id) {
    return message(id, QStringLiteral("Vista previa"),
                   {{"card_type", "voucher_preview"}, {"voucher", {{"is_preview", true}, {"sale_prev_id", id + 500}}}});
  }

  std::unique_ptr<TeamWorkspaceController> controller;
  // A group without an entry gets one message, and in delayMs no delay.
  QHash<qint64, int> messageCounts;
  QHash<qint64, int> delayMs;
  // Filled by onOverviewUpdated alone; a read that brings nothing new is expected to leave it
  // empty.
  QList<Json> adopted;
  QList<TeamNotice> notices;
  // Follows the setOpenChannel hook: the group being shown, or nullopt once the workspace is
  // disposed.
  std::optional<qint64> openChannel;
  int scrolls = 0;
};

TEST_F(WorkspaceControllerTest, OpeningLoadsTheGroupAndTakesItsEyes) {
  TeamWorkspaceOptions options;
  options.initialGroupId = 2;
  // Beyond the last step, and expected to be held at 3 below.
  options.initialStudioStep = 7;
  // The outer spaces are to be trimmed: the composer should hold "cierre".
  options.initialPrompt = QStringLiteral("  cierre  ");
  TeamWorkspaceController& workspace = open(std::move(options));

  // No event loop has run since start(), so the request is still out and the workspace shows its
  // state before any overview.
  EXPECT_TRUE(workspace.isLoading());
  EXPECT_FALSE(workspace.hasOverview());
  EXPECT_EQ(workspace.studioStep(), 3);
  EXPECT_EQ(workspace.composerText(), "cierre");
  waitUntil([&] { return !workspace.isLoading(); });

  ASSERT_EQ(teamRequests(QStringLiteral("team_overview")).size(), 1);
  EXPECT_EQ(teamRequests(QStringLiteral("team_overview"))[0].json()["group_id"], 2);
  // An initial prompt fills the composer and waits there for the user; opening sends nothing.
  EXPECT_TRUE(teamRequests(QStringLiteral("team_send_message")).isEmpty());
  EXPECT_EQ(workspace.activeGroupId(), 2);
  EXPECT_EQ(workspace.activePersona(), "billing");
  // The eyes come from group 2 of the served overview, whose persona is "billing" and whose glow
  // is the text "3". The header is expected to read that text as a number and hold it at 2.0.
  EXPECT_EQ(workspace.headerEyeHex(), "#A855F7");
  EXPECT_EQ(workspace.headerEyeExpression(), "happy");
  EXPECT_DOUBLE_EQ(workspace.headerEyeGlow(), 2.0);
  // The shared eye theme takes the same colour as the header: #A855F7 is A8, 55, F7.
  EXPECT_EQ(AgentEyeTheme::color(), QColor(0xA8, 0x55, 0xF7));
  EXPECT_EQ(adopted.size(), 1);
  EXPECT_EQ(openChannel, 2);

  // Disposing closes the channel through the hook, so nothing is still marked as open for a
  // workspace that is gone.
  workspace.dispose();
  EXPECT_EQ(openChannel, std::nullopt);
}

TEST_F(WorkspaceControllerTest, QuietRefreshAdoptsOnlyNewMessagesAndOnlyInTheChat) {
  TeamWorkspaceController& workspace = openLoaded();

  // Moves virtual time by exactly one period. The tick starts a read, but its answer needs the
  // event loop, so the refreshing state can be seen before the wait.
  timers->advance(TeamWorkspaceController::kQuietRefreshMs);
  EXPECT_TRUE(workspace.isRefreshingQuietly());
  waitUntil([&] { return !workspace.isRefreshingQuietly(); });
  EXPECT_EQ(teamRequests(QStringLiteral("team_overview")).size(), 1);
  EXPECT_TRUE(adopted.isEmpty()) << "the same messages are no news";

  // Group 1 goes from one message to three, so the next read differs from what is shown and is
  // adopted.
  messageCounts[1] = 3;
  timers->advance(TeamWorkspaceController::kQuietRefreshMs);
  waitUntil([&] { return adopted.size() == 1; });
  EXPECT_EQ(TeamWorkspaceRules::messagesOf(workspace.resolvedOverview()).size(), 3);
  // The count was zero after loading and two refreshes have run, so the one without news did not
  // move the view.
  EXPECT_EQ(scrolls, 1);

  workspace.openBoard(QStringLiteral("tasks"));
  // Cleared once the board is open, so what is counted next comes from the three ticks and not
  // from opening it.
  backend.clearRequests();
  timers->advance(3 * TeamWorkspaceController::kQuietRefreshMs);
  EXPECT_FALSE(workspace.isRefreshingQuietly()) << "away from the chat no tick reads";
  EXPECT_TRUE(teamRequests(QStringLiteral("team_overview")).isEmpty());
}

// A slow server answers each read late: refreshes that come due meanwhile send no read of their own.
// The timer's are served by the read in flight; one asked for because of news runs once after it.
TEST_F(WorkspaceControllerTest, ARefreshDueWhileAReadIsInFlightSendsNoSecondRead) {
  TeamWorkspaceController& workspace = openLoaded();
  // The coroutine runs up to its first wait and returns, so the read counts as in flight although
  // the fake server has not seen it. The three periods that follow all fall inside that read.
  QCoro::Task<void> inFlight = workspace.pollQuietly();
  timers->advance(3 * TeamWorkspaceController::kQuietRefreshMs);
  EXPECT_EQ(teamRequests(QStringLiteral("team_overview")).size(), 0) << "nothing reached the server yet";
  QCoro::waitFor(std::move(inFlight));
  // One request for four occasions to refresh: the explicit poll and three ticks.
  EXPECT_EQ(teamRequests(QStringLiteral("team_overview")).size(), 1);

  messageCounts[1] = 3;
  // The first of these starts a read; the next two find it in flight. A poll asked for explicitly
  // may know of news that the running read missed, so it earns a read afterwards, and both share
  // that one: 1 earlier + 1 in flight + 1 after = 3 requests.
  QCoro::Task<void> beforeTheNews = workspace.pollQuietly();
  QCoro::Task<void> news = workspace.pollQuietly();
  QCoro::Task<void> moreNews = workspace.pollQuietly();
  QCoro::waitFor(std::move(beforeTheNews));
  QCoro::waitFor(std::move(news));
  QCoro::waitFor(std::move(moreNews));
  EXPECT_EQ(teamRequests(QStringLiteral("team_overview")).size(), 3) << "the read in flight, then one for the news";
  EXPECT_EQ(TeamWorkspaceRules::messagesOf(workspace.resolvedOverview()).size(), 3);
}

TEST_F(WorkspaceControllerTest, QuietRefreshAnsweringAfterAGroupSwitchIsDropped) {
  TeamWorkspaceController& workspace = openLoaded();
  workspace.setComposerText(QStringLiteral("borrador uno"));
  // Five messages tell group 1's late answer from group 2's single default message. The delay of
  // 150 ms makes that answer come after the switch.
  messageCounts[1] = 5;
  delayMs[1] = 150;

  // Started before the switch and awaited after it, so the answer for group 1 arrives while group
  // 2 is on screen.
  QCoro::Task<void> poll = workspace.pollQuietly();
  workspace.switchToGroup(2);
  // The composer belongs to the group: group 2 has no draft, and what was typed in group 1 is kept
  // for it, as draftFor(1) shows at the end.
  EXPECT_EQ(workspace.composerText(), "");
  waitUntil([&] { return !workspace.isLoading(); });
  ASSERT_EQ(workspace.activeGroupId(), 2);
  QCoro::waitFor(std::move(poll));

  EXPECT_EQ(workspace.activeGroupId(), 2) << "the view never jumps back";
  // One message is group 2's chat; five would mean that the dropped answer had been adopted.
  EXPECT_EQ(TeamWorkspaceRules::messagesOf(workspace.resolvedOverview()).size(), 1);
  EXPECT_EQ(workspace.draftFor(1), "borrador uno");
}

// Groups tapped one after another: the answer for a group left meanwhile, arriving last, is old news.
TEST_F(WorkspaceControllerTest, AGroupLeftBeforeItsAnswerCameIsNotShownWhenItComesLast) {
  TeamWorkspaceController& workspace = openLoaded();
  messageCounts[2] = 4;
  // Holds back group 2's answer so that group 1's, asked for second, comes first.
  delayMs[2] = 150;

  workspace.switchToGroup(2);
  workspace.switchToGroup(1);
  waitUntil([&] { return !workspace.isLoading(); });

  EXPECT_EQ(workspace.activeGroupId(), 1);
  // The selected group and the group inside the overview are separate values, so both are checked:
  // a late answer could change the chat and leave the selection as it was.
  EXPECT_EQ(TeamWorkspaceRules::activeGroupId(workspace.resolvedOverview()), 1);
  EXPECT_EQ(openChannel, 1);
}

// Whatever order the server answers a run of group taps in, the workspace ends on the group tapped last.
TEST_F(WorkspaceControllerTest, ARunOfGroupTapsEndsOnTheGroupTappedLast) {
  EXPECT_TRUE(rc::check("the group tapped last is shown", [this] {
    // The fixture lives through every generated case, so delays left by the case before are
    // cleared first.
    delayMs.clear();
    TeamWorkspaceController& workspace = openLoaded();
    // One to five taps, as inRange leaves out its upper bound, on group 1 or 2 with a delay of 0
    // or 15 ms. The list is never empty, which taps.back() needs.
    const auto taps = *rc::gen::container<std::vector<std::pair<qint64, int>>>(
        *rc::gen::inRange(1, 6), rc::gen::pair(rc::gen::inRange<qint64>(1, 3), rc::gen::element(0, 15)));
    for (const auto& [group, delay] : taps) {
      // The delay belongs to the group and is read when the request reaches the fake server, so
      // tapping the same group again can also change it for an earlier request that has not got
      // there yet.
      delayMs[group] = delay;
      workspace.switchToGroup(group);
      // Letting events run after some taps mixes answers in between them; without it every tap
      // would come before the first answer.
      if (*rc::gen::arbitrary<bool>()) QCoreApplication::processEvents();
    }
    waitUntil([&] { return !workspace.isLoading(); });
    const qint64 last = taps.back().first;
    RC_ASSERT(workspace.activeGroupId() == last);
    RC_ASSERT(TeamWorkspaceRules::activeGroupId(workspace.resolvedOverview()) == last);
    // The controller goes first, then the agent it works on is reset, so the next case opens with
    // no groups, drafts or reads from this one.
    controller.reset();
    agent().resetForTests();
  }));
}

TEST_F(WorkspaceControllerTest, QuietRefreshAnsweringAfterAnEstablishmentChangeIsDropped) {
  TeamWorkspaceController& workspace = openLoaded();
  // With five messages on the server and one shown, adopting the late answer would be visible in
  // both checks at the end.
  messageCounts[1] = 5;
  delayMs[1] = 150;

  QCoro::Task<void> poll = workspace.pollQuietly();
  // The company changes while the poll waits for its delayed answer. That answer belongs to the
  // establishment left behind, so it must reach neither the chat nor the update callback.
  QCoro::waitFor(service().setCompany(shop(), QStringLiteral("Norte")));
  QCoro::waitFor(std::move(poll));

  EXPECT_TRUE(adopted.isEmpty());
  EXPECT_EQ(TeamWorkspaceRules::messagesOf(workspace.resolvedOverview()).size(), 1);
}

TEST_F(WorkspaceControllerTest, SendingShowsTheWorkingStateUntilTheReplyAndAdoptsItsOverview) {
  TeamWorkspaceController& workspace = openLoaded();
  Json reply = {{"status", "ok"}, {"overview", overviewFor(1, 2)}};
  // The delay keeps the reply away long enough to look at the sending state in between.
  backend.on(kBusiness, QStringLiteral("team_send_message"), FakeReply::json(reply).withDelay(100));

  QCoro::Task<void> send = workspace.sendMessage(QStringLiteral("  hola equipo  "));
  EXPECT_TRUE(workspace.isSending());
  EXPECT_FALSE(workspace.sendingInvokesIxa());
  // Five virtual seconds pass while the reply is out, enough for the seconds counter to have moved
  // if it ran for this kind of message.
  timers->advance(5000);
  EXPECT_EQ(workspace.sendingSeconds(), 0) << "a message between people runs no clock";
  QCoro::waitFor(std::move(send));

  const Json sent = teamRequests(QStringLiteral("team_send_message"))[0].json();
  EXPECT_EQ(sent["message"], "hola equipo");
  EXPECT_EQ(sent["invoke_ixa"], false);
  EXPECT_FALSE(workspace.isSending());
  EXPECT_EQ(TeamWorkspaceRules::messagesOf(workspace.resolvedOverview()).size(), 2);
  // The overview inside the reply is adopted directly, and once; it already holds the new message.
  EXPECT_EQ(adopted.size(), 1);
}

TEST_F(WorkspaceControllerTest, ACommandToTheAssistantRunsTheWorkingClock) {
  TeamWorkspaceController& workspace = openLoaded();
  workspace.setShowPurchaseForm(true);
  backend.on(kBusiness, QStringLiteral("team_send_message"),
             FakeReply::json({{"status", "ok"}, {"overview", overviewFor(1, 3)}}).withDelay(100));

  // Upper case on purpose: the mention is recognised whatever its case.
  QCoro::Task<void> send = workspace.sendMessage(QStringLiteral("@IXA ¿cuánto vendí hoy?"));
  EXPECT_TRUE(workspace.sendingInvokesIxa());
  // Sending a command closes the purchase form that was opened above.
  EXPECT_FALSE(workspace.showPurchaseForm());
  timers->advance(5000);
  // The clock runs on virtual time, so 5000 ms gives exactly 5 seconds, and by then the working
  // phrase has moved on to index 2.
  EXPECT_EQ(workspace.sendingSeconds(), 5);
  EXPECT_EQ(workspace.sendingPhraseIndex(), 2);
  QCoro::waitFor(std::move(send));

  EXPECT_EQ(teamRequests(QStringLiteral("team_send_message"))[0].json()["invoke_ixa"], true);
  EXPECT_FALSE(workspace.isSending());
}

TEST_F(WorkspaceControllerTest, AReactionMovesMineAtOnceAndTakesTheLatestReply) {
  Json overview = overviewFor(1, 0);
  // The overview's current_user_id is 4, so "u4" is this user's own reaction and "ixa" is someone
  // else's.
  overview["messages"] = Json::array({message(7, QStringLiteral("Listo"),
                                              {{"reactions", {{"👍", {{"u4", "Ana"}}}, {"✅", {{"ixa", "IXA"}}}}}})});
  answerTeam(QStringLiteral("team_overview"), FakeReply::json(overview));
  TeamWorkspaceController& workspace = openLoaded();
  const Json serverReactions = {{"🔥", {{"u4", "Ana"}}}};
  backend.on(kBusiness, QStringLiteral("team_react_message"),
             FakeReply::json({{"ok", true}, {"reactions", serverReactions}}).withDelay(50));
  // A copy, because messagesOf() gives pointers into the overview it is handed.
  Json current = *TeamWorkspaceRules::messagesOf(overview)[0];

  // The change is made locally before the request is awaited, so it can be read before the server
  // has answered. One user holds one reaction per message: choosing 🔥 takes "u4" off 👍, which then
  // has nobody and disappears, while the ✅ of another sender stays.
  QCoro::Task<void> react = workspace.toggleReaction(current, QStringLiteral("🔥"));
  const Json shown = workspace.resolvedOverview()["messages"][0]["payload"]["reactions"];
  EXPECT_FALSE(shown.contains("👍"));
  EXPECT_EQ(shown["🔥"].size(), 1u);
  EXPECT_TRUE(shown.contains("✅"));
  QCoro::waitFor(std::move(react));

  const Json applied = workspace.resolvedOverview()["messages"][0]["payload"]["reactions"];
  // The server's reactions replace the local ones instead of being merged: the reply has no ✅, so
  // none is left. They are compared in normalized form, the form in which the workspace stores
  // them.
  EXPECT_EQ(applied, IxaAgentService::normalizeTeamReactions(serverReactions));
  const Json sent = teamRequests(QStringLiteral("team_react_message")).last().json();
  EXPECT_EQ(sent["emoji"], "🔥");
  EXPECT_EQ(sent["message_id"], 7);
}

TEST_F(WorkspaceControllerTest, ATaskFromAMessageTakesItsFirstLineWithoutMarks) {
  TeamWorkspaceController& workspace = openLoaded();
  backend.on(kBusiness, QStringLiteral("team_save_task"),
             FakeReply::json({{"ok", true}, {"overview", overviewFor(1, 1)}}));

  // The title is the first line without its marks: "**Llamar** a `Rolando` hoy" gives "Llamar a
  // Rolando hoy", and the second line is left out.
  QCoro::waitFor(workspace.createTaskFromMessage(message(9, QStringLiteral("**Llamar** a `Rolando` hoy\nsegunda línea"))));
  // The first line is "** **", and without its marks nothing remains to use as a title, so no
  // request goes out.
  QCoro::waitFor(workspace.createTaskFromMessage(message(10, QStringLiteral("** **\n``"))));

  const QList<FakeRequest> saved = teamRequests(QStringLiteral("team_save_task"));
  ASSERT_EQ(saved.size(), 1) << "a text of marks alone saves nothing";
  EXPECT_EQ(saved[0].json()["title"], "Llamar a Rolando hoy");
  EXPECT_EQ(saved[0].json()["source_message_id"], 9);
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices[0].text, "✅ Guardado en Pendientes: \"Llamar a Rolando hoy\"");
  EXPECT_TRUE(notices[0].opensTasks);
  // A duration of 0 keeps the notice up until it is dismissed, leaving time to follow it to the
  // tasks.
  EXPECT_EQ(notices[0].durationMs, 0);
  EXPECT_EQ(adopted.size(), 1);
}

// A save whose answer was lost is not the server's word: "Guardado" is said only once it holds it.
TEST_F(WorkspaceControllerTest, ATaskWhoseSaveWasLostIsNotToldSaved) {
  TeamWorkspaceController& workspace = openLoaded();
  // The server did write this reply, but the connection is cut before it arrives whole, so its
  // "ok" is never received.
  backend.on(kBusiness, QStringLiteral("team_save_task"),
             FakeReply::json({{"ok", true}, {"overview", overviewFor(1, 1)}}).cutOff());

  QCoro::waitFor(workspace.createTaskFromMessage(message(9, QStringLiteral("Llamar a Rolando"))));

  // A lost answer is not a reason to send again by itself: the first save may have landed, and
  // another would make the task twice.
  EXPECT_EQ(teamRequests(QStringLiteral("team_save_task")).size(), 1);
  // Rules out the success notice, recognised by its leading ✅, and leaves open which other notice
  // is shown.
  for (const TeamNotice& notice : notices) EXPECT_FALSE(notice.text.startsWith(QStringLiteral("✅"))) << notice.text.toStdString();
}

TEST_F(WorkspaceControllerTest, ADoubleClickOnConfirmIssuesOnceAndOtherPreviewsStayFree) {
  TeamWorkspaceController& workspace = openLoaded();
  // The delay keeps all three presses and the timer tick below inside the time the confirmations
  // are in flight.
  backend.on(kBusiness, QStringLiteral("team_confirm_preview"),
             FakeReply::json({{"ok", true}, {"message", "**F001-12** emitida *(2 cr.)*"}, {"overview", overviewFor(1, 1)}})
                 .withDelay(80));

  // The last argument chooses the outcome: false issues the voucher, true cancels the preview. The
  // repeated press on message 31 is ignored while the first is running; message 32 is tracked
  // apart and goes through.
  QCoro::Task<void> first = workspace.confirmVoucherPreview(voucherMessage(31), false);
  QCoro::Task<void> again = workspace.confirmVoucherPreview(voucherMessage(31), false);
  QCoro::Task<void> other = workspace.confirmVoucherPreview(voucherMessage(32), true);
  EXPECT_TRUE(workspace.isConfirming(31));
  EXPECT_TRUE(workspace.isConfirming(32));
  // A tick falls due while both confirmations are out. It must not read, as the final check on
  // overview requests confirms.
  timers->advance(TeamWorkspaceController::kQuietRefreshMs);
  QCoro::waitFor(std::move(first));
  QCoro::waitFor(std::move(again));
  QCoro::waitFor(std::move(other));

  // The two requests travel side by side: they may reach the server, and come back, in either order.
  QList<FakeRequest> sent = teamRequests(QStringLiteral("team_confirm_preview"));
  // Three presses, two requests: the double click on 31 counts once.
  ASSERT_EQ(sent.size(), 2);
  std::sort(sent.begin(), sent.end(), [](const FakeRequest& a, const FakeRequest& b) {
    return a.json()["message_id"] < b.json()["message_id"];
  });
  EXPECT_EQ(sent[0].json()["message_id"], 31);
  EXPECT_EQ(sent[0].json()["sale_prev_id"], 531);
  EXPECT_EQ(sent[1].json()["message_id"], 32);
  EXPECT_TRUE(teamRequests(QStringLiteral("team_overview")).isEmpty()) << "no quiet refresh while confirming";
  EXPECT_FALSE(workspace.isConfirmingAny());
  ASSERT_EQ(notices.size(), 2);
  // Both replies carry the same words, in either order: the colours tell the issue from the cancellation.
  for (const TeamNotice& notice : notices) EXPECT_EQ(notice.text, "F001-12 emitida (2 cr.)");
  const QList<QColor> colors = {notices[0].color, notices[1].color};
  EXPECT_TRUE(colors.contains(QColor(0x05, 0x96, 0x69))) << "the issue in green";
  EXPECT_TRUE(colors.contains(QColor(0x47, 0x55, 0x69))) << "a cancellation in slate";
}

TEST_F(WorkspaceControllerTest, ARefusedConfirmationIsShownInRed) {
  TeamWorkspaceController& workspace = openLoaded();
  // Sent with a normal HTTP status: the refusal is in the body's "ok", not in the transport.
  backend.on(kBusiness, QStringLiteral("team_confirm_preview"),
             FakeReply::json({{"ok", false}, {"message", "La preventa venció."}}));

  QCoro::waitFor(workspace.confirmVoucherPreview(voucherMessage(31), false));

  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices[0].text, "La preventa venció.");
  EXPECT_EQ(notices[0].color, QColor(0xDC, 0x26, 0x26));
}

TEST_F(WorkspaceControllerTest, ARefusalIsShownAndWhatWasTypedStays) {
  TeamWorkspaceController& workspace = openLoaded();
  // A 403 with the application's own JSON is a definite refusal: nothing was written, so the text
  // can be given back without risk of doing it twice.
  const FakeReply refused = FakeReply::json({{"ok", false}, {"message", "Sin permiso en este grupo."}}, 403);
  for (const char* action : {"team_send_message", "team_save_task", "team_save_memory"})
    backend.on(kBusiness, QString::fromUtf8(action), refused);

  // The text is passed straight in and the composer starts empty, so finding it there afterwards
  // shows that the refusal put it back.
  QCoro::waitFor(workspace.sendMessage(QStringLiteral("Llego a las 10")));
  EXPECT_EQ(workspace.composerText(), "Llego a las 10");
  QCoro::waitFor(workspace.createTaskFromMessage(message(9, QStringLiteral("Llamar a Rolando"))));
  QCoro::waitFor(workspace.addTask(QStringLiteral("Contar caja")));
  EXPECT_EQ(workspace.taskTitleDraft, "Contar caja");
  QCoro::waitFor(workspace.saveNote(QStringLiteral("Yape hasta S/ 500")));
  EXPECT_EQ(workspace.noteDraft, "Yape hasta S/ 500");

  // One notice for each of the four calls: the message, the task made from a message, the task
  // typed on the board and the note.
  ASSERT_EQ(notices.size(), 4);
  for (const TeamNotice& notice : notices) {
    EXPECT_EQ(notice.text, "Sin permiso en este grupo.");
    EXPECT_EQ(notice.color, QColor(0xDC, 0x26, 0x26));
  }
  EXPECT_TRUE(adopted.isEmpty());
}

// The server, which still gives its chat, does not take an "@ixa" order: the local answer says
// nothing was done there, the notice stays until dismissed, and the order waits in the composer.
TEST_F(WorkspaceControllerTest, AnOrderTheServerDidNotTakeSaysItWasNotCarriedOut) {
  TeamWorkspaceController& workspace = openLoaded();
  backend.on(kBusiness, QStringLiteral("team_send_message"), FakeReply::json({{"status", "error"}}, 503));
  QCoro::waitFor(workspace.sendMessage(QStringLiteral("@ixa registra gasto de S/ 20 en pasajes")));
  ASSERT_FALSE(notices.isEmpty());
  EXPECT_TRUE(notices.last().text.startsWith(QStringLiteral("⚠ Tu orden a IXA no llegó al servidor: no se hizo."))) << notices.last().text.toStdString();
  EXPECT_EQ(notices.last().durationMs, 0);
  EXPECT_EQ(workspace.composerText(), "@ixa registra gasto de S/ 20 en pasajes");

  // A plain message is queued to go later: nothing to tell.
  notices.clear();
  // Empties the box of the order that was given back, so the plain message starts from a clean
  // composer.
  workspace.setComposerText(QString());
  QCoro::waitFor(workspace.sendMessage(QStringLiteral("Llego a las 10")));
  for (const TeamNotice& notice : notices) EXPECT_FALSE(notice.text.contains(QStringLiteral("no se hizo"))) << notice.text.toStdString();
}

// The server refuses an "@ixa" order and the answer is given here: what it is told, and whether the
// text goes back, follow the writes that answer made, counted on the server.
struct LocalAnswerCase {
  const char* name;
  const char* text;
  const char* write;  // the write the local answer makes; "" for one it only answers
  bool question = false;  // the words ask rather than order
};

// Runs the controller fixture once per case, with the case read through GetParam().
class LocalAnswerAfterARefusal : public WorkspaceControllerTest, public ::testing::WithParamInterface<LocalAnswerCase> {};

TEST_P(LocalAnswerAfterARefusal, TellsWhatItDidAndGivesBackOnlyWhatWasNotDone) {
  const LocalAnswerCase& given = GetParam();
  TeamWorkspaceController& workspace = openLoaded();
  backend.on(kBusiness, QStringLiteral("team_send_message"), FakeReply::json({{"status", "error"}}, 503));
  for (const char* action : {"team_save_task", "team_save_memory"})
    backend.on(kBusiness, QString::fromUtf8(action), FakeReply::json({{"ok", true}, {"overview", overviewFor(1, 1)}}));
  // Adds up both kinds of write, so a task made where a note was due would show as well.
  const auto writes = [&] {
    return teamRequests(QStringLiteral("team_save_task")).size() + teamRequests(QStringLiteral("team_save_memory")).size();
  };
  const QString text = QString::fromUtf8(given.text);
  // Looks at the first character: a terminating zero means that the case names no write.
  const bool wrote = *given.write != 0;

  QCoro::waitFor(workspace.sendMessage(text));
  ASSERT_EQ(teamRequests(QString::fromUtf8(given.write)).size(), wrote ? 1 : 0);
  ASSERT_FALSE(notices.isEmpty());
  const QString told = notices.last().text;
  // The words follow what was typed: a question is no order.
  EXPECT_EQ(told.contains(QStringLiteral("orden")), !given.question) << told.toStdString();
  EXPECT_EQ(told.contains(QStringLiteral("pregunta")), given.question) << told.toStdString();
  // "No se hizo" fits an order that was left undone. A question had nothing to do, and an order
  // carried out here was done, so for "cierra caja" it must be said and for "crea una tarea" it
  // must not.
  EXPECT_EQ(told.contains(QStringLiteral("no se hizo")), !wrote && !given.question) << told.toStdString();
  EXPECT_EQ(told.contains(QStringLiteral("No hace falta enviarla de nuevo")), wrote) << told.toStdString();
  // Once the order was carried out here the box is empty, so it cannot be repeated by accident;
  // otherwise the exact text comes back.
  EXPECT_EQ(workspace.composerText().toStdString(), wrote ? std::string() : text.toStdString());

  // One more Enter sends what the box holds: never what was done.
  QCoro::waitFor(workspace.sendMessage(workspace.composerText()));
  EXPECT_EQ(writes(), wrote ? 1u : 0u);
}

// The lambda turns each case's name into the end of the test's name, so the names must be unique
// and hold nothing but letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Team, LocalAnswerAfterARefusal,
    ::testing::Values(LocalAnswerCase{"Task", "@ixa crea una tarea para contar bolsas lote 8", "team_save_task"},
                      LocalAnswerCase{"Note", "@ixa recuerda que el proveedor de arroz viene los lunes", "team_save_memory"},
                      LocalAnswerCase{"Question", "@ixa ¿cuánto vendimos hoy?", "", true},
                      LocalAnswerCase{"QuestionWithoutMarks", "@ixa cuanto vendimos hoy", "", true},
                      LocalAnswerCase{"OrderAnsweredOnly", "@ixa cierra caja con S/ 500", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The server still gives its chat but does not take an "@ixa" question: the answer given here says
// where its figures came from, writes every amount one way, and stays in the chat, marked as never
// sent, through the next read of the server's chat until the user lets it go.
TEST_F(WorkspaceControllerTest, AnAnswerGivenHereIsToldTrulyAndStaysUntilDismissed) {
  TeamWorkspaceController& workspace = openLoaded();
  backend.on(kBusiness, QStringLiteral("team_send_message"), FakeReply::json({{"status", "error"}}, 503));
  const QString asked = QStringLiteral("@ixa ¿cuánto vendimos hoy?");
  // Finds the question by its exact text and the answer by its action type in the chat as it is
  // now. It returns copies, because the next read or change replaces the overview they came from.
  const auto shown = [&] {
    std::pair<std::optional<Json>, std::optional<Json>> found;
    if (const Json* messages = JsonValues::arrayAt(workspace.resolvedOverview(), "messages"))
      for (const Json& shownMessage : *messages) {
        if (JsonValues::text(shownMessage, {"message_text"}) == asked) found.first = shownMessage;
        if (JsonValues::text(shownMessage, {"action_type"}) == QStringLiteral("sales_ranking")) found.second = shownMessage;
      }
    return found;
  };

  QCoro::waitFor(workspace.sendMessage(asked));
  const auto [command, answer] = shown();
  ASSERT_TRUE(command && answer);
  const QString said = JsonValues::text(*answer, {"message_text"});
  EXPECT_TRUE(said.contains(QStringLiteral("Datos de ejemplo"))) << said.toStdString();
  EXPECT_FALSE(said.contains(QStringLiteral("sin conexión"), Qt::CaseInsensitive)) << said.toStdString();
  // The answer's words group thousands; its card writes plain amounts, as every payload card does.
  const TeamPayloadCard card = buildTeamPayloadCard(answer->value("payload", Json::object()), QColor());
  QStringList onCard{card.headingTrailing};
  for (const TeamCardRow& row : card.rows) onCard << row.text << row.trailing;
  // Captures the figure after "S/", with dots and commas. Punctuation set right after an amount is
  // captured too, so "S/ 120.00." would give "120.00." and fail both forms below.
  static const QRegularExpression amount(QStringLiteral("S/\\s*(-?[0-9][0-9.,]*)"));
  // Accepts 1,234.50 and 120.00 but not 1234.50: after at most three digits the next ones need a
  // comma.
  static const QRegularExpression grouped(QStringLiteral("^-?[0-9]{1,3}(?:,[0-9]{3})*\\.[0-9]{2}$"));
  // Accepts 1234.50 but not 1,234.50. Figures under a thousand match both forms.
  static const QRegularExpression plain(QStringLiteral("^-?[0-9]+\\.[0-9]{2}$"));
  int amounts = 0;
  // Checks each amount in the text against one form and counts it in `amounts` as the loop moves
  // on.
  const auto expectWritten = [&](const QString& piece, const QRegularExpression& form) {
    for (auto found = amount.globalMatch(piece); found.hasNext(); ++amounts) {
      const QString figure = found.next().captured(1);
      EXPECT_TRUE(form.match(figure).hasMatch()) << figure.toStdString() << " in " << piece.toStdString();
    }
  };
  expectWritten(said, grouped);
  for (const QString& piece : onCard) expectWritten(piece, plain);
  // A floor on how many amounts were seen; without it, a text and card holding no amounts would
  // pass the checks above.
  EXPECT_GE(amounts, 4);

  // Reads the server's chat, which holds neither the question nor its answer. Both must be put
  // back over what was read, or they would vanish here.
  QCoro::waitFor(workspace.fetchOverview(1));
  const auto [keptCommand, keptAnswer] = shown();
  ASSERT_TRUE(keptCommand && keptAnswer) << "gone at the next read of the server's chat";
  EXPECT_TRUE(TeamOutbox::markOf(*keptCommand).contains(QStringLiteral("No enviado"))) << TeamOutbox::markOf(*keptCommand).toStdString();
  EXPECT_FALSE(TeamOutbox::markOf(*keptAnswer).isEmpty());
  EXPECT_TRUE(TeamOutbox::isSetAside(*keptCommand));
  // It was already answered, so the user may let it go but is not offered to send it again.
  EXPECT_FALSE(TeamOutbox::maySendAgain(*keptCommand));

  // The final false lets the command go instead of sending it again. Its answer goes with it,
  // although the id given is the command's alone.
  QCoro::waitFor(workspace.resolveSetAside(QStringLiteral("messages"), TeamCatalogues::idOf(*keptCommand), false));
  QCoro::waitFor(workspace.fetchOverview(1));
  const auto [leftCommand, leftAnswer] = shown();
  EXPECT_FALSE(leftCommand || leftAnswer);
  // One request in the whole test: neither the reads nor letting the command go sent it a second
  // time.
  EXPECT_EQ(teamRequests(QStringLiteral("team_send_message")).size(), 1u);
}

// Over generated runs of commands the server does not take, reads of its chat and commands let go,
// each command answered here stays shown with its answer, set aside and never sent again, until the
// user lets it go; then nothing of it is left.
TEST_F(WorkspaceControllerTest, CommandsAnsweredHereStayThroughEveryReadUntilLetGo) {
  TeamWorkspaceController& workspace = openLoaded();
  backend.on(kBusiness, QStringLiteral("team_send_message"), FakeReply::json({{"status", "error"}}, 503));
  // The commands answered here as shown, in order, with their shown ids; and how many answers.
  const auto shown = [&] {
    std::pair<std::vector<std::pair<QString, qint64>>, int> found;
    if (const Json* messages = JsonValues::arrayAt(workspace.resolvedOverview(), "messages"))
      for (const Json& message : *messages) {
        if (!JsonValues::isTrue(message, TeamOutbox::kAnsweredHere)) continue;
        if (JsonValues::text(message, {"sender_type"}) == QStringLiteral("ixa"))
          ++found.second;
        else
          found.first.push_back({JsonValues::text(message, {"message_text"}), TeamCatalogues::idOf(message)});
      }
    return found;
  };
  // Waits for loading to end as well, so the next step starts from a settled chat.
  const auto letGo = [&](qint64 shownId) {
    QCoro::waitFor(workspace.resolveSetAside(QStringLiteral("messages"), shownId, false));
    waitUntil([&] { return !workspace.isLoading(); });
  };
  // Kept outside the property so that numbers run on across cases: the workspace is shared by them
  // all, and each command's text must be unique to be found again.
  int typed = 0;
  EXPECT_TRUE(rc::check("a command answered here stays until it is let go", [&] {
    // Short runs of pairs. The first number picks the step: 0 sends a command, 1 reads the chat, 2
    // lets a command go. The second, 0 to 7, picks the wording or which command goes.
    const auto steps = *rc::gen::resize(8, rc::gen::container<std::vector<std::pair<int, int>>>(
                                               rc::gen::pair(rc::gen::inRange(0, 3), rc::gen::inRange(0, 8))));
    // Requests add up across the generated cases, so each case counts from where it began.
    const size_t sentBefore = teamRequests(QStringLiteral("team_send_message")).size();
    size_t sent = 0;
    QStringList kept;
    for (const auto& [step, which] : steps) {
      if (step == 0) {
        const QString text = (which % 2 ? QStringLiteral("@ixa ¿cuánto vendimos hoy? %1") : QStringLiteral("@ixa estado de caja %1"))
                                 .arg(++typed);
        QCoro::waitFor(workspace.sendMessage(text));
        // An order not taken comes back to the composer; it is cleared so that it does not mix
        // with the next command.
        workspace.setComposerText(QString());
        kept << text;
        ++sent;
      } else if (step == 1) {
        QCoro::waitFor(workspace.fetchOverview(1));
      } else if (!kept.isEmpty()) {
        // The remainder brings the number into range: 7 with three commands kept picks index 7 % 3
        // = 1. The text leaves `kept` before the chat is checked.
        const QString gone = kept.takeAt(which % kept.size());
        // shown() gives a copy that lasts for the whole loop, so letting a command go, which
        // changes the overview, does not disturb the iteration.
        for (const auto& [text, id] : shown().first)
          if (text == gone) letGo(id);
      }
      const auto [commands, answers] = shown();
      QStringList shownTexts;
      for (const auto& command : commands) shownTexts << command.first;
      // Compares order as well as content: commands stay in the order they were typed, whatever
      // was read or let go in between.
      RC_ASSERT(shownTexts == kept);
      RC_ASSERT(answers == int(kept.size()));
      // Each command reached the server once; neither a read nor letting one go sent anything.
      RC_ASSERT(teamRequests(QStringLiteral("team_send_message")).size() == sentBefore + sent);
    }
    // Leaves the shared workspace with no command of this case, since the next one starts with an
    // empty `kept`.
    for (const auto& command : shown().first) letGo(command.second);
  }));
}

TEST_F(WorkspaceControllerTest, AnOrderThatMayHaveBeenCarriedOutLeavesNothingInTheComposerToSendAgain) {
  TeamWorkspaceController& workspace = openLoaded();
  // The server took the order, then its answer broke, and its state cannot be read to check.
  backend.on(kBusiness, QStringLiteral("team_send_message"), FakeReply::raw("Error interno", 500, "text/html"));
  // Takes away the means of checking: with the chat unreadable too, the workspace cannot learn
  // whether the order arrived.
  backend.on(kBusiness, QStringLiteral("team_overview"), FakeReply::raw("Error interno", 500, "text/html"));
  QCoro::waitFor(workspace.sendMessage(QStringLiteral("@ixa crea una tarea para pagar la luz")));
  ASSERT_FALSE(notices.isEmpty());
  EXPECT_TRUE(notices.last().text.startsWith(QStringLiteral("No sé si se realizó"))) << notices.last().text.toStdString();
  // Giving the text back would invite a second Enter, and the order might then be carried out
  // twice.
  EXPECT_EQ(workspace.composerText(), "");
}

// An order to the assistant whose answer was lost stays in the chat where it was written, set aside
// for the user to decide, and the notice says whether the server was read or could not be.
struct LostOrderCase {
  const char* name;
  bool overviewAnswers;
  const char* told;
};
// googletest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the struct's raw bytes.
void PrintTo(const LostOrderCase& c, std::ostream* os) { *os << c.name; }

class LostOrderInChat : public WorkspaceControllerTest, public ::testing::WithParamInterface<LostOrderCase> {};

TEST_P(LostOrderInChat, StaysWhereItWasWrittenAndSaysWhatWasChecked) {
  const LostOrderCase& c = GetParam();
  TeamWorkspaceController& workspace = openLoaded();
  // A gateway's 502: the order may still reach the server.
  backend.on(kBusiness, QStringLiteral("team_send_message"), FakeReply::raw("<html>502 Bad Gateway</html>", 502));
  // When the overview does answer, the default handler stays in place. Its chat does not hold the
  // order, so the order is looked for and not found yet.
  if (!c.overviewAnswers) backend.on(kBusiness, QStringLiteral("team_overview"), FakeReply::raw("Error interno", 500, "text/html"));
  const QString order = QStringLiteral("@ixa crea una tarea para pagar la luz");
  QCoro::waitFor(workspace.sendMessage(order));

  ASSERT_FALSE(notices.isEmpty());
  EXPECT_TRUE(notices.last().text.startsWith(QString::fromUtf8(c.told))) << notices.last().text.toStdString();
  // Not known either way: neither the red of a refusal nor the green of a done.
  EXPECT_EQ(notices.last().color, TeamNotice::warning()) << notices.last().color.name().toStdString();
  const Json& shown = workspace.resolvedOverview();
  // Collects every bubble with the order's text, so an order shown twice would be caught as well
  // as one that is missing.
  QList<Json> bubbles;
  for (const Json& entry : shown["messages"])
    if (JsonValues::text(entry, {"message_text"}) == order) bubbles.append(entry);
  ASSERT_EQ(bubbles.size(), 1) << shown["messages"].dump();
  EXPECT_TRUE(TeamOutbox::isSetAside(bubbles[0])) << bubbles[0].dump();
  EXPECT_TRUE(TeamOutbox::markOf(bubbles[0]).contains(QStringLiteral("No sé si llegó"))) << bubbles[0].dump();
  // Message 101 from the server plus the order set aside make two.
  EXPECT_EQ(shown["messages"].size(), 2u) << "the server's chat stays: " << shown["messages"].dump();
  // The order goes to the server once, even where the check did not find it: it may still be on
  // its way.
  EXPECT_EQ(teamRequests(QStringLiteral("team_send_message")).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Team, LostOrderInChat,
    ::testing::Values(LostOrderCase{"NotFoundYet", true, "No sé si se realizó: aún no encuentro tu mensaje en el chat del grupo"},
                      LostOrderCase{"ServerUnread", false, "No sé si se realizó: no pude comprobarlo con el servidor"}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain message the gateway answered 502 for while the chat could not be read: the next quiet
// read that works looks for it and, not finding it, offers only to let it go.
TEST_F(WorkspaceControllerTest, AMessageThatMayHaveArrivedIsSetAsideByTheNextQuietRead) {
  TeamWorkspaceController& workspace = openLoaded();
  backend.on(kBusiness, QStringLiteral("team_overview"), FakeReply::json({{"status", "error"}}, 503));
  // Lets the workspace meet the unreadable server before the message is sent, so there is no fresh
  // read to check the message against.
  QCoro::waitFor(workspace.pollQuietly());
  backend.on(kBusiness, QStringLiteral("team_send_message"), FakeReply::raw("<html>502 Bad Gateway</html>", 502));
  const QString text = QStringLiteral("El lunes hacemos inventario de abarrotes");
  QCoro::waitFor(workspace.sendMessage(text));
  // Looks at the current overview on each call and returns a copy, so it can be used before and
  // after the next read. A null Json means that the message is not shown.
  const auto bubble = [&] {
    for (const Json& entry : workspace.resolvedOverview()["messages"])
      if (JsonValues::text(entry, {"message_text"}) == text) return entry;
    return Json();
  };
  EXPECT_TRUE(TeamOutbox::markOf(bubble()).startsWith(QStringLiteral(" · No sé si llegó"))) << bubble().dump();
  // The chat can be read again, and it does not hold the message.
  serveOverviews();
  QCoro::waitFor(workspace.pollQuietly());
  // Not found is no proof that it was lost, as the gateway may still deliver it. So the message is
  // left to the user, without the choice of sending it again.
  EXPECT_TRUE(TeamOutbox::isSetAside(bubble()) && !TeamOutbox::maySendAgain(bubble())) << bubble().dump();
  EXPECT_TRUE(TeamOutbox::markOf(bubble()).startsWith(QStringLiteral(" · No sé si llegó"))) << bubble().dump();
  EXPECT_EQ(teamRequests(QStringLiteral("team_send_message")).size(), 1);
}

// A write whose answer is cut leaves the server's chat on screen, never the local one in its place.
struct CutWrite {
  const char* name;
  const char* actionType;
  std::function<QCoro::Task<void>(TeamWorkspaceController&)> press;
};
void PrintTo(const CutWrite& c, std::ostream* os) { *os << c.name; }

class CutWriteInChat : public WorkspaceControllerTest, public ::testing::WithParamInterface<CutWrite> {};

TEST_P(CutWriteInChat, KeepsTheServersChat) {
  const CutWrite& c = GetParam();
  TeamWorkspaceController& workspace = openLoaded();
  // The reply holds a good overview, but it is cut on the way, so nothing in it can be used.
  backend.on(kBusiness, QString::fromUtf8(c.actionType), FakeReply::json({{"ok", true}, {"overview", overviewFor(1, 1)}}).cutOff());
  QCoro::waitFor(c.press(workspace));

  // Keeps the positive ids alone, the ones the server gives, so an entry written here and still
  // waiting does not count. What is left must be the server's one message, 1 * 100 + 1 = 101.
  QList<qint64> serverIds;
  for (const Json& entry : workspace.resolvedOverview()["messages"])
    if (TeamCatalogues::idOf(entry) > 0) serverIds.append(TeamCatalogues::idOf(entry));
  EXPECT_EQ(serverIds, QList<qint64>{101}) << workspace.resolvedOverview()["messages"].dump();
}

INSTANTIATE_TEST_SUITE_P(
    Team, CutWriteInChat,
    ::testing::Values(CutWrite{"Message", "team_send_message",
                               [](TeamWorkspaceController& w) { return w.sendMessage(QStringLiteral("Llego a las 10")); }},
                      CutWrite{"Task", "team_save_task",
                               [](TeamWorkspaceController& w) { return w.addTask(QStringLiteral("Pagar la luz")); }},
                      CutWrite{"Note", "team_save_memory",
                               [](TeamWorkspaceController& w) { return w.saveNote(QStringLiteral("Don Rolando paga los viernes")); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The chat was first read without naming its group; a refresh of that group that fails keeps it.
TEST_F(WorkspaceControllerTest, AFailedRefreshKeepsTheChatReadWithoutItsGroup) {
  TeamWorkspaceController& workspace = openLoaded();
  backend.on(kBusiness, QStringLiteral("team_overview"), FakeReply::raw("Error interno", 500, "text/html"));
  // This read names group 1, while the chat on screen was read without a group. The two must be
  // taken as the same chat, or the failure would leave the group with nothing to show.
  QCoro::waitFor(workspace.pollQuietly());

  // No id is filtered out here, so a chat made up locally in place of the server's would show.
  QList<qint64> ids;
  for (const Json& entry : workspace.resolvedOverview()["messages"]) ids.append(TeamCatalogues::idOf(entry));
  EXPECT_EQ(ids, QList<qint64>{101}) << workspace.resolvedOverview()["messages"].dump();
}

// A task set aside while the server did not show it is the server's at the next read that shows it:
// the board shows the server's copy alone, and the notice that it was not confirmed goes.
TEST_F(WorkspaceControllerTest, ASetAsideTaskTheServerShowsLaterIsItsOwnAtTheNextRead) {
  TeamWorkspaceController& workspace = openLoaded();
  const QString unconfirmed = saveATaskBehindAGateway(workspace);
  ASSERT_TRUE(unconfirmed.startsWith(QStringLiteral("🕓 Aún sin confirmar"))) << unconfirmed.toStdString();
  // This read works but does not show the task, so the task stays on the board as set aside.
  QCoro::waitFor(workspace.pollQuietly());
  const auto shownTasks = [&] { return workspace.resolvedOverview().value("tasks", Json::array()); };
  ASSERT_EQ(shownTasks().size(), 1u);
  ASSERT_TRUE(TeamOutbox::isSetAside(shownTasks()[0])) << shownTasks().dump();

  serverHoldsTheTask();
  // Opening the board starts a read of its own, so the server's copy comes in without a tick of
  // the timer.
  workspace.openBoard(QStringLiteral("tasks"));
  waitUntil([&] { return shownTasks().size() == 1 && TeamCatalogues::idOf(shownTasks()[0]) == 7; });
  EXPECT_EQ(TeamOutbox::markOf(shownTasks()[0]), "") << shownTasks().dump();
  // Exactly one withdrawal, with the very text shown before: the bar finds the notice by its
  // words.
  EXPECT_EQ(withdrawn, QStringList{unconfirmed});
  EXPECT_EQ(teamRequests(QStringLiteral("team_save_task")).size(), 1);
}

// On the board the quiet refresh still reads while a task is set aside, so the server's copy
// takes its place within one period and the notice that it was not confirmed goes.
TEST_F(WorkspaceControllerTest, OnTheBoardASetAsideTaskTheServerHoldsIsResolvedByTheQuietRefresh) {
  TeamWorkspaceController& workspace = openLoaded();
  const QString unconfirmed = saveATaskBehindAGateway(workspace);
  ASSERT_FALSE(unconfirmed.isEmpty());
  const auto shownTasks = [&] { return workspace.resolvedOverview().value("tasks", Json::array()); };
  workspace.openBoard(QStringLiteral("tasks"));
  // Lets the opening of the board settle with the task still aside, so the read counted below
  // belongs to the tick.
  waitUntil([&] { return shownTasks().size() == 1 && TeamOutbox::isSetAside(shownTasks()[0]); });

  serverHoldsTheTask();
  backend.clearRequests();
  // One period is enough. Away from the chat a tick reads while something is set aside, and goes
  // quiet once nothing is.
  timers->advance(TeamWorkspaceController::kQuietRefreshMs);
  waitUntil([&] { return teamRequests(QStringLiteral("team_overview")).size() == 1; });
  waitUntil([&] { return shownTasks().size() == 1 && TeamCatalogues::idOf(shownTasks()[0]) == 7; });
  EXPECT_EQ(TeamOutbox::markOf(shownTasks()[0]), "") << shownTasks().dump();
  EXPECT_EQ(withdrawn, QStringList{unconfirmed});

  // Nothing left aside: the board is not read again.
  backend.clearRequests();
  timers->advance(3 * TeamWorkspaceController::kQuietRefreshMs);
  EXPECT_FALSE(workspace.isRefreshingQuietly()) << "away from the chat no tick reads";
  EXPECT_TRUE(teamRequests(QStringLiteral("team_overview")).isEmpty());
}

TEST_F(WorkspaceControllerTest, APreviewMadeOfflineIsAskedForAgainNeverConfirmed) {
  TeamWorkspaceController& workspace = openLoaded();
  backend.on(kBusiness, QStringLiteral("team_send_message"),
             FakeReply::json({{"status", "ok"}, {"overview", overviewFor(1, 2)}}));
  Json offline = voucherMessage(4);
  // Marks the preview as made without the server, so there is no sale there to confirm. The words
  // it came from travel with it, to be asked again.
  offline["payload"]["voucher"]["local_preview"] = true;
  offline["payload"]["voucher"]["request_text"] = "emite factura a RUC 20547136982 por S/ 120";

  QCoro::waitFor(workspace.confirmVoucherPreview(offline, false));

  EXPECT_TRUE(teamRequests(QStringLiteral("team_confirm_preview")).isEmpty());
  const QList<FakeRequest> asked = teamRequests(QStringLiteral("team_send_message"));
  ASSERT_EQ(asked.size(), 1);
  // The mention is put before the stored words, which makes them an order to the assistant, and
  // the server then builds a preview of its own.
  EXPECT_EQ(asked[0].json()["message"], "@ixa emite factura a RUC 20547136982 por S/ 120");
  EXPECT_EQ(asked[0].json()["invoke_ixa"], true);
}

TEST_F(WorkspaceControllerTest, APreviewMadeOfflineIsConfirmedOnlyWithTheConnection) {
  TeamWorkspaceController& workspace = openLoaded();
  backend.on(kBusiness, QStringLiteral("team_send_message"), FakeReply::json({{"status", "error"}}, 503));
  Json offline = voucherMessage(4);
  offline["payload"]["voucher"]["local_preview"] = true;
  offline["payload"]["voucher"]["request_text"] = "emite factura a RUC 20547136982 por S/ 120";
  // Taken before the presses, so the check can show that neither press left a message in the local
  // chat.
  const qsizetype local = agent().localTeamMessages.size();

  // Pressed twice to show that each press is answered with a notice and that the first does not
  // leave the preview marked as confirming.
  for (int click = 0; click < 2; ++click) QCoro::waitFor(workspace.confirmVoucherPreview(offline, false));

  EXPECT_EQ(agent().localTeamMessages.size(), local);
  // A confirmation is not queued like a plain message: issued later, out of sight, it could
  // surprise the user.
  EXPECT_TRUE(agent().teamOutbox.items().isEmpty());
  ASSERT_EQ(notices.size(), 2);
  EXPECT_EQ(notices[1].text, "Sin conexión: la vista previa se confirma cuando vuelva la conexión; no se envió nada.");
  EXPECT_TRUE(adopted.isEmpty());
  EXPECT_FALSE(workspace.isConfirmingAny());
}

TEST_F(WorkspaceControllerTest, QueuedWorkOnTheBoardSaysItIsNotSentYet) {
  TeamWorkspaceController& workspace = openLoaded();
  Json overview = overviewFor(1, 1);
  // One task for each state: not yet sent, changed here with the change unsent, refused with a
  // reason, and a plain one that must carry no mark.
  overview["tasks"] = Json::array({{{"id", -1}, {"title", "Contar caja"}, {"status", "working"}, {"pending", true}},
                                   {{"id", 7}, {"title", "Reponer arroz"}, {"status", "done"}, {"change_pending", true}},
                                   {{"id", 8}, {"title", "Pagar luz"}, {"status", "working"}, {"not_sent", "Sin permiso."}},
                                   {{"id", 9}, {"title", "Barrer"}, {"status", "working"}}});
  workspace.adoptOverview(overview);
  workspace.openBoard(QStringLiteral("tasks"));
  // The board is built without a parent, so the unique_ptr owns it and frees it together with its
  // children.
  std::unique_ptr<QWidget> board(TeamSideViews::hqBoard(TeamWorkspaceViewInputs::board(workspace), TeamWorkspaceViewInputs::boardActions(&workspace),
                                                              TeamPalette::forDarkMode(false)));
  QStringList marks;
  // Picks labels by the words a mark uses. "Barrer" has none, so three labels are expected from
  // four tasks, in board order.
  for (const QLabel* label : board->findChildren<QLabel*>())
    if (label->text().contains(QStringLiteral("enviado")) || label->text().contains(QStringLiteral("enviar")))
      marks.append(label->text());
  EXPECT_EQ(marks, QStringList({"Equipo · Por hacer · 🕓 Sin enviar", "Equipo · Listo · 🕓 Sin enviar",
                                "Equipo · Por hacer · No enviado: Sin permiso."}));
}

// A link or WhatsApp pressed on a card or on the board's files, which the system does not open, is
// told by a notice in the workspace.
TEST_F(WorkspaceControllerTest, ALinkTheSystemDoesNotOpenIsToldByANotice) {
  // Stands in for the system: it notes each address and says that it was not opened.
  struct RefusingOpener : SystemOpener {
    QList<QUrl> asked;
    bool openFile(const QString&) override { return false; }
    bool openUrl(const QUrl& url) override {
      asked << url;
      return false;
    }
  };
  const auto refusing = std::make_shared<RefusingOpener>();
  SystemOpener::setInstance(refusing);
  // Puts the real opener back on any way out, including the early return of a failed ASSERT, so
  // later tests do not inherit this one.
  const auto restore = qScopeGuard([] { SystemOpener::setInstance(nullptr); });
  TeamWorkspaceController& workspace = openLoaded();
  Json overview = overviewFor(1, 1);
  overview["library_items"] = Json::array({{{"icon", "📄"}, {"title", "Ventas"}, {"url", "https://files.example.pe/1.pdf"}}});
  workspace.adoptOverview(overview);
  workspace.openBoard(QStringLiteral("library"));
  std::unique_ptr<QWidget> board(TeamSideViews::hqBoard(TeamWorkspaceViewInputs::board(workspace), TeamWorkspaceViewInputs::boardActions(&workspace),
                                                              TeamPalette::forDarkMode(false)));
  QPushButton* open = nullptr;
  for (QPushButton* button : board->findChildren<QPushButton*>())
    if (button->text() == QStringLiteral("Abrir")) open = button;
  // Stops here when the button is missing, because the last press below uses the pointer.
  ASSERT_NE(open, nullptr);

  // Each press pairs a way of opening something with the word its notice must contain, so the user
  // learns which program failed. The lambdas hold references to locals and are used within this
  // test.
  const struct {
    const char* name;
    std::function<void()> press;
    QString words;
  } presses[] = {
      {"a card's link", [&] { workspace.runCardAction(message(5, {}), {TeamCardAction::Kind::openUrl, "https://files.example.pe/5.pdf", 0}); },
       QStringLiteral("navegador")},
      {"a card's mail", [&] { workspace.runCardAction(message(5, {}), {TeamCardAction::Kind::openUrl, "mailto:ana@example.pe", 0}); },
       QStringLiteral("correo")},
      {"a card's WhatsApp", [&] { workspace.runCardAction(message(5, {}), {TeamCardAction::Kind::whatsapp, "Hola", 0}); },
       QStringLiteral("WhatsApp")},
      {"a file on the board", [&] { open->click(); }, QStringLiteral("navegador")},
  };
  for (const auto& press : presses) {
    SCOPED_TRACE(press.name);
    notices.clear();
    // The opener's list grows through the loop, so each press is measured against the length just
    // before it.
    const qsizetype asked = refusing->asked.size();
    press.press();
    // The system answers on a thread of its own; the notice follows its answer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notices.isEmpty(); }, kHangBoundMs)) << "nothing said";
    // Lets anything still queued be delivered, so that a second notice for the same press would be
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(refusing->asked.size(), asked + 1);
    EXPECT_EQ(notices.size(), 1);
    // The checks above do not stop the loop, so this keeps the next lines from indexing an empty
    // list.
    if (notices.isEmpty()) continue;
    EXPECT_TRUE(notices[0].text.startsWith(QStringLiteral("No se pudo abrir"))) << notices[0].text.toStdString();
    EXPECT_TRUE(notices[0].text.contains(press.words)) << notices[0].text.toStdString();
  }
}

TEST_F(WorkspaceControllerTest, MyMessagesAreThoseSignedWithMySendingName) {
  // Three shapes of name: a single word, one that begins with a title, and one with an accent.
  for (const char* userName : {"ADMIN", "Ing. Carla Mendoza", "Ana Ríos"}) {
    QCoro::waitFor(service().setUserName(QString::fromUtf8(userName)));
    TeamWorkspaceController& workspace = openLoaded();
    Json mine = message(1, QStringLiteral("hola"));
    // The name is taken from the profile, the same source as the one used to sign when sending,
    // rather than written out here.
    mine["sender_name"] = service().profile().friendlyUserName().toStdString();
    EXPECT_TRUE(workspace.isMine(mine)) << userName;
    // message() signs as "Zoila", who is none of the three users.
    EXPECT_FALSE(workspace.isMine(message(2, QStringLiteral("hola")))) << userName;
  }
  // The first word of the full name is only a title here: a teammate signing with it is not me.
  QCoro::waitFor(service().setUserName(QStringLiteral("Ing. Carla Mendoza")));
  Json titled = message(3, QStringLiteral("hola"));
  titled["sender_name"] = "Ing.";
  EXPECT_FALSE(openLoaded().isMine(titled));
}

TEST_F(WorkspaceControllerTest, AStoreKeptAsideIsToldOnce) {
  // Valid JSON, but a list where the store is expected to hold an object, so it counts as
  // unreadable. The reset makes the agent load it again instead of using what it has in memory.
  store->setString(LocalTeamStore::preferenceKey(), QStringLiteral("[]"));
  agent().resetForTests();
  openLoaded();
  // A second read after the one made on opening. One notice in all shows that the problem is not
  // told again at each read.
  QCoro::waitFor(controller->fetchOverview(1));
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices[0].text,
            "No pude leer los datos guardados del equipo (grupos, envíos automáticos, pendientes, notas y trabajo sin "
            "enviar). Guardé una copia aparte y el equipo sigue con lo que tiene el servidor.");
  EXPECT_EQ(notices[0].durationMs, TeamNotice().durationMs) << "goes by itself like every other notice";
}

TEST_F(WorkspaceControllerTest, TheChatReadLastWhileTheServerShouldAnswerSaysItMayBeOld) {
  const auto toldStale = [&] {
    return std::any_of(notices.begin(), notices.end(), [&](const TeamNotice& notice) { return notice.text == kStaleChatText; });
  };
  // Three ways for an answer to be useless: one byte over the size limit, JSON cut in the middle,
  // and an error status. All must lead to the same behaviour.
  const QList<std::pair<const char*, FakeReply>> unreadable = {
      {"over the reply cap", FakeReply::raw(QByteArray(BackendRequest::kDefaultMaxReplyBytes + 1, ' '), 200,
                                            QByteArrayLiteral("application/json"))},
      {"not JSON", FakeReply::raw(QByteArrayLiteral("{\"status\": \"ok\", \"mess"), 200, QByteArrayLiteral("application/json"))},
      {"a server error", FakeReply::json({{"status", "error"}}, 500)},
  };
  TeamWorkspaceController& workspace = openLoaded();
  // Forty messages cannot be mistaken for the single default one, so the count shows whose chat is
  // on screen.
  messageCounts[1] = 40;
  QCoro::waitFor(workspace.fetchOverview(1));
  EXPECT_FALSE(toldStale()) << "the server's own chat is current";
  for (const auto& [name, reply] : unreadable) {
    SCOPED_TRACE(name);
    backend.on(kBusiness, QStringLiteral("team_overview"), reply);
    notices.clear();
    adopted.clear();
    QCoro::waitFor(workspace.pollQuietly());
    EXPECT_TRUE(adopted.isEmpty()) << "the server's chat read last stays";
    EXPECT_EQ(TeamWorkspaceRules::messagesOf(workspace.resolvedOverview()).size(), 40);
    // After a quiet failure the chat stays, but is marked as possibly old. The explicit fetch that
    // follows is where the user must be told.
    EXPECT_TRUE(workspace.chatMayBeStale());
    notices.clear();
    QCoro::waitFor(workspace.fetchOverview(1));
    EXPECT_TRUE(toldStale());
    // Ends each case with a good read, so the next begins from a current chat and its warning
    // counts as new.
    serveOverviews();
    QCoro::waitFor(workspace.fetchOverview(1));
  }
}

// A message whose answer was lost, while the server's board cannot be read to tell whether it
// arrived, holds every later team write. The user is told; what they write waits in line, and a
// change that cannot wait says why it was not saved.
TEST_F(WorkspaceControllerTest, WritesHeldBehindAnUncheckedSendAreToldAndKept) {
  const QString held = QStringLiteral(
      "No sé si llegó un envío anterior y aún no puedo comprobarlo con el servidor: lo que escribas espera en cola "
      "hasta saberlo.");
  // Searches for the text within a notice instead of comparing whole notices, since one may join
  // several warnings.
  const auto told = [&](const QString& text) {
    return std::any_of(notices.begin(), notices.end(), [&](const TeamNotice& notice) { return notice.text.contains(text); });
  };
  TeamWorkspaceController& workspace = openLoaded();
  // The message goes out and its answer is cut; with the overview failing too, nobody can tell
  // whether it arrived. It stays at the head of the outbox and holds back what comes after.
  answerTeam(QStringLiteral("team_send_message"), FakeReply::json({{"status", "ok"}}).cutOff());
  answerTeam(QStringLiteral("team_overview"), FakeReply::json({{"status", "error"}}, 500));
  QCoro::waitFor(workspace.sendMessage(QStringLiteral("Llego a las 10")));
  notices.clear();

  QCoro::waitFor(workspace.sendMessage(QStringLiteral("Traigo el cambio")));
  EXPECT_TRUE(told(held));
  // Sending the second message now could put it ahead of the first, so it joins the queue in the
  // order typed.
  ASSERT_EQ(agent().teamOutbox.items().size(), 2) << "the new message waits behind the unchecked one";
  EXPECT_EQ(agent().teamOutbox.items()[1].record["message_text"], "Traigo el cambio");
  notices.clear();
  QCoro::waitFor(workspace.toggleReaction(message(101, QStringLiteral("hola")), QStringLiteral("👍")));
  EXPECT_TRUE(told(held)) << "a reaction that could not be saved";
  // Clearing a chat cannot wait in the queue, so the call comes back refused, with the reason in
  // its message.
  EXPECT_EQ(QCoro::waitFor(agent().clearTeamGroupChat(false, 1))["message"],
            "No se guardó el cambio: no sé si llegó un envío anterior y aún no puedo comprobarlo con el servidor.");

  // Readable again: the first is looked for and, not found, is set aside for the user to decide (it
  // may still arrive); the second goes.
  serveOverviews();
  answerTeam(QStringLiteral("team_send_message"), FakeReply::json({{"status", "ok"}}));
  notices.clear();
  // The read does two things in order: it settles the unchecked message, then lets the queue
  // behind it go.
  QCoro::waitFor(workspace.fetchOverview(1));
  EXPECT_FALSE(told(held));
  ASSERT_EQ(agent().teamOutbox.items().size(), 1);
  EXPECT_EQ(agent().teamOutbox.items()[0].state, TeamOutboxItem::State::Refused);
  EXPECT_EQ(agent().teamOutbox.items()[0].record["message_text"], "Llego a las 10");
  // One send for each message. The first was not repeated after the check, although it had not
  // been found.
  EXPECT_EQ(teamRequests(QStringLiteral("team_send_message")).size(), 2);
}

// With the settings folder full, what the team did lives only in memory: the user is told at the
// first refusal, and again at a refusal after the folder took the work back.
TEST_F(WorkspaceControllerTest, TeamWorkTheSettingsCannotKeepIsToldAtEachFirstRefusal) {
  TeamWorkspaceController& workspace = openLoaded();
  serverDown();
  struct Step {
    bool refused;
    bool told;
  };
  // Four sends, each with the store refusing or not. The second refusal in a row is silent; the
  // success in third place ends that spell, so the fourth is told again.
  for (const Step step : {Step{true, true}, Step{true, false}, Step{false, false}, Step{true, true}}) {
    store->failWrites = step.refused;
    notices.clear();
    QCoro::waitFor(workspace.sendMessage(QStringLiteral("Llego a las 10")));
    const bool told = std::any_of(notices.begin(), notices.end(), [](const TeamNotice& notice) {
      return notice.text.startsWith(QStringLiteral("No se pudo guardar en este equipo lo último del equipo"));
    });
    EXPECT_EQ(told, step.told);
  }
  store->failWrites = false;
  QCoro::waitFor(workspace.sendMessage(QStringLiteral("Ya llegué")));
  // Four messages from the loop and this one. Their equal words do not merge them, and those
  // refused before are written now, since the whole outbox is stored.
  EXPECT_EQ(storedTeam()["outbox"].size(), 5u) << "every message waits, kept once the folder takes it";
}

// Held behind an unchecked send while the settings folder refuses the outbox: the notice left on
// the bar says both, that the message waits and that it lives only in memory.
TEST_F(WorkspaceControllerTest, WorkHeldAndUnkeptAtOnceIsToldInOneNotice) {
  TeamWorkspaceController& workspace = openLoaded();
  answerTeam(QStringLiteral("team_send_message"), FakeReply::json({{"status", "ok"}}).cutOff());
  answerTeam(QStringLiteral("team_overview"), FakeReply::json({{"status", "error"}}, 500));
  QCoro::waitFor(workspace.sendMessage(QStringLiteral("Llego a las 10")));
  // From here both troubles hold at once: the first message is unchecked and the outbox cannot be
  // written.
  store->failWrites = true;
  notices.clear();
  QCoro::waitFor(workspace.sendMessage(QStringLiteral("Traigo el cambio")));
  // The last notice is the one left on the bar, so both texts must be in that one; two notices in
  // a row would hide the first.
  ASSERT_FALSE(notices.isEmpty());
  EXPECT_TRUE(notices.last().text.contains(IxaAgentService::teamWorkHeldText()));
  EXPECT_TRUE(notices.last().text.contains(QStringLiteral("No se pudo guardar en este equipo lo último del equipo")));
}

// The open chat's polls write the store too: a refusal that starts with a poll is told then, not
// only at the user's next write, and once for the spell.
TEST_F(WorkspaceControllerTest, TeamWorkAPollCannotKeepIsToldAtThatPoll) {
  TeamWorkspaceController& workspace = openLoaded();
  const auto toldUnkept = [&] {
    return std::any_of(notices.begin(), notices.end(), [](const TeamNotice& notice) {
      return notice.text.contains(QStringLiteral("No se pudo guardar en este equipo lo último del equipo"));
    });
  };
  store->failWrites = true;
  // The same refusal is met by two polls in a row, and the first alone tells it.
  for (const int count : {1, 2}) {
    notices.clear();
    QCoro::waitFor(workspace.pollQuietly());
    EXPECT_EQ(toldUnkept(), count == 1) << "poll " << count;
  }
}

TEST_F(WorkspaceControllerTest, ThePurchaseFormKeepsWhatWasTypedAcrossRebuilds) {
  TeamWorkspaceController& workspace = openLoaded();
  const TeamPalette palette = TeamPalette::forDarkMode(false);
  // Fields are found in the order the form creates them: supplier, document, total, as in `typed`.
  const auto fieldsOf = [](QWidget* form) { return form->findChildren<QLineEdit*>(); };
  std::unique_ptr<QWidget> form(TeamSideViews::purchaseForm(TeamWorkspaceViewInputs::purchaseEntries(workspace), TeamWorkspaceViewInputs::purchaseActions(&workspace), palette));
  const QStringList typed = {QStringLiteral("Molinera Sur"), QStringLiteral("F002-77"), QStringLiteral("1,234.50")};
  for (int at = 0; at < 3; ++at) {
    // Selecting first makes the typed keys replace whatever the field held.
    fieldsOf(form.get())[at]->selectAll();
    QTest::keyClicks(fieldsOf(form.get())[at], typed[at]);
  }
  for (int rebuild = 0; rebuild < 2; ++rebuild) {  // news elsewhere, then the form closed and opened again
    // The new form is built before reset() frees the old one, and it fills its fields from the
    // workspace. So the text must be in the workspace as soon as it is typed, not when a form
    // closes.
    form.reset(TeamSideViews::purchaseForm(TeamWorkspaceViewInputs::purchaseEntries(workspace), TeamWorkspaceViewInputs::purchaseActions(&workspace), palette));
    for (int at = 0; at < 3; ++at) EXPECT_EQ(fieldsOf(form.get())[at]->text(), typed[at]) << rebuild;
    // Closes the form after the first check, so the second rebuild also shows that closing does
    // not clear what was typed.
    workspace.setShowPurchaseForm(false);
  }
  EXPECT_TRUE(workspace.submitPurchase(typed[0], typed[1], typed[2]));  // a thousands comma is read as one
  // The amount is understood as a number for submitting, yet the text stays just as the user typed
  // it.
  EXPECT_EQ(workspace.purchaseTotal, "1,234.50");
}

// A refresh that finds the server unreadable while work the settings folder refused is still untold
// (a write made outside the workspace): the notice left on the bar says both.
TEST_F(WorkspaceControllerTest, AStaleRefreshSaysTooWhatTheSettingsCouldNotKeep) {
  const QString unkept = QStringLiteral("No se pudo guardar en este equipo lo último del equipo");
  TeamWorkspaceController& workspace = openLoaded();
  // The same story through both ways of reading, as an explicit fetch and a quiet poll each make
  // their own notice.
  for (const bool poll : {false, true}) {
    SCOPED_TRACE(poll ? "poll" : "fetch");
    // A good write first ends any spell of refusals from the round before, so the next refusal
    // counts as new and is still to be told.
    store->failWrites = false;
    // The counts rise through 2, 3, 4 and 5, so each read brings a change and there is something
    // to store when writes fail.
    messageCounts[1] = poll ? 4 : 2;
    QCoro::waitFor(workspace.fetchOverview(1));
    store->failWrites = true;
    messageCounts[1] = poll ? 5 : 3;
    // Called on the agent directly: the store refuses the write, but the workspace takes no part
    // and has told nobody yet.
    QCoro::waitFor(agent().fetchTeamOverview(1));
    answerTeam(QStringLiteral("team_overview"), FakeReply::json({{"status", "error"}}, 500));
    notices.clear();
    // One of the two calls is made, depending on the round, and the resulting task is awaited.
    QCoro::waitFor(poll ? workspace.pollQuietly() : workspace.fetchOverview(1));
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_TRUE(notices.last().text.contains(kStaleChatText)) << notices.last().text.toStdString();
    EXPECT_TRUE(notices.last().text.contains(unkept)) << notices.last().text.toStdString();
    serveOverviews();
  }
}

// Whichever view lets go of an overview last, on the window's thread or not, it is freed on a worker:
// every overview the workspace takes, from the server, from the local store or from its own changes,
// over generated runs of fetches, refreshes, group switches and the server going down.
TEST_F(WorkspaceControllerTest, EveryOverviewShownIsFreedOnAWorker) {
  // Covers the sources of an overview: the server by three kinds of read, the local side when the
  // server fails, and a change made in the workspace itself.
  enum class Step { fetch, refresh, news, switchGroup, serverDown, serverUp, localChange };
  EXPECT_TRUE(rc::check("each overview shown is freed on a worker", [this] {
    messageCounts.clear();
    // A case may end with the server down, so the good answers are put back before the next one
    // opens.
    serveOverviews();
    TeamWorkspaceOptions options;
    // About half of the cases start from an overview handed in by the caller, which must end up
    // held in the same way as one that was read.
    if (*rc::gen::arbitrary<bool>()) options.initialOverview = overviewFor(1, 2);
    TeamWorkspaceController& workspace = openLoaded(std::move(options));
    // One to seven steps, as the upper bound is left out.
    const auto steps = *rc::gen::container<std::vector<Step>>(
        *rc::gen::inRange(1, 8), rc::gen::element(Step::fetch, Step::refresh, Step::news, Step::switchGroup, Step::serverDown,
                                                  Step::serverUp, Step::localChange));
    for (const Step step : steps) {
      const qint64 group = workspace.activeGroupId();
      switch (step) {
        case Step::fetch:
          QCoro::waitFor(workspace.fetchOverview(group));
          break;
        case Step::news:
          // One more message on the server, then the same poll as a plain refresh.
          ++messageCounts[group];
          [[fallthrough]];
        case Step::refresh:
          QCoro::waitFor(workspace.pollQuietly());
          break;
        case Step::switchGroup:
          // Goes to the other of the two groups: 3 - 1 = 2 and 3 - 2 = 1.
          workspace.switchToGroup(3 - group);
          waitUntil([&] { return !workspace.isLoading(); });
          break;
        case Step::serverDown:
          answerTeam(QStringLiteral("team_overview"), FakeReply::json({{"status", "error"}}, 503));
          // The failed read makes the workspace rely on what it holds locally. Later steps go on
          // with the server down until serverUp comes.
          QCoro::waitFor(workspace.fetchOverview(group));
          break;
        case Step::serverUp:
          serveOverviews();
          break;
        case Step::localChange:
          workspace.adoptOverview(overviewFor(group, 4));
          break;
      }
      RC_ASSERT(workspace.hasOverview());
      // std::get_deleter returns null unless the shared_ptr was made with exactly this deleter
      // type. A non-null result therefore shows that the overview will be freed on a worker,
      // whichever holder lets go last, without having to wait for that to happen.
      RC_ASSERT(std::get_deleter<WorkerFreed::Deleter<Json>>(workspace.sharedOverview()) != nullptr);
    }
    // The controller lets go of its overview and of the agent before the agent is reset, so the
    // next case starts from nothing.
    controller.reset();
    agent().resetForTests();
  }));
}
