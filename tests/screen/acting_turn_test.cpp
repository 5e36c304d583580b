// What a turn that acted leaves behind: its answer stays in the conversation whatever turn came
// after, and it is never offered again as a frequent question, however the order was worded.
#include "screen_fixture.h"

#include "services/speech/voice_recognition_service.h"
#include "support/hang_bound.h"
#include "support/whole_range.h"

#include <functional>
#include <rapidcheck/gtest.h>
#include <rapidcheck/state.h>

namespace {

enum class Answer { plain, chargedAction, preview, receipt, customerVerified, asksCashAmount, noChargeReported };

Json kpiCard(const char* title, Json extra = Json::object()) {
  Json card = {{"type", "kpi"}, {"title", title}, {"items", Json::array({{{"label", "Monto"}, {"value", 50}, {"format", "money"}}})}};
  for (auto& [key, value] : extra.items()) card[key] = value;
  return card;
}

// The back end answers each question as the test decided, by the question as the user asked it.
class ActingTurnTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    backend.on(kAgent, QStringLiteral("agent_chat"), [this](const FakeRequest& request) {
      const QString asked = JsonValues::text(request.json(), {"raw_message"});
      FakeReply reply = FakeReply::json(answerOf(answers.value(asked, Answer::plain)));
      reply.delayMs = delays.value(asked, 0);
      return reply;
    });
  }

  // The server's answer of each kind; every acting one is told by its cards, its text or its charge.
  static Json answerOf(Answer kind) {
    Json reply = chatReply(QStringLiteral("Listo."));
    switch (kind) {
      case Answer::plain:
        reply["credits"] = {{"remaining", 90}, {"cost", 1}};
        break;
      case Answer::chargedAction:
        reply["cards"] = Json::array({kpiCard("Caja abierta")});
        reply["credits"] = {{"remaining", 88}, {"cost", 2}};
        break;
      case Answer::preview:
        reply["cards"] = Json::array({kpiCard("Vista previa", {{"customer_data", {{"status", "preview"}, {"sale_prev_id", 7}}}})});
        break;
      case Answer::receipt:
        reply["cards"] = Json::array({{{"type", "document"}, {"title", "B001-00000231"}, {"total", 50},
                                       {"voucher", {{"document_number", "B001-00000231"}, {"total", 50}}}}});
        break;
      case Answer::customerVerified:
        reply["cards"] = Json::array({kpiCard("Cliente", {{"customer_data", {{"status", "ok"}, {"name", "Ana Soto"}}}})});
        break;
      case Answer::asksCashAmount:
        reply["reply"] = "¿Con qué monto inicial quieres abrir tu caja hoy?";
        break;
      case Answer::noChargeReported:
        reply["credits"] = {{"remaining", 90}};
        break;
    }
    return reply;
  }

  void answer(const QString& question, Answer kind, int delayMs = 0) {
    const QString asked = VoiceRecognitionService::normalizeSpanishSpeech(question);
    answers.insert(asked, kind);
    delays.insert(asked, delayMs);
  }

  QStringList frequentTexts() {
    QStringList texts;
    for (const Json& entry : service().frequentVoiceQueries()) texts << JsonValues::text(entry, {"text"});
    return texts;
  }

  QMap<QString, Answer> answers;
  QMap<QString, int> delays;
};

TEST_F(ActingTurnTest, AnOrdersAnswerStaysWhenALaterQuestionTookTheScreen) {
  startScreen();
  const QString order = QStringLiteral("Abre mi caja con S/ 200.00");
  const QString question = QStringLiteral("¿Cómo van las ventas de hoy?");
  answer(order, Answer::chargedAction, 300);
  answer(question, Answer::plain);
  state->_sendMessage(order);
  state->_sendMessage(question);
  ASSERT_TRUE(waitIdleTurn());
  // The order's answer arrives after the question's.
  ASSERT_TRUE(QTest::qWaitFor([&] { return state->messages().size() == 5; }, kHangBoundMs));
  const ChatMessage& late = state->messages().last();
  EXPECT_EQ(late.sender, MessageSender::ixa);
  ASSERT_FALSE(late.cards.isEmpty());
  EXPECT_TRUE(late.cards.first().title.startsWith(QStringLiteral("Caja abierta")));
  // The screen still shows the question's answer.
  ASSERT_TRUE(state->featuredCard());
  EXPECT_EQ(state->featuredCard()->id, state->messages().at(3).cards.first().id);
}

// Worded as no list of verbs foresees, each of these acted; none may come back as a one-tap chip.
TEST_F(ActingTurnTest, OrdersOfAnyWordingAreNeverKeptAndAPlainQuestionIs) {
  startScreen();
  const std::pair<const char*, Answer> turns[] = {
      {"Oye Ixa, registra un pago de S/ 50 de Ana Soto", Answer::chargedAction},
      {"Quiero registrar un pago de 50 soles", Answer::asksCashAmount},
      {"Ejecutar cuadre y cierre de caja del turno actual", Answer::chargedAction},
      {"Sí, emítelo", Answer::receipt},
      {"Vende 3 cajas de leche a Ana", Answer::preview},
      {"Cobra S/ 50 a Ana Soto", Answer::customerVerified},
      {"¿Cuánto hay en caja ahora?", Answer::plain},
  };
  for (const auto& [text, kind] : turns) {
    answer(QString::fromUtf8(text), kind);
    state->_sendMessage(QString::fromUtf8(text), true);
    ASSERT_TRUE(waitIdleTurn()) << text;
  }
  EXPECT_EQ(frequentTexts(), QStringList{"¿Cuánto hay en caja ahora?"});

  // A question kept once and later answered by an action leaves the list.
  answer(QStringLiteral("¿Cuánto hay en caja ahora?"), Answer::chargedAction);
  state->_sendMessage(QStringLiteral("¿Cuánto hay en caja ahora?"), true);
  ASSERT_TRUE(waitIdleTurn());
  EXPECT_TRUE(frequentTexts().isEmpty());
}

// Only the server's word that a text was a question keeps it: a question's charge and nothing that
// acted. The verb list may refuse a text, never keep one; a failed turn removes nothing.
TEST_F(ActingTurnTest, ATextIsKeptOnlyOnTheServersEvidenceThatItWasAQuestion) {
  startScreen();
  struct Case {
    const char* text;
    Answer answer;
    bool kept;
  };
  const Case cases[] = {
      {"¿Cuánto hay en caja ahora?", Answer::plain, true},
      {"¿Cuánto vendimos ayer?", Answer::noChargeReported, false},
      {"¿Cuánto me debe Ana?", Answer::chargedAction, false},
      {"¿Y la boleta de Luis?", Answer::receipt, false},
      {"Ana Soto me pagó 50 por Yape, anótalo", Answer::plain, true},
      {"Luis Quispe me dio 20 soles, ponlo", Answer::noChargeReported, false},
      {"Rosa Mamani dejó 30 soles a cuenta", Answer::chargedAction, false},
      {"Pásale la venta de ayer a Rosa", Answer::receipt, false},
      {"Abre mi caja con S/ 200.00", Answer::plain, false},
  };
  QStringList expected;
  for (const Case& turn : cases) {
    const QString text = QString::fromUtf8(turn.text);
    answer(text, turn.answer);
    state->_sendMessage(text, true);
    ASSERT_TRUE(waitIdleTurn()) << turn.text;
    if (turn.kept) expected << VoiceRecognitionService::normalizeSpanishSpeech(text);
  }
  QStringList kept = frequentTexts();
  std::sort(kept.begin(), kept.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(kept, expected);

  // A failed turn, unreadable or without an answer, takes no kept question away.
  backend.on(kAgent, QStringLiteral("agent_chat"), FakeReply::raw("Error interno", 500, "text/html"));
  state->_sendMessage(QStringLiteral("¿Cuánto hay en caja ahora?"), true);
  ASSERT_TRUE(waitIdleTurn());
  kept = frequentTexts();
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, expected);
}

// Turns of generated wordings, spoken or typed, each answered plainly or by an action, and taps on
// what the screen offers: after every turn the offered questions hold no text whose last answer
// acted, so a tap never sends an order.
const char* const kOrderWordings[] = {
    "Oye Ixa, registra un pago de S/ %1 de %2", "Quiero registrar un pago de %1 soles de %2",
    "Cobra S/ %1 a %2",                         "Vende %1 cajas de leche a %2",
    "Sí, emítelo para %2",                      "Ejecutar cuadre y cierre de caja con %1 soles",
    "%2 me pagó %1 por Yape, anótalo",           "Haz la boleta de %1 soles a %2",
};
const char* const kQuestionWordings[] = {
    "¿Cuánto le vendí a %2 esta semana?", "¿Cuántas cajas de leche quedan? van %1", "¿Cuánto me debe %2?",
    "¿Cómo van las ventas de hoy?",       "Dame el resumen de caja",
};
const char* const kNames[] = {"Ana Soto", "Luis Quispe", "Rosa Mamani"};
// An answer that reports no charge may have acted as well.
const std::vector<Answer> kActingAnswers = {Answer::chargedAction,    Answer::preview,        Answer::receipt,
                                            Answer::customerVerified, Answer::asksCashAmount, Answer::noChargeReported};

// Whether the server acted the last time it answered each question (as the user asked it).
struct Served {
  std::map<QString, bool> lastActed;

  bool acted(const QString& text) const {
    const auto known = lastActed.find(VoiceRecognitionService::normalizeSpanishSpeech(text));
    return known != lastActed.end() && known->second;
  }
};

struct Model {};

// The screen under test, reached through the fixture.
struct World {
  Served& served;
  std::function<void(const QString&, Answer)> decideAnswer;
  std::function<void(const QString&, bool)> ask;
  std::function<QList<Json>()> offered;
};

using Step = rc::state::Command<Model, World>;

struct Ask : Step {
  bool order = *rc::gen::arbitrary<bool>();
  int wording = *wholeRange(0, 8);
  int amount = *rc::gen::element(20, 50, 120);
  int name = *wholeRange(0, 3);
  bool voice = *rc::gen::arbitrary<bool>();
  Answer acting = *rc::gen::elementOf(kActingAnswers);

  QString text() const {
    const char* pattern = order ? kOrderWordings[wording] : kQuestionWordings[wording % 5];
    return QString::fromUtf8(pattern)
        .replace(QStringLiteral("%1"), QString::number(amount))
        .replace(QStringLiteral("%2"), QString::fromUtf8(kNames[name]));
  }
  void run(const Model&, World& w) const override {
    w.decideAnswer(text(), order ? acting : Answer::plain);
    w.served.lastActed[VoiceRecognitionService::normalizeSpanishSpeech(text())] = order;
    w.ask(text(), voice);
  }
  void show(std::ostream& os) const override { os << (voice ? "say " : "type ") << text().toStdString(); }
};

// A tap on an offered question sends its text as typed.
struct Tap : Step {
  int pick = *wholeRange(0, 12);
  void run(const Model&, World& w) const override {
    const QList<Json> offered = w.offered();
    const QString text = JsonValues::text(offered.at(pick % offered.size()), {"text"});
    RC_ASSERT(!w.served.acted(text));
    w.ask(text, false);
  }
  void show(std::ostream& os) const override { os << "tap offered question " << pick; }
};

}  // namespace

TEST_F(ActingTurnTest, NoOfferedQuestionIsOneWhoseLastTurnActed) {
  startScreen();
  Served served;
  World world{served, [this](const QString& text, Answer kind) { answer(text, kind); },
              [this](const QString& text, bool voice) {
                state->_sendMessage(text, voice);
                RC_ASSERT(waitIdleTurn());
              },
              [this] { return service().topVoiceQuestions(); }};
  EXPECT_TRUE(checkWalks("ActingTurnTest/NoOfferedQuestionIsOneWhoseLastTurnActed", 25, [&] {
    // Each walk starts from no frequent question.
    served.lastActed.clear();
    for (const Json& entry : service().frequentVoiceQueries())
      service().recordAnsweredQuestion(false, JsonValues::text(entry, {"text"}), {}, false);
    const auto steps = *rc::gen::resize(12, rc::state::gen::commands(Model{}, rc::state::gen::execOneOfWithArgs<Ask, Ask, Tap>()));
    for (const auto& step : steps) {
      step->run(Model{}, world);
      for (const Json& entry : service().frequentVoiceQueries()) RC_ASSERT(!served.acted(JsonValues::text(entry, {"text"})));
    }
  }));
}
