// A queued message or task whose answer was lost and that the server does not show is set aside:
// shown where it was written until the user decides, and resolved as soon as the server's own
// state shows it arrived after all.
#include <QTime>

#include "services/session/backend_request.h"
#include "services/team/team_catalogues.h"
#include "services/team/team_outbox.h"
#include "stand_in_team_fixture.h"

namespace {

using TeamCatalogues::idOf;

class SetAsideTest : public OfflineWorkTest {
 protected:
  // The server's clock is on UTC, five hours after the PC's Lima time.
  void serverOnUtc() {
    server.alterReplies([](const FakeRequest& request, FakeReply reply) {
      if (request.actionType() != QStringLiteral("team_overview")) return reply;
      std::optional<Json> body = JsonValues::parseObject(QString::fromUtf8(reply.body));
      if (!body || !body->contains("messages")) return reply;
      for (Json& message : (*body)["messages"]) {
        const QTime time = QTime::fromString(JsonValues::text(message, {"time"}), QStringLiteral("HH:mm"));
        if (time.isValid()) message["time"] = time.addSecs(5 * 3600).toString(QStringLiteral("HH:mm")).toStdString();
      }
      reply.body = QByteArray::fromStdString(body->dump());
      return reply;
    });
  }

  // A gateway answers 502 for the next `actionType` without handing it on (yet).
  void holdNext(const QString& actionType) {
    server.queue(kBusiness, actionType, FakeReply::raw("<html>502 Bad Gateway</html>", 502));
    heldType = actionType;
  }

  // The gateway hands the held request on to the server.
  void forwardHeld() {
    const FakeRequest held = server.requestsFor(heldType).first();
    BackendRequest request = BackendRequest::post(kBusiness, held.actionType(), BackendRequest::NameIn::UrlAndBody);
    request.bearer(service().profile().token.value_or(QString()));
    const Json body = held.json();
    for (auto it = body.begin(); it != body.end(); ++it)
      if (it.key() != "action_type") request.field(it.key().c_str(), it.value());
    QCoro::waitFor(request.send());
  }

  static QList<Json> withText(const Json& records, const char* key, const QString& value) {
    QList<Json> found;
    for (const Json& record : records)
      if (JsonValues::text(record, {key}) == value) found.append(record);
    return found;
  }

  QString heldType;
};

TEST_F(SetAsideTest, ASetAsideMessageStaysWhereItWasWrittenUntilTheUserDecides) {
  const QString text = QStringLiteral("Ya llegó el pedido");
  serverOnUtc();
  QCoro::waitFor(agent().fetchTeamOverview(1));
  holdNext(QStringLiteral("team_send_message"));
  QCoro::waitFor(agent().sendTeamMessage(1, false, text));
  for (int read = 0; read < 3; ++read) {
    if (read == 2) agent().resetForTests();  // the application closes and starts again
    const Json shown = *QCoro::waitFor(agent().fetchTeamOverview(1));
    ASSERT_EQ(withText(shown["messages"], "message_text", text).size(), 1) << "read " << read;
    const Json& last = shown["messages"].back();
    EXPECT_EQ(JsonValues::text(last, {"message_text"}), text) << "read " << read << ": " << shown["messages"].dump();
    EXPECT_TRUE(TeamOutbox::isSetAside(last)) << last.dump();
    EXPECT_TRUE(TeamOutbox::markOf(last).contains(QStringLiteral("No sé si llegó"))) << last.dump();
  }
  const Json before = *QCoro::waitFor(agent().fetchTeamOverview(1));
  QCoro::waitFor(agent().resolveSetAsideTeamWork(QStringLiteral("messages"), idOf(before["messages"].back()), false));
  EXPECT_TRUE(withText((*QCoro::waitFor(agent().fetchTeamOverview(1)))["messages"], "message_text", text).isEmpty());
  EXPECT_EQ(sent("team_send_message"), 1);
}

}  // namespace
