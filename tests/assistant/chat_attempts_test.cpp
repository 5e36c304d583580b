#include "agent_http_fixture.h"
#include "support/hostile_json.h"
#include "services/session/backend_request.h"
#include "support/test_names.h"

namespace {

enum class Answer { ok, warnedOk, serverError, unavailable, tooMany, stall, notJson, nestedTooDeep, badCards, emptyReply };

FakeReply replyFor(Answer answer) {
  switch (answer) {
    case Answer::ok: return FakeReply::json({{"reply", "Listo. Todo bien."}, {"cards", Json::array()}});
    // The server's own answer, with the warnings its PHP printed before it.
    case Answer::warnedOk:
      return FakeReply::raw("<br />\n<b>Warning</b>:  Undefined array key \"id\" in <b>/var/www/agent.php</b> on line "
                            "<b>12</b><br />\n{\"reply\":\"Listo. Todo bien.\",\"cards\":[]}",
                            200, "application/json");
    case Answer::serverError: return FakeReply::json({{"status", "error"}}, 500);
    case Answer::unavailable: return FakeReply::raw("<html>Service Unavailable</html>", 503);
    case Answer::tooMany: return FakeReply::json({{"status", "error"}}, 429);
    case Answer::stall: return FakeReply::json({{"reply", "tarde"}}).stalled();
    case Answer::notJson: return FakeReply::raw("<html>oops</html>");
    case Answer::nestedTooDeep:
      return FakeReply::raw(nestedTooDeep("\"reply\":\"Hola\",", "cards"), 200, "application/json");
    case Answer::badCards: return FakeReply::json({{"reply", "Hola"}, {"cards", "ninguna"}});
    case Answer::emptyReply: return FakeReply::json({{"reply", ""}, {"cards", nullptr}});
  }
  return {};
}

struct Sent {
  const char* scope;
  int establishmentId;
  bool withHistory;
};

struct AttemptCase {
  const char* name;
  const char* establishment;
  QList<Answer> answers;
  QList<Sent> expected;
  bool answered;
  const char* logPrefix;
  // Told as a lost answer: what became of it is not known, and it is not sent again by itself; the
  // question is offered to the user's own press of "Reintentar".
  bool lost;
};
void PrintTo(const AttemptCase& c, std::ostream* os) { *os << c.name; }

class ChatAttemptsTest : public AgentHttpTest, public ::testing::WithParamInterface<AttemptCase> {};

TEST_P(ChatAttemptsTest, RetriesWithTheRightScopeAndHistory) {
  const AttemptCase& c = GetParam();
  signInAt(QString::fromUtf8(c.establishment));
  const qint64 establishmentId = service().profile().company.idForEstablishment(service().profile().currentEstablishment);
  // A conversation in progress whose next question continues it.
  agent().sessionToken = token();
  agent().sessionEstablishmentId = establishmentId;
  agent().sessionEstablishmentName = service().profile().currentEstablishment;
  agent()._appendHistoryTurn(QStringLiteral("ventas de hoy"), QStringLiteral("Vendiste S/ 20."));
  for (Answer answer : c.answers) backend.queue(kAgent, kChat, replyFor(answer));
  const qint64 before = balance();

  const ChatMessage message = ask(QStringLiteral("¿y para la otra semana?"));

  const QList<FakeRequest> sent = chatRequests();
  ASSERT_EQ(sent.size(), c.expected.size()) << c.name;
  for (qsizetype index = 0; index < sent.size(); ++index) {
    const Json body = sent[index].json();
    EXPECT_EQ(body["context"]["scope"], c.expected[index].scope) << c.name << " #" << index;
    EXPECT_EQ(body["establishment_id"], c.expected[index].establishmentId) << c.name << " #" << index;
    EXPECT_EQ(body["context"]["establishment_id"], c.expected[index].establishmentId) << c.name;
    EXPECT_EQ(body["history"].size(), c.expected[index].withHistory ? 2u : 0u) << c.name << " #" << index;
  }
  EXPECT_EQ(message.text == QStringLiteral("Listo. Todo bien."), c.answered) << c.name;
  EXPECT_EQ(message.text.startsWith(QStringLiteral("No sé si se realizó")), c.lost) << c.name;
  EXPECT_EQ(message.retryText, c.lost ? std::optional(QStringLiteral("¿y para la otra semana?")) : std::nullopt) << c.name;
  EXPECT_EQ(balance(), c.answered ? before - 1 : before) << c.name;
  EXPECT_EQ(agent().history.size(), c.answered ? 4 : 2) << c.name;
  if (*c.logPrefix) {
    EXPECT_TRUE(logged(QString::fromUtf8(c.logPrefix))) << c.name << ": " << logLines.join('|').toStdString();
  } else {
    // Only the assistant's own lines: a credits refresh of the sign-in may still be running.
    EXPECT_FALSE(logged(QStringLiteral("[IxaAgentService]"))) << c.name << ": " << logLines.join('|').toStdString();
  }
}

using A = Answer;
const char* const kError = "[IxaAgentService] Error consultando servidor en cuenta real: ";

// A further attempt goes only after one the server provably did not take (it said "not now"):
// after any other failure the question may have been an order, so it is not sent again.
INSTANTIATE_TEST_SUITE_P(
    Failures, ChatAttemptsTest,
    ::testing::Values(
        AttemptCase{"first answers", "Centro", {A::ok}, {{"establishment", 7, true}}, true, "", false},
        AttemptCase{"warnings before the answer", "Centro", {A::warnedOk, A::ok}, {{"establishment", 7, true}}, true, "", false},
        AttemptCase{"503 then ok", "Centro", {A::unavailable, A::ok},
                    {{"establishment", 7, true}, {"establishment", 7, false}}, true, "", false},
        AttemptCase{"429 and 503 then ok", "Centro", {A::tooMany, A::unavailable, A::ok},
                    {{"establishment", 7, true}, {"establishment", 7, false}, {"all", 0, false}}, true, "", false},
        AttemptCase{"503 always", "Centro", {A::unavailable, A::unavailable, A::unavailable},
                    {{"establishment", 7, true}, {"establishment", 7, false}, {"all", 0, false}}, false, "", false},
        AttemptCase{"503 always without establishment id", "Norte", {A::unavailable, A::unavailable, A::ok},
                    {{"all", 0, true}, {"all", 0, false}}, false, "", false},
        AttemptCase{"503 then 500", "Centro", {A::unavailable, A::serverError, A::ok},
                    {{"establishment", 7, true}, {"establishment", 7, false}}, false, kError, true},
        AttemptCase{"500", "Centro", {A::serverError, A::ok}, {{"establishment", 7, true}}, false, kError, true},
        AttemptCase{"stall", "Centro", {A::stall, A::ok}, {{"establishment", 7, true}}, false, kError, true},
        AttemptCase{"not json", "Centro", {A::notJson, A::ok}, {{"establishment", 7, true}}, false, kError, true},
        AttemptCase{"cards nested too deep", "Centro", {A::nestedTooDeep}, {{"establishment", 7, true}}, false, kError, true},
        AttemptCase{"cards not a list", "Centro", {A::badCards}, {{"establishment", 7, true}}, false, kError, true},
        AttemptCase{"empty reply", "Centro", {A::emptyReply, A::ok}, {{"establishment", 7, true}}, false, "", true}),
    [](const ::testing::TestParamInfo<AttemptCase>& info) { return testNameFrom(info.param.name); });

TEST_F(AgentHttpTest, OfflineReplyNamesTheEstablishment) {
  signInAt();
  backend.on(kAgent, kChat, FakeReply::json({{"status", "error"}}, 503));
  const ChatMessage message = ask(QStringLiteral("¿Cuánto vendí hoy?"));
  EXPECT_EQ(message.text, QStringLiteral("No pude conectarme temporalmente con el servidor para consultar los datos en "
                                         "vivo de **Centro**. Por favor, verifica tu conexión e inténtalo nuevamente."));
  EXPECT_EQ(message.spokenText, QStringLiteral("No pude conectarme temporalmente con el servidor para consultar los "
                                               "datos de Centro. Inténtalo nuevamente."));
  EXPECT_TRUE(message.cards.isEmpty());
  EXPECT_FALSE(message.decisionMeta.has_value());
  EXPECT_EQ(message.sender, MessageSender::ixa);
}

// A refusal the server explains is shown in the server's words; the connection worked.
TEST_F(AgentHttpTest, ARefusalWithTheServersOwnWordsShowsThem) {
  signInAt();
  const QString said = QStringLiteral("Tu usuario no tiene acceso a esta sede.");
  backend.on(kAgent, kChat, FakeReply::json({{"status", "error"}, {"message", said.toStdString()}}, 403));
  const ChatMessage message = ask(QStringLiteral("¿Cuánto vendí hoy?"));
  EXPECT_EQ(message.text, said);
  EXPECT_EQ(message.spokenText, said);
  EXPECT_TRUE(service().isAuthenticated());
}

// A reply that arrived but cannot be read may follow a text the server carried out: it is not
// asked again by itself, nor told as a lost connection, nor offered to be sent again.
TEST_F(AgentHttpTest, AnUnreadableReplyIsNotAskedAgain) {
  const QByteArray overCap(BackendRequest::kDefaultMaxReplyBytes + 1, ' ');
  const struct {
    const char* name;
    FakeReply reply;
  } cases[] = {
      {"not json", FakeReply::raw("<html>oops</html>")},
      {"nested too deep", FakeReply::raw(nestedTooDeep("\"reply\":\"Hola\",", "cards"), 200, "application/json")},
      {"over the size cap", FakeReply::raw(overCap, 200, "application/json")},
  };
  signInAt();
  for (const auto& c : cases) {
    backend.clearRequests();
    backend.on(kAgent, kChat, c.reply);
    const qint64 before = balance();
    const ChatMessage message = ask(QStringLiteral("¿Cuánto vendí hoy?"));
    EXPECT_TRUE(message.text.startsWith(QStringLiteral("No sé si se realizó"))) << c.name;
    EXPECT_TRUE(message.cards.isEmpty()) << c.name;
    EXPECT_EQ(balance(), before) << c.name;
    EXPECT_EQ(chatRequests().size(), 1) << c.name;
  }
}

// Orders the order reader takes for questions: once the exchange may have reached the server (a
// gateway's page, a cut, a 500), the server's state cannot show that a chat text was not carried
// out, so nothing sends it again by itself; the user is told what to check if it was an order, and
// only a press of "Reintentar" (offered for what the reader takes for a question) sends it again.
TEST_F(AgentHttpTest, ALostAnswerToAnOrderInOtherWordsIsNotSentAgainAndSaysWhatToCheck) {
  const char* const texts[] = {"saca 10 soles pa' el delivery", "porfa anula la boleta B001-00000231",
                               "véndele 2 leches gloria a maria lopez en efectivo", "habre la caja con 50"};
  const struct {
    const char* name;
    FakeReply reply;
  } failures[] = {
      {"502", FakeReply::raw("<html>502 Bad Gateway</html>", 502)},
      {"504", FakeReply::raw("<html>504 Gateway Time-out</html>", 504)},
      {"cut", FakeReply::json({{"reply", "Listo."}}).cutOff()},
      {"500", FakeReply::json({{"message", "Error interno al formatear la respuesta"}}, 500)},
  };
  signInAt();
  for (const char* text : texts) {
    for (const auto& failure : failures) {
      backend.clearRequests();
      backend.on(kAgent, kChat, failure.reply);
      const ChatMessage told = ask(QString::fromUtf8(text));
      const std::string name = std::string(text) + " / " + failure.name + ": " + told.text.toStdString();
      EXPECT_TRUE(told.text.startsWith(QStringLiteral("No sé si"))) << name;
      EXPECT_TRUE(told.text.contains(QStringLiteral("si era una orden, revisa"), Qt::CaseInsensitive)) << name;
      EXPECT_EQ(chatRequests().size(), 1) << name;
    }
  }
}

TEST_F(AgentHttpTest, AnEmptyReplyKeepsTheServersCreditFiguresWithoutCharging) {
  signInAt();
  answerChat({{"reply", nullptr}, {"credits", {{"remaining", 1700}}}});
  const ChatMessage message = ask(QStringLiteral("¿Cuánto vendí hoy?"));
  EXPECT_TRUE(message.text.startsWith(QStringLiteral("No sé si se realizó")));
  EXPECT_EQ(balance(), 1700);
  EXPECT_NE(service().profile().lastCreditLabel, QStringLiteral("Pregunta respondida (-1 cr.)"));
}

TEST_F(AgentHttpTest, RejectedCardsFallBackToACardFromTheReplyText) {
  signInAt();
  answerChat({{"reply", "Resumen:\n• Ventas: S/ 30"}, {"cards", Json::array({{{"type", "kpi"}, {"items", "x"}}})}});
  const ChatMessage message = ask(QStringLiteral("¿Cuánto vendí hoy?"));
  ASSERT_EQ(message.cards.size(), 1);
  EXPECT_TRUE(message.cards[0].id.startsWith(QStringLiteral("live_")));
  EXPECT_EQ(message.cards[0].title, QStringLiteral("Ventas de Hoy · Centro"));
  EXPECT_TRUE(logged(QStringLiteral("[IxaAgentService] Aviso parseando tarjetas: ")));
}

TEST_F(AgentHttpTest, ReplyTextIsScrubbedAndFilteredBeforeItIsKept) {
  signInAt();
  answerChat(Json::parse(R"json({
    "reply": "Cobros con GPT-4 de hoy:\n• Yape: S/ 30\n• Efectivo: S/ 50",
    "cards": [{"type": "table", "title": "Pagos", "columns": ["method", "amount"],
               "rows": [{"method": "Yape", "amount": 30}, {"method": "Efectivo", "amount": 50}]}]
  })json"));
  const ChatMessage message = ask(QStringLiteral("cobros por yape"));
  EXPECT_EQ(message.text, QStringLiteral("Cobros con Ixa de hoy:\n• Yape: S/ 30"));
  EXPECT_EQ(JsonValues::text(agent().history.last(), {"text"}), message.text);
  EXPECT_EQ(message.cards[0].title, QStringLiteral("Pagos de Yape / Digital (1)"));
  EXPECT_EQ(message.cards[0].tableRows->size(), 1);
}

TEST_F(AgentHttpTest, FreshQuestionsStartANewConversation) {
  signInAt();
  answerChat({{"reply", "Listo. ¿Deseas modificar algún dato?"}});
  ask(QStringLiteral("Prepara una boleta"));
  ask(QStringLiteral("Dame el reporte"));
  // The assistant asked back, so "dame" continues the conversation.
  EXPECT_EQ(chatRequests().last().json()["history"].size(), 2u);

  answerChat({{"reply", "Vendiste S/ 20."}});
  ask(QStringLiteral("Dame el reporte"));
  ask(QStringLiteral("Dame el reporte"));
  EXPECT_EQ(chatRequests().last().json()["history"].size(), 0u);

  // Another establishment clears even a continuation.
  ask(QStringLiteral("y la otra semana"));
  EXPECT_EQ(chatRequests().last().json()["history"].size(), 2u);
  QCoro::waitFor(service().setCompany(shop(), QStringLiteral("Norte")));
  ask(QStringLiteral("y la otra semana"));
  EXPECT_EQ(chatRequests().last().json()["history"].size(), 0u);
  EXPECT_EQ(agent().sessionEstablishmentName, QStringLiteral("Norte"));
  EXPECT_EQ(agent().sessionEstablishmentId, 0);
}

// A refused token is not a lost connection: the session ends at the first refusal, the question is
// not sent again and the user is not sent to check a connection that works.
TEST_F(AgentHttpTest, ARefusedTokenEndsTheSessionInsteadOfRetrying) {
  signInAt();
  backend.on(kAgent, kChat, FakeReply::json({{"status", "error"}, {"message", "Sesión no válida o vencida."}}, 401));

  const ChatMessage message = ask(QStringLiteral("cuánto vendí hoy"));

  EXPECT_EQ(chatRequests().size(), 1);
  EXPECT_FALSE(service().isAuthenticated());
  EXPECT_EQ(service().takeSignedOutNotice(), ProfileService::sessionRefusedMessage());
  EXPECT_FALSE(message.text.contains(QStringLiteral("verifica tu conexión"))) << message.text.toStdString();
}

}  // namespace
