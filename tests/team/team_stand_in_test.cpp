#include "stand_in.h"
#include "team_fixture.h"

namespace {

// The workspace used against the local stand-in, the way a developer runs it without the server.
TEST_F(TeamTest, TheStandInServesTheWorkspace) {
  // Nothing here waits out a deadline: the real ones apply, scaled by IXA_TIMEOUT_SCALE, so a slow
  // build (the sanitizer's) is not taken for a server that did not answer.
  AppSettings::instance().overrideTimeoutScale(std::nullopt);
  const QByteArray key = QByteArrayLiteral("team-tests-key-0123456789abcdefghij");
  AppSettings::instance().overrideSigningKey(key);
  FakeBackend server;
  ASSERT_TRUE(server.start());
  const StandIn standIn(server, {QStringLiteral("ana.rios"), QStringLiteral("pw-team-1"), key});
  AppSettings::instance().overrideBaseUrl(server.baseUrl());
  ASSERT_TRUE(QCoro::waitFor(service().login(QStringLiteral("ana.rios"), QStringLiteral("pw-team-1"))).success);

  const Json overview = *QCoro::waitFor(agent().fetchTeamOverview(2));
  EXPECT_EQ(overview.at("active_group_id"), 2);
  EXPECT_EQ(overview.at("groups").size(), 4u);

  const Json sent = QCoro::waitFor(agent().sendTeamMessage(2, true, QStringLiteral("@ixa hola")));
  EXPECT_EQ(sent.at("status"), "ok");
  EXPECT_EQ(sent.at("ixa_reply").at("action_type"), "help_guide");
  const Json& messages = sent.at("overview").at("messages");
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().at("sender_type"), "ixa");
  // The stand-in reads names and whole amounts as the application does.
  const Json named = QCoro::waitFor(agent().sendTeamMessage(
      2, true, QStringLiteral("@ixa emite boleta para la señora Ana María D'Angelo por S/ 1 250 con DNI 45871236")));
  EXPECT_EQ(named.at("ixa_reply").at("payload").at("voucher").at("customer_name"), "ANA MARÍA D'ANGELO");
  EXPECT_EQ(named.at("ixa_reply").at("payload").at("voucher").at("total"), 1250.0);

  const Json task = QCoro::waitFor(agent().saveTeamTask(QStringLiteral("cashier"), 2, QStringLiteral("Arqueo")));
  EXPECT_EQ(task.at("task").at("assignee_name"), "IXA · Auditor de Turno");
  EXPECT_EQ(agent().teamTasks.value(1).size(), 1);  // mirrored from the reply's overview

  const Json poll = QCoro::waitFor(agent().pollTeamSummary());
  EXPECT_EQ(poll.at("groups_meta").at(1).at("last_sender_type"), "ixa");
  EXPECT_EQ(QCoro::waitFor(agent().deleteTeamMemory(3)).at("ok"), true);
  EXPECT_TRUE(server.requestsFor(QStringLiteral("team_delete_memory")).size() == 1);

  const Json preview = QCoro::waitFor(agent().sendTeamMessage(2, true, QStringLiteral("@ixa boleta por S/ 120")));
  const qint64 previewId = preview.at("ixa_reply").at("payload").at("voucher").at("sale_prev_id").get<qint64>();
  const Json issued = QCoro::waitFor(agent().confirmTeamVoucherPreview(false, 2, 0, previewId));
  EXPECT_EQ(issued.value("emitted", Json()), true);
  EXPECT_EQ(issued.at("overview").at("library_items").at(0).at("type"), "sunat_voucher");
  AppSettings::instance().overrideSigningKey(std::nullopt);
}

}  // namespace
