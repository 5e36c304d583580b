// A team order the server carried out but whose answer was lost is neither done a second time
// here nor told as not done: the server's state says what became of it.
#include <functional>

#include "services/session/backend_request.h"
#include "services/team/team_catalogues.h"
#include "stand_in_team_fixture.h"
#include "support/virtual_deadlines.h"

namespace {

using TeamCatalogues::idOf;

enum class Loss { cut, late };

class LostTeamAnswerTest : public OfflineWorkTest {
 protected:
  void SetUp() override {
    OfflineWorkTest::SetUp();
    Deadlines::setInstance(std::make_shared<VirtualDeadlines>(server));
  }

  // The server does the work of `actionType`, then its answer never arrives.
  void loseAnswersTo(const QString& actionType, Loss loss) {
    server.alterReplies([actionType, loss](const FakeRequest& request, FakeReply reply) {
      if (request.actionType() != actionType) return reply;
      return loss == Loss::cut ? reply.cutOff() : reply.stalled();
    });
  }

  // The server's own view of a group, read around the application.
  Json serverOverview(qint64 groupId) {
    return QCoro::waitFor(BackendRequest::post(kBusiness, QStringLiteral("team_overview"), BackendRequest::NameIn::UrlAndBody)
                              .bearer(service().profile().token.value_or(QString()))
                              .field("establishment_id", 1)
                              .field("group_id", groupId)
                              .send())
        .data;
  }

  static qsizetype countWith(const Json& records, const char* key, const QString& value) {
    return std::count_if(records.begin(), records.end(),
                         [&](const Json& record) { return JsonValues::text(record, {key}) == value; });
  }
};

class LostCommandAnswer : public LostTeamAnswerTest, public ::testing::WithParamInterface<Loss> {};

TEST_P(LostCommandAnswer, TheServersAssistantAloneMakesTheTask) {
  loseAnswersTo(QStringLiteral("team_send_message"), GetParam());
  const Json told = QCoro::waitFor(agent().sendTeamMessage(1, true, QStringLiteral("@ixa crea tarea revisar la vitrina")));
  server.alterReplies({});

  EXPECT_EQ(serverOverview(1)["tasks"].size(), 1u);
  EXPECT_EQ(sent("team_send_message"), 1);
  EXPECT_EQ(sent("team_save_task"), 0);
  EXPECT_NE(told.value("ok", Json()), false) << told.dump();
}

INSTANTIATE_TEST_SUITE_P(Team, LostCommandAnswer, ::testing::Values(Loss::cut, Loss::late),
                         [](const auto& info) { return info.param == Loss::cut ? "Cut" : "Late"; });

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
  const char* name;
  const char* actionType;
  std::function<QCoro::Task<Json>(IxaAgentService&, const Json& preview)> press;
  // The server holds the change once.
  std::function<bool(const Json& overviewOfGroup1, const Json& overviewOfGroup2)> heldOnce;
};
void PrintTo(const LostChange& c, std::ostream* os) { *os << c.name; }

class LostChangeAnswer : public LostTeamAnswerTest, public ::testing::WithParamInterface<LostChange> {};

TEST_P(LostChangeAnswer, IsToldAsTheServerHoldsIt) {
  const LostChange& c = GetParam();
  const Json preview = QCoro::waitFor(agent().sendTeamMessage(2, true, QStringLiteral("@ixa boleta por S/ 120")))["ixa_reply"];
  // The workspace shows the group's chat before anything in it is pressed.
  QCoro::waitFor(agent().fetchTeamOverview(1));
  loseAnswersTo(QString::fromUtf8(c.actionType), Loss::cut);
  const Json told = QCoro::waitFor(c.press(agent(), preview));
  server.alterReplies({});
  if (!JsonValues::isTrue(told, "ok")) QCoro::waitFor(c.press(agent(), preview));

  EXPECT_NE(JsonValues::text(told, {"message"}), QStringLiteral("Sin conexión: no se guardó el cambio")) << c.name;
  EXPECT_EQ(told.value("ok", Json()), true) << c.name << ": " << told.dump();
  EXPECT_TRUE(c.heldOnce(serverOverview(1), serverOverview(2))) << c.name;
}

IxaAgentService::TeamGroupDesign nightDelivery() {
  IxaAgentService::TeamGroupDesign design;
  design.name = QStringLiteral("Delivery Nocturno");
  design.iconEmoji = QStringLiteral("🛵");
  return design;
}

const Json* messageWithId(const Json& overview, qint64 id) {
  for (const Json& message : overview["messages"])
    if (idOf(message) == id) return &message;
  return nullptr;
}

// The stand-in's first routine, which starts switched off.
qint64 firstRoutineId(const Json& overview) {
  const Json routines = overview.value("routines", Json::array());
  return routines.empty() ? 0 : idOf(routines.front());
}

INSTANTIATE_TEST_SUITE_P(
    Team, LostChangeAnswer,
    ::testing::Values(
        LostChange{"NewGroup", "team_save_group",
                   [](IxaAgentService& a, const Json&) { return a.saveTeamGroup(nightDelivery()); },
                   [](const Json& one, const Json&) {
                     return std::count_if(one["groups"].begin(), one["groups"].end(), [](const Json& group) {
                              return JsonValues::text(group, {"name"}) == QStringLiteral("Delivery Nocturno");
                            }) == 1;
                   }},
        LostChange{"Clearing", "team_clear_group_chat",
                   [](IxaAgentService& a, const Json&) { return a.clearTeamGroupChat(false, 1); },
                   [](const Json& one, const Json&) {
                     return std::none_of(one["messages"].begin(), one["messages"].end(),
                                         [](const Json& message) { return idOf(message, "group_id") == 1; });
                   }},
        LostChange{"Reaction", "team_react_message",
                   [](IxaAgentService& a, const Json&) { return a.reactTeamMessage(1, QStringLiteral("👍"), 1, 1); },
                   [](const Json& one, const Json&) {
                     const Json* message = messageWithId(one, 1);
                     return message && message->value("payload", Json::object())
                                           .value("reactions", Json::object())
                                           .value("👍", Json::object())
                                           .contains("u1");
                   }},
        LostChange{"ConfirmedPreview", "team_confirm_preview",
                   [](IxaAgentService& a, const Json& preview) {
                     return a.confirmTeamVoucherPreview(false, 2, idOf(preview), 0);
                   },
                   [](const Json&, const Json& two) {
                     for (const Json& message : two["messages"]) {
                       const Json voucher = message.value("payload", Json::object()).value("voucher", Json::object());
                       if (JsonValues::isTrue(voucher, "emitted")) return true;
                     }
                     return false;
                   }},
        LostChange{"GroupOpenedToAll", "team_save_group_permissions",
                   [](IxaAgentService& a, const Json&) {
                     return a.saveTeamGroupPermissions(QStringLiteral("selected"), {1}, Json::object(), 2);
                   },
                   [](const Json& one, const Json&) {
                     for (const Json& group : one["groups"])
                       if (idOf(group) == 2) return JsonValues::text(group, {"access_mode"}) == QStringLiteral("selected");
                     return false;
                   }},
        LostChange{"GroupDeleted", "team_delete_group",
                   [](IxaAgentService& a, const Json&) { return a.deleteTeamGroup(false, 3); },
                   [](const Json& one, const Json&) {
                     return std::none_of(one["groups"].begin(), one["groups"].end(),
                                         [](const Json& group) { return idOf(group) == 3; });
                   }},
        LostChange{"NewRoutine", "team_save_routine",
                   [](IxaAgentService& a, const Json&) {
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
                     return a.toggleTeamRoutine(firstRoutineId(*QCoro::waitFor(a.fetchTeamOverview(1))), false, true);
                   },
                   [](const Json& one, const Json&) {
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
  std::function<QCoro::Task<Json>(IxaAgentService&, const QString& text)> press;
};
void PrintTo(const RepeatedOrder& c, std::ostream* os) { *os << c.name; }

class RepeatedOrderLost : public LostTeamAnswerTest, public ::testing::WithParamInterface<RepeatedOrder> {};

TEST_P(RepeatedOrderLost, AnEarlierCopyIsNotTakenForIt) {
  const RepeatedOrder& c = GetParam();
  const QString text = QStringLiteral("@ixa danos el resumen de caja");
  QCoro::waitFor(c.press(agent(), text));
  ASSERT_EQ(countWith(serverOverview(1)["messages"], "message_text", text), 1);
  server.queue(kBusiness, QString::fromUtf8(c.actionType), FakeReply::raw("<html>502 Bad Gateway</html>", 502));
  const Json told = QCoro::waitFor(c.press(agent(), text));

  EXPECT_FALSE(JsonValues::text(told, {"message"}).startsWith(QStringLiteral("Sí se guardó"))) << told.dump();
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
