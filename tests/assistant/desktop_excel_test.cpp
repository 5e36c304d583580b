/*
 * Checks how a question asking for an Excel file on the desktop is recognised, cut down to its
 * data part and turned into an export on the fixture's desktop object. When a data card is held
 * and nothing is left of the question, the card is written at once without a request. Otherwise
 * the question goes to the server first and the card in its answer is exported afterwards.
 * Credits, history and the held card are then followed through failures, a fallback folder and
 * session changes.
 */
#include "agent_http_fixture.h"

#include "core/running_system.h"

namespace {

struct IntentCase {
  const char* question;
  bool intent;
  const char* rest;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the question for a
// failing parameter instead of raw bytes.
void PrintTo(const IntentCase& c, std::ostream* os) { *os << '"' << c.question << '"'; }

class DesktopIntentTest : public ::testing::TestWithParam<IntentCase> {};

TEST_P(DesktopIntentTest, RecognisesTheRequestAndStripsItsClause) {
  const QString question = QString::fromUtf8(GetParam().question);
  // Intent is tested on the cleaned text, while the clause is stripped from the question as typed.
  // The two are independent: "¿Y puedes pasarlo a mi PC?" has no intent, yet still loses "a mi PC"
  // and comes back as "puedes pasarlo".
  EXPECT_EQ(IxaAgentService::_hasDesktopExcelIntent(IxaAgentService::_clean(question)), GetParam().intent) << GetParam().question;
  EXPECT_EQ(IxaAgentService::_stripDesktopExcelClause(question), QString::fromUtf8(GetParam().rest)) << GetParam().question;
}

// The expected rest is lower case and may keep leftovers, such as "ixa" or "deudores en quiero".
// An empty rest means the question named no data of its own.
INSTANTIATE_TEST_SUITE_P(
    Questions, DesktopIntentTest,
    ::testing::Values(IntentCase{"Ventas de hoy y déjalo en mi escritorio en Excel", true, "ventas de hoy"},
                      IntentCase{"Ponlo en mi escritorio", true, ""},
                      IntentCase{"Oye Ixa, ponlo en mi escritorio", true, "ixa"},
                      IntentCase{"Por favor, mándalo a mi computadora", true, "por favor"},
                      IntentCase{"Quiero que esté en Excel en mi escritorio los deudores", true, "los deudores"},
                      IntentCase{"deudores en formato excel a mi pc quiero", true, "deudores en quiero"},
                      IntentCase{"¿Y puedes pasarlo a mi PC?", false, "puedes pasarlo"},
                      IntentCase{"Quiero el Excel", false, "quiero el excel"},
                      IntentCase{"también quiero", false, ""}));

class DesktopExcelTest : public AgentHttpTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because signing in and scripting the chat reply both use what
    // the fixture prepares.
    AgentHttpTest::SetUp();
    signInAt();
    answerChat(Json::parse(R"json({"reply": "Vendiste S/ 20.",
        "cards": [{"type": "kpi", "title": "Ventas de hoy", "items": [{"label": "Ventas", "value": "S/ 20.00"}]}]})json"));
  }

  static inline const QString kExportLabel = QStringLiteral("Acción intermedia: Excel en Escritorio (-1 cr.)");
};

TEST_F(DesktopExcelTest, AnsweredQuestionIsExportedAfterwardsAndChargedTwice) {
  const qint64 before = balance();
  const ChatMessage message = ask(QStringLiteral("Ventas de hoy y déjalo en mi escritorio en Excel"));

  ASSERT_EQ(chatRequests().size(), 1);
  const Json body = chatRequests().first().json();
  // The server gets the stripped question followed by a format block, while raw_message keeps the
  // user's own wording.
  EXPECT_TRUE(JsonValues::toQString(body["message"]).startsWith(QStringLiteral("ventas de hoy\n[FORMATO")));
  EXPECT_EQ(body["raw_message"], "Ventas de hoy y déjalo en mi escritorio en Excel");
  ASSERT_EQ(desktop->exported.size(), 1);
  EXPECT_EQ(desktop->exported[0].title, QStringLiteral("Ventas de hoy"));
  EXPECT_EQ(desktop->establishments, QStringList{QStringLiteral("Centro")});
  EXPECT_EQ(desktop->companies, QStringList{QStringLiteral("Bodega Sol")});
  EXPECT_EQ(message.text, QStringLiteral("Vendiste S/ 20.\n\n🖥️ **Excel en tu Escritorio (-1 cr.)**: También he dejado "
                                         "el archivo **Ventas_Centro.xlsx** directamente en el **Escritorio** de tu PC ") +
                                RunningSystem::name() + u'.');
  EXPECT_EQ(message.spokenText,
            QStringLiteral("Vendiste S/ 20. Además, ya dejé el Excel en el Escritorio de tu computadora."));
  // One credit pays for the answer and one for the export. The export is charged last, so its
  // label is the one left on the profile.
  EXPECT_EQ(balance(), before - 2);
  EXPECT_EQ(service().profile().lastCreditLabel, kExportLabel);
  // The history keeps the answer without the note.
  EXPECT_EQ(JsonValues::text(agent().history.last(), {"text"}), QStringLiteral("Vendiste S/ 20."));
}

TEST_F(DesktopExcelTest, HeldCardIsExportedAtOnceWithoutAsking) {
  // The first answer leaves its card held. Requests are cleared and the balance is read only after
  // it, so the checks below cover the export alone.
  ask(QStringLiteral("¿Cuánto vendí hoy?"));
  backend.clearRequests();
  const qint64 before = balance();

  const ChatMessage message = ask(QStringLiteral("Ponlo en mi escritorio"));

  EXPECT_TRUE(backend.requests().isEmpty());
  EXPECT_EQ(message.text, QStringLiteral(
      "✅ **Excel enviado a tu Escritorio**: He dejado el archivo **Ventas_Centro.xlsx** (**Ventas de hoy**) "
      "directamente en el **Escritorio** de tu PC ") + RunningSystem::name() + QStringLiteral(
      ".\n\n• 📂 **Archivo**: Ventas_Centro.xlsx\n"
      "• 🖥️ **Destino**: Escritorio de tu PC (Centro)\n• ⚡ **Créditos IA**: Acción intermedia (-1 crédito)"));
  EXPECT_EQ(message.spokenText, QStringLiteral(
      "¡Listo! He dejado el archivo Excel de Ventas de hoy directamente en el Escritorio de tu computadora."));
  ASSERT_EQ(message.cards.size(), 1);
  EXPECT_EQ(message.cards[0].title, QStringLiteral("Ventas de hoy"));
  EXPECT_FALSE(message.decisionMeta.has_value());
  EXPECT_EQ(balance(), before - 1);
  // With no server answer to keep, the history stores the whole confirmation here, unlike an
  // export that follows an answer.
  EXPECT_EQ(JsonValues::text(agent().history.last(), {"text"}), message.text);
}

// Nothing is held and the stripped question is empty, so a question about debtors is sent in its
// place, and the card that comes back is exported.
TEST_F(DesktopExcelTest, WithoutAHeldCardTheDebtorsAreAskedAndExported) {
  ask(QStringLiteral("Ponlo en mi escritorio"));
  ASSERT_EQ(chatRequests().size(), 1);
  EXPECT_TRUE(JsonValues::toQString(chatRequests().first().json()["message"]).startsWith(
      QStringLiteral("como van los deudores\n")));
  EXPECT_EQ(desktop->exported.size(), 1);
}

TEST_F(DesktopExcelTest, AFailedExportSaysSoAndChargesNothingForIt) {
  desktop->succeed = false;
  ask(QStringLiteral("¿Cuánto vendí hoy?"));
  // Read after the first question has been charged. The failed export at once then costs nothing,
  // and the later question costs one credit, for its answer only.
  const qint64 before = balance();

  const ChatMessage atOnce = ask(QStringLiteral("Ponlo en mi escritorio"));
  EXPECT_EQ(atOnce.text, QStringLiteral("⚠️ **No pude dejar el Excel en tu Escritorio**: No se pudo guardar en el "
                                        "Escritorio: disco lleno"));
  EXPECT_EQ(balance(), before);

  const ChatMessage afterAnswer = ask(QStringLiteral("Ventas de hoy y déjalo en mi escritorio en Excel"));
  EXPECT_TRUE(afterAnswer.text.endsWith(QStringLiteral(
      "\n\n⚠️ **No pude dejar el Excel en tu Escritorio**: No se pudo guardar en el Escritorio: disco lleno")));
  EXPECT_EQ(balance(), before - 1);
  // The last charge must be the answer's, so the export label must not appear.
  EXPECT_NE(service().profile().lastCreditLabel, kExportLabel);
}

TEST_F(DesktopExcelTest, ConversationCardsNeverReplaceTheHeldDataCard) {
  ask(QStringLiteral("¿Cuánto vendí hoy?"));
  const QString heldId = agent().lastDataCard->id;
  // This reply carries no cards, only a decision. The message still gets a card, with an id
  // starting with conv_, and that one must not become the card a later export would write.
  answerChat({{"reply", "Soy IXA."}, {"decision", {{"situation", "identity"}}}});
  const ChatMessage identity = ask(QStringLiteral("y eso qué es"));
  EXPECT_TRUE(identity.cards[0].id.startsWith(QStringLiteral("conv_")));
  EXPECT_EQ(agent().lastDataCard->id, heldId);
}

TEST_F(DesktopExcelTest, AFileOutsideTheDesktopNamesItsFolder) {
  desktop->fallbackFolder = QStringLiteral("/home/ana/Descargas");
  ask(QStringLiteral("¿Cuánto vendí hoy?"));
  const ChatMessage atOnce = ask(QStringLiteral("Ponlo en mi escritorio"));
  EXPECT_EQ(atOnce.text, QStringLiteral("✅ **Excel guardado en tu PC** (**Ventas de hoy**): No encontré tu Escritorio, así "
                                        "que dejé el archivo **Ventas_Centro.xlsx** en la carpeta **/home/ana/Descargas**."
                                        "\n\n• ⚡ **Créditos IA**: Acción intermedia (-1 crédito)"));
  const ChatMessage afterAnswer = ask(QStringLiteral("Ventas de hoy y déjalo en mi escritorio en Excel"));
  EXPECT_TRUE(afterAnswer.text.endsWith(QStringLiteral("**/home/ana/Descargas**.")));
  // The spoken text must not claim the desktop either, since the file went to the fallback folder.
  EXPECT_FALSE(afterAnswer.spokenText->contains(QStringLiteral("Escritorio de tu computadora")));
}

// A file written for a session that ended while it was out, or while its question was, charges
// nobody: neither the signed-out profile nor a user who signed in meanwhile.
TEST_F(DesktopExcelTest, AnExportForASessionThatEndedChargesNobody) {
  // Four passes: the session ends during the write or during the question, and is followed by a
  // sign-out or by another user.
  for (const bool whileAsking : {false, true}) {
    for (const bool anotherSignsIn : {false, true}) {
      SCOPED_TRACE(std::string(whileAsking ? "while asking" : "while writing") +
                   (anotherSignsIn ? ", another user signed in" : ", signed out"));
      signInAt();
      // Drops what the agent kept from the previous pass, so the card held below comes from this
      // pass's own question.
      agent().resetForTests();
      // Scripts a plain reply again before the first question. The handler set in an asking pass
      // refers to that pass's locals and must not run in the next one.
      answerChat(Json::parse(R"json({"reply": "Vendiste S/ 20.",
          "cards": [{"type": "kpi", "title": "Ventas de hoy", "items": [{"label": "Ventas", "value": 1}]}]})json"));
      ask(QStringLiteral("¿Cuánto vendí hoy?"));
      std::optional<QString> storedAfterSwitch;
      UserProfile profileAfterSwitch;
      // Switches the session, then records the stored and in-memory profiles at once, so any later
      // charge shows up as a difference.
      const auto endSession = [&] {
        switchSession(anotherSignsIn ? std::optional(otherUser()) : std::nullopt);
        storedAfterSwitch = store->getString(ProfileService::profileKey());
        profileAfterSwitch = service().profile();
      };
      if (whileAsking) {
        // The session ends while the request is out, and the answer still arrives afterwards, as a
        // late reply would.
        backend.on(kAgent, kChat, [&](const FakeRequest&) {
          endSession();
          return FakeReply::json({{"reply", "Vendiste S/ 30."}});
        });
        // The callback from the earlier writing passes holds references to locals that no longer
        // exist, so it has to be cleared.
        desktop->whileWriting = nullptr;
      } else {
        desktop->whileWriting = endSession;
      }

      // The exported list keeps growing across passes, so the check compares against the count
      // before this question. A write already under way still yields its file.
      const qsizetype written = desktop->exported.size();
      ask(whileAsking ? QStringLiteral("Y los de ayer, déjalo en mi escritorio en Excel")
                      : QStringLiteral("Ponlo en mi escritorio"));

      // A question whose session ended gets no file either.
      EXPECT_EQ(desktop->exported.size(), written + (whileAsking ? 0 : 1));

      // Both copies are compared, because a charge could reach the stored profile, the one in
      // memory, or both.
      EXPECT_EQ(store->getString(ProfileService::profileKey()), storedAfterSwitch);
      EXPECT_EQ(service().profile().toJson(), profileAfterSwitch.toJson());
    }
  }
}

}  // namespace
