// A text whose answer comes after its session ended (signed out, or another account signed in
// meanwhile) is told to the account that gave it, once, in the chat of its next sign-in, whatever
// its words: an order worded as nothing the reader knows may have been carried out. Nobody else
// hears of it.
#include "screen_fixture.h"

#include "support/hang_bound.h"

namespace {

struct EndedSessionCase {
  const char* name;
  const char* text;
  // Another account signs in while the answer is on its way; else the session just ends.
  bool anotherSignsIn;
  // The answer is cut after the server acted.
  bool answerCut;
  // The server charged it as an action.
  bool charged;
  // What Ana reads after her next welcome.
  const char* told;
};
void PrintTo(const EndedSessionCase& c, std::ostream* os) { *os << c.name; }

class OrderOutcomeAfterSessionTest : public ScreenTest, public ::testing::WithParamInterface<EndedSessionCase> {
 protected:
  // The messages a fresh screen shows after its welcome.
  QStringList shownAfterWelcome() {
    startScreen();
    QStringList texts;
    for (const ChatMessage& message : state->messages().mid(1)) texts << message.text;
    state.reset();
    return texts;
  }
};

TEST_P(OrderOutcomeAfterSessionTest, IsToldOnceToItsAccountAtItsNextSignIn) {
  const EndedSessionCase& c = GetParam();
  switchSession(anaAccount());
  backend.on(kAgent, QStringLiteral("agent_chat"), [&](const FakeRequest&) {
    switchSession(c.anotherSignsIn ? std::optional(betoAccount()) : std::nullopt);
    const FakeReply answer = FakeReply::json({{"reply", "Listo, abrí tu caja con S/ 100.00."},
                                              {"cards", Json::array()},
                                              {"credits", {{"remaining", 900}, {"cost", c.charged ? 2 : 1}}}});
    return c.answerCut ? answer.cutOff() : answer;
  });

  QCoro::waitFor(IxaAgentService::instance().query(QString::fromUtf8(c.text), false));

  if (c.anotherSignsIn) {
    EXPECT_TRUE(shownAfterWelcome().isEmpty()) << "told to another account";
  }
  switchSession(anaAccount());
  const QStringList told = shownAfterWelcome();
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told.first().startsWith(QStringLiteral("📌 Tu sesión terminó antes de que te dijera qué pasó con tu mensaje «") +
                                      QString::fromUtf8(c.text) + QStringLiteral("» (05/03/2026 09:07):\n\n")))
      << told.first().toStdString();
  EXPECT_TRUE(told.first().contains(QString::fromUtf8(c.told))) << told.first().toStdString();
  // Told once.
  EXPECT_TRUE(shownAfterWelcome().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, OrderOutcomeAfterSessionTest,
    ::testing::Values(
        EndedSessionCase{"answered_after_sign_out", "Abre la caja con 100", false, false, true,
                         "Listo, abrí tu caja con S/ 100.00."},
        EndedSessionCase{"answered_while_another_signed_in", "Abre la caja con 100", true, false, true,
                         "Listo, abrí tu caja con S/ 100.00."},
        EndedSessionCase{"acted_in_other_words", "Dale nomás con lo de la caja, 100", false, false, true,
                         "Listo, abrí tu caja con S/ 100.00."},
        // Carried out without an action charge: nothing but the words could call it an order.
        EndedSessionCase{"acted_in_other_words_uncharged", "Dale nomás con lo de la caja, 100", false, false, false,
                         "Listo, abrí tu caja con S/ 100.00."},
        EndedSessionCase{"lost_after_sign_out", "Abre la caja con 100", false, true, true,
                         "No sé si tu orden se realizó: su respuesta se perdió y tu sesión terminó"},
        // A question is told too: its words cannot show it was not an order.
        EndedSessionCase{"question_after_sign_out", "¿Cuánto vendí hoy?", false, false, false,
                         "Listo, abrí tu caja con S/ 100.00."}),
    [](const ::testing::TestParamInfo<EndedSessionCase>& info) { return std::string(info.param.name); });

}  // namespace
