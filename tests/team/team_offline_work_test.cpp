/*
 * Drives the team agent through a dropped connection and back, then judges it by the requests the
 * fake server recorded and by the overview JSON shown to the user. Work done while the server is
 * down lands in an outbox that is saved with the other local team data, so it outlives a reset of
 * the agent. Once the line is back, an overview read or another write sends that outbox first, in
 * the order the work was done. A test therefore goes down, works, comes back and fetches before it
 * counts requests. Items end up sent, still waiting, or set aside with a reason.
 */
#include <functional>

#include "services/team/team_catalogues.h"
#include "services/team/local_team_store.h"
#include "services/team/team_outbox.h"
#include "stand_in_team_fixture.h"

namespace {

TEST_F(OfflineWorkTest, WorkDoneOfflineReachesTheServerInOrderOnceEach) {
  down();
  const Json local = QCoro::waitFor(agent().sendTeamMessage(1, false, QStringLiteral("Llego a las 10")));
  // The reply to an offline send carries its own overview, with the local message last and
  // flagged, so the chat can show it at once without another read.
  EXPECT_EQ(local["overview"]["messages"].back()["pending"], true);
  QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("Contar caja")));
  QCoro::waitFor(agent().saveTeamMemory(QStringLiteral("Yape solo hasta S/ 500")));
  agent().clearHistory();  // a new conversation with the assistant meanwhile

  // Back, but failing on the task once: the message goes, the rest waits, and the server's
  // overview (which knows neither) does not wipe them.
  back();
  // A queued reply is used up by one request, so the task meets the 503 once and succeeds on the
  // next try. An error of this kind leaves the item waiting, whereas a 403 refusal sets it aside.
  server.queue(kBusiness, QStringLiteral("team_save_task"), FakeReply::json({{"status", "error"}}, 503));
  const Json first = *QCoro::waitFor(agent().fetchTeamOverview(1));
  EXPECT_TRUE(titles(first["messages"], "message_text").contains(QStringLiteral("Llego a las 10")));
  EXPECT_EQ(titles(TeamCatalogues::arrayOf(agent().teamTasks.value(scope)), "title"), QStringList{"Contar caja"});
  EXPECT_EQ(agent().teamMemories.value(scope).size(), 1);
  EXPECT_EQ(sent("team_save_memory"), 0);  // never ahead of the task that could not go

  // The 503 is spent, so this round sends the task and then the note that was held behind it. The
  // overview returned already includes both.
  const Json second = *QCoro::waitFor(agent().fetchTeamOverview(1));
  EXPECT_EQ(titles(second["tasks"], "title"), QStringList{"Contar caja"});
  EXPECT_EQ(titles(second["memories"], "memory_text"), QStringList{"Yape solo hasta S/ 500"});
  // The flag has to go once the server has taken the task, or the board would go on showing it as
  // unsent.
  EXPECT_FALSE(agent().teamTasks.value(scope).first().contains("pending"));
  // One more round with nothing left to send. The counts below would rise if an accepted item went
  // out again: the message 1, the task 2 (the 503 and the accepted try), the note 1.
  QCoro::waitFor(agent().fetchTeamOverview(1));
  EXPECT_EQ(sent("team_send_message"), 1);
  EXPECT_EQ(sent("team_save_task"), 2);
  EXPECT_EQ(sent("team_save_memory"), 1);
  // The flag given when the message was typed has to survive the wait, or a plain message could
  // reach the server as a call to its assistant.
  EXPECT_FALSE(server.requestsFor(QStringLiteral("team_send_message")).first().json()["invoke_ixa"].get<bool>());
  EXPECT_FALSE(agent().localTeamMessages.last().contains("pending"));
}

// The local records of an overview whose field `key` equals `value`.
QList<Json> withText(const Json& records, const char* key, const QString& value) {
  // Matches keep the order of the records, and no match gives an empty list. Callers either assert
  // the size before using [0], or use value(0), which yields a default Json when the list is
  // empty, so a missing record fails the comparison instead of reading out of range.
  QList<Json> found;
  for (const Json& record : records)
    if (JsonValues::text(record, {key}) == value) found.append(record);
  return found;
}

// A command answered on the spot must not run hours later, when the cash or the stock has changed.
// So it is kept in the chat as set aside, with its reason, instead of waiting in the queue as a
// plain message does.
TEST_F(OfflineWorkTest, AnAssistantCommandAnsweredOfflineNeverRunsLater) {
  down();
  const QString close = QStringLiteral("@ixa cierra caja con 1.120,50");
  const Json closed = QCoro::waitFor(agent().sendTeamMessage(1, true, close));
  EXPECT_TRUE(JsonValues::text(closed["ixa_reply"], {"message_text"}).contains(QStringLiteral("NO se cerró")));
  const QList<Json> command = withText(closed["overview"]["messages"], "message_text", close);
  ASSERT_EQ(command.size(), 1);
  EXPECT_TRUE(TeamOutbox::isSetAside(command[0]));
  // Being set aside is not enough here: a refused plain message can be sent again by the user, but
  // a command must not offer that either.
  EXPECT_FALSE(TeamOutbox::maySendAgain(command[0]));
  EXPECT_EQ(TeamOutbox::markOf(command[0]), " · No enviado: Sin conexión");
  QCoro::waitFor(agent().sendTeamMessage(
      3, true, QStringLiteral("@ixa comprobante de compra F001-4520 de Distribuidora Norvia por S/ 480.00 procésalo")));
  // Typed without the button, as a server may still read them as a call to its assistant.
  for (const char* typed : {"@ixa_caja cierra caja con 1.120,50", "@IXA2 abre caja con 100", "@ ixa anula la boleta B001-77",
                            "＠ixa cierra caja"})
    QCoro::waitFor(agent().sendTeamMessage(1, false, QString::fromUtf8(typed)));

  // The commands were typed in channels 1 and 3, so both are read, giving each a chance to send
  // what it holds. The expected count of 0 covers the button commands and the four typed
  // spellings: with a suffix, in capitals with a digit, with a space after the sign, and with a
  // full-width sign.
  back();
  QCoro::waitFor(agent().fetchTeamOverview(1));
  QCoro::waitFor(agent().fetchTeamOverview(3));
  EXPECT_EQ(sent("team_send_message"), 0);
}

TEST_F(OfflineWorkTest, EverythingQueuedSurvivesARestartWithTheTimeItWasTyped) {
  // The task and the note are made online first, so they have server ids that the offline update
  // and deletion below can refer to.
  const Json task = QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("Contar caja")));
  const Json note = QCoro::waitFor(agent().saveTeamMemory(QStringLiteral("Yape solo hasta S/ 500")));
  const qint64 taskId = task["task"]["id"].get<qint64>();
  const qint64 noteId = note["memory"]["id"].get<qint64>();

  down();
  QCoro::waitFor(agent().sendTeamMessage(1, false, QStringLiteral("Llego a las 10")));
  QCoro::waitFor(agent().updateTeamTask(QStringLiteral("done"), taskId));
  QCoro::waitFor(agent().deleteTeamMemory(noteId));
  QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("Reponer arroz")));

  agent().resetForTests();  // the application closes and starts again, later
  // Two hours in milliseconds, 7,200,000. A time worked out when the board is read would come out
  // two hours after 09:07, so the checks below fail unless the moment of typing was stored.
  clock->advance(2 * 3600 * 1000);
  const Json offline = *QCoro::waitFor(agent().fetchTeamOverview(1));
  const QList<Json> waiting = withText(offline["messages"], "message_text", QStringLiteral("Llego a las 10"));
  ASSERT_EQ(waiting.size(), 1);
  EXPECT_EQ(waiting[0]["time"], "09:07");
  EXPECT_EQ(TeamOutbox::markOf(waiting[0]), " · 🕓 Sin enviar");
  const QList<Json> queuedTask = withText(offline["tasks"], "title", QStringLiteral("Reponer arroz"));
  ASSERT_EQ(queuedTask.size(), 1);
  EXPECT_EQ(queuedTask[0]["updated_at"], "05/03 09:07");
  EXPECT_EQ(TeamOutbox::markOf(queuedTask[0]), " · 🕓 Sin enviar");
  // The offline board is the last known server records with the waiting changes laid over them:
  // the updated task already reads as done, and the deleted note is already hidden.
  EXPECT_EQ(withText(offline["tasks"], "title", QStringLiteral("Contar caja")).value(0)["status"], "done");
  EXPECT_TRUE(withText(offline["memories"], "memory_text", QStringLiteral("Yape solo hasta S/ 500")).isEmpty());

  back();
  // Drops the creation of the task and the note made online, so the order below holds just what
  // the outbox sent.
  server.clearRequests();
  const Json online = *QCoro::waitFor(agent().fetchTeamOverview(1));
  QStringList order;
  for (const FakeRequest& request : server.requests())
    if (request.actionType() != QStringLiteral("team_overview")) order.append(request.actionType());
  // Messages, tasks and notes share one queue. The order is that of the user's actions, not
  // grouped by kind: the new task comes last because it was made last.
  EXPECT_EQ(order, QStringList({"team_send_message", "team_update_task", "team_delete_memory", "team_save_task"}));
  EXPECT_EQ(server.requestsFor(QStringLiteral("team_send_message")).first().json()["message"], "Llego a las 10");
  EXPECT_EQ(withText(online["tasks"], "title", QStringLiteral("Contar caja")).value(0)["status"], "done");
  EXPECT_TRUE(agent().teamOutbox.items().isEmpty());
}

// A refusal is a final answer for one item, so unlike a 503 it must not block those behind it. The
// message is refused, and the task still goes out in the same round.
TEST_F(OfflineWorkTest, ARefusedItemIsSetAsideWithTheServersWordAndTheRestGoesOn) {
  down();
  QCoro::waitFor(agent().sendTeamMessage(1, false, QStringLiteral("Llego a las 10")));
  QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("Contar caja")));
  back();
  server.queue(kBusiness, QStringLiteral("team_send_message"),
               FakeReply::json({{"ok", false}, {"message", "Grupo cerrado."}}, 403));

  const Json first = *QCoro::waitFor(agent().fetchTeamOverview(1));
  EXPECT_EQ(sent("team_save_task"), 1);
  const QList<Json> refused = withText(first["messages"], "message_text", QStringLiteral("Llego a las 10"));
  ASSERT_EQ(refused.size(), 1);
  EXPECT_EQ(TeamOutbox::markOf(refused[0]), " · No enviado: Grupo cerrado.");
  EXPECT_EQ(withText(first["tasks"], "title", QStringLiteral("Contar caja")).size(), 1);

  const Json second = *QCoro::waitFor(agent().fetchTeamOverview(1));
  EXPECT_EQ(sent("team_send_message"), 1);  // never asked again
  // The refused message stays in the chat exactly once, so the user can still see what did not go
  // and why.
  EXPECT_EQ(withText(second["messages"], "message_text", QStringLiteral("Llego a las 10")).size(), 1);
  // The refusal and its wording have to come back from storage. If they were held in memory alone,
  // the message would return as a waiting one and be sent again.
  agent().resetForTests();
  const Json restarted = *QCoro::waitFor(agent().fetchTeamOverview(1));
  EXPECT_EQ(TeamOutbox::markOf(withText(restarted["messages"], "message_text", QStringLiteral("Llego a las 10")).value(0)),
            " · No enviado: Grupo cerrado.");
  EXPECT_EQ(sent("team_send_message"), 1);
}

// The offline assistant turns this request into a queued task whose title is the text after the
// colon, "llamar a Norvia". The chat message itself is not sent, since a server that read it could
// create the task a second time. The two fetches check that a further round adds nothing.
TEST_F(OfflineWorkTest, ATaskAskedOfOfflineAssistantReachesTheServerOnce) {
  down();
  QCoro::waitFor(agent().sendTeamMessage(1, true, QStringLiteral("@ixa anota pendiente: llamar a Norvia")));
  back();
  QCoro::waitFor(agent().fetchTeamOverview(1));
  const Json after = *QCoro::waitFor(agent().fetchTeamOverview(1));
  EXPECT_EQ(sent("team_save_task"), 1);
  EXPECT_EQ(sent("team_send_message"), 0);
  EXPECT_EQ(titles(after["tasks"], "title"), QStringList{"llamar a Norvia"});
}

TEST_F(OfflineWorkTest, TasksAndNotesMadeOfflineStillWaitAfterARestart) {
  down();
  QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("Reponer arroz")));
  // The reset comes before the line is back, so the task sent below can only have been read from
  // storage.
  agent().resetForTests();
  back();
  QCoro::waitFor(agent().fetchTeamOverview(1));
  EXPECT_EQ(sent("team_save_task"), 1);
}

// Two people share the company's machine: what one did offline goes out under their own session only.
TEST_F(TeamTest, OfflineWorkGoesOutOnlyUnderTheSessionOfWhoeverMadeIt) {
  // Signs a person in by writing a stored profile and letting the service load it, instead of
  // going through login. This gives each person a fixed token, which is what the checks on the
  // sent requests compare.
  const auto signInAs = [&](const char* email, const char* name, const char* token) {
    UserProfile user = UserProfile::defaultProfile().copyWith({.userName = QString::fromUtf8(name),
                                                               .company = shop(),
                                                               .currentEstablishment = QStringLiteral("Centro"),
                                                               .token = QString::fromUtf8(token),
                                                               .availableCompanies = QList<CompanyInfo>{shop()}});
    user.email = QString::fromUtf8(email);
    store->setString(ProfileService::profileKey(), QString::fromUtf8(JsonValues::dumpUtf8(user.toJson())));
    QCoro::waitFor(service().init());
  };
  // Joins the Authorization headers of the matching requests in the order they were sent. An empty
  // string means the operation did not go out, and "Bearer tok-beto, Bearer tok-ana" means one
  // request from each, his first.
  const auto sentBy = [&](const char* actionType) {
    QStringList bearers;
    for (const FakeRequest& request : teamRequests(QString::fromUtf8(actionType)))
      bearers.append(QString::fromUtf8(request.header("Authorization")));
    return bearers.join(QStringLiteral(", ")).toStdString();
  };
  // The success reply holds no records or ids, so the checks after it rest on what was sent and
  // under which token, not on what the board shows.
  const auto serverBack = [&] { answerTeam({}, FakeReply::json({{"status", "ok"}, {"ok", true}})); };

  signInAs("ana@bodegasol.pe", "Ana Ríos", "tok-ana");
  serverDown();
  QCoro::waitFor(agent().sendTeamMessage(1, false, QStringLiteral("Llego a las 10")));
  QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("Contar caja")));
  QCoro::waitFor(agent().saveTeamMemory(QStringLiteral("Yape solo hasta S/ 500")));
  QCoro::waitFor(service().logout());
  backend.clearRequests();  // the attempts that failed

  signInAs("beto@bodegasol.pe", "Beto Salas", "tok-beto");
  // Ana's unsent work is hers: Beto's channel and board never show it, and he cannot delete it.
  const Json betoSees = *QCoro::waitFor(agent().fetchTeamOverview(1));
  // Searches the dumped JSON of each list instead of one field, so Ana's text is caught wherever
  // it might turn up. "Yape solo" is the start of her note and is enough to find it.
  for (const char* list : {"messages", "tasks", "memories"})
    for (const char* anas : {"Llego a las 10", "Contar caja", "Yape solo"})
      EXPECT_EQ(JsonValues::dumpUtf8(betoSees[list]).toStdString().find(anas), std::string::npos) << list << ": " << anas;
  for (const TeamOutboxItem& item : agent().teamOutbox.items()) {
    // The board names unsent work by its outbox id below zero, so these calls aim straight at
    // Ana's items as if Beto had them on his screen. Her work must still be there when she signs
    // in again.
    if (item.kind == TeamOutboxItem::Kind::Task) QCoro::waitFor(agent().updateTeamTask(QStringLiteral("delete"), -item.id));
    if (item.kind == TeamOutboxItem::Kind::Note) QCoro::waitFor(agent().deleteTeamMemory(-item.id));
  }
  QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("Reponer arroz")));
  // Drops the failed attempt to save Beto's own task, so the bearers below come from rounds with
  // the server answering.
  backend.clearRequests();
  serverBack();
  QCoro::waitFor(agent().fetchTeamOverview(1));
  EXPECT_EQ(sentBy("team_save_task"), "Bearer tok-beto");
  EXPECT_EQ(teamRequests(QStringLiteral("team_save_task")).first().json()["title"], "Reponer arroz");
  EXPECT_EQ(sentBy("team_send_message"), "");
  EXPECT_EQ(sentBy("team_save_memory"), "");
  QCoro::waitFor(service().logout());

  signInAs("ana@bodegasol.pe", "Ana Ríos", "tok-ana");
  QCoro::waitFor(agent().fetchTeamOverview(1));
  // The requests were not cleared between the two sessions, so this lists both rounds: Beto's
  // task, then Ana's, each under its maker's token.
  EXPECT_EQ(sentBy("team_save_task"), "Bearer tok-beto, Bearer tok-ana");
  EXPECT_EQ(sentBy("team_send_message"), "Bearer tok-ana");
  EXPECT_EQ(sentBy("team_save_memory"), "Bearer tok-ana");
  EXPECT_TRUE(agent().teamOutbox.items().isEmpty());
}

// Two people sign in on one PC, one after the other, through the stand-in: what Ana left unsent is
// hers alone. Luis's board, online or not, shows the server's records as the server holds them, he
// cannot delete Ana's waiting task, and nothing of hers goes out under his session.
TEST_F(OfflineWorkTest, UnsentWorkIsShownAndSentOnlyForItsAuthor) {
  // The task and the note are created online so that the server holds its own version of each.
  // Ana's later change and deletion can then be told apart from what Luis should see.
  const qint64 taskId = QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("Revisar vitrina")))["task"]["id"].get<qint64>();
  const qint64 noteId = QCoro::waitFor(agent().saveTeamMemory(QStringLiteral("Yape hasta S/ 500")))["memory"]["id"].get<qint64>();
  const Json anaSees = *QCoro::waitFor(agent().fetchTeamOverview(1));
  down();
  QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("Contar caja")));
  QCoro::waitFor(agent().updateTeamTask(QStringLiteral("done"), taskId));
  QCoro::waitFor(agent().deleteTeamMemory(noteId));
  back();
  QCoro::waitFor(service().logout());
  agent().resetForTests();  // the application starts again on the same PC
  server.clearRequests();
  ASSERT_TRUE(QCoro::waitFor(service().login(QString::fromLatin1(StandIn::kSecondLogin), kPassword)).success);

  // Checks that none of Ana's three waiting items shows: her new task is absent, the changed task
  // is still "working" without a mark, and the deleted note is still there. The ASSERT inside
  // leaves just this lambda, not the whole test, and the label tells which of the two calls
  // failed.
  const auto expectServersRecords = [&](const Json& board, const char* when) {
    EXPECT_TRUE(withText(board["tasks"], "title", QStringLiteral("Contar caja")).isEmpty()) << when;
    const QList<Json> task = withText(board["tasks"], "title", QStringLiteral("Revisar vitrina"));
    ASSERT_EQ(task.size(), 1) << when;
    EXPECT_EQ(task[0]["status"], "working") << when;
    EXPECT_EQ(TeamOutbox::markOf(task[0]), QString()) << when;
    EXPECT_EQ(withText(board["memories"], "memory_text", QStringLiteral("Yape hasta S/ 500")).size(), 1) << when;
  };
  // Luis's first read is made offline, so the records come from what this machine kept after Ana's
  // session. That is where her waiting changes could most easily leak in.
  down();
  expectServersRecords(*QCoro::waitFor(agent().fetchTeamOverview(1)), "offline");
  back();
  const Json luisSees = *QCoro::waitFor(agent().fetchTeamOverview(1));
  expectServersRecords(luisSees, "online");
  // Guards the test itself: if both logins gave the same user, the checks above would prove
  // nothing about keeping their work apart.
  EXPECT_NE(luisSees["current_user_id"], anaSees["current_user_id"]);
  for (const TeamOutboxItem& item : agent().teamOutbox.items())
    if (item.kind == TeamOutboxItem::Kind::Task) QCoro::waitFor(agent().updateTeamTask(QStringLiteral("delete"), -item.id));
  QCoro::waitFor(agent().fetchTeamOverview(1));
  // Counts since the clear before Luis signed in. The sum covers his reads and his attempts to
  // delete Ana's task, and 0 means none of her three items left under his session.
  EXPECT_EQ(sent("team_save_task") + sent("team_update_task") + sent("team_delete_memory"), 0);

  QCoro::waitFor(service().logout());
  ASSERT_TRUE(QCoro::waitFor(service().login(kSeller, kPassword)).success);
  // A single read under Ana's session sends all three items, once each, which also shows that
  // Luis's deletion attempts did not remove any of them.
  const Json anaBack = *QCoro::waitFor(agent().fetchTeamOverview(1));
  EXPECT_EQ(sent("team_save_task"), 1);
  EXPECT_EQ(sent("team_update_task"), 1);
  EXPECT_EQ(sent("team_delete_memory"), 1);
  EXPECT_EQ(withText(anaBack["tasks"], "title", QStringLiteral("Contar caja")).size(), 1);
  EXPECT_TRUE(agent().teamOutbox.items().isEmpty());
}

// Two users of one PC change the same server task offline: each change waits for its author, and
// the second never takes the first one's place.
TEST_F(OfflineWorkTest, AnotherUsersChangeOfTheSameTaskLeavesTheFirstOnesWaiting) {
  const qint64 taskId = QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("Revisar vitrina")))["task"]["id"].get<qint64>();
  QCoro::waitFor(agent().fetchTeamOverview(1));
  down();
  QCoro::waitFor(agent().updateTeamTask(QStringLiteral("done"), taskId));
  back();
  QCoro::waitFor(service().logout());
  ASSERT_TRUE(QCoro::waitFor(service().login(QString::fromLatin1(StandIn::kSecondLogin), kPassword)).success);
  QCoro::waitFor(agent().fetchTeamOverview(1));
  down();
  // A newer change to a task replaces the waiting one, but that holds within one user's work.
  // Matching on the task id alone would drop Ana's "done" here.
  QCoro::waitFor(agent().updateTeamTask(QStringLiteral("needs_input"), taskId));
  back();
  QCoro::waitFor(agent().fetchTeamOverview(1));
  QCoro::waitFor(service().logout());
  ASSERT_TRUE(QCoro::waitFor(service().login(kSeller, kPassword)).success);
  const Json anaBack = *QCoro::waitFor(agent().fetchTeamOverview(1));

  QStringList sentStatuses;
  for (const FakeRequest& request : server.requestsFor(QStringLiteral("team_update_task")))
    sentStatuses << JsonValues::text(request.json(), {"status"});
  // Luis's change goes first because he is the one signed in when the line returns, and Ana's
  // follows at her next session. So the server ends with "done", although she made that change
  // earlier.
  EXPECT_EQ(sentStatuses.join(QLatin1Char(',')), QStringLiteral("needs_input,done"));
  const QList<Json> task = withText(anaBack["tasks"], "title", QStringLiteral("Revisar vitrina"));
  ASSERT_EQ(task.size(), 1);
  EXPECT_EQ(task[0]["status"], "done");
  EXPECT_TRUE(agent().teamOutbox.items().isEmpty());
}

// What cannot wait for the server is refused offline instead of shown as saved and lost later.
struct AdminChange {
  // Doubles as the suffix of the generated test name, so it must be unique in the list and hold
  // only letters and digits.
  const char* name;
  // Holds the call without starting it, so the test can first go offline and take its snapshot,
  // and then run the change on the agent.
  std::function<QCoro::Task<Json>(IxaAgentService&)> make;
};
// GoogleTest finds this overload by the type of its argument, so it has to stay in the same
// namespace as AdminChange. Without it a failure would print the parameter as raw bytes.
void PrintTo(const AdminChange& change, std::ostream* out) { *out << change.name; }

// The base is already a test fixture, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class OfflineAdminChange : public TeamTest, public ::testing::WithParamInterface<AdminChange> {};

TEST_P(OfflineAdminChange, IsRefusedAndLeavesEverythingAsItWas) {
  offlineAtShop();
  // Reads once before the snapshot, so that anything a read changes in the local data is not
  // mistaken for an effect of the refused call.
  QCoro::waitFor(agent().fetchTeamOverview(1));
  // Encodes the local team data as one string, so a change in any part shows up in a single
  // comparison. The outbox is part of it: a refused change must not be queued quietly either. The
  // chat messages are not, which is why they are compared separately.
  const auto stored = [] {
    IxaAgentService& a = agent();
    return LocalTeamStore{a.teamConfigs,  a.teamGroups, a.teamRoutines,           a.teamTasks,
                          a.teamMemories, a.teamOutbox, a.teamNewestSeenMessages}
        .encode();
  };
  const QString before = stored();
  const QList<Json> messages = agent().localTeamMessages;

  const Json reply = QCoro::waitFor(GetParam().make(agent()));

  // Compares the whole reply, so an extra field, such as an overview suggesting that the change
  // was made, would fail too.
  EXPECT_EQ(reply, Json({{"ok", false}, {"message", "Sin conexión: no se guardó el cambio"}}));
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(agent().localTeamMessages, messages);
}

IxaAgentService::TeamGroupDesign renamedGroup() {
  IxaAgentService::TeamGroupDesign design;
  design.groupId = 2;
  design.name = QStringLiteral("Caja chica");
  return design;
}

IxaAgentService::TeamRoutineDraft newRoutine() {
  IxaAgentService::TeamRoutineDraft draft;
  draft.title = QStringLiteral("Cierre");
  draft.groupId = 1;
  return draft;
}

// Each entry becomes a test of its own, named after the change, so one operation that starts
// saving offline fails under its own name and does not hide the others.
INSTANTIATE_TEST_SUITE_P(
    Team, OfflineAdminChange,
    ::testing::Values(
        AdminChange{"AccessMode",
                    [](IxaAgentService& a) {
                      return a.saveTeamGroupPermissions(QStringLiteral("selected"), {2}, Json::object(), 2);
                    }},
        AdminChange{"GroupDesign", [](IxaAgentService& a) { return a.saveTeamGroup(renamedGroup()); }},
        AdminChange{"NewRoutine", [](IxaAgentService& a) { return a.saveTeamRoutine(newRoutine()); }},
        AdminChange{"RoutineSwitch", [](IxaAgentService& a) { return a.toggleTeamRoutine(1, false, false); }},
        AdminChange{"RoutineDeletion", [](IxaAgentService& a) { return a.toggleTeamRoutine(1, true); }},
        AdminChange{"ClearChat", [](IxaAgentService& a) { return a.clearTeamGroupChat(false, 1); }},
        AdminChange{"DeleteGroup", [](IxaAgentService& a) { return a.deleteTeamGroup(true, 2); }},
        AdminChange{"Reaction", [](IxaAgentService& a) { return a.reactTeamMessage(1, QStringLiteral("👍"), 1, 1); }},
        AdminChange{"DiscardServerPreview",
                    [](IxaAgentService& a) { return a.confirmTeamVoucherPreview(true, 1, 77, 500); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OfflineWorkTest, AServerThatSaysNoIsShownAsARefusal) {
  server.on(kBusiness, QStringLiteral("team_save_task"),
            FakeReply::json({{"ok", false}, {"message", "Tu rol no puede crear pendientes."}}, 403));
  // A refusal comes in more than one form: ok false with a 403, or, as here, status error with a
  // message and no error code given. Both must reach the caller with the server's words.
  server.on(kBusiness, QStringLiteral("team_send_message"),
            FakeReply::json({{"status", "error"}, {"message", "Grupo cerrado."}}));
  server.on(kBusiness, QStringLiteral("team_save_memory"), FakeReply::json({{"ok", false}}, 403));
  server.on(kBusiness, QStringLiteral("team_run_routine_now"), FakeReply::json({{"status", "error"}}, 503));
  const Json task = QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("Contar caja")));
  EXPECT_EQ(task, Json({{"ok", false}, {"message", "Tu rol no puede crear pendientes."}}));
  EXPECT_EQ(QCoro::waitFor(agent().sendTeamMessage(1, false, QStringLiteral("hola")))["message"], "Grupo cerrado.");
  const Json run = QCoro::waitFor(agent().runTeamRoutineNow({}, 1, QStringLiteral("@ixa resumen"), 0, {}));
  EXPECT_EQ(run["ok"], false);
  // Work refused while the line is up is reported straight back to the caller. Queueing it as well
  // would send again something the user was already told had failed.
  EXPECT_TRUE(agent().teamOutbox.items().isEmpty());

  // Down again, the team assistant still saves through the server, which refuses the note.
  server.on(kBusiness, QStringLiteral("team_send_message"), FakeReply::json({{"status", "error"}}, 503));
  const Json note = QCoro::waitFor(agent().sendTeamMessage(1, true, QStringLiteral("@ixa recuerda que Altoriva paga")));
  EXPECT_TRUE(JsonValues::text(note["ixa_reply"], {"message_text"})
                  .startsWith(QStringLiteral("⚠️ **No se guardó la nota")));
  EXPECT_FALSE(JsonValues::text(note["ixa_reply"], {"message_text"}).contains(QStringLiteral("¡Listo!")));
}

TEST_F(OfflineWorkTest, TheStandInAnswersAsAServer) {
  const Json sales = QCoro::waitFor(agent().sendTeamMessage(1, true, QStringLiteral("@ixa ¿cuánto vendimos hoy?")));
  EXPECT_FALSE(JsonValues::text(sales["ixa_reply"], {"message_text"}).contains(QStringLiteral("Datos de ejemplo")));
  const QString purchase =
      QStringLiteral("@ixa comprobante de compra F001-4520 de Distribuidora Norvia por S/ 1,480.00 procésalo");
  const Json registered = QCoro::waitFor(agent().sendTeamMessage(3, true, purchase))["ixa_reply"];
  EXPECT_EQ(registered["action_type"], "purchase_processed");
  // The comma in "S/ 1,480.00" separates thousands, so the total must be 1480.0 and not 1.48.
  EXPECT_EQ(registered["payload"]["purchase"]["total"], 1480.0);
  const Json again = QCoro::waitFor(agent().sendTeamMessage(3, true, purchase))["ixa_reply"];
  EXPECT_EQ(again["payload"]["error_code"], "invalid_purchase_voucher");
  const Json preview = QCoro::waitFor(agent().sendTeamMessage(2, true, QStringLiteral("@ixa boleta por S/ 120")));
  EXPECT_EQ(preview["ixa_reply"]["payload"]["voucher"]["sunat_validated"], true);
  EXPECT_FALSE(preview["ixa_reply"]["payload"]["voucher"].contains("local_preview"));
}

// What went out, in order: the operation and what it carried (the text, the title or the status).
QStringList wire(const FakeBackend& server) {
  QStringList sent;
  for (const FakeRequest& request : server.requests()) {
    // Reads are left out because their number depends on how often a test fetches, while the
    // checks are about the order of the writes.
    if (request.actionType() == QStringLiteral("team_overview")) continue;
    // Operations carry their text in different fields. One with none of the four still gets the
    // trailing space, so callers that don't know the text compare with startsWith.
    sent.append(request.actionType() + QLatin1Char(' ') +
                JsonValues::text(request.json(), {"message", "title", "memory_text", "status"}));
  }
  return sent;
}

// Offline, the queue is "done", A, B. The live change to "working" drops the waiting "done" and is
// sent after A and B, since it was made after them, and C follows. The server thus sees A, B,
// working, C, and "done" never goes out.
TEST_F(OfflineWorkTest, ANewerChangeReplacesAWaitingOneAndALiveWriteNeverOvertakesTheQueue) {
  const qint64 taskId =
      QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("Contar caja")))["task"]["id"].get<qint64>();
  down();
  QCoro::waitFor(agent().updateTeamTask(QStringLiteral("done"), taskId));
  QCoro::waitFor(agent().sendTeamMessage(1, false, QStringLiteral("A")));
  QCoro::waitFor(agent().sendTeamMessage(1, false, QStringLiteral("B")));
  back();
  server.clearRequests();
  // Still on the board, which reads nothing: the queue has not gone out yet.
  const Json undone = QCoro::waitFor(agent().updateTeamTask(QStringLiteral("working"), taskId));
  QCoro::waitFor(agent().sendTeamMessage(1, false, QStringLiteral("C")));

  EXPECT_EQ(wire(server), QStringList({"team_send_message A", "team_send_message B", "team_update_task working",
                                       "team_send_message C"}));
  // The reply to the live write brings its own overview, where the card must already show the new
  // status without a waiting mark. The fetch further down checks that the server agrees.
  const QList<Json> card = withText(undone["overview"]["tasks"], "title", QStringLiteral("Contar caja"));
  ASSERT_EQ(card.size(), 1);
  EXPECT_EQ(card[0]["status"], "working");
  EXPECT_EQ(TeamOutbox::markOf(card[0]), "");
  EXPECT_EQ(withText((*QCoro::waitFor(agent().fetchTeamOverview(1)))["tasks"], "title", QStringLiteral("Contar caja"))
                .value(0)["status"],
            "working");
  EXPECT_TRUE(agent().teamOutbox.items().isEmpty());
}

TEST_F(OfflineWorkTest, EveryOtherLiveWriteGoesAfterWhatWaits) {
  using Write = std::function<QCoro::Task<Json>(IxaAgentService&)>;
  // Pairs each operation name expected on the wire with the call that should produce it. A new
  // kind of live write belongs in this list, or nothing here checks that it waits for the queue.
  // The group deleted is 2, since the later rounds still write to group 1.
  const std::vector<std::pair<const char*, Write>> writes = {
      {"team_react_message", [](IxaAgentService& agent) { return agent.reactTeamMessage(1, QStringLiteral("👍"), 1, 1); }},
      {"team_clear_group_chat", [](IxaAgentService& agent) { return agent.clearTeamGroupChat(false, 1); }},
      {"team_save_group",
       [](IxaAgentService& agent) {
         IxaAgentService::TeamGroupDesign design;
         design.groupId = 1;
         design.name = QStringLiteral("Caja");
         return agent.saveTeamGroup(design);
       }},
      {"team_save_group_permissions",
       [](IxaAgentService& agent) { return agent.saveTeamGroupPermissions(QStringLiteral("all"), {}, Json::object(), 1); }},
      {"team_delete_group", [](IxaAgentService& agent) { return agent.deleteTeamGroup(false, 2); }},
      {"team_save_routine",
       [](IxaAgentService& agent) {
         IxaAgentService::TeamRoutineDraft draft;
         draft.groupId = 1;
         draft.title = QStringLiteral("Cierre");
         return agent.saveTeamRoutine(draft);
       }},
      {"team_toggle_routine", [](IxaAgentService& agent) { return agent.toggleTeamRoutine(1, false, true); }},
      {"team_run_routine_now",
       [](IxaAgentService& agent) { return agent.runTeamRoutineNow({}, 1, QStringLiteral("@ixa resumen"), 1, {}); }},
      {"team_confirm_preview", [](IxaAgentService& agent) { return agent.confirmTeamVoucherPreview(false, 1, 1, 1); }},
  };
  for (const auto& [actionType, write] : writes) {
    // Adds the operation's name to failures inside the loop, which would otherwise all point at
    // the same lines.
    SCOPED_TRACE(actionType);
    down();
    QCoro::waitFor(agent().sendTeamMessage(1, false, QStringLiteral("antes")));
    back();
    server.clearRequests();
    // Nothing has read the board since the line came back: the message still waits.
    QCoro::waitFor(write(agent()));
    const QStringList sent = wire(server);
    // At least two, not exactly two, as a write may be followed by further requests. What matters
    // is that the waiting message is first and the write right behind it. A failure here ends the
    // test for the remaining operations as well.
    ASSERT_GE(sent.size(), 2);
    EXPECT_EQ(sent[0], QStringLiteral("team_send_message antes"));
    EXPECT_TRUE(sent[1].startsWith(QLatin1String(actionType))) << sent[1].toStdString();
    // The same agent is used for every round, so anything left here would go out first in the next
    // one and spoil its order.
    EXPECT_TRUE(agent().teamOutbox.items().isEmpty());
  }
}

TEST_F(OfflineWorkTest, ATaskMadeAndDoneOfflineReachesTheServerDone) {
  down();
  const Json made = QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("Reponer arroz")));
  // The board names a task made here by its id below 0.
  QCoro::waitFor(agent().updateTeamTask(QStringLiteral("done"), -made["task"]["id"].get<qint64>()));
  back();
  server.clearRequests();
  QCoro::waitFor(agent().fetchTeamOverview(1));
  const Json after = *QCoro::waitFor(agent().fetchTeamOverview(1));
  // The change is not folded into the creation. It goes second because the server has no task to
  // update until it has taken the new one, and the local id has to be swapped for the server's on
  // the way.
  EXPECT_EQ(wire(server), QStringList({"team_save_task Reponer arroz", "team_update_task done"}));
  EXPECT_EQ(withText(after["tasks"], "title", QStringLiteral("Reponer arroz")).value(0)["status"], "done");
}

TEST_F(OfflineWorkTest, QueuedWorkGoesOutUnderTheBranchItWasMadeIn) {
  down();
  QCoro::waitFor(agent().sendTeamMessage(1, false, QStringLiteral("Llego a las 10")));
  QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("Contar caja")));
  QCoro::waitFor(service().setCompany(service().profile().company, QStringLiteral("Sucursal Norte")));
  // Guards the test: unless the switch really moved to branch 2, the check below could not tell
  // the old branch from the new one.
  ASSERT_EQ(service().profile().currentEstablishmentId(), 2);
  back();
  server.clearRequests();
  QCoro::waitFor(agent().fetchTeamOverview(1));
  ASSERT_EQ(wire(server), QStringList({"team_send_message Llego a las 10", "team_save_task Contar caja"}));
  for (const FakeRequest& request : server.requests()) {
    // Reads follow the branch now selected, 2, while queued items keep the one they were made in,
    // 1. Using the current branch for both would file the message and the task under the wrong
    // shop.
    const qint64 branch = request.actionType() == QStringLiteral("team_overview") ? 2 : 1;
    EXPECT_EQ(request.json()["establishment_id"], branch) << request.actionType().toStdString();
  }
}

// The application closes while a queued message is out; at the next start it is looked for on the
// server, which took it, and not sent again.
TEST_F(OfflineWorkTest, AMessageOnItsWayWhenTheApplicationClosedIsNotSentAgain) {
  down();
  QCoro::waitFor(agent().sendTeamMessage(1, false, QStringLiteral("Llego a las 10")));
  back();
  QString storedWhileOut;
  // Runs once the server has handled the request but before the reply goes back, so the storage
  // read here is what a restart would find with the message still on its way. Cutting the reply
  // leaves the sender without an answer.
  server.alterReplies([&](const FakeRequest& request, FakeReply reply) {
    if (request.actionType() != QStringLiteral("team_send_message")) return reply;
    storedWhileOut = store->getString(LocalTeamStore::preferenceKey()).value_or(QString());
    return reply.cutOff();
  });
  QCoro::waitFor(agent().fetchTeamOverview(1));
  server.alterReplies({});
  // Shows that the message did go out and that the local data had been written by then. With an
  // empty snapshot the restart below would have nothing to recover.
  ASSERT_FALSE(storedWhileOut.isEmpty());

  // Puts back the state from the middle of the send, over whatever was written once the reply
  // failed. It has to happen before the agent starts again and reads the storage.
  store->setString(LocalTeamStore::preferenceKey(), storedWhileOut);
  agent().resetForTests();
  QCoro::waitFor(agent().fetchTeamOverview(1));
  const Json after = *QCoro::waitFor(agent().fetchTeamOverview(1));
  EXPECT_EQ(sent("team_send_message"), 1);
  EXPECT_EQ(withText(after["messages"], "message_text", QStringLiteral("Llego a las 10")).size(), 1);
}

// The line drops after the server took a message: nothing sends it again by itself, and the next
// round finds it on the server.
TEST_F(OfflineWorkTest, AMessageWhoseReplyWasCutReachesTheServerOnce) {
  // Unlike a refusal or a 503, a cut reply leaves the outcome unknown. Sending again could post
  // the message twice and dropping it could lose it, so the agent has to look for it on the
  // server.
  server.alterReplies([](const FakeRequest& request, FakeReply reply) {
    return request.actionType() == QStringLiteral("team_send_message") ? reply.cutOff() : reply;
  });
  QCoro::waitFor(agent().sendTeamMessage(1, false, QStringLiteral("Llego a las 10")));
  server.alterReplies({});
  QCoro::waitFor(agent().fetchTeamOverview(1));
  const Json after = *QCoro::waitFor(agent().fetchTeamOverview(1));
  EXPECT_EQ(sent("team_send_message"), 1);
  EXPECT_EQ(withText(after["messages"], "message_text", QStringLiteral("Llego a las 10")).size(), 1);
  // Once the message is found on the server, its outbox item must go too, or the chat would show
  // it twice.
  EXPECT_TRUE(agent().teamOutbox.items().isEmpty());
}

TEST_F(OfflineWorkTest, RefusedWorkIsSentAgainOrLetGoByTheUserAndCountsNowhereMeanwhile) {
  down();
  QCoro::waitFor(agent().sendTeamMessage(1, false, QStringLiteral("Llego a las 10")));
  QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("Contar caja")));
  back();
  server.queue(kBusiness, QStringLiteral("team_send_message"),
               FakeReply::json({{"ok", false}, {"message", "Grupo cerrado."}}, 403));
  server.queue(kBusiness, QStringLiteral("team_save_task"), FakeReply::json({{"ok", false}, {"message", "Sin permiso"}}, 403));
  const Json refused = *QCoro::waitFor(agent().fetchTeamOverview(1));
  const Json bubble = withText(refused["messages"], "message_text", QStringLiteral("Llego a las 10")).value(0);
  const Json card = withText(refused["tasks"], "title", QStringLiteral("Contar caja")).value(0);
  ASSERT_TRUE(TeamOutbox::isSetAside(bubble));
  ASSERT_TRUE(TeamOutbox::isSetAside(card));
  // The refused task is still on the board, but the server does not have it, so the count of open
  // tasks must leave it out.
  EXPECT_EQ(refused["tasks_summary"]["open_total"], 0);

  // The last argument decides: true sends the item again, false lets it go. The message is thus
  // requested twice, refused and then accepted, while the task stays at its one refused request
  // and leaves the board.
  QCoro::waitFor(agent().resolveSetAsideTeamWork(QStringLiteral("messages"), TeamCatalogues::idOf(bubble), true));
  QCoro::waitFor(agent().resolveSetAsideTeamWork(QStringLiteral("tasks"), TeamCatalogues::idOf(card), false));
  const Json after = *QCoro::waitFor(agent().fetchTeamOverview(1));
  EXPECT_EQ(sent("team_send_message"), 2);
  EXPECT_EQ(sent("team_save_task"), 1);
  const QList<Json> sentAgain = withText(after["messages"], "message_text", QStringLiteral("Llego a las 10"));
  ASSERT_EQ(sentAgain.size(), 1);
  EXPECT_EQ(TeamOutbox::markOf(sentAgain[0]), "");
  EXPECT_TRUE(withText(after["tasks"], "title", QStringLiteral("Contar caja")).isEmpty());
  EXPECT_TRUE(agent().teamOutbox.items().isEmpty());
}

}  // namespace
