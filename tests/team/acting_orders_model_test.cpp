// Random sequences of presses of controls that act (a chat order, an assistant command in the
// team chat, a new group, a routine tried now), some of whose answers are lost on the way back (a
// gateway's 502, a cut line, a late answer), some sent while the server is away or while its state
// cannot be read, some followed by a restart. Against the stand-in, each press is carried out at
// most once, and what the user is told never says "not done" of what was done, nor "done" of what
// was not.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <QMap>

#include "acting_press_fixture.h"
#include "support/whole_range.h"

namespace {

enum class Press { ChatOrder, ChatQuestion, TeamCommand, NewGroup, RoutineNow };
// SlowServer: the deadline passes while the server is still at the order, which it carries out
// after its charges were read (a chat order; any other press takes it as Late).
enum class Loss { None, Gateway, GatewayBeforeArrival, Cut, Late, SlowServer, ServerAway, CutAndUnreadable, CutThenRestart };

// The ways a person words an order in the chat, typed or spoken; %1 is a figure, %2 the press's token.
const char* const kOrderWordings[] = {
    "Abre mi caja con S/ 1%1.00 %2",
    "Oye Ixa, registra un pago de S/ %1 de Ana Soto con Efectivo %2",
    "Vende %1 cajas de leche a Ana Soto %2",
    "Cobra S/ %1 a Ana Soto %2",
    "Sí, emítelo %2",
    "Ixa, cierra mi caja %2",
};

struct Step {
  Press press;
  Loss loss;
  int wording;
};

void showValue(const Step& step, std::ostream& out) {
  out << static_cast<int>(step.press) << '/' << static_cast<int>(step.loss) << '/' << step.wording;
}

enum class Told { Done, NotDone, Uncertain, Answered };

class ActingOrdersModel : public ActingPressTest {
 protected:
  void SetUp() override {
    ActingPressTest::SetUp();
    // The assistant carries out every order it gets and charges it as an action.
    server.on(QStringLiteral("businessagent"), QStringLiteral("agent_chat"), [this](const FakeRequest& request) {
      const QString raw = JsonValues::text(request.json(), {"raw_message"});
      if (!tokenOf(raw).isEmpty()) {
        charges.insert(charges.begin(),
                       Json{{"description", raw.toStdString()},
                            {"cost", 2},
                            {"operation", "action"},
                            {"created_at", Clock::instance().nowLocal().toString(QStringLiteral("dd/MM/yyyy HH:mm")).toStdString()}});
      }
      return FakeReply::json({{"reply", "Listo."}, {"cards", Json::array()}});
    });
    server.on(kBusiness, QStringLiteral("credits_overview"), [this](const FakeRequest&) {
      return FakeReply::json({{"status", "ok"}, {"credits", {{"remaining", 1000}, {"history", charges}}}});
    });
  }

  FakeReply passThrough(const FakeRequest& request, FakeReply reply) override {
    const QString type = request.actionType();
    const bool read = type == QStringLiteral("team_overview") || type == QStringLiteral("credits_overview");
    if (read && unreadable) return FakeReply::json({{"status", "error"}}, 500);
    // The press's own token; empty for a read or a question.
    const QString token = tokenOf(carried(request, {{"agent_chat", "raw_message"},
                                                    {"team_send_message", "message"},
                                                    {"team_save_task", "title"},
                                                    {"team_save_group", "name"},
                                                    {"team_run_routine_now", "prompt_command"}}));
    if (token.isEmpty()) return reply;
    const bool lossDue = token == lossToken && !lossTaken;
    if (lossDue) lossTaken = true;
    // The gateway's own 502, queued for the press: the server never saw it.
    if (lossDue && loss == Loss::GatewayBeforeArrival) return reply;
    if (lossDue && loss == Loss::SlowServer && type == QStringLiteral("agent_chat")) {
      stillRunning = charges.front();
      charges.erase(charges.begin());
      return reply.stalled();
    }
    ++effects[token];
    if (!lossDue) return reply;
    switch (loss) {
      case Loss::Gateway:
        return FakeReply::raw("<html>502 Bad Gateway</html>", 502);
      case Loss::Cut:
      case Loss::CutAndUnreadable:
      case Loss::CutThenRestart:
        return reply.cutOff();
      case Loss::Late:
      case Loss::SlowServer:
        return reply.stalled();
      case Loss::None:
      case Loss::ServerAway:
      case Loss::GatewayBeforeArrival:
        break;
    }
    return reply;
  }

  static Told toldByChat(const ChatMessage& message) {
    const QString text = message.text;
    if (text.startsWith(QStringLiteral("Tu orden sí se realizó"))) return Told::Done;
    if (text.startsWith(QStringLiteral("No sé si"))) return Told::Uncertain;
    if (text.startsWith(QStringLiteral("Tu orden no se realizó")) || text.startsWith(QStringLiteral("No pude conectarme")))
      return Told::NotDone;
    return Told::Answered;
  }

  static Told toldByTeam(const Json& reply) {
    if (JsonValues::isTrue(reply, "uncertain")) return Told::Uncertain;
    if (reply.is_object() && reply.contains("ok") && reply["ok"] == false) return Told::NotDone;
    if (JsonValues::text(reply, {"message"}).startsWith(QStringLiteral("Sí se guardó"))) return Told::Done;
    return Told::Answered;
  }

  void finishWhatStillRuns() {
    if (!stillRunning) return;
    charges.insert(charges.begin(), *stillRunning);
    ++effects[tokenOf(JsonValues::text(*stillRunning, {"description"}))];
    stillRunning.reset();
  }

  void run(const Step& step) {
    finishWhatStillRuns();
    // Each press in a minute of its own, as a person presses.
    clock->advance(120000);
    const QString token = QStringLiteral("k") + QString::number(++presses);
    lossToken = token;
    loss = step.loss;
    lossTaken = false;
    unreadable = step.loss == Loss::CutAndUnreadable;
    if (step.loss == Loss::ServerAway) down();
    if (step.loss == Loss::GatewayBeforeArrival && step.press != Press::ChatQuestion) {
      const char* type = step.press == Press::ChatOrder     ? "agent_chat"
                         : step.press == Press::TeamCommand ? "team_send_message"
                         : step.press == Press::NewGroup    ? "team_save_group"
                                                            : "team_run_routine_now";
      server.queue(step.press == Press::ChatOrder ? QStringLiteral("businessagent") : kBusiness, QString::fromUtf8(type),
                   FakeReply::raw("<html>502 Bad Gateway</html>", 502));
    }

    Told told = Told::Answered;
    // Whether the user's words or a local answer stand in for the server's (no claim on the server).
    bool answeredHere = false;
    switch (step.press) {
      case Press::ChatOrder:
        told = toldByChat(QCoro::waitFor(
            agent().query(QString::fromUtf8(kOrderWordings[step.wording])
                              .replace(QStringLiteral("%1"), QString::number(presses))
                              .replace(QStringLiteral("%2"), token),
                          false)));
        break;
      case Press::ChatQuestion:
        QCoro::waitFor(agent().query(QStringLiteral("¿Cuánto vendí hoy?"), false));
        break;
      case Press::TeamCommand:
        told = toldByTeam(QCoro::waitFor(agent().sendTeamMessage(1, true, QStringLiteral("@ixa crea tarea revisar ") + token)));
        answeredHere = true;
        break;
      case Press::NewGroup: {
        IxaAgentService::TeamGroupDesign design;
        design.name = QStringLiteral("Delivery ") + token;
        told = toldByTeam(QCoro::waitFor(agent().saveTeamGroup(design)));
        break;
      }
      case Press::RoutineNow:
        told = toldByTeam(QCoro::waitFor(
            agent().runTeamRoutineNow({}, 1, QStringLiteral("@ixa resumen ") + token, 1, QStringLiteral("time"))));
        answeredHere = true;
        break;
    }
    back();
    unreadable = false;
    RC_LOG() << token.toStdString() << " told " << static_cast<int>(told) << " effects " << effects.value(token) << '\n';
    if (step.press != Press::ChatQuestion) {
      toldOf[token] = told;
      RC_ASSERT(effects.value(token) <= 1);
      if (told == Told::NotDone) RC_ASSERT(effects.value(token) == 0);
      if (told == Told::Done || (told == Told::Answered && !answeredHere)) RC_ASSERT(effects.value(token) == 1);
    }
    if (step.loss == Loss::CutThenRestart) {
      agent().resetForTests();
    }
  }

  void checkEachPressOnce() {
    finishWhatStillRuns();
    back();
    for (int refresh = 0; refresh < 6 && !agent().teamOutbox.items().isEmpty(); ++refresh)
      QCoro::waitFor(agent().fetchTeamOverview(1));
    for (auto it = effects.begin(); it != effects.end(); ++it) {
      RC_LOG() << it.key().toStdString() << ": " << it.value() << '\n';
      RC_ASSERT(it.value() <= 1);
      // An order told as not done never comes true later.
      RC_ASSERT(!(toldOf.value(it.key()) == Told::NotDone && it.value() > 0));
    }
  }

  Json charges = Json::array();
  // A chat order's charge the server has yet to make.
  std::optional<Json> stillRunning;
  QMap<QString, int> effects;
  QMap<QString, Told> toldOf;
  int presses = 0;
  QString lossToken;
  Loss loss = Loss::None;
  bool lossTaken = false;
  bool unreadable = false;
};

RC_GTEST_FIXTURE_PROP(ActingOrdersModel, EachPressActsAtMostOnceAndIsToldAsItWent, ()) {
  const auto steps = *rc::gen::resize(
      10, rc::gen::container<std::vector<Step>>(rc::gen::build<Step>(
              rc::gen::set(&Step::press, rc::gen::element(Press::ChatOrder, Press::ChatQuestion, Press::TeamCommand,
                                                          Press::NewGroup, Press::RoutineNow)),
              rc::gen::set(&Step::loss, rc::gen::element(Loss::None, Loss::Gateway, Loss::GatewayBeforeArrival, Loss::Cut,
                                                         Loss::Late, Loss::SlowServer, Loss::ServerAway, Loss::CutAndUnreadable,
                                                         Loss::CutThenRestart)),
              rc::gen::set(&Step::wording, wholeRange<int>(0, std::size(kOrderWordings))))));
  for (const Step& step : steps) run(step);
  checkEachPressOnce();
}

}  // namespace
