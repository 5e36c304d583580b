// An order typed, spoken or sent by a form goes to the server once, whatever happens to its
// answer; a lost answer is told from the server's charges read right before it went and again
// after, as it turned out.
#include "agent_http_fixture.h"

namespace {

enum class Loss { gateway, serverError, cut, timeout };

struct LostOrderCase {
  const char* name;
  const char* order;
  Loss loss;
  // The server carried the order out before the answer was lost.
  bool carriedOut;
  // The server's charges can be read afterwards.
  bool chargesReadable;
  const char* toldStart;
};
void PrintTo(const LostOrderCase& c, std::ostream* os) { *os << c.name; }

FakeReply lost(Loss loss) {
  const FakeReply answer = FakeReply::json({{"reply", "Listo, caja abierta."}, {"cards", Json::array()}});
  switch (loss) {
    case Loss::gateway: return FakeReply::raw("<html>502 Bad Gateway</html>", 502);
    case Loss::serverError: return FakeReply::json({{"message", "Error interno al formatear la respuesta"}}, 500);
    case Loss::cut: return answer.cutOff();
    case Loss::timeout: return answer.stalled();
  }
  return answer;
}

class LostOrderTest : public AgentHttpTest, public ::testing::WithParamInterface<LostOrderCase> {};

TEST_P(LostOrderTest, GoesOnceAndTellsWhatTheServerHolds) {
  const LostOrderCase& c = GetParam();
  signInAt();
  int effects = 0;
  // A sale confirmed in the same minute, just before the press.
  Json history = Json::array({{{"description", "Emitir boleta B001-000100"},
                               {"cost", 2},
                               {"operation", "action"},
                               {"created_at", "05/03/2026 09:07"}}});
  backend.on(kAgent, kChat, [&](const FakeRequest&) {
    if (c.carriedOut) {
      ++effects;
      history.insert(history.begin(), Json{{"description", "Acción ejecutada (2 cr.)"},
                                           {"cost", 2},
                                           {"operation", "action"},
                                           {"created_at", "05/03/2026 09:07"}});
    }
    return lost(c.loss);
  });
  backend.on(QStringLiteral("businessapi"), QStringLiteral("credits_overview"), [&](const FakeRequest&) {
    if (!c.chargesReadable) return FakeReply::json({{"status", "error"}}, 500);
    return FakeReply::json({{"status", "ok"}, {"credits", {{"remaining", 1800}, {"history", history}}}});
  });

  const ChatMessage told = ask(QString::fromUtf8(c.order));

  EXPECT_EQ(chatRequests().size(), 1) << c.name;
  EXPECT_LE(effects, 1) << c.name;
  EXPECT_TRUE(told.text.startsWith(QString::fromUtf8(c.toldStart))) << c.name << ": " << told.text.toStdString();
  // Read before it went and, when that could be read, again after.
  EXPECT_EQ(backend.requestsFor(QStringLiteral("credits_overview")).size(), c.chargesReadable ? 2 : 1) << c.name;
}

// A new action charge names no user, computer or order: another user's would read the same.
const char* const kChargedUnknown =
    "No sé si tu orden se realizó: mientras su respuesta se perdía, el servidor registró una acción";
// Only the server's own word, a document its answer showed, proves an order done.
const char* const kDone = "Tu orden sí se realizó";
// Looked up and not found: it may still arrive, or be of a kind that leaves no charge.
const char* const kNotFound = "No sé si tu orden se realizó: su respuesta se perdió y no la encuentro en lo que el servidor";
const char* const kUnread = "No sé si tu orden se realizó: su respuesta se perdió y no pude comprobarlo con el servidor";
const char* const kConfirm =
    "[CONFIRMAR_EMISION_PREVENTA sale_prev_id=232] Confirmo la vista previa: emite ahora una Factura Electrónica para "
    "el cliente Ana Soto por 1 unidad de Arroz con precio unitario S/ 4.50 pagado con EFECTIVO";

INSTANTIATE_TEST_SUITE_P(
    Orders, LostOrderTest,
    ::testing::Values(
        LostOrderCase{"confirm_behind_a_gateway", kConfirm, Loss::gateway, true, true, kChargedUnknown},
        LostOrderCase{"payment_cut", "Registra un pago de S/ 50 de Ana Soto con Efectivo", Loss::cut, true, true, kChargedUnknown},
        LostOrderCase{"cash_opening_late", "Abre mi caja con S/ 200.00", Loss::timeout, true, true, kChargedUnknown},
        // Even from the server itself, no charge says nothing: it may open a cash drawer without one.
        LostOrderCase{"cash_opening_failed_on_the_server", "Abre mi caja con S/ 200.00", Loss::serverError, false, true,
                      kNotFound},
        // A cut line or a gateway's 502 says nothing of the server: the request may still reach it later.
        LostOrderCase{"cash_opening_not_there_yet_behind_a_gateway", "Abre mi caja con S/ 200.00", Loss::gateway, false,
                      true, kNotFound},
        LostOrderCase{"cash_opening_not_there_yet_after_a_cut", "Abre mi caja con S/ 200.00", Loss::cut, false, true,
                      kNotFound},
        LostOrderCase{"sale_behind_a_500", "Emite una boleta por 3 gaseosas", Loss::serverError, true, true, kChargedUnknown},
        // A payment leaves no action charge: none found says nothing of it.
        LostOrderCase{"payment_never_reached", "Registra un pago de S/ 50 de Ana Soto con Efectivo", Loss::gateway, false,
                      true, kNotFound},
        // Past the deadline the server may still be at it: no charge yet says nothing.
        LostOrderCase{"cash_opening_still_running", "Abre mi caja con S/ 200.00", Loss::timeout, false, true, kNotFound},
        LostOrderCase{"closing_charges_unreadable", "Cierra mi caja actual", Loss::cut, true, false, kUnread},
        LostOrderCase{"payment_called_by_name", "Oye Ixa, registra un pago de S/ 50 de Ana Soto", Loss::gateway, true, true, kChargedUnknown},
        LostOrderCase{"sale_in_a_word", "Vende 3 cajas de leche a Ana Soto", Loss::cut, true, true, kChargedUnknown},
        LostOrderCase{"charge_in_a_word", "Cobra S/ 50 a Ana Soto", Loss::timeout, true, true, kChargedUnknown},
        LostOrderCase{"yes_to_a_preview", "Sí, emítelo", Loss::gateway, true, true, kChargedUnknown},
        LostOrderCase{"customer_registration_named_first", "Registra a Ana Soto como cliente, DNI 44556677", Loss::cut,
                      true, true, kChargedUnknown},
        LostOrderCase{"closing_chip", "Ejecutar cuadre y cierre de caja del turno actual", Loss::gateway, true, true, kChargedUnknown},
        LostOrderCase{"restock_chip", "Generar orden de compra y reposición automática para el stock crítico", Loss::cut,
                      true, true, kChargedUnknown}),
    [](const ::testing::TestParamInfo<LostOrderCase>& info) { return std::string(info.param.name); });

// An order whose answer said nothing the chat could use: the document the server's own words still
// name (its cards, its reply or message, a readable text) is evidence of it, and the number is named. A number the user gave, or one named as not issued, proves nothing;
// with none named, a charge of anyone's is no proof and none is made up.
TEST_F(LostOrderTest, AnOrderFoundDoneNamesTheNumberTheServerSaidItIssued) {
  const Json issuedCard = {{"type", "document"},
                           {"title", "F001-00000231"},
                           {"total", 4.5},
                           {"voucher", {{"document_number", "F001-00000231"}, {"total", 4.5}}}};
  const struct {
    const char* name;
    const char* order;
    FakeReply answer;
    const char* starts;
    const char* told;
  } cases[] = {
      {"empty_reply_with_its_receipt", kConfirm,
       FakeReply::json({{"reply", ""}, {"cards", Json::array({issuedCard})}, {"credits", {{"remaining", 1798}, {"cost", 2}}}}),
       kDone, "el servidor emitió el comprobante F001-00000231"},
      {"server_error_with_its_receipt", kConfirm,
       FakeReply::json({{"message", "Error interno al formatear la respuesta"}, {"cards", Json::array({issuedCard})}}, 500),
       kDone, "el servidor emitió el comprobante F001-00000231"},
      {"server_error_saying_it_in_text", "Emite una boleta por 3 gaseosas",
       FakeReply::raw("Listo, emití B001-00000231", 500, "text/plain; charset=utf-8"), kDone,
       "el servidor emitió el comprobante B001-00000231"},
      {"server_error_saying_it_in_its_message", "emíteme una boleta por 3 gaseosas",
       FakeReply::json({{"message", "Comprobante B001-00000231 emitido con éxito. Error interno al formatear la respuesta"}}, 500),
       kDone, "el servidor emitió el comprobante B001-00000231"},
      {"server_error_naming_a_number_it_did_not_issue", "Emite una boleta por 3 gaseosas",
       FakeReply::raw("Error: no se pudo emitir B001-00000231, la serie está duplicada", 500, "text/plain"),
       kChargedUnknown, "el comprobante"},
      {"server_error_repeating_the_users_number", "anúlame la boleta B001-120",
       FakeReply::raw("Listo, emití la nota de crédito para B001-00000120.", 500, "text/plain"),
       kChargedUnknown, "el comprobante"},
      {"server_error_naming_an_earlier_document", "Emite una boleta por 3 gaseosas",
       FakeReply::raw("Tu boleta anterior B001-00000230 fue emitida a las 10:02. Error interno", 500, "text/plain"),
       kChargedUnknown, "el comprobante"},
      {"gateway", kConfirm, FakeReply::raw("<html>502 Bad Gateway</html>", 502), kChargedUnknown, "el comprobante"},
  };
  signInAt();
  Json history;
  for (const auto& c : cases) {
    // Each case is a server of its own: the same number is new to each.
    agent().resetForTests();
    history = Json::array();
    backend.on(kAgent, kChat, [&](const FakeRequest&) {
      history.push_back(Json{{"description", "Emisión de comprobante"}, {"cost", 2}, {"operation", "action"},
                             {"created_at", "05/03/2026 09:07"}});
      return c.answer;
    });
    backend.on(QStringLiteral("businessapi"), QStringLiteral("credits_overview"), [&](const FakeRequest&) {
      return FakeReply::json({{"status", "ok"}, {"credits", {{"remaining", 1800}, {"history", history}}}});
    });

    const ChatMessage told = ask(QString::fromUtf8(c.order));

    EXPECT_TRUE(told.text.startsWith(QString::fromUtf8(c.starts))) << c.name << ": " << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(QString::fromUtf8(c.told))) << c.name << ": " << told.text.toStdString();
  }
}

// The warnings a server prints before its JSON are not its answer: what follows them is, and the
// order's answer is told as the server gave it, with the document it shows.
TEST_F(LostOrderTest, AnAnswerBehindTheServersWarningsIsToldAsItCame) {
  const Json issuedCard = {{"type", "document"},
                           {"title", "F001-00000231"},
                           {"total", 4.5},
                           {"voucher", {{"document_number", "F001-00000231"}, {"total", 4.5}}}};
  const QByteArray warnings = "<br />\n<b>Warning</b>:  Undefined array key \"id\" in <b>/var/www/agent.php</b> on line "
                              "<b>12</b><br />\n<br />\n<b>Deprecated</b>:  strftime() is deprecated in "
                              "<b>/var/www/agent.php</b> on line <b>40</b><br />\n";
  const struct {
    const char* name;
    const char* order;
    Json answer;
    const char* told;
    bool showsTheReceipt;
  } cases[] = {
      {"receipt", kConfirm, {{"reply", "Listo, emití la factura."}, {"cards", Json::array({issuedCard})}},
       "Listo, emití la factura.", true},
      {"reply", "Emite una boleta por 3 gaseosas",
       {{"reply", "Listo, Ana: emití la boleta B001-00000231 por S/ 7.50."}, {"cards", Json::array()}},
       "Listo, Ana: emití la boleta B001-00000231 por S/ 7.50.", false},
  };
  signInAt();
  for (const auto& c : cases) {
    backend.clearRequests();
    backend.on(kAgent, kChat, FakeReply::raw(warnings + JsonValues::dumpUtf8(c.answer), 200, "application/json"));

    const ChatMessage told = ask(QString::fromUtf8(c.order));

    EXPECT_EQ(told.text, QString::fromUtf8(c.told)) << c.name;
    EXPECT_EQ(!told.cards.isEmpty() && told.cards.first().voucherData.has_value(), c.showsTheReceipt) << c.name;
    EXPECT_EQ(chatRequests().size(), 1) << c.name;
  }
}

// The server's words count only with its state behind them: a number newer than any known before
// the press (seen in an answer, or in the charges read before it went) and a new action charge.
// A 500 naming the receipt issued before the press, or one that does not exist, or a question's
// lost answer showing an earlier receipt, is "no sé".
TEST_F(LostOrderTest, TheServersWordsCountOnlyWithItsStateBehindThem) {
  const Json earlierCard = {{"type", "document"},
                            {"title", "B001-00000232"},
                            {"voucher", {{"document_number", "B001-00000232"}, {"total", 1.0}}}};
  const struct {
    const char* name;
    const char* text;
    FakeReply answer;
    // Another user of the company is charged an action meanwhile.
    bool otherUserActs;
  } cases[] = {
      {"names_the_receipt_issued_before", "Emite una boleta por 3 gaseosas",
       FakeReply::raw("Listo, emití B001-00000232", 500, "text/plain; charset=utf-8"), false},
      {"names_the_receipt_issued_before_while_another_user_acts", "Emite una boleta por 3 gaseosas",
       FakeReply::raw("Listo, emití B001-00000232", 500, "text/plain; charset=utf-8"), true},
      {"names_a_receipt_that_does_not_exist", "Emite una boleta por 3 gaseosas",
       FakeReply::raw("Listo, emití B001-00000999", 500, "text/plain; charset=utf-8"), false},
      {"a_question_shows_the_last_receipt", "¿cuál fue la última boleta?",
       FakeReply::json({{"message", "Error interno"}, {"cards", Json::array({earlierCard})}}, 500), true},
  };
  signInAt();
  Json history;
  for (const auto& c : cases) {
    agent().resetForTests();
    history = Json::array();
    // The press before: B001-00000232 issued and shown.
    backend.on(kAgent, kChat, [&](const FakeRequest&) {
      history.push_back(Json{{"description", "Emisión de comprobante"}, {"cost", 2}, {"operation", "action"}});
      return FakeReply::json({{"reply", "Listo, emití B001-00000232 por S/ 1.00."},
                              {"cards", Json::array({earlierCard})},
                              {"credits", {{"remaining", 1798}, {"cost", 2}}}});
    });
    backend.on(QStringLiteral("businessapi"), QStringLiteral("credits_overview"), [&](const FakeRequest&) {
      return FakeReply::json({{"status", "ok"}, {"credits", {{"remaining", 1800}, {"history", history}}}});
    });
    ask(QStringLiteral("Emite una boleta por 1 pan"));
    // The server does nothing with this one.
    backend.on(kAgent, kChat, [&](const FakeRequest&) {
      if (c.otherUserActs)
        history.push_back(Json{{"description", "Apertura de caja"}, {"cost", 2}, {"operation", "action"}});
      return c.answer;
    });
    backend.clearRequests();

    const ChatMessage told = ask(QString::fromUtf8(c.text));

    EXPECT_TRUE(told.text.startsWith(QStringLiteral("No sé si"))) << c.name << ": " << told.text.toStdString();
    EXPECT_EQ(chatRequests().size(), 1) << c.name;
  }
}

TEST_F(LostOrderTest, AnOrderAnsweredByTheServerIsUsedAsAnyAnswer) {
  signInAt();
  answerChat({{"reply", "Listo, caja abierta con S/ 200.00."}, {"cards", Json::array()}});

  const ChatMessage told = ask(QStringLiteral("Abre mi caja con S/ 200.00"));

  EXPECT_EQ(chatRequests().size(), 1);
  EXPECT_EQ(told.text, QStringLiteral("Listo, caja abierta con S/ 200.00."));
  // Only the read before it went.
  EXPECT_EQ(backend.requestsFor(QStringLiteral("credits_overview")).size(), 1);
}

}  // namespace

namespace {

// What is debited follows what the server reports, not how the text was worded.
TEST_F(AgentHttpTest, TheLocalDebitFollowsWhatTheServerReports) {
  const struct {
    const char* text;
    Json credits;
    const char* label;
  } cases[] = {
      {"cierra caja", nullptr, "Pregunta respondida (-1 cr.)"},
      {"Vende mas el pan o la leche", nullptr, "Pregunta respondida (-1 cr.)"},
      {"Cobra S/ 50 a Ana Soto", Json{{"remaining", 900}}, "Pregunta respondida (-1 cr.)"},
      {"ábreme la caja con 100", Json{{"remaining", 800}, {"cost", 2}}, "Acción ejecutada (-2 cr.)"},
  };
  signInAt();
  for (const auto& c : cases) {
    Json reply{{"reply", "Tu caja tiene S/ 200.00."}, {"cards", Json::array()}};
    if (!c.credits.is_null()) reply["credits"] = c.credits;
    answerChat(reply);
    ask(QString::fromUtf8(c.text));
    EXPECT_EQ(service().profile().lastCreditLabel, QString::fromUtf8(c.label)) << c.text;
  }
}

}  // namespace
