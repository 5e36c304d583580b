/*
 * Runs whole questions through the agent against a fake backend and checks what was sent, what
 * came back and what was charged. The usual path is signInAt, then answerChat to set the server's
 * reply, then ask, which returns the finished chat message. After that the tests look at the
 * recorded requests, the credit balance, the stored profile and the agent's history. Agent and
 * profile keep their state from one question to the next, so balances are compared with a value
 * read just before, and the order of the calls matters.
 */
#include "agent_http_fixture.h"
#include "widgets/shell/company_selector_state.h"

namespace {

// Carries no "credits", so a test using it as it stands sees the charge the client works out
// itself; tests about the server's figures add that key. The text has three sentences before its
// bullet, which gives the spoken summary something to leave out.
Json salesReply() {
  return Json::parse(R"json({
    "status": "ok",
    "reply": "Hoy vendiste S/ 1,250.50 en 18 tickets. Vas bien. Sigue así.\n\n• Ventas: S/ 1,250.50",
    "cards": [{"type": "kpi", "title": "Ventas de hoy",
               "items": [{"label": "Ventas", "value": 1250.5, "format": "money"}, {"label": "Tickets", "value": 18}]}],
    "decision": {"situation": "ventas"},
    "extra": true
  })json");
}

const QString kOffline = QStringLiteral(
    "No pude conectarme temporalmente con el servidor para consultar los datos en vivo de **Centro**. "
    "Por favor, verifica tu conexión e inténtalo nuevamente.");

// An answer that arrives after its session ended charges nobody and stores nothing: neither the
// signed-out profile nor that of a user who signed in meanwhile, whether the server sent figures.
TEST_F(AgentHttpTest, AnAnswerForASessionThatEndedChangesNothing) {
  Json withFigures = salesReply();
  withFigures["credits"] = {{"remaining", 12}, {"used_today", 9}};
  for (const bool anotherSignsIn : {false, true}) {
    for (const Json& reply : {salesReply(), withFigures}) {
      SCOPED_TRACE(std::string(anotherSignsIn ? "another user signed in" : "signed out") +
                   (reply.contains("credits") ? ", with figures" : ""));
      signInAt();
      // The passes share one agent, so its state is cleared each time; otherwise the empty history
      // checked below could be spoiled by an earlier pass.
      agent().resetForTests();
      std::optional<QString> storedAfterSwitch;
      UserProfile profileAfterSwitch;
      // The session is switched inside the handler, which places the change after the question was
      // sent and before its answer arrives. The snapshots are taken after the switch because the
      // late answer must leave the new state alone, not bring back the old one.
      backend.on(kAgent, kChat, [&](const FakeRequest&) {
        switchSession(anotherSignsIn ? std::optional(otherUser()) : std::nullopt);
        storedAfterSwitch = store->getString(ProfileService::profileKey());
        profileAfterSwitch = service().profile();
        return FakeReply::json(reply);
      });

      ask(QStringLiteral("¿Cuánto vendí hoy?"));

      // Shows that the handler ran. Without it the snapshots would still be empty and the
      // comparisons would say nothing about a late answer.
      ASSERT_EQ(chatRequests().size(), 1);
      EXPECT_EQ(store->getString(ProfileService::profileKey()), storedAfterSwitch);
      EXPECT_EQ(service().profile().toJson(), profileAfterSwitch.toJson());
      EXPECT_TRUE(agent().history.isEmpty());
    }
  }
}

TEST_F(AgentHttpTest, PostsTheChatRequestWithItsKeysInOrder) {
  signInAt();
  answerChat(salesReply());
  ask(QStringLiteral("¿Cuánto vendí hoy?"));

  ASSERT_EQ(chatRequests().size(), 1);
  const FakeRequest sent = chatRequests().first();
  EXPECT_EQ(sent.method, QByteArray("POST"));
  EXPECT_EQ(sent.query.toString(), QStringLiteral("action=businessagent"));
  EXPECT_EQ(sent.header("Authorization"), "Bearer " + token().toUtf8());
  EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/json"));
  EXPECT_EQ(sent.header("Accept"), QByteArray("application/json"));
  EXPECT_EQ(sent.bodyKeys(), (QStringList{"action_type", "token", "message", "raw_message", "history",
                                          "establishment_id", "context"}));
  const Json body = sent.json();
  EXPECT_EQ(body["action_type"], "agent_chat");
  EXPECT_EQ(body["token"], token().toStdString());
  EXPECT_EQ(body["raw_message"], "¿Cuánto vendí hoy?");
  // The history holds earlier turns only. The question being asked travels in the message, so a
  // first question sends an empty array, not a missing key.
  EXPECT_EQ(body["history"], Json::array());
  EXPECT_EQ(body["establishment_id"], 7);
  EXPECT_EQ(JsonValues::dumpUtf8(body["context"]),
            QByteArray(R"({"scope":"establishment","establishment_id":7,"establishment":"Centro","company_id":9,)"
                       R"("company_name":"Bodega Sol","user_name":"Ana"})"));

  // "message" is the question followed by bracketed instructions for the model, while
  // "raw_message" is the question alone. Only the start, the user's line and the end are pinned,
  // so the instructions between them can change without breaking this test.
  const QString message = JsonValues::toQString(body["message"]);
  EXPECT_TRUE(message.startsWith(QStringLiteral("¿Cuánto vendí hoy?\n[FORMATO OBLIGATORIO: Te llamas IXA (tus siglas "
                                                "significan \"IXA • Intelligent eXecutive Advisor\"")));
  EXPECT_TRUE(message.contains(QStringLiteral(
      "Usuario conectado: Ana en sede Centro (ID 7). PROHIBIDO empezar tu respuesta diciendo \"Hola Ana\" o \"Hola\", "
      "porque ya lo saludaste al abrir la app; ve directo al resultado o inicia solo ocasionalmente con "
      "\"Claro que sí, Ana\" o \"Listo, Ana\" (solo primer nombre, nunca apellidos).")));
  EXPECT_TRUE(message.endsWith(QStringLiteral("con viñetas (• ) sin la palabra turno.]")));
}

// The account dialog states what a question, a chart and an order carried out from the chat are
// charged, and the history files the order the server charged as an action.
TEST_F(AgentHttpTest, TheAccountDialogStatesWhatAQuestionAChartAndAnOrderCost) {
  signInAt();
  answerChat(salesReply());
  // Costs are measured as drops in the balance, not copied from constants, so the dialog's line is
  // held to what is really charged.
  qint64 before = balance();
  ask(QStringLiteral("¿Cuánto vendí hoy?"));
  const qint64 question = before - balance();
  before = balance();
  ask(QStringLiteral("Hazme un gráfico de barras"));
  const qint64 chart = before - balance();
  before = balance();
  // The server reports the order's charge.
  Json carriedOut = salesReply();
  // The balance takes over the server's "remaining". With 50 credits before the order it would
  // become 48, so the order costs 2, and the line reads 1, 1 and 2 credits for question, chart and
  // action.
  carriedOut["credits"] = {{"remaining", before - 2}, {"cost", 2}};
  answerChat(carriedOut);
  ask(QStringLiteral("Abre mi caja con S/ 200.00"));
  const qint64 order = before - balance();
  EXPECT_EQ(CompanySelectorState::tariffLine(),
            QStringLiteral("%1 cr. Pregunta · %2 cr. Gráfico · %3 cr. Acción").arg(question).arg(chart).arg(order));
  // The newest entry comes first, so first() is the order and not one of the two questions before
  // it.
  ASSERT_FALSE(service().profile().creditsHistory.isEmpty());
  EXPECT_EQ(JsonValues::text(service().profile().creditsHistory.first(), {"operation"}), QStringLiteral("action"));
}

// Ids name the messages a press reaches ("Reintentar" under one of them): two made in one
// millisecond are still two.
TEST_F(AgentHttpTest, AnswersOfOneMillisecondHaveIdsOfTheirOwn) {
  signInAt();
  answerChat(salesReply());
  const ChatMessage first = ask(QStringLiteral("¿Cuánto vendí hoy?"));
  const ChatMessage second = ask(QStringLiteral("¿Cuánto vendí ayer?"));
  EXPECT_NE(first.id, second.id);
  // Only a lower bound holds: an id may run ahead of the clock to stay different from the one
  // before it.
  EXPECT_GE(first.id.toLongLong(), clock->nowMs());
}

TEST_F(AgentHttpTest, TurnsAnAnswerIntoAChatMessageAndChargesOnce) {
  signInAt();
  answerChat(salesReply());
  const qint64 before = balance();

  // The second argument marks the question as spoken, and the answer carries that on in isVoice.
  const ChatMessage message = ask(QStringLiteral("¿Cuánto vendí hoy?"), true);

  EXPECT_EQ(message.sender, MessageSender::ixa);
  EXPECT_GE(message.id.toLongLong(), clock->nowMs());
  EXPECT_TRUE(message.isVoice);
  EXPECT_EQ(message.text, JsonValues::toQString(salesReply()["reply"]));
  // The summary keeps the first two sentences and drops "Sigue así." and the bullet. The point in
  // "1,250.50" does not end a sentence.
  EXPECT_EQ(message.spokenText, QStringLiteral("Hoy vendiste S/ 1,250.50 en 18 tickets. Vas bien."));
  ASSERT_EQ(message.cards.size(), 1);
  EXPECT_EQ(message.cards[0].title, QStringLiteral("Ventas de hoy"));
  // The card came with the bare number 1250.5; its "money" format adds the currency, the thousands
  // comma and the second decimal.
  EXPECT_EQ(message.cards[0].items[0].value, QStringLiteral("S/ 1,250.50"));
  EXPECT_EQ(message.decisionMeta->situation, QStringLiteral("ventas"));
  EXPECT_EQ(message.cards[0].decisionMeta->situation, QStringLiteral("ventas"));
  EXPECT_EQ(balance(), before - 1);
  EXPECT_EQ(service().profile().lastCreditLabel, QStringLiteral("Pregunta respondida (-1 cr.)"));
  ASSERT_EQ(agent().history.size(), 2);
  EXPECT_EQ(JsonValues::text(agent().history[0], {"text"}), QStringLiteral("¿Cuánto vendí hoy?"));
  EXPECT_EQ(agent().lastDataCard->id, message.cards[0].id);
  EXPECT_EQ(agent().lastUserMessage, QStringLiteral("¿Cuánto vendí hoy?"));

  ask(QStringLiteral("Hazme un gráfico de barras"));
  // Two below the starting balance because the first question already took one credit. A chart
  // costs the same as a question, and only the label tells them apart.
  EXPECT_EQ(balance(), before - 2);
  EXPECT_EQ(service().profile().lastCreditLabel, QStringLiteral("Gráfico generado (-1 cr.)"));
}

TEST_F(AgentHttpTest, ServerSituationWinsAndTopicHintIsSent) {
  signInAt();
  Json reply = salesReply();
  reply["decision"]["situation"] = "caja";
  answerChat(reply);
  // The question is about stock, but the situation in the server's decision replaces the one
  // worked out from its words.
  EXPECT_EQ(ask(QStringLiteral("¿Qué productos tengo sin stock?")).decisionMeta->situation, QStringLiteral("caja"));
  const QString message = JsonValues::toQString(chatRequests().first().json()["message"]);
  // The hint is settled from the question before anything is sent, so the "caja" that comes back
  // later has no effect on it.
  EXPECT_TRUE(message.endsWith(QStringLiteral(
      " IMPORTANTE: El usuario hizo una pregunta NEGATIVA de inventario (qué NO tiene / productos SIN STOCK o agotados "
      "en este establecimiento). Usa get_low_stock con mode=\"out_of_stock\" y muestra ÚNICAMENTE los productos con "
      "stock 0 en este establecimiento (o confirma si ningún producto está en 0). NO muestres productos que sí tienen "
      "stock positivo.]")));
}

TEST_F(AgentHttpTest, GreetingIsAnsweredLocallyWithNothingSent) {
  signInAt();
  const qint64 before = balance();
  const ChatMessage message = ask(QStringLiteral("¡Hola Ixa!"));
  EXPECT_TRUE(backend.requests().isEmpty());
  EXPECT_EQ(message.text,
            QStringLiteral("¡Hola, **Ana**! Todo excelente por aquí en **Centro**. ¿En qué te puedo ayudar hoy?"));
  EXPECT_EQ(message.spokenText, QStringLiteral("¡Hola Ana! Todo excelente por aquí en Centro. ¿En qué te puedo ayudar hoy?"));
  EXPECT_TRUE(message.cards.isEmpty());
  EXPECT_EQ(message.decisionMeta->situation, QStringLiteral("greeting"));
  EXPECT_EQ(balance(), before);
  // A local greeting is free but still counts as a turn, so later questions send it along as
  // history.
  EXPECT_EQ(agent().history.size(), 2);
  // No agent session is opened for an answer that needs no server.
  EXPECT_TRUE(agent().sessionToken.isEmpty());

  // A courtesy question after the greeting is still answered locally. A real question after "Hola"
  // is not, which is why a server reply is set up only before the next one.
  ask(QStringLiteral("hola, ¿cómo estás?"));
  EXPECT_TRUE(backend.requests().isEmpty());
  answerChat(salesReply());
  ask(QStringLiteral("Hola, ¿cuánto vendí hoy?"));
  EXPECT_EQ(chatRequests().size(), 1);
}

// The topic counts as the question is sent; the question itself joins the frequent ones only once
// the screen has seen what its answer did.
TEST_F(AgentHttpTest, UsageCountsTheTopicOfTheNormalisedText) {
  signInAt();
  answerChat(salesReply());
  const QString normalised = QStringLiteral("cuánto generé en efectivo hoy");
  // The topic is worked out with the agent's own function, so the test follows the normalised
  // wording and does not fix a topic name.
  const QString topic = IxaAgentService::decideSituation(normalised).situation;
  const qint64 before = service().getPriorityScoreForCategory(topic);
  ask(QStringLiteral("cuanto genera este directivo hoy"), true);

  EXPECT_EQ(agent().lastUserMessage, normalised);
  EXPECT_EQ(service().getPriorityScoreForCategory(topic), before + 3 * 14);
  EXPECT_TRUE(service().frequentVoiceQueries().isEmpty());
  EXPECT_EQ(chatRequests().size(), 1);
  // Despite its name, "raw_message" holds the normalised text and not the words as they were
  // heard; it is raw only in lacking the added instructions.
  EXPECT_EQ(JsonValues::text(chatRequests().first().json(), {"raw_message"}), normalised);
}

TEST_F(AgentHttpTest, AQuestionNotRecordedLeavesTheLastMessageAndTheStatisticsAlone) {
  signInAt();
  answerChat(salesReply());
  agent().lastUserMessage = QStringLiteral("antes");
  // Calls query directly to pass false as the third argument, which keeps the question out of the
  // records. The question is still sent and answered as usual.
  QCoro::waitFor(agent().query(QStringLiteral("¿Cuánto vendí hoy?"), true, false));
  EXPECT_EQ(agent().lastUserMessage, QStringLiteral("antes"));
  EXPECT_TRUE(service().frequentVoiceQueries().isEmpty());
  EXPECT_EQ(chatRequests().size(), 1);
}

TEST_F(AgentHttpTest, AnEstablishmentWithoutPlatformIdRefreshesTheProfileFirst) {
  // "Norte" has no platform id in the signed-in profile, and the chat request needs one, so the
  // agent asks for the profile first.
  signInAt(QStringLiteral("Norte"));
  answerChat(salesReply());
  ask(QStringLiteral("¿Cuánto vendí hoy?"));
  QStringList order;
  for (const FakeRequest& request : backend.requests()) {
    // Requests for the credit overview are left out because their place among the others is not
    // what this test is about.
    if (request.actionType() != QStringLiteral("credits_overview")) order.append(request.actionType());
  }
  EXPECT_EQ(order, QStringList({QStringLiteral("me"), kChat}));
  ASSERT_EQ(backend.requestsFor(QStringLiteral("me")).size(), 1);
  EXPECT_EQ(backend.requestsFor(QStringLiteral("me")).first().header("Authorization"), "Bearer " + token().toUtf8());
}

TEST_F(AgentHttpTest, WithoutASessionNothingIsSent) {
  // A good reply is ready, so a question that slipped through would be answered and show up in the
  // checks. The refusal itself is not kept as a turn.
  answerChat(salesReply());
  const ChatMessage message = ask(QStringLiteral("¿Cuánto vendí hoy?"));
  EXPECT_TRUE(backend.requests().isEmpty());
  EXPECT_EQ(message.text, QStringLiteral("Necesito una sesión iniciada para consultar tus datos. Inicia sesión e "
                                         "inténtalo nuevamente."));
  EXPECT_TRUE(message.cards.isEmpty());
  EXPECT_TRUE(agent().history.isEmpty());
}

}  // namespace
