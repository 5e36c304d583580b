// Random sequences of team writes (a message, an "@ixa" command, a task, a group's permissions, a
// studio save, a routine tried now, a server task marked done, a server note deleted) against every way an answer goes wrong after the server took
// the request (a 500, a 200 that is not JSON or holds a PHP warning before it, an empty 200, a cut,
// a deadline, a gateway's 502 that comes while the server still works, a server's assistant that
// carries out a command or a run and fails before its message is in the chat), against another user
// of the company running the same routine meanwhile, and against a server whose clock is hours or a
// minute away from the PC's. Each press acts on the server at most once, what the user is told agrees
// with what the server holds, and a run whose outcome is unknown stays in the chat until it is found.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <QMap>
#include <QTime>

#include "acting_press_fixture.h"
#include "core/clock.h"
#include "services/session/backend_request.h"
#include "services/session/business_token.h"

namespace {

enum class Press { Message, Command, Task, Permissions, Studio, RoutineNow, TaskDone, NoteGone };
// LateForward: a gateway answers 502 at once and hands the request on to the server afterwards;
// ForwardAfterLookUp hands it on only after the application has read the server's state again.
// ActedWithoutItsMessage: the server's assistant carries out a command or a run and answers 500
// with the message not in the chat (for any other press the server just answers).
enum class Loss {
  None, ServerError, WarningBeforeJson, NotJson, Empty, Cut, Late, GatewayBeforeArrival, LateForward, ForwardAfterLookUp,
  ServerAway, ActedWithoutItsMessage
};

struct Step {
  Press press;
  Loss loss;
  // Minutes the server's clock is ahead of the PC's (Lima against UTC: 300).
  int serverAheadMinutes;
  // Seconds since the press before: two presses may share a minute.
  int gapSeconds;
  // Another user of the company runs the same routine, with the same words, right before the press.
  bool otherRunsToo;
};

void showValue(const Step& step, std::ostream& out) {
  out << static_cast<int>(step.press) << '/' << static_cast<int>(step.loss) << '/' << step.serverAheadMinutes << '/'
      << step.gapSeconds << (step.otherRunsToo ? "/other runs too" : "");
}

enum class Told { Done, NotDone, Uncertain, Answered };

// The "HH:mm" a server whose clock is `minutes` ahead writes for the PC's `text`.
QString shifted(const QString& text, int minutes) {
  const QTime time = QTime::fromString(text.right(5), QStringLiteral("HH:mm"));
  if (!time.isValid()) return text;
  return text.left(text.size() - 5) + time.addSecs(minutes * 60).toString(QStringLiteral("HH:mm"));
}

void shiftTimes(Json& value, int minutes) {
  if (value.is_array()) {
    for (Json& item : value) shiftTimes(item, minutes);
  } else if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      if ((it.key() == "time" || it.key() == "updated_at") && it.value().is_string())
        it.value() = shifted(QString::fromStdString(it.value().get<std::string>()), minutes).toStdString();
      else
        shiftTimes(it.value(), minutes);
    }
  }
}

// The server's 500 after its assistant acted, before the message reached the chat.
const Json kActedUnwritten = {{"status", "error"}, {"message", "Error interno del asistente"}};

class TeamActingOrdersModel : public ActingPressTest {
 protected:
  // The press's token in what a request carries; empty for a read.
  QString carried(const FakeRequest& request) const {
    const QString type = request.actionType();
    if (type == QStringLiteral("team_update_task"))
      return changeTokens.value(QStringLiteral("task ") + JsonValues::textForm(request.json().value("task_id", Json())));
    if (type == QStringLiteral("team_delete_memory"))
      return changeTokens.value(QStringLiteral("note ") + JsonValues::textForm(request.json().value("memory_id", Json())));
    if (type == QStringLiteral("team_save_group_permissions")) {
      const Json ids = request.json().value("allowed_user_ids", Json::array());
      return ids.empty() ? QString() : QStringLiteral("k") + JsonValues::textForm(ids.front());
    }
    return ActingPressTest::carried(request, {{"team_send_message", "message"},
                                              {"team_save_task", "title"},
                                              {"team_save_group", "ixa_custom_title"},
                                              {"team_run_routine_now", "prompt_command"}});
  }

  FakeReply passThrough(const FakeRequest& request, FakeReply reply) override {
    if (!otherToken.isEmpty() && request.header("Authorization") == "Bearer " + otherToken.toUtf8()) return reply;
    if (serverAheadMinutes != 0 && !reply.body.isEmpty()) {
      if (std::optional<Json> body = JsonValues::parseObject(QString::fromUtf8(reply.body))) {
        shiftTimes(*body, serverAheadMinutes);
        reply.body = QByteArray::fromStdString(body->dump());
      }
    }
    const QString token = tokenOf(carried(request));
    if (token.isEmpty()) {
      if (forwardLater && request.actionType() == QStringLiteral("team_overview")) readSinceHeld = true;
      return reply;
    }
    // The gateway's own 502, queued for the press (the stand-in never answers 502): the server has
    // not seen the request that met it (yet), whichever press's it is.
    if (reply.status == 502) {
      if ((loss == Loss::LateForward || loss == Loss::ForwardAfterLookUp) && !forwardLater) {
        forwardLater = request;
        forwardAfterRead = loss == Loss::ForwardAfterLookUp;
        readSinceHeld = false;
      }
      return reply;
    }
    // Queued for the press, it may meet an earlier press's request sent first: that one the server
    // did not act on.
    if (reply.status == 500 && JsonValues::parseObject(QString::fromUtf8(reply.body)) == kActedUnwritten) {
      if (token == lossToken) ++effects[token];
      return reply;
    }
    const bool lossDue = token == lossToken && !lossTaken;
    if (lossDue) lossTaken = true;
    ++effects[token];
    if (!lossDue) return reply;
    switch (loss) {
      case Loss::ServerError:
        return FakeReply::json({{"status", "error"}, {"message", "Error interno al formatear la respuesta"}}, 500);
      case Loss::WarningBeforeJson:
        return FakeReply::raw("<br />\n<b>Warning</b>: Undefined array key \"x\" in <b>team.php</b><br />\n" + reply.body);
      case Loss::NotJson:
        return FakeReply::raw("<html><body>OK</body></html>");
      case Loss::Empty:
        return FakeReply::raw(QByteArray(), 200, "application/json");
      case Loss::Cut:
        return reply.cutOff();
      case Loss::Late:
        return reply.stalled();
      default:
        return reply;
    }
  }

  // The gateway hands the held request on to the server, after the user was told (and, unless
  // `evenUnread`, after the application read the server's state again when it waits for that).
  void forwardWhatWasHeld(bool evenUnread = false) {
    if (!forwardLater || (forwardAfterRead && !readSinceHeld && !evenUnread)) return;
    const FakeRequest held = *forwardLater;
    forwardLater.reset();
    forwardToServer(held);
  }

  static Told told(const Json& reply) {
    if (JsonValues::isTrue(reply, "uncertain")) return Told::Uncertain;
    if (reply.is_object() && reply.contains("ok") && reply["ok"] == false) return Told::NotDone;
    if (JsonValues::text(reply, {"message"}).startsWith(QStringLiteral("Sí se guardó"))) return Told::Done;
    return Told::Answered;
  }

  Json press(Press what, const QString& token) {
    switch (what) {
      case Press::Message:
        return QCoro::waitFor(agent().sendTeamMessage(1, false, QStringLiteral("Ya llegó el pedido ") + token));
      case Press::Command:
        return QCoro::waitFor(agent().sendTeamMessage(1, true, QStringLiteral("@ixa crea tarea revisar ") + token));
      case Press::Task:
        return QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("Contar caja ") + token));
      case Press::Permissions:
        return QCoro::waitFor(agent().saveTeamGroupPermissions(QStringLiteral("selected"), {presses}, Json::object(), 2));
      case Press::Studio: {
        IxaAgentService::TeamGroupDesign design;
        design.groupId = 1;
        design.name = QStringLiteral("Caja");
        design.iconEmoji = QStringLiteral("💰");
        design.colorHex = QStringLiteral("#00AA55");
        design.eyeColorHex = QStringLiteral("#00F2FE");
        design.ixaCustomTitle = QStringLiteral("Jefa ") + token;
        return QCoro::waitFor(agent().saveTeamGroup(design));
      }
      case Press::RoutineNow:
        return QCoro::waitFor(agent().runTeamRoutineNow({}, 1, QStringLiteral("@ixa resumen ") + token, 1, QStringLiteral("time")));
      case Press::TaskDone:
      case Press::NoteGone: {
        const bool task = what == Press::TaskDone;
        const qint64 id = (task ? seededTasks : seededNotes).value(presses - 1);
        changeTokens[(task ? QStringLiteral("task ") : QStringLiteral("note ")) + QString::number(id)] = token;
        return QCoro::waitFor(task ? agent().updateTeamTask(QStringLiteral("done"), id) : agent().deleteTeamMemory(id));
      }
    }
    return Json();
  }

  // The second sample user of the company, signed in on another PC, runs the routine.
  void otherUserRuns(const QString& command) {
    otherToken = BusinessToken::mint(StandIn::kSampleUid + 1, Clock::instance().nowMs() / 1000, kKey);
    QCoro::waitFor(BackendRequest::post(kBusiness, QStringLiteral("team_run_routine_now"), BackendRequest::NameIn::UrlAndBody)
                       .bearer(otherToken)
                       .field("establishment_id", 1)
                       .field("routine_id", 1)
                       .field("group_id", 1)
                       .field("trigger_mode", "time")
                       .field("event_key", "")
                       .field("prompt_command", command.toStdString())
                       .send());
  }

  void run(const Step& step) {
    clock->advance(step.gapSeconds * 1000);
    serverAheadMinutes = step.serverAheadMinutes;
    const QString token = QStringLiteral("k") + QString::number(++presses);
    // The workspace shows the group's chat, then the other user runs the routine, before anything is
    // queued for the press: the other user's request meets none of it.
    if (step.otherRunsToo && step.press == Press::RoutineNow) {
      QCoro::waitFor(agent().fetchTeamOverview(1));
      otherUserRuns(QStringLiteral("@ixa resumen ") + token);
    }
    lossToken = token;
    loss = step.loss;
    lossTaken = false;
    if (step.loss == Loss::ServerAway) down();
    if (step.loss == Loss::ActedWithoutItsMessage && (step.press == Press::Command || step.press == Press::RoutineNow))
      server.queue(kBusiness, step.press == Press::Command ? QStringLiteral("team_send_message") : QStringLiteral("team_run_routine_now"),
                   FakeReply::json(kActedUnwritten, 500));
    if (step.loss == Loss::GatewayBeforeArrival || step.loss == Loss::LateForward || step.loss == Loss::ForwardAfterLookUp) {
      static const QMap<Press, QString> types = {{Press::Message, QStringLiteral("team_send_message")},
                                                 {Press::Command, QStringLiteral("team_send_message")},
                                                 {Press::Task, QStringLiteral("team_save_task")},
                                                 {Press::Permissions, QStringLiteral("team_save_group_permissions")},
                                                 {Press::Studio, QStringLiteral("team_save_group")},
                                                 {Press::RoutineNow, QStringLiteral("team_run_routine_now")},
                                                 {Press::TaskDone, QStringLiteral("team_update_task")},
                                                 {Press::NoteGone, QStringLiteral("team_delete_memory")}};
      server.queue(kBusiness, types.value(step.press), FakeReply::raw("<html>502 Bad Gateway</html>", 502));
    }
    const Told heard = told(press(step.press, token));
    back();
    RC_LOG() << token.toStdString() << " told " << static_cast<int>(heard) << " effects " << effects.value(token) << '\n';
    toldOf[token] = heard;
    RC_ASSERT(effects.value(token) <= 1);
    if (heard == Told::NotDone) RC_ASSERT(effects.value(token) == 0);
    if (heard == Told::Done) RC_ASSERT(effects.value(token) == 1);
    // A change answered as saved is on the server; a message or task may wait in the queue, and a
    // command or run that never went out is answered here, its work queued.
    pressOf[token] = step.press;
    const bool change = step.press == Press::Permissions || step.press == Press::Studio;
    if (heard == Told::Answered && change) RC_ASSERT(effects.value(token) == 1);
    forwardWhatWasHeld();
  }

  void checkEachPressOnce() {
    back();
    serverAheadMinutes = 0;
    for (int refresh = 0; refresh < 6 && !agent().teamOutbox.items().isEmpty(); ++refresh) {
      clock->advance(60000);
      QCoro::waitFor(agent().fetchTeamOverview(1));
      forwardWhatWasHeld();
    }
    forwardWhatWasHeld(true);
    // A message or command the server holds is shown once, as sent; one set aside is shown once; a
    // command that may have been carried out never vanishes while the server does not show it.
    const Json shown = *QCoro::waitFor(agent().fetchTeamOverview(1));
    for (auto it = toldOf.begin(); it != toldOf.end(); ++it) {
      const Press what = pressOf.value(it.key());
      if (what != Press::Message && what != Press::Command) continue;
      QList<Json> bubbles;
      for (const Json& message : shown["messages"])
        if (JsonValues::text(message, {"sender_type"}) == QStringLiteral("user") &&
            JsonValues::text(message, {"message_text"}).endsWith(QLatin1Char(' ') + it.key()))
          bubbles.append(message);
      RC_LOG() << it.key().toStdString() << " shown " << bubbles.size() << '\n';
      RC_ASSERT(bubbles.size() <= 1);
      // A command answered here may have queued work of its own that carries its words.
      if (what == Press::Command) {
        if (it.value() == Told::Uncertain) RC_ASSERT(bubbles.size() == 1);
      } else if (effects.value(it.key()) == 1) {
        RC_ASSERT(bubbles.size() == 1);
        RC_ASSERT(TeamOutbox::markOf(bubbles[0]).isEmpty());
      } else if (setAsideUnsure(it.key())) {
        RC_ASSERT(bubbles.size() == 1);
      }
    }
    // A run whose outcome is unknown stays in the chat, as one that may have run, until the server
    // shows it ran or the user lets it go.
    for (auto it = toldOf.begin(); it != toldOf.end(); ++it)
      if (pressOf.value(it.key()) == Press::RoutineNow && it.value() == Told::Uncertain)
        RC_ASSERT(setAsideUnsure(it.key()) || ranAsMine(shown, it.key()));
    for (auto it = toldOf.begin(); it != toldOf.end(); ++it) {
      RC_LOG() << it.key().toStdString() << ": " << effects.value(it.key()) << '\n';
      RC_ASSERT(effects.value(it.key()) <= 1);
      // What was told as not done never comes true later; a queued message or task arrives, or is
      // set aside for the user to decide, as one that may or may not have arrived.
      RC_ASSERT(!(it.value() == Told::NotDone && effects.value(it.key()) > 0));
      const bool queued = pressOf.value(it.key()) == Press::Message || pressOf.value(it.key()) == Press::Task;
      if (queued && it.value() == Told::Answered) RC_ASSERT(effects.value(it.key()) == 1 || setAsideUnsure(it.key()));
      // A change of a server record the server holds, or one set aside for the user: as not done
      // only when nothing of it reached the server.
      if (const TeamOutboxItem* item = changeItem(it.key())) {
        RC_ASSERT(item->state == TeamOutboxItem::State::Refused);
        if (!item->mayHaveArrived) RC_ASSERT(effects.value(it.key()) == 0);
      } else if (pressOf.value(it.key()) == Press::TaskDone || pressOf.value(it.key()) == Press::NoteGone) {
        RC_ASSERT(effects.value(it.key()) == 1);
      }
    }
  }

  // The server's chat shows the press's run, written for the signed-in user.
  static bool ranAsMine(const Json& overview, const QString& token) {
    for (const Json& message : overview.value("messages", Json::array()))
      if (JsonValues::text(message, {"message_text"}) == QStringLiteral("@ixa resumen ") + token &&
          JsonValues::textForm(message.value("sender_user_id", Json())) == JsonValues::textForm(overview.value("current_user_id", Json())))
        return true;
    return false;
  }

  // The queued status change or deletion of the press, if it is still in the outbox.
  const TeamOutboxItem* changeItem(const QString& token) const {
    for (const TeamOutboxItem& item : agent().teamOutbox.items()) {
      const bool task = item.kind == TeamOutboxItem::Kind::TaskStatus;
      if (!task && item.kind != TeamOutboxItem::Kind::NoteDeletion) continue;
      if (changeTokens.value((task ? QStringLiteral("task ") : QStringLiteral("note ")) + QString::number(item.id)) == token)
        return &item;
    }
    return nullptr;
  }

  // Server tasks and notes, one for each press that may change one, made around the application
  // and then read by it.
  void seedServerRecords(int count) {
    const auto write = [&](const QString& type, const char* key, const QString& text) {
      return QCoro::waitFor(BackendRequest::post(kBusiness, type, BackendRequest::NameIn::UrlAndBody)
                                .bearer(service().profile().token.value_or(QString()))
                                .field(key, JsonValues::fromQString(text))
                                .send())
          .data;
    };
    for (int at = 1; at <= count; ++at) {
      seededTasks.append(write(QStringLiteral("team_save_task"), "title", QStringLiteral("Revisar vitrina s%1").arg(at))["task"]["id"].get<qint64>());
      seededNotes.append(write(QStringLiteral("team_save_memory"), "memory_text", QStringLiteral("Dato fijo s%1").arg(at))["memory"]["id"].get<qint64>());
    }
    QCoro::waitFor(agent().fetchTeamOverview(1));
  }

  // A queued message or task of the press shown as not sent, the user told it may have arrived.
  bool setAsideUnsure(const QString& token) {
    const auto unsure = [&](const Json& record, const char* textKey) {
      return JsonValues::text(record, {textKey}).contains(token) &&
             JsonValues::text(record, {TeamOutbox::kNotSent}).startsWith(QStringLiteral("No sé"));
    };
    const IxaAgentService& service = agent();
    for (const Json& message : service.localTeamMessages)
      if (unsure(message, "message_text")) return true;
    for (const QList<Json>& tasks : service.teamTasks)
      for (const Json& task : tasks)
        if (unsure(task, "title")) return true;
    return false;
  }

  QString otherToken;
  QMap<QString, int> effects;
  QMap<QString, Told> toldOf;
  QMap<QString, Press> pressOf;
  // "task 3" or "note 5": the press that changes that server record.
  QMap<QString, QString> changeTokens;
  QList<qint64> seededTasks;
  QList<qint64> seededNotes;
  int presses = 0;
  QString lossToken;
  Loss loss = Loss::None;
  bool lossTaken = false;
  int serverAheadMinutes = 0;
  std::optional<FakeRequest> forwardLater;
  bool forwardAfterRead = false;
  bool readSinceHeld = false;
};

RC_GTEST_FIXTURE_PROP(TeamActingOrdersModel, EachTeamWriteActsAtMostOnceAndIsToldAsTheServerHoldsIt, ()) {
  const auto steps = *rc::gen::resize(
      10, rc::gen::container<std::vector<Step>>(rc::gen::build<Step>(
              rc::gen::set(&Step::press, rc::gen::element(Press::Message, Press::Command, Press::Task, Press::Permissions,
                                                          Press::Studio, Press::RoutineNow, Press::TaskDone, Press::NoteGone)),
              rc::gen::set(&Step::loss, rc::gen::element(Loss::None, Loss::ServerError, Loss::WarningBeforeJson, Loss::NotJson,
                                                         Loss::Empty, Loss::Cut, Loss::Late, Loss::GatewayBeforeArrival,
                                                         Loss::LateForward, Loss::ForwardAfterLookUp, Loss::ServerAway,
                                                         Loss::ActedWithoutItsMessage)),
              rc::gen::set(&Step::serverAheadMinutes, rc::gen::element(0, 300, 1, -1)),
              rc::gen::set(&Step::gapSeconds, rc::gen::element(5, 120)),
              rc::gen::set(&Step::otherRunsToo, rc::gen::arbitrary<bool>()))));
  seedServerRecords(static_cast<int>(steps.size()));
  for (const Step& step : steps) run(step);
  checkEachPressOnce();
}

}  // namespace
