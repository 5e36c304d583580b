/*
 * Drives the agent's connection check and its sendVoucherEmail call against the fixture's scripted
 * backend, then inspects the recorded requests and, for emails, the returned Json. A JSON object
 * sent with a good status is handed back unchanged. Bad input, a missing session or a failed
 * answer instead gives a locally built result with ok false and a code, and the first two never
 * reach the backend.
 */
#include "agent_http_fixture.h"

namespace {

const QString kVoucher = QStringLiteral("send_voucher_email");

class VoucherEmailTest : public AgentHttpTest {
 protected:
  // Blocks until the coroutine finishes, so tests can use it as a plain call. The default sale id
  // passes validation, which leaves the address as the only thing under test.
  Json send(const QString& email, qint64 saleId = 41) { return QCoro::waitFor(agent().sendVoucherEmail(email, saleId)); }
};

TEST_F(AgentHttpTest, ConnectionCheckPingsWithoutHeadersAndGivesUpQuietly) {
  // The reply stalls, so waitFor returns only if the check ends by itself.
  backend.on(kAgent, QStringLiteral("ping"), FakeReply::raw("pong").stalled());
  QCoro::waitFor(agent().checkConnection());
  ASSERT_EQ(backend.requests().size(), 1);
  const FakeRequest sent = backend.requests().first();
  EXPECT_EQ(sent.method, QByteArray("GET"));
  EXPECT_EQ(sent.query.toString(), QStringLiteral("action=businessagent&action_type=ping"));
  EXPECT_FALSE(sent.hasHeader("Authorization"));
  EXPECT_TRUE(logLines.isEmpty());
}

TEST_F(VoucherEmailTest, PostsTheSaleAndPassesTheServersReplyOn) {
  signInAt();
  backend.on(kAgent, kVoucher, FakeReply::json({{"ok", true}, {"message", "Enviado a rosa@correo.pe"}, {"id", 3}}));
  const Json result = send(QStringLiteral("  rosa@correo.pe "));
  EXPECT_EQ(result, Json({{"ok", true}, {"message", "Enviado a rosa@correo.pe"}, {"id", 3}}));
  ASSERT_EQ(backend.requests().size(), 1);
  const FakeRequest sent = backend.requests().first();
  EXPECT_EQ(sent.query.toString(), QStringLiteral("action=businessagent&action_type=send_voucher_email"));
  EXPECT_EQ(sent.header("Authorization"), "Bearer " + token().toUtf8());
  // Comparing lists fixes the key order as well. The test never passes establishment_id; it comes
  // from the signed-in session.
  EXPECT_EQ(sent.bodyKeys(), (QStringList{"action_type", "token", "sale_id", "email", "establishment_id"}));
  EXPECT_EQ(sent.json()["email"], "rosa@correo.pe");
  EXPECT_EQ(sent.json()["sale_id"], 41);
  EXPECT_EQ(sent.json()["establishment_id"], 7);
}

TEST_F(VoucherEmailTest, RejectsAddressesAndUnsendableSalesWithoutARequest) {
  signInAt();
  // Blank after trimming, one-letter ending, non-ASCII letter, domain without a dot, inner space,
  // and a line break after a part that would be valid alone.
  for (const char* email : {"", "   ", "rosa@correo.p", "roña@correo.pe", "rosa@correo", "rosa correo@x.pe",
                            "rosa@correo.pe\nx.pe"}) {
    const Json result = send(QString::fromUtf8(email));
    EXPECT_EQ(result["code"], "invalid_email") << email;
    EXPECT_EQ(result["ok"], false);
    EXPECT_EQ(result["message"], "Ingresa un correo electrónico válido (ejemplo: cliente@correo.com).");
  }
  // The address is valid here, so the sale id 0 is what gets refused. Comparing the dumped bytes
  // also pins the key order.
  const Json noSale = send(QStringLiteral("rosa@correo.pe"), 0);
  EXPECT_EQ(JsonValues::dumpUtf8(noSale),
            QByteArray(R"({"ok":false,"code":"invalid_sale","message":"Este comprobante no tiene un número de venta )"
                       R"(para enviarlo por correo."})"));
  EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(VoucherEmailTest, WithoutASessionNothingIsSent) {
  const Json result = send(QStringLiteral("rosa@correo.pe"));
  EXPECT_EQ(result["code"], "no_session");
  EXPECT_EQ(result["ok"], false);
  EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(VoucherEmailTest, ServerFailuresBecomeLocalResults) {
  signInAt();
  // The status outranks the body: ok true with a 500 is still uncertain. A 200 also fails when its
  // body is an array or not JSON.
  const struct {
    FakeReply reply;
    const char* code;
    const char* message;
  } cases[] = {
      // Any answer but a "not now" may come after the mail went out: never told as not sent.
      {FakeReply::json({{"ok", true}}, 500), "uncertain", "No sé si se envió el correo"},
      {FakeReply::raw("<html>", 502), "uncertain", "No sé si se envió el correo"},
      {FakeReply::json(Json::array({1})), "uncertain", "No sé si se envió el correo"},
      {FakeReply::raw("no json"), "uncertain", "No sé si se envió el correo"},
      {FakeReply::json({{"ok", true}}).stalled(), "uncertain", "No sé si se envió el correo"},
      {FakeReply::raw("<html>", 503), "http_error", "No se pudo conectar con el servidor de correo (HTTP 503)."},
  };
  for (const auto& c : cases) {
    backend.on(kAgent, kVoucher, c.reply);
    const Json result = send(QStringLiteral("rosa@correo.pe"));
    EXPECT_EQ(result["code"], c.code) << c.message;
    EXPECT_EQ(result["ok"], false);
    EXPECT_TRUE(JsonValues::toQString(result["message"]).startsWith(QString::fromUtf8(c.message))) << c.message;
  }
  // One request per case, so an uncertain send is not repeated, which could mail the voucher
  // twice.
  EXPECT_EQ(backend.requestsFor(kVoucher).size(), 6);
}

}  // namespace
