// A team order the server carried out but whose answer was lost is neither done a second time
// here nor told as not done: the server's state says what became of it.
#include <functional>
#include <utility>

#include "services/session/acting_order_gate.h"
#include "services/session/backend_request.h"
#include "services/team/team_catalogues.h"
#include "stand_in_team_fixture.h"
#include "support/virtual_deadlines.h"

namespace {

using TeamCatalogues::idOf;

// Both values lose the answer after the work is done: loseAnswersTo turns cut into reply.cutOff()
// and late into reply.stalled(). A test that must hold for a broken connection and for a silent
// one takes Loss as its parameter.
enum class Loss { cut, late };

class LostTeamAnswerTest : public OfflineWorkTest {
 protected:
  // The base SetUp goes first because VirtualDeadlines is built on the fixture's server. Fixtures
  // derived from this one must call it before they talk to the server.
  void SetUp() override {
    OfflineWorkTest::SetUp();
    Deadlines::setInstance(std::make_shared<VirtualDeadlines>(server));
  }

  // The server does the work of `actionType`, then its answer never arrives.
  void loseAnswersTo(const QString& actionType, Loss loss) {
    // The handler stays on the server after this call returns, so it captures its arguments by
    // value. It touches one action type only, which leaves overview reads and other orders
    // answered normally while it is in force. Tests take it off with alterReplies({}) once the
    // press is over.
    server.alterReplies([actionType, loss](const FakeRequest& request, FakeReply reply) {
      if (request.actionType() != actionType) return reply;
      return loss == Loss::cut ? reply.cutOff() : reply.stalled();
    });
  }

  // The server's own view of a group, read around the application.
  Json serverOverview(qint64 groupId) {
    // The request is built here rather than through agent(), so neither the application's cached
    // overview nor its outbox can colour the result. Assertions on what really happened compare
    // against this, not against what the application shows.
    return QCoro::waitFor(BackendRequest::post(kBusiness, QStringLiteral("team_overview"), BackendRequest::NameIn::UrlAndBody)
                              .bearer(service().profile().token.value_or(QString()))
                              .field("establishment_id", 1)
                              .field("group_id", groupId)
                              .send())
        .data;
  }

  // A teammate's own write, made on the server around this application.
  void teammateWrites(const QString& actionType, const Json& fields) {
    // The write carries this session's own token, so only the route around the application makes
    // it a teammate's. It still counts in sent(), which is why tests that use it expect 2 where
    // the application itself sent 1.
    BackendRequest request = BackendRequest::post(kBusiness, actionType, BackendRequest::NameIn::UrlAndBody);
    request.bearer(service().profile().token.value_or(QString()));
    // The iterator's key() needs a JSON object, so fields must be one and not an array. An empty
    // object adds no fields.
    for (auto it = fields.begin(); it != fields.end(); ++it) request.field(it.key().c_str(), it.value());
    QCoro::waitFor(request.send());
  }

  // Matches the whole text, not a part of it, so a command and a longer message quoting it are
  // counted apart. Callers use the number to tell one delivery from two.
  static qsizetype countWith(const Json& records, const char* key, const QString& value) {
    return std::count_if(records.begin(), records.end(),
                         [&](const Json& record) { return JsonValues::text(record, {key}) == value; });
  }
};

// A class of its own keeps the Loss parameter away from the plain TEST_F tests on
// LostTeamAnswerTest, which run once and have no parameter to read.
class LostCommandAnswer : public LostTeamAnswerTest, public ::testing::WithParamInterface<Loss> {};

// The server creates the task while it handles the message. If the application took the lost
// answer for a failure and saved the task itself, or sent the message again, the group would end
// up with two tasks. The check therefore covers both the task count and the two kinds of request.
TEST_P(LostCommandAnswer, TheServersAssistantAloneMakesTheTask) {
  loseAnswersTo(QStringLiteral("team_send_message"), GetParam());
  const Json told = QCoro::waitFor(agent().sendTeamMessage(1, true, QStringLiteral("@ixa crea tarea revisar la vitrina")));
  server.alterReplies({});

  EXPECT_EQ(serverOverview(1)["tasks"].size(), 1u);
  EXPECT_EQ(sent("team_send_message"), 1);
  EXPECT_EQ(sent("team_save_task"), 0);
  // A missing "ok" reads as null, which differs from false. The test thus accepts a plain success
  // as well as an answer that leaves the matter open, and fails only when the user is told
  // outright that it did not work.
  EXPECT_NE(told.value("ok", Json()), false) << told.dump();
}

INSTANTIATE_TEST_SUITE_P(Team, LostCommandAnswer, ::testing::Values(Loss::cut, Loss::late),
                         [](const auto& info) { return info.param == Loss::cut ? "Cut" : "Late"; });

// A routine run puts its command into the group's chat. Falling back to an ordinary message after
// the late answer would post the same words again, so the test wants no team_send_message and
// exactly one copy of the command on the server.
TEST_F(LostTeamAnswerTest, ARoutineTriedWhoseAnswerIsLateRunsOnce) {
  loseAnswersTo(QStringLiteral("team_run_routine_now"), Loss::late);
  const QString command = QStringLiteral("@ixa danos el resumen de caja");
  const Json told = QCoro::waitFor(agent().runTeamRoutineNow({}, 1, command, 1, QStringLiteral("time")));
  server.alterReplies({});

  EXPECT_EQ(sent("team_run_routine_now"), 1);
  EXPECT_EQ(sent("team_send_message"), 0);
  EXPECT_EQ(countWith(serverOverview(1)["messages"], "message_text", command), 1);
  EXPECT_NE(told.value("ok", Json()), false) << told.dump();
}

// One press of a change whose answer is cut; a user told it was not saved presses again.
struct LostChange {
  // Becomes the suffix of the test's name, so it must be unique in the suite and hold only
  // letters, digits and underscores.
  const char* name;
  const char* actionType;
  // May be called twice for one case, so it has to build its order afresh on each call. The
  // preview is the assistant's reply from group 2, and cases that don't confirm it ignore it.
  std::function<QCoro::Task<Json>(IxaAgentService&, const Json& preview)> press;
  // The server holds the change once.
  std::function<bool(const Json& overviewOfGroup1, const Json& overviewOfGroup2)> heldOnce;
};
// GoogleTest finds this by the argument's type and prints the case's name; without it a failure
// would show the struct as raw bytes.
void PrintTo(const LostChange& c, std::ostream* os) { *os << c.name; }

class LostChangeAnswer : public LostTeamAnswerTest, public ::testing::WithParamInterface<LostChange> {};

// Each case goes through the same path: press with the answer cut, press again if the first was
// not reported as ok, then ask the server. A change wrongly told as unsaved is therefore really
// repeated, and for the cases that count records the copy shows up as 2 instead of 1.
TEST_P(LostChangeAnswer, IsToldAsTheServerHoldsIt) {
  const LostChange& c = GetParam();
  // Made for every case while answers still arrive, so the confirmation has a real preview to
  // point at and all cases start from the same server state.
  const Json preview = QCoro::waitFor(agent().sendTeamMessage(2, true, QStringLiteral("@ixa boleta por S/ 120")))["ixa_reply"];
  // The workspace shows the group's chat before anything in it is pressed.
  QCoro::waitFor(agent().fetchTeamOverview(1));
  loseAnswersTo(QString::fromUtf8(c.actionType), Loss::cut);
  const Json told = QCoro::waitFor(c.press(agent(), preview));
  server.alterReplies({});
  // Plays the user who believes the message and tries again. The alteration is already off, so
  // this second press gets its answer. When the first press was told correctly, nothing is sent
  // here.
  if (!JsonValues::isTrue(told, "ok")) QCoro::waitFor(c.press(agent(), preview));

  // Compared with the exact wording of the offline refusal, because that sentence is what would
  // make a user repeat a change the server already holds.
  EXPECT_NE(JsonValues::text(told, {"message"}), QStringLiteral("Sin conexión: no se guardó el cambio")) << c.name;
  EXPECT_EQ(told.value("ok", Json()), true) << c.name << ": " << told.dump();
  EXPECT_TRUE(c.heldOnce(serverOverview(1), serverOverview(2))) << c.name;
}

// The NewGroup check looks for this name by its text, so the two must be changed together;
// otherwise it would count 0 groups.
IxaAgentService::TeamGroupDesign nightDelivery() {
  IxaAgentService::TeamGroupDesign design;
  design.name = QStringLiteral("Delivery Nocturno");
  design.iconEmoji = QStringLiteral("🛵");
  return design;
}

// The pointer leads into the overview passed in and is good only as long as that object lives, so
// don't call this on a temporary and keep the result. Null means no message has that id.
const Json* messageWithId(const Json& overview, qint64 id) {
  for (const Json& message : overview["messages"])
    if (idOf(message) == id) return &message;
  return nullptr;
}

// The stand-in's first routine, which starts switched off.
qint64 firstRoutineId(const Json& overview) {
  // A missing list counts as an empty one, and both give id 0.
  const Json routines = overview.value("routines", Json::array());
  return routines.empty() ? 0 : idOf(routines.front());
}

// The server saves the permissions and its answer is lost; before the application looks, a teammate
// sets others. What the server holds then is neither this press's values nor the ones before it.
TEST_F(LostTeamAnswerTest, ATeammatesLaterPermissionsAreNotTakenForNotDone) {
  // Lets the application see the group as it stood before the press, so there is an earlier state
  // to tell apart from the teammate's.
  QCoro::waitFor(agent().fetchTeamOverview(1));
  // The server has already saved when this runs; only its reply is swapped for a readable error
  // with status 500. An error answer alone is thus no proof that nothing was saved.
  server.alterReplies([](const FakeRequest& request, FakeReply reply) {
    if (request.actionType() != QStringLiteral("team_save_group_permissions")) return reply;
    return FakeReply::json({{"status", "error"}, {"message", "Error interno al formatear la respuesta"}}, 500);
  });
  bool teammateDone = false;
  // The signal marks the moment the application goes to look at the server's state, so the
  // teammate's write lands after the lost save and before that look.
  const QMetaObject::Connection looking = QObject::connect(&ActingOrderGate::instance(), &ActingOrderGate::checking, [&] {
    // Returns the old flag and sets it in one step: the first signal sees false and writes, later
    // ones see true and leave. The write below waits for its answer, so the flag has to be set
    // before it starts.
    if (std::exchange(teammateDone, true)) return;
    // Must come before the teammate's write, which has the same action type and would otherwise
    // get the 500 as well.
    server.alterReplies({});
    teammateWrites(QStringLiteral("team_save_group_permissions"),
                   {{"group_id", 2}, {"access_mode", "selected"}, {"allowed_user_ids", Json::array({3})}, {"capabilities", Json::object()}});
  });
  const Json told = QCoro::waitFor(agent().saveTeamGroupPermissions(QStringLiteral("selected"), {1}, Json::object(), 2));
  // The handler holds teammateDone by reference, so it must not outlive this test body.
  QObject::disconnect(looking);
  // If the signal never came, no teammate wrote and the expectations below would say nothing about
  // this race.
  ASSERT_TRUE(teammateDone);
  // The server holds user 3, while the press asked for user 1. The application can claim neither
  // success nor failure from that, so it has to say it is uncertain.
  EXPECT_TRUE(JsonValues::isTrue(told, "uncertain")) << told.dump();
  EXPECT_EQ(sent("team_save_group_permissions"), 2);  // the press and the teammate's
}

INSTANTIATE_TEST_SUITE_P(
    Team, LostChangeAnswer,
    ::testing::Values(
        LostChange{"NewGroup", "team_save_group",
                   [](IxaAgentService& a, const Json&) { return a.saveTeamGroup(nightDelivery()); },
                   [](const Json& one, const Json&) {
                     // Exactly one is asked for, so a group that was never created and a group
                     // created twice both fail.
                     return std::count_if(one["groups"].begin(), one["groups"].end(), [](const Json& group) {
                              return JsonValues::text(group, {"name"}) == QStringLiteral("Delivery Nocturno");
                            }) == 1;
                   }},
        LostChange{"Clearing", "team_clear_group_chat",
                   [](IxaAgentService& a, const Json&) { return a.clearTeamGroupChat(false, 1); },
                   [](const Json& one, const Json&) {
                     // Filters by group id because the overview may carry messages of other
                     // groups, which clearing group 1 must leave alone.
                     return std::none_of(one["messages"].begin(), one["messages"].end(),
                                         [](const Json& message) { return idOf(message, "group_id") == 1; });
                   }},
        LostChange{"Reaction", "team_react_message",
                   [](IxaAgentService& a, const Json&) { return a.reactTeamMessage(StandIn::kSampleUid, QStringLiteral("👍"), 1, 1); },
                   [](const Json& one, const Json&) {
                     // Each missing level falls back to an empty object, so a message without
                     // reactions gives false instead of an error, and the null check covers a
                     // message that is gone.
                     const Json* message = messageWithId(one, 1);
                     return message && message->value("payload", Json::object())
                                           .value("reactions", Json::object())
                                           .value("👍", Json::object())
                                           .contains("u1024");
                   }},
        LostChange{"ConfirmedPreview", "team_confirm_preview",
                   [](IxaAgentService& a, const Json& preview) {
                     // Takes the id from the reply fetched before the loss, so a second press
                     // would confirm the same preview and not a new one.
                     return a.confirmTeamVoucherPreview(false, 2, idOf(preview), 0);
                   },
                   [](const Json&, const Json& two) {
                     // Looks through all messages of group 2, since the emitted mark may sit on
                     // any of them. One marked voucher is enough.
                     for (const Json& message : two["messages"]) {
                       const Json voucher = message.value("payload", Json::object()).value("voucher", Json::object());
                       if (JsonValues::isTrue(voucher, "emitted")) return true;
                     }
                     return false;
                   }},
        LostChange{"GroupOpenedToAll", "team_save_group_permissions",
                   [](IxaAgentService& a, const Json&) {
                     // The check for this case reads only access_mode of group 2, not the list of
                     // allowed users.
                     return a.saveTeamGroupPermissions(QStringLiteral("selected"), {1}, Json::object(), 2);
                   },
                   [](const Json& one, const Json&) {
                     // A group 2 missing from the overview gives false, so losing the group can't
                     // pass for having saved its permissions.
                     for (const Json& group : one["groups"])
                       if (idOf(group) == 2) return JsonValues::text(group, {"access_mode"}) == QStringLiteral("selected");
                     return false;
                   }},
        LostChange{"GroupDeleted", "team_delete_group",
                   [](IxaAgentService& a, const Json&) { return a.deleteTeamGroup(false, 3); },
                   [](const Json& one, const Json&) {
                     // Absence alone proves little if group 3 was never there; together with the
                     // "ok" the test expects, it shows the deletion was carried out.
                     return std::none_of(one["groups"].begin(), one["groups"].end(),
                                         [](const Json& group) { return idOf(group) == 3; });
                   }},
        LostChange{"NewRoutine", "team_save_routine",
                   [](IxaAgentService& a, const Json&) {
                     // The draft is given no routine id, so each press asks for a new routine.
                     // That makes a repeated press visible as a second "Cierre nocturno".
                     IxaAgentService::TeamRoutineDraft draft;
                     draft.groupId = 1;
                     draft.title = QStringLiteral("Cierre nocturno");
                     draft.isActive = true;
                     draft.triggerMode = QStringLiteral("time");
                     draft.scheduleFreq = QStringLiteral("daily");
                     draft.scheduleTime = QStringLiteral("21:00");
                     draft.promptCommand = QStringLiteral("@ixa resumen de caja");
                     return a.saveTeamRoutine(draft);
                   },
                   [](const Json& one, const Json&) {
                     return std::count_if(one["routines"].begin(), one["routines"].end(), [](const Json& routine) {
                              return JsonValues::text(routine, {"title"}) == QStringLiteral("Cierre nocturno");
                            }) == 1;
                   }},
        LostChange{"RoutineSwitchedOn", "team_toggle_routine",
                   [](IxaAgentService& a, const Json&) {
                     // Reads the routine's id from the server's overview at the moment of the
                     // press, so the case carries no fixed id.
                     return a.toggleTeamRoutine(firstRoutineId(*QCoro::waitFor(a.fetchTeamOverview(1))), false, true);
                   },
                   [](const Json& one, const Json&) {
                     // The routine starts switched off, so finding it active shows that the toggle
                     // took effect.
                     for (const Json& routine : one["routines"])
                       if (idOf(routine) == firstRoutineId(one)) return JsonValues::isTrue(routine, "is_active");
                     return false;
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The same words went out before, while the group's chat was never shown here; this press meets a
// gateway's 502 and never reaches the server. The earlier copy is no evidence that this one arrived.
struct RepeatedOrder {
  const char* name;
  const char* actionType;
  // Both orders end as the same words in the group's chat, which lets one test count their copies
  // in the same way.
  std::function<QCoro::Task<Json>(IxaAgentService&, const QString& text)> press;
};
void PrintTo(const RepeatedOrder& c, std::ostream* os) { *os << c.name; }

class RepeatedOrderLost : public LostTeamAnswerTest, public ::testing::WithParamInterface<RepeatedOrder> {};

// The first press is answered normally and leaves one copy in the chat. The application is
// deliberately not given an overview in between, so it has no view of the chat from before the
// second press. Finding those words on the server afterwards must not be reported as the second
// press having arrived.
TEST_P(RepeatedOrderLost, AnEarlierCopyIsNotTakenForIt) {
  const RepeatedOrder& c = GetParam();
  const QString text = QStringLiteral("@ixa danos el resumen de caja");
  QCoro::waitFor(c.press(agent(), text));
  // Sets the baseline: without exactly one earlier copy there would be nothing to mistake for the
  // new order.
  ASSERT_EQ(countWith(serverOverview(1)["messages"], "message_text", text), 1);
  // A queued reply stands in place of the server's work, unlike alterReplies, which changes the
  // answer after the work is done. The second press therefore leaves nothing on the server.
  server.queue(kBusiness, QString::fromUtf8(c.actionType), FakeReply::raw("<html>502 Bad Gateway</html>", 502));
  const Json told = QCoro::waitFor(c.press(agent(), text));

  EXPECT_FALSE(JsonValues::text(told, {"message"}).startsWith(QStringLiteral("Sí se guardó"))) << told.dump();
  // Still 1, so the order met by the 502 left no copy and was not quietly sent again either.
  EXPECT_EQ(countWith(serverOverview(1)["messages"], "message_text", text), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Team, RepeatedOrderLost,
    ::testing::Values(RepeatedOrder{"Command", "team_send_message",
                                    [](IxaAgentService& a, const QString& text) { return a.sendTeamMessage(1, true, text); }},
                      RepeatedOrder{"RoutineRun", "team_run_routine_now",
                                    [](IxaAgentService& a, const QString& text) {
                                      return a.runTeamRoutineNow({}, 1, text, 1, QStringLiteral("time"));
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A status change or a deletion of a server record whose answer was lost: the next round looks it
// up instead of sending it again, and says "done" or "not done" only from what the server holds.
class LostQueuedChange : public LostTeamAnswerTest {
 protected:
  // The task and the note are saved while answers arrive, so both have ids given by the server.
  // The overview is then read so that the application knows them before a test loses anything.
  void SetUp() override {
    LostTeamAnswerTest::SetUp();
    taskId = idOf(QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("Revisar vitrina")))["task"]);
    noteId = idOf(QCoro::waitFor(agent().saveTeamMemory(QStringLiteral("Yape hasta S/ 500")))["memory"]);
    QCoro::waitFor(agent().fetchTeamOverview(1));
  }

  // Points into the overview passed in, which must outlive the result. Null means the task is not
  // listed.
  const Json* shownTask(const Json& overview) const {
    for (const Json& task : overview["tasks"])
      if (idOf(task) == taskId) return &task;
    return nullptr;
  }

  // The temporary overview lives until the end of the whole expression, so the pointer is still
  // good while the text is read. The task must exist on the server, as the pointer is not checked.
  std::string serverStatus() { return JsonValues::text(*shownTask(serverOverview(1)), {"status"}).toStdString(); }

  qint64 taskId = 0;
  qint64 noteId = 0;
};

// The press asked for "done", the teammate then set "needs_input". The server's value matches
// neither the press nor the status before it, so the application may not send "done" again over
// the teammate's change, nor claim that its own never arrived.
TEST_F(LostQueuedChange, ATeammatesLaterChangeIsNeitherOverwrittenNorTakenForNotDone) {
  loseAnswersTo(QStringLiteral("team_update_task"), Loss::cut);
  QCoro::waitFor(agent().updateTeamTask(QStringLiteral("done"), taskId));
  server.alterReplies({});
  teammateWrites(QStringLiteral("team_update_task"), {{"task_id", taskId}, {"status", "needs_input"}});

  // The first read gives the lost change its round of looking up, and the second is the one whose
  // marks are checked.
  QCoro::waitFor(agent().fetchTeamOverview(1));
  const Json shown = *QCoro::waitFor(agent().fetchTeamOverview(1));
  EXPECT_EQ(sent("team_update_task"), 2);  // the press and the teammate's, nothing more
  EXPECT_EQ(serverStatus(), "needs_input");
  ASSERT_TRUE(shownTask(shown));
  EXPECT_TRUE(TeamOutbox::markOf(*shownTask(shown)).startsWith(QStringLiteral(" · No sé si llegó"))) << shownTask(shown)->dump();
  EXPECT_FALSE(TeamOutbox::maySendAgain(*shownTask(shown)));

  // Only "Descartar" is offered: sending it again is refused here, letting it go clears the mark.
  QCoro::waitFor(agent().resolveSetAsideTeamWork(QStringLiteral("tasks"), taskId, true));
  EXPECT_EQ(sent("team_update_task"), 2);
  // The last argument chooses between sending again (true) and letting go (false). Letting go
  // drops only the local mark, so no third request goes out and the teammate's status is what
  // remains shown.
  QCoro::waitFor(agent().resolveSetAsideTeamWork(QStringLiteral("tasks"), taskId, false));
  const Json after = *QCoro::waitFor(agent().fetchTeamOverview(1));
  EXPECT_EQ(TeamOutbox::markOf(*shownTask(after)), QString());
  EXPECT_EQ((*shownTask(after))["status"], "needs_input");
  EXPECT_EQ(sent("team_update_task"), 2);
}

// The 500 comes after the server has deleted the note. Since the lookup finds the note gone, the
// deletion counts as done: the outbox empties and no second request is sent.
TEST_F(LostQueuedChange, ADeletionTheServerCarriedOutIsFoundGoneAndNotSentAgain) {
  server.alterReplies([](const FakeRequest& request, FakeReply reply) {
    if (request.actionType() != QStringLiteral("team_delete_memory")) return reply;
    return FakeReply::json({{"status", "error"}, {"message", "Error interno al formatear la respuesta"}}, 500);
  });
  QCoro::waitFor(agent().deleteTeamMemory(noteId));
  server.alterReplies({});
  QCoro::waitFor(agent().fetchTeamOverview(1));
  const Json shown = *QCoro::waitFor(agent().fetchTeamOverview(1));
  EXPECT_EQ(sent("team_delete_memory"), 1);
  EXPECT_TRUE(shown["memories"].empty()) << shown["memories"].dump();
  EXPECT_TRUE(agent().teamOutbox.items().isEmpty());
}

TEST_F(LostQueuedChange, AChangeTheServerProvablyDidNotTakeIsToldNotDoneAndSentOnlyWhenTheUserSaysSo) {
  // The server fails before it acts, and says so in no readable word.
  server.queue(kBusiness, QStringLiteral("team_update_task"), FakeReply::raw("<html>Internal Server Error</html>", 500));
  QCoro::waitFor(agent().updateTeamTask(QStringLiteral("done"), taskId));
  QCoro::waitFor(agent().fetchTeamOverview(1));
  const Json shown = *QCoro::waitFor(agent().fetchTeamOverview(1));
  EXPECT_EQ(sent("team_update_task"), 1);
  // A new task starts as "working", so this shows the failed request changed nothing.
  EXPECT_EQ(serverStatus(), "working");
  ASSERT_TRUE(shownTask(shown));
  EXPECT_TRUE(TeamOutbox::markOf(*shownTask(shown)).startsWith(QStringLiteral(" · No enviado"))) << shownTask(shown)->dump();
  // Here the server still holds the state from before the press, which settles that the change was
  // not taken, so repeating it can overwrite nobody's work. With a teammate's value in place the
  // same question is answered with no.
  EXPECT_TRUE(TeamOutbox::maySendAgain(*shownTask(shown)));

  // Nothing was sent again by the reads above; only this explicit choice raises the count from 1
  // to 2.
  QCoro::waitFor(agent().resolveSetAsideTeamWork(QStringLiteral("tasks"), taskId, true));
  EXPECT_EQ(sent("team_update_task"), 2);
  EXPECT_EQ(serverStatus(), "done");
}

}  // namespace
