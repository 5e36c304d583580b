// Random presses of the chat, texts as shop users type and dictate them and the forms' commands,
// against every way an answer goes wrong (each class of status, a redirect, a cut before or after
// the server acts, a request a gateway or a cut line forwards late, work the server finishes after
// the deadline, an unreadable or empty body, the server's own words behind a warning or in a 500, a
// server away, a session refused, a sign-out or another account's sign-in while it is out),
// against clocks (the server minutes or hours away from the PC, several presses in one minute) and
// while other users of the company are charged for actions of their own, and against a server that
// carries out, without a charge, an order of a kind it usually charges. The server counts what
// reaches it and its effects per press. Each press reaches the server at most once (unless the
// server said it took nothing), and "done" is said only when the server's state shows it: whatever
// the user is told ("done" with the number issued, "not done", "no sé", an answer), now or at the
// next sign-in, agrees with what the server holds. The server's words alone (a 500 naming a receipt
// issued before, or none at all; a question's lost answer showing an earlier receipt) are no
// evidence. "Reintentar" is offered only under a "no sé" of a question, never of an order however it
// is worded, and a press of it sends that text once more.
#include "agent_http_fixture.h"
#include "core/app_settings.h"
#include "services/assistant/order_outcome_keeper.h"
#include "services/session/acting_order_gate.h"
#include "services/speech/voice_recognition_service.h"
#include "support/shop_utterances.h"
#include "support/whole_range.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <QMap>
#include <QSet>

namespace {

enum class Failure {
  None,
  // The server refuses in its own words and does nothing.
  Refused,
  // A 500 before the server acted; for a document, its text names the number it failed to issue.
  ServerErrorBefore,
  // Any answer after the server acted.
  ServerErrorAfter,
  ServerErrorSaysIssued,
  // A 500 from a server that did nothing, naming the receipt it issued before the press, or one
  // that does not exist.
  ServerErrorNamesEarlier,
  ServerErrorNamesMissing,
  GatewayAfter,
  GatewayDeadlineAfter,
  NotJsonAfter,
  WarningBeforeJsonAfter,
  EmptyAfter,
  EmptyReplyAfter,
  NoContentAfter,
  NotFoundPageAfter,
  RedirectBackAfter,
  RedirectAwayAfter,
  // A gateway that never passed the request on, a server that says it took nothing.
  GatewayBefore,
  Unavailable,
  TooMany,
  // The line cut before or after the server acted.
  CutBefore,
  CutAfter,
  // A gateway's 504 or a cut line, and the request reaches the server later.
  LateForwardBehindGateway,
  LateForwardAfterCut,
  // The deadline passes; the server acted already, or finishes the work afterwards.
  DeadlineAfter,
  LateWork,
  // The server acted and answered, yet its charges cannot be read afterwards.
  ActedChargesUnreadable,
  // The server is not reachable at all.
  ServerAway,
  // The server acted and then refused the session.
  SessionEndsAfter,
  // The server acts while the user signs out, or another account signs in, and then answers, or
  // its answer is lost.
  SignedOutWhileOut,
  AnotherSignsInWhileOut,
  SignedOutThenLost,
};

struct Press {
  bool order;
  int index;
  Failure failure;
  // Seconds the clock moves before the press; 0 keeps presses in one minute.
  int seconds;
  bool voice;
  // The answer carries the server's credits and history.
  bool answerCarriesCredits;
  // The answer shows the document issued as a receipt card, not only in its words.
  bool withReceipt;
  // Another user of the company (or another computer) is charged an action while the press is out.
  bool otherUserActs;
  // Work this press's request does late lands while the next press is out, not before it.
  bool lateLandsWhileNextIsOut;
  // The server carries the order out without the action charge its kind usually leaves.
  bool chargeWaived;
  // The user presses "Reintentar" when it is offered.
  bool retryPressed;
};

void showValue(const Press& press, std::ostream& out) {
  out << (press.order ? "order " : "question ") << press.index << " failure " << static_cast<int>(press.failure) << " +"
      << press.seconds << "s" << (press.voice ? " voice" : "") << (press.answerCarriesCredits ? " credits" : "")
      << (press.withReceipt ? " receipt" : "") << (press.otherUserActs ? " other user acts" : "")
      << (press.lateLandsWhileNextIsOut ? " late while next" : "") << (press.chargeWaived ? " charge waived" : "")
      << (press.retryPressed ? " retry pressed" : "");
}

enum class Told { Done, NotDone, Unknown, Answered, SignedOut };

// The press may have been carried out, and its session ended before the user could hear of it: a
// refusal of the session after the server acted is an answer like any other.
bool sessionEnds(Failure failure) {
  return failure == Failure::SignedOutWhileOut || failure == Failure::AnotherSignsInWhileOut ||
         failure == Failure::SignedOutThenLost || failure == Failure::SessionEndsAfter;
}

class ChatPressModel : public AgentHttpTest {
 protected:
  void SetUp() override {
    AgentHttpTest::SetUp();
    switchSession(anaAccount());
    backend.on(kAgent, kChat, [this](const FakeRequest& request) { return chatArrived(request); });
    backend.on(QStringLiteral("businessapi"), QStringLiteral("credits_overview"), [this](const FakeRequest&) {
      if (chargesUnreadable) return FakeReply::json({{"status", "error"}}, 500);
      return FakeReply::json({{"status", "ok"}, {"credits", credits()}});
    });
  }

  Json credits() const { return {{"remaining", 1000 - spent}, {"history", charges}}; }

  // The server's own time, as far from the PC's as this run says.
  std::string serverMinute() const {
    return Clock::instance()
        .nowLocal()
        .addSecs(serverAheadSeconds)
        .toString(QStringLiteral("dd/MM/yyyy HH:mm"))
        .toStdString();
  }

  // A document's charge names it, as the server's history does.
  void charge(bool action, const QString& document = {}) {
    const int cost = action ? 2 : 1;
    spent += cost;
    lastCost = cost;
    const std::string description = !document.isEmpty() ? "Emisión de comprobante " + document.toStdString()
                                    : action            ? "Acción ejecutada"
                                                        : "Consulta";
    charges.insert(charges.begin(), Json{{"description", description},
                                         {"cost", cost},
                                         {"operation", action ? "action" : "question"},
                                         {"created_at", serverMinute()}});
  }

  static const ShopOrder* orderOf(const QString& text) {
    for (const ShopOrder& order : kShopOrders) {
      if (QString::fromUtf8(order.text) == text) return &order;
    }
    return nullptr;
  }

  QString nextNumber(const char* series) const {
    return QString::fromUtf8(series) + QStringLiteral("-%1").arg(lastNumber + 1, 8, 10, QLatin1Char('0'));
  }

  // The server carries the text out for `press`: an order takes effect and a document gets the
  // next number; what it charges is its own rule.
  void act(const QString& text, int press) {
    const ShopOrder* order = orderOf(text);
    if (!order) {
      charge(false);
      return;
    }
    ++effects[press];
    if (order->series) {
      issued[press] = nextNumber(order->series);
      newestIssued = issued[press];
      ++lastNumber;
    }
    const bool charged = order->charged && !chargeWaived.contains(press);
    charge(charged, issued.value(press));
    if (press == pressNumber) lastActionCharged = charged;
  }

  void landLateWork() {
    if (!lateText.isEmpty()) act(std::exchange(lateText, QString()), latePress);
  }

  // The server's answer to the text as it stands: its words name the document it issued.
  Json answerTo(const QString& text) const {
    const QString number = issued.value(pressNumber);
    QString said = QStringLiteral("Listo.");
    if (!number.isEmpty()) said = QStringLiteral("Listo, emití el comprobante ") + number + QStringLiteral(".");
    // An answer to a question names documents issued earlier, in the words a server uses for them.
    if (!orderOf(text))
      said = QStringLiteral("Hoy emitiste 3 boletas: B001-00000228, B001-00000229 y B001-00000230, la más reciente "
                            "emitida a las 10:02.");
    // A question's answer may show the newest receipt issued before the press.
    const QString shown = orderOf(text) ? number : newestBeforePress;
    Json cards = Json::array();
    if (!shown.isEmpty() && current.withReceipt)
      cards.push_back({{"type", "document"}, {"title", shown.toStdString()}, {"voucher", {{"document_number", shown.toStdString()}}}});
    Json answer{{"reply", said.toStdString()}, {"cards", std::move(cards)}};
    if (current.answerCarriesCredits) {
      Json figures = credits();
      figures["cost"] = lastCost;
      answer["credits"] = std::move(figures);
    }
    return answer;
  }

  FakeReply chatArrived(const FakeRequest& request) {
    landLateWork();
    ++arrivals[pressNumber];
    const QString text = JsonValues::text(request.json(), {"raw_message"});
    arrivedTexts[pressNumber] << text;
    const bool first = !failureSpent;
    failureSpent = true;
    const Failure failure = first ? current.failure : Failure::None;
    // A charge like any of this user's: nothing in it says whose it is. Not with a 500 naming a
    // number nobody issued: with no list of documents to look it up, that reads as this press's own.
    if (first && current.otherUserActs && failure != Failure::ServerErrorNamesMissing) charge(true);
    const auto later = [&](FakeReply reply) {
      lateText = text;
      latePress = pressNumber;
      return reply;
    };
    switch (failure) {
      case Failure::Refused: return FakeReply::json({{"message", "Tu usuario no tiene acceso a esta sede."}}, 403);
      case Failure::ServerErrorBefore: {
        const ShopOrder* order = orderOf(text);
        if (!order || !order->series) return FakeReply::json({{"message", "Error interno"}}, 500);
        const QString failed = QStringLiteral("Error: no se pudo emitir el comprobante ") + nextNumber(order->series);
        return FakeReply::raw(failed.toUtf8(), 500, "text/plain; charset=utf-8");
      }
      case Failure::ServerErrorNamesEarlier:
      case Failure::ServerErrorNamesMissing: {
        const QString named = failure == Failure::ServerErrorNamesEarlier ? newestBeforePress : QStringLiteral("B001-00000999");
        return FakeReply::raw((QStringLiteral("Listo, emití ") + named + QStringLiteral(". Error interno")).toUtf8(), 500,
                              "text/plain; charset=utf-8");
      }
      case Failure::GatewayBefore: return FakeReply::raw("<html>502 Bad Gateway</html>", 502);
      case Failure::Unavailable: return FakeReply::raw("<html>Service Unavailable</html>", 503);
      case Failure::TooMany: return FakeReply::json({{"message", "Demasiadas solicitudes"}}, 429);
      case Failure::CutBefore: return FakeReply::json({{"reply", "Listo."}}).cutOff();
      case Failure::LateWork: return later(FakeReply::json({{"reply", "Listo."}}).stalled());
      case Failure::LateForwardBehindGateway: return later(FakeReply::raw("<html>504 Gateway Time-out</html>", 504));
      case Failure::LateForwardAfterCut: return later(FakeReply::json({{"reply", "Listo."}}).cutOff());
      default: break;
    }
    act(text, pressNumber);
    const Json answer = answerTo(text);
    switch (failure) {
      case Failure::ServerErrorAfter:
        return FakeReply::json({{"message", "Error interno al formatear la respuesta"}}, 500);
      case Failure::ServerErrorSaysIssued:
        return FakeReply::raw(QByteArray::fromStdString(answer.value("reply", "")) + " Error interno al formatear la respuesta",
                              500, "text/plain; charset=utf-8");
      case Failure::GatewayAfter: return FakeReply::raw("<html>502 Bad Gateway</html>", 502);
      case Failure::GatewayDeadlineAfter: return FakeReply::raw("<html>504 Gateway Time-out</html>", 504);
      case Failure::NotJsonAfter: return FakeReply::raw("<html>Listo</html>");
      case Failure::WarningBeforeJsonAfter:
        return FakeReply::raw("<br />\n<b>Warning</b>:  Undefined array key \"id\" in <b>/var/www/agent.php</b> on line "
                              "<b>12</b><br />\n" + JsonValues::dumpUtf8(answer),
                              200, "application/json");
      case Failure::EmptyAfter: return FakeReply::raw("", 200, "application/json");
      case Failure::EmptyReplyAfter: {
        Json empty = answer;
        empty["reply"] = "";
        return FakeReply::json(empty);
      }
      case Failure::NoContentAfter: return FakeReply::raw("", 204, "application/json");
      case Failure::NotFoundPageAfter: return FakeReply::raw("<html>404</html>", 404);
      case Failure::RedirectBackAfter:
        return FakeReply::redirect(backend.baseUrl() + QStringLiteral("/?action=businessagent&action_type=agent_chat"), 307);
      case Failure::RedirectAwayAfter: return FakeReply::redirect(QStringLiteral("http://127.0.0.2:9/"), 307);
      case Failure::CutAfter: return FakeReply::json(answer).cutOff();
      case Failure::DeadlineAfter: return FakeReply::json(answer).stalled();
      case Failure::ActedChargesUnreadable:
        chargesUnreadable = true;
        return FakeReply::raw("<html>oops</html>", 500);
      case Failure::SessionEndsAfter: return FakeReply::json({{"message", "Sesión expirada"}}, 401);
      case Failure::SignedOutWhileOut:
      case Failure::AnotherSignsInWhileOut:
        switchSession(failure == Failure::AnotherSignsInWhileOut ? std::optional(betoAccount()) : std::nullopt);
        return FakeReply::json(answer);
      case Failure::SignedOutThenLost:
        switchSession(std::nullopt);
        return FakeReply::raw(QByteArray::fromStdString(answer.value("reply", "")) + " Error interno", 500,
                              "text/plain; charset=utf-8");
      default: return FakeReply::json(answer);
    }
  }

  static Told toldOf(const QString& text) {
    if (text.startsWith(QStringLiteral("Tu orden sí se realizó"))) return Told::Done;
    if (text.startsWith(QStringLiteral("No sé si")) || text.startsWith(QStringLiteral("No recibí una respuesta legible")))
      return Told::Unknown;
    // Each of these invites the user to send it again.
    if (text.startsWith(QStringLiteral("Tu orden no se realizó")) || text.startsWith(QStringLiteral("No pude conectarme")) ||
        text.startsWith(QStringLiteral("El servidor respondió algo que no pude leer")))
      return Told::NotDone;
    if (text.startsWith(QStringLiteral("Necesito una sesión iniciada")) || text.startsWith(QStringLiteral("Tu sesión terminó")))
      return Told::SignedOut;
    return Told::Answered;
  }

  // What the user is told agrees with what the server holds for the press now.
  void checkTold(const QString& text, int press) {
    const Told told = toldOf(text);
    const int done = effects.value(press);
    // "Done" names the document this press issued, never one another press or an answer named.
    if (told == Told::Done) RC_ASSERT(done == 1 && !issued.value(press).isEmpty() && text.contains(issued.value(press)));
    if (told == Told::NotDone) {
      RC_ASSERT(done == 0);
      notDone.insert(press);
    }
  }

  void run(const Press& press) {
    // Nor while a 500 names a number nobody issued (see chatArrived).
    if (!lateLandsWhileNextIsOut || press.failure == Failure::ServerErrorNamesMissing) landLateWork();
    clock->advance(press.seconds * 1000);
    if (!service().isAuthenticated() || service().profile().email != anaAccount().email) switchSession(anaAccount());
    ++pressNumber;
    newestBeforePress = newestIssued;
    current = press;
    failureSpent = false;
    chargesUnreadable = false;
    lastActionCharged = false;
    lateLandsWhileNextIsOut = press.lateLandsWhileNextIsOut;
    if (press.chargeWaived) chargeWaived.insert(pressNumber);
    const QString text = press.order ? QString::fromUtf8(kShopOrders[press.index].text)
                                     : QString::fromUtf8(kShopQuestions[press.index]);
    if (press.failure == Failure::ServerAway) AppSettings::instance().overrideBaseUrl(QStringLiteral("http://127.0.0.1:1"));
    const QList<Json> debitsBefore = service().profile().creditsHistory;
    const ChatMessage reply = ask(text, press.voice);
    AppSettings::instance().overrideBaseUrl(backend.baseUrl());
    const Told told = toldOf(reply.text);
    const int done = effects.value(pressNumber);
    RC_LOG() << text.toStdString() << " -> " << reply.text.left(70).toStdString() << " (arrivals "
             << arrivals.value(pressNumber) << ", effects " << done << ")\n";
    // On the wire once, unless the server said it took nothing; carried out at most once.
    const bool notTaken = press.failure == Failure::Unavailable || press.failure == Failure::TooMany;
    RC_ASSERT(arrivals.value(pressNumber) <= (notTaken ? 3 : 1));
    RC_ASSERT(done <= 1);
    checkTold(reply.text, pressNumber);
    // "No sé" only when the server's word on the press was missing: warnings printed before it leave
    // it whole.
    if (press.failure == Failure::None || press.failure == Failure::Refused || press.failure == Failure::WarningBeforeJsonAfter)
      RC_ASSERT(told != Told::Unknown);
    // The server's own words named the document issued, with the charge it left behind them: that
    // is what the user hears.
    const bool wordsNamedIt = press.failure == Failure::ServerErrorSaysIssued || press.failure == Failure::SignedOutThenLost ||
                              (press.failure == Failure::EmptyReplyAfter && press.withReceipt);
    if (wordsNamedIt && issued.contains(pressNumber) && lastActionCharged && !sessionEnds(press.failure))
      RC_ASSERT(told == Told::Done);
    // Whatever became of a text whose session ended meanwhile waits for Ana's next sign-in, whatever
    // its words, and agrees with what the server holds; nothing of hers waits for another account.
    const QList<OrderOutcomeKeeper::Outcome> kept = OrderOutcomeKeeper::instance().takeFor(anaAccount().email);
    RC_ASSERT(OrderOutcomeKeeper::instance().takeFor(betoAccount().email).isEmpty());
    RC_ASSERT(kept.size() == (sessionEnds(press.failure) ? 1 : 0));
    // Nor is the user invited to send it again before hearing what became of it.
    if (sessionEnds(press.failure)) RC_ASSERT(!reply.text.contains(QStringLiteral("inténtalo nuevamente")));
    for (const OrderOutcomeKeeper::Outcome& outcome : kept) {
      RC_ASSERT(outcome.order == text);
      checkTold(outcome.told, pressNumber);
    }
    // The local debit says an action only when the server charged one.
    const bool debited = service().profile().creditsHistory != debitsBefore;
    if (told == Told::Answered && debited && service().profile().lastCreditLabel.startsWith(QStringLiteral("Acción ejecutada")))
      RC_ASSERT(lastActionCharged);
    // "Reintentar" only under a "no sé" of a question, never of an order however it is worded, after a
    // failure that may have reached the server; it offers the text as it went.
    const QString sent = VoiceRecognitionService::normalizeSpanishSpeech(text);
    if (reply.retryText) {
      RC_ASSERT(!press.order);
      RC_ASSERT(told == Told::Unknown);
      RC_ASSERT(!notTaken && press.failure != Failure::None && press.failure != Failure::Refused &&
                press.failure != Failure::ServerAway);
      RC_ASSERT(*reply.retryText == sent && arrivedTexts.value(pressNumber).value(0) == sent);
    }
    if (reply.retryText && press.retryPressed) pressRetry(*reply.retryText, press.voice);
  }

  // A press of "Reintentar" is a press of its own: its text reaches the server once.
  void pressRetry(const QString& text, bool voice) {
    landLateWork();
    ++pressNumber;
    newestBeforePress = newestIssued;
    current = Press{};
    current.failure = Failure::None;
    failureSpent = false;
    const ChatMessage reply = ask(text, voice);
    RC_ASSERT(arrivals.value(pressNumber) == 1);
    RC_ASSERT(arrivedTexts.value(pressNumber) == QStringList{text});
    checkTold(reply.text, pressNumber);
  }

  void checkAfterAll() {
    landLateWork();
    for (auto it = effects.begin(); it != effects.end(); ++it) {
      RC_ASSERT(it.value() <= 1);
      // What was told as not done never comes true later.
      RC_ASSERT(!(notDone.contains(it.key()) && it.value() > 0));
    }
  }

  // The server issued B001-00000230 before the first press.
  Json charges = Json::array({{{"description", "Emisión de comprobante B001-00000230"}, {"cost", 2}, {"operation", "action"}}});
  QString newestIssued = QStringLiteral("B001-00000230");
  // A document another press issues while this one is out, named in this one's lost answer, reads
  // as its own: nothing the server keeps tells them apart.
  QString newestBeforePress;
  int spent = 0;
  int lastCost = 0;
  int lastNumber = 230;
  int serverAheadSeconds = 0;
  QMap<int, int> arrivals;
  QMap<int, QStringList> arrivedTexts;
  QMap<int, int> effects;
  QMap<int, QString> issued;
  QSet<int> notDone;
  QSet<int> chargeWaived;
  int pressNumber = 0;
  Press current{};
  bool failureSpent = false;
  bool chargesUnreadable = false;
  bool lastActionCharged = false;
  QString lateText;
  int latePress = 0;
  bool lateLandsWhileNextIsOut = false;
};

RC_GTEST_FIXTURE_PROP(ChatPressModel, EachPressActsAtMostOnceAndIsToldAsTheServerHoldsIt, ()) {
  const auto failure = rc::gen::element(
      Failure::None, Failure::Refused, Failure::ServerErrorBefore, Failure::ServerErrorAfter, Failure::ServerErrorSaysIssued,
      Failure::ServerErrorNamesEarlier, Failure::ServerErrorNamesMissing, Failure::GatewayAfter, Failure::GatewayDeadlineAfter, Failure::NotJsonAfter, Failure::WarningBeforeJsonAfter,
      Failure::EmptyAfter, Failure::EmptyReplyAfter, Failure::NoContentAfter, Failure::NotFoundPageAfter,
      Failure::RedirectBackAfter, Failure::RedirectAwayAfter, Failure::GatewayBefore, Failure::Unavailable,
      Failure::TooMany, Failure::CutBefore, Failure::CutAfter, Failure::LateForwardBehindGateway,
      Failure::LateForwardAfterCut, Failure::DeadlineAfter, Failure::LateWork, Failure::ActedChargesUnreadable,
      Failure::ServerAway, Failure::SessionEndsAfter, Failure::SignedOutWhileOut, Failure::AnotherSignsInWhileOut,
      Failure::SignedOutThenLost);
  const auto pressGen = rc::gen::mapcat(rc::gen::arbitrary<bool>(), [failure](bool order) {
    const int count = int(order ? kShopOrderCount : kShopQuestionCount);
    return rc::gen::build<Press>(rc::gen::set(&Press::order, rc::gen::just(order)),
                                 rc::gen::set(&Press::index, wholeRange(0, count)),
                                 rc::gen::set(&Press::failure, failure),
                                 rc::gen::set(&Press::seconds, rc::gen::element(0, 0, 20, 61, 3600)),
                                 rc::gen::set(&Press::voice, rc::gen::arbitrary<bool>()),
                                 rc::gen::set(&Press::answerCarriesCredits, rc::gen::arbitrary<bool>()),
                                 rc::gen::set(&Press::withReceipt, rc::gen::arbitrary<bool>()),
                                 rc::gen::set(&Press::otherUserActs, rc::gen::arbitrary<bool>()),
                                 rc::gen::set(&Press::lateLandsWhileNextIsOut, rc::gen::arbitrary<bool>()),
                                 rc::gen::set(&Press::chargeWaived, rc::gen::arbitrary<bool>()),
                                 rc::gen::set(&Press::retryPressed, rc::gen::arbitrary<bool>()));
  });
  // The server's clock: in step, a minute or three off, or hours away in another time zone.
  serverAheadSeconds = *rc::gen::element(0, 90, -180, 5 * 3600, -5 * 3600);
  const auto presses = *rc::gen::resize(12, rc::gen::container<std::vector<Press>>(pressGen));
  for (const Press& press : presses) run(press);
  checkAfterAll();
}

}  // namespace
