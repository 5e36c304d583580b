// Random presses of the chat, texts as shop users type and dictate them and the forms' commands,
// against every way an answer goes wrong (each class of status, a cut before or after the server
// acts, work the server finishes after the deadline, an unreadable or empty body, a server away,
// a session refused, a sign-out or another account's sign-in while it is out), against clocks
// (the server hours away from the PC, several presses in one minute) and while other users of the
// company are charged for actions of their own. The server counts its effects per press: at most
// one each, and whatever the user is told of a press ("done", "not done", "no sé", an answer), now
// or at the next sign-in, agrees with what the server holds.
#include "agent_http_fixture.h"
#include "core/app_settings.h"
#include "services/assistant/order_outcome_keeper.h"
#include "services/session/acting_order_gate.h"
#include "support/shop_utterances.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <QMap>
#include <QSet>

namespace {

enum class Failure {
  None,
  // Any answer after the server acted.
  ServerErrorAfter,
  GatewayAfter,
  GatewayDeadlineAfter,
  NotJsonAfter,
  WarningBeforeJsonAfter,
  EmptyAfter,
  NotFoundPageAfter,
  // A gateway that never passed the request on, a server that says it took nothing.
  GatewayBefore,
  Unavailable,
  TooMany,
  // The line cut before or after the server acted.
  CutBefore,
  CutAfter,
  // The deadline passes; the server acted already, or finishes the work afterwards.
  DeadlineAfter,
  LateWork,
  // The server acted and answered, yet its charges cannot be read afterwards.
  ActedChargesUnreadable,
  // The server is not reachable at all.
  ServerAway,
  // The server acted and then refused the session.
  SessionEndsAfter,
  // The server acts while the user signs out, or another account signs in, and then answers.
  SignedOutWhileOut,
  AnotherSignsInWhileOut,
};

struct Press {
  bool order;
  int index;
  Failure failure;
  // Seconds the clock moves before the press; 0 keeps presses in one minute.
  int seconds;
  // The answer carries the server's credits and history.
  bool answerCarriesCredits;
  // Another user of the company (or another computer) is charged an action while the press is out.
  bool otherUserActs;
};

void showValue(const Press& press, std::ostream& out) {
  out << (press.order ? "order " : "question ") << press.index << " failure " << static_cast<int>(press.failure) << " +"
      << press.seconds << "s" << (press.answerCarriesCredits ? " credits" : "")
      << (press.otherUserActs ? " other user acts" : "");
}

enum class Told { Done, NotDone, Unknown, Answered, SignedOut };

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

  // The server's own time: five hours ahead of the PC's.
  std::string serverMinute() const {
    return Clock::instance().nowLocal().addSecs(5 * 3600).toString(QStringLiteral("dd/MM/yyyy HH:mm")).toStdString();
  }

  void charge(bool action) {
    const int cost = action ? 2 : 1;
    spent += cost;
    lastCost = cost;
    charges.insert(charges.begin(), Json{{"description", action ? "Acción ejecutada" : "Consulta"},
                                         {"cost", cost},
                                         {"operation", action ? "action" : "question"},
                                         {"created_at", serverMinute()}});
  }

  // The server carries the text out: an order takes effect; what it charges is its own rule.
  void act(const QString& text) {
    const auto order = orders.find(text);
    if (order == orders.end()) {
      charge(false);
      return;
    }
    ++effects[pressNumber];
    charge(order.value());
    lastActionCharged = order.value();
  }

  FakeReply chatArrived(const FakeRequest& request) {
    const QString text = JsonValues::text(request.json(), {"raw_message"});
    const bool first = !failureSpent;
    failureSpent = true;
    const Failure failure = first ? current.failure : Failure::None;
    // A charge like any of this user's: nothing in it says whose it is.
    if (first && current.otherUserActs) charge(true);
    Json answer{{"reply", "Listo."}, {"cards", Json::array()}};
    const auto acted = [&] {
      act(text);
      if (!current.answerCarriesCredits) return;
      Json figures = credits();
      figures["cost"] = lastCost;
      answer["credits"] = std::move(figures);
    };
    switch (failure) {
      case Failure::GatewayBefore: return FakeReply::raw("<html>502 Bad Gateway</html>", 502);
      case Failure::Unavailable: return FakeReply::raw("<html>Service Unavailable</html>", 503);
      case Failure::TooMany: return FakeReply::json({{"message", "Demasiadas solicitudes"}}, 429);
      case Failure::CutBefore: return FakeReply::json(answer).cutOff();
      case Failure::LateWork:
        lateText = text;
        return FakeReply::json(answer).stalled();
      default: break;
    }
    acted();
    switch (failure) {
      case Failure::ServerErrorAfter:
        return FakeReply::json({{"message", "Error interno al formatear la respuesta"}}, 500);
      case Failure::GatewayAfter: return FakeReply::raw("<html>502 Bad Gateway</html>", 502);
      case Failure::GatewayDeadlineAfter: return FakeReply::raw("<html>504 Gateway Time-out</html>", 504);
      case Failure::NotJsonAfter: return FakeReply::raw("<html>Listo</html>");
      case Failure::WarningBeforeJsonAfter:
        return FakeReply::raw("<br />\n<b>Warning</b>: Undefined index: id<br />\n" + QByteArray::fromStdString(answer.dump()), 200,
                              "application/json");
      case Failure::EmptyAfter: return FakeReply::raw("", 200, "application/json");
      case Failure::NotFoundPageAfter: return FakeReply::raw("<html>404</html>", 404);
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
      default: return FakeReply::json(answer);
    }
  }

  static Told toldOf(const ChatMessage& message) {
    const QString text = message.text;
    if (text.startsWith(QStringLiteral("Tu orden sí se realizó"))) return Told::Done;
    if (text.startsWith(QStringLiteral("No sé si")) || text.startsWith(QStringLiteral("No recibí una respuesta legible")))
      return Told::Unknown;
    // Each of these invites the user to send it again.
    if (text.startsWith(QStringLiteral("Tu orden no se realizó")) || text.startsWith(QStringLiteral("No pude conectarme")) ||
        text.startsWith(QStringLiteral("El servidor respondió algo que no pude leer")))
      return Told::NotDone;
    if (text.startsWith(QStringLiteral("Necesito una sesión iniciada"))) return Told::SignedOut;
    return Told::Answered;
  }

  void run(const Press& press) {
    // Work the server finished after the last press's deadline lands before this one; it is
    // still the last press's effect.
    if (!lateText.isEmpty()) act(std::exchange(lateText, QString()));
    clock->advance(press.seconds * 1000);
    if (!service().isAuthenticated() || service().profile().email != anaAccount().email) switchSession(anaAccount());
    ++pressNumber;
    current = press;
    failureSpent = false;
    chargesUnreadable = false;
    lastActionCharged = false;
    const QString text = press.order ? QString::fromUtf8(kShopOrders[press.index].text)
                                     : QString::fromUtf8(kShopQuestions[press.index]);
    if (press.failure == Failure::ServerAway) AppSettings::instance().overrideBaseUrl(QStringLiteral("http://127.0.0.1:1"));
    const ChatMessage reply = ask(text);
    AppSettings::instance().overrideBaseUrl(backend.baseUrl());
    const Told told = toldOf(reply);
    const int done = effects.value(pressNumber);
    RC_LOG() << text.toStdString() << " -> " << reply.text.left(60).toStdString() << " (effects " << done << ")\n";
    RC_ASSERT(done <= 1);
    if (told == Told::Done) RC_ASSERT(done == 1);
    if (told == Told::NotDone) {
      RC_ASSERT(done == 0);
      notDone.insert(pressNumber);
    }
    // Whatever became of an order whose session ended meanwhile waits for Ana's next sign-in, and
    // agrees with what the server holds; nothing of hers waits for another account.
    const bool ended = press.failure == Failure::SignedOutWhileOut || press.failure == Failure::AnotherSignsInWhileOut;
    const bool acted = ActingOrderGate::isActingChatOrder(text) || (press.answerCarriesCredits && lastActionCharged);
    const QList<OrderOutcomeKeeper::Outcome> kept = OrderOutcomeKeeper::instance().takeFor(anaAccount().email);
    RC_ASSERT(OrderOutcomeKeeper::instance().takeFor(betoAccount().email).isEmpty());
    RC_ASSERT(kept.size() == (ended && acted ? 1 : 0));
    for (const OrderOutcomeKeeper::Outcome& outcome : kept) {
      RC_ASSERT(outcome.order == text);
      ChatMessage toldLater;
      toldLater.text = outcome.told;
      if (toldOf(toldLater) == Told::Done) RC_ASSERT(done == 1);
      if (toldOf(toldLater) == Told::NotDone) RC_ASSERT(done == 0);
    }
    // The local debit says an action only when the server charged one.
    if (told == Told::Answered && service().profile().lastCreditLabel.startsWith(QStringLiteral("Acción ejecutada")))
      RC_ASSERT(lastActionCharged);
  }

  void checkAfterAll() {
    if (!lateText.isEmpty()) act(std::exchange(lateText, QString()));
    for (auto it = effects.begin(); it != effects.end(); ++it) {
      RC_ASSERT(it.value() <= 1);
      // What was told as not done never comes true later.
      RC_ASSERT(!(notDone.contains(it.key()) && it.value() > 0));
    }
  }

  QMap<QString, bool> orders = [] {
    QMap<QString, bool> byText;
    for (const ShopOrder& order : kShopOrders) byText.insert(QString::fromUtf8(order.text), order.charged);
    return byText;
  }();
  Json charges = Json::array();
  int spent = 0;
  int lastCost = 0;
  QMap<int, int> effects;
  QSet<int> notDone;
  int pressNumber = 0;
  Press current{};
  bool failureSpent = false;
  bool chargesUnreadable = false;
  bool lastActionCharged = false;
  QString lateText;
};

RC_GTEST_FIXTURE_PROP(ChatPressModel, EachPressActsAtMostOnceAndIsToldAsTheServerHoldsIt, ()) {
  const auto failure = rc::gen::element(
      Failure::None, Failure::ServerErrorAfter, Failure::GatewayAfter, Failure::GatewayDeadlineAfter, Failure::NotJsonAfter,
      Failure::WarningBeforeJsonAfter, Failure::EmptyAfter, Failure::NotFoundPageAfter, Failure::GatewayBefore,
      Failure::Unavailable, Failure::TooMany, Failure::CutBefore, Failure::CutAfter, Failure::DeadlineAfter,
      Failure::LateWork, Failure::ActedChargesUnreadable, Failure::ServerAway, Failure::SessionEndsAfter,
      Failure::SignedOutWhileOut, Failure::AnotherSignsInWhileOut);
  const auto pressGen = rc::gen::mapcat(rc::gen::arbitrary<bool>(), [failure](bool order) {
    const int count = int(order ? kShopOrderCount : kShopQuestionCount);
    return rc::gen::build<Press>(rc::gen::set(&Press::order, rc::gen::just(order)),
                                 rc::gen::set(&Press::index, rc::gen::inRange(0, count)),
                                 rc::gen::set(&Press::failure, failure),
                                 rc::gen::set(&Press::seconds, rc::gen::element(0, 0, 20, 61, 3600)),
                                 rc::gen::set(&Press::answerCarriesCredits, rc::gen::arbitrary<bool>()),
                                 rc::gen::set(&Press::otherUserActs, rc::gen::arbitrary<bool>()));
  });
  const auto presses = *rc::gen::resize(12, rc::gen::container<std::vector<Press>>(pressGen));
  for (const Press& press : presses) run(press);
  checkAfterAll();
}

}  // namespace
