/*
 * Checks how the assistant's conversation history is bounded, stored and cleared. Turns go in
 * through addTurns or _appendHistoryTurn on agent(), and textAt reads them back from
 * IxaAgentService::instance(), so the checks rest on both being the same object. One turn fills
 * two neighbouring entries, the question and then its answer.
 */
#include "assistant_fixture.h"

namespace {

using HistoryTest = AssistantTest;

QString textAt(int index) { return JsonValues::text(IxaAgentService::instance().history.at(index), {"text"}); }

// Eight turns make sixteen entries, q0 to a7. The oldest two, q0 and a0, are dropped, which leaves
// q1 at index 0 and a7 at index 13.
TEST_F(HistoryTest, EightTurnsKeepTheLastFourteenEntriesInPairs) {
  addTurns(8);
  const auto& history = agent().history;
  ASSERT_EQ(history.size(), 14);
  EXPECT_EQ(textAt(0), QStringLiteral("q1"));
  EXPECT_EQ(textAt(13), QStringLiteral("a7"));
  // Entries must leave two at a time: dropping a single one would put an answer at index 0 and
  // swap the roles of even and odd places.
  for (int index = 0; index < history.size(); ++index) {
    EXPECT_EQ(JsonValues::text(history[index], {"role"}),
              index % 2 == 0 ? QStringLiteral("user") : QStringLiteral("assistant"));
  }
  EXPECT_EQ(JsonValues::dumpUtf8(history[0]), QByteArray(R"({"role":"user","text":"q1"})"));
}

TEST_F(HistoryTest, EntriesAreStoredUntrimmed) {
  agent()._appendHistoryTurn(QStringLiteral("  ventas  "), QStringLiteral("\nok "));
  EXPECT_EQ(textAt(0), QStringLiteral("  ventas  "));
  EXPECT_EQ(textAt(1), QStringLiteral("\nok "));
}

// A reply of megabytes is sent back with each of the next seven questions: the history keeps what a
// reply shows at first, never half a surrogate pair; a short answer stays whole.
TEST_F(HistoryTest, ALongAnswerIsKeptAsFarAsItFirstShows) {
  // The repeated piece is ten UTF-16 units long with the emoji's surrogate pair at offsets 7 and
  // 8, so a cut after 8, 18 or 28 units would split a pair.
  const QString longAnswer = QStringLiteral("Ventas 🌿 ").repeated(200000);
  agent()._appendHistoryTurn(QStringLiteral("ventas"), longAnswer);
  const QString kept = textAt(1);
  // The length is checked as a range because the cut may step back to spare a pair.
  EXPECT_GT(kept.size(), 3000);
  EXPECT_LE(kept.size(), IxaAgentService::kHistoryAnswerLength);
  EXPECT_TRUE(longAnswer.startsWith(kept));
  EXPECT_FALSE(kept.back().isHighSurrogate());
  EXPECT_EQ(textAt(0), QStringLiteral("ventas"));
}

TEST_F(HistoryTest, ClearHistoryRestoresTheSeededTeamChatAndKeepsTheSession) {
  auto& service = agent();
  addTurns(2);
  service.lastDataCard = InsightCardModel{QStringLiteral("[#abcde]"), QStringLiteral("Ventas"), {}, CardType::metric};
  service.sessionToken = QStringLiteral("tok");
  service.sessionEstablishmentId = 7;
  service.sessionEstablishmentName = QStringLiteral("Sede Norte");
  service.lastUserMessage = QStringLiteral("ventas de hoy");
  // The extra message makes the team chat differ from its seed, so finding the two seeded ones
  // afterwards shows it was rebuilt, not just emptied or left alone.
  service.localTeamMessages.append(Json{{"id", 3}});

  service.clearHistory();

  EXPECT_TRUE(service.history.isEmpty());
  EXPECT_FALSE(service.lastDataCard.has_value());
  ASSERT_EQ(service.localTeamMessages.size(), 2);
  EXPECT_EQ(JsonValues::dumpUtf8(service.localTeamMessages[0]),
            QByteArray(R"({"id":1,"group_id":1,"sender_type":"user","sender_name":"Zoila Saavedra",)"
                       R"("sender_role":"Cajera Principal","agent_persona":"chief",)"
                       R"("message_text":"Equipo, ya abrí el turno de la mañana en caja principal.",)"
                       R"("mentions_ixa":false,"action_type":"team_chat","credits_used":0,"time":"08:35"})"));
  EXPECT_EQ(JsonValues::text(service.localTeamMessages[1], {"message_text"}),
            QStringLiteral("¡Buenos días equipo! 🌿 Aquí pueden conversar gratis entre todos los usuarios del "
                           "sistema (0 créditos) o llamarme con **@ixa** para consultas (**1 crédito**) y acciones "
                           "como duplicar facturas o procesar compras (**2 créditos**)."));
  EXPECT_EQ(JsonValues::text(service.localTeamMessages[1], {"time"}), QStringLiteral("08:36"));
  EXPECT_EQ(service.sessionToken, QStringLiteral("tok"));
  EXPECT_EQ(service.sessionEstablishmentId, 7);
  EXPECT_EQ(service.sessionEstablishmentName, QStringLiteral("Sede Norte"));
  EXPECT_EQ(service.lastUserMessage, QStringLiteral("ventas de hoy"));
}

}  // namespace
