// Random sequences of what a user does with the team's work, online and not, against the
// stand-in: afterwards the server holds the user's last intent, each item once, under the branch
// it was made in, and the messages in the order the user pressed "send". Work held behind a
// message that cannot be checked is told as held, and is not lost. A message that may have arrived
// and is not found leaves the line for the user to settle: what follows it goes on, no press on it
// sends it again, and writing it again is a new press.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <QMap>
#include <QStringList>

#include <algorithm>

#include "services/session/backend_request.h"
#include "services/team/team_catalogues.h"
#include "stand_in_team_fixture.h"
#include "support/whole_range.h"

namespace {

using TeamCatalogues::idOf;

enum class Act {
  Message,
  Task,
  TaskStatus,
  Note,
  NoteDeletion,
  Offline,
  Online,
  Restart,
  // The server takes a message, then the line drops and the application closes before more.
  KillOnItsWay,
  // The line drops before the server reads the message.
  CutBeforeArrival,
  Branch,
  // A message typed while the outbox drains (a refresh sends what waits).
  LiveWhileDraining,
  // The group's chat cleared: what was typed before goes with it, when the server takes it.
  ClearChat,
  // The server takes a message but its answer is lost, and its board cannot be read: the message
  // typed next waits behind it.
  HeldBehindUnchecked,
  // The user settles what was set aside as perhaps arrived, online or not.
  Settle,
};

struct Step {
  Act act;
  int pick;  // which task or note, which status
};

void showValue(const Step& step, std::ostream& out) { out << static_cast<int>(step.act) << '/' << step.pick; }

const QStringList kStatuses = {"working", "needs_input", "done", "delete"};

// What the user meant, step by step.
struct Intent {
  QStringList messages;
  QMultiMap<QString, qint64> branchOf;  // each press of a text, under its branch
  QMap<QString, QString> taskStatus;  // title to status; deleted titles leave
  QStringList notes;
};

class OutboxModel : public OfflineWorkTest {
 protected:
  qint64 branch() const { return service().profile().currentEstablishmentId(); }

  void message(const QString& text) {
    intent.messages.append(text);
    intent.branchOf.insert(text, branch());
    QCoro::waitFor(agent().sendTeamMessage(1, false, text));
  }

  // The id the board shows for a record (below 0 for one made here): from what the application
  // keeps, else from the board read again.
  std::optional<qint64> shownId(const QMap<qint64, QList<Json>>& lists, const char* list, const char* key,
                                const QString& text) {
    QCoro::waitFor(agent()._ensureLocalTeamStoreLoaded());
    for (const Json& record : lists.value(scope))
      if (JsonValues::text(record, {key}) == text)
        return JsonValues::isTrue(record, TeamOutbox::kLocalOnly) ? -idOf(record) : idOf(record);
    for (const Json& record : (*QCoro::waitFor(agent().fetchTeamOverview(1)))[list])
      if (JsonValues::text(record, {key}) == text) return idOf(record);
    return std::nullopt;
  }

  void run(const Step& step) {
    const QString name = QString::number(++made);
    switch (step.act) {
      case Act::Message:
        message(QStringLiteral("m") + name);
        break;
      case Act::Task:
        intent.taskStatus.insert(QStringLiteral("t") + name, QStringLiteral("working"));
        QCoro::waitFor(agent().saveTeamTask(QStringLiteral("chief"), 1, QStringLiteral("t") + name));
        break;
      case Act::TaskStatus: {
        if (intent.taskStatus.isEmpty()) break;
        const QString title = intent.taskStatus.keys().at(step.pick % intent.taskStatus.size());
        const std::optional<qint64> id = shownId(agent().teamTasks, "tasks", "title", title);
        RC_ASSERT(id.has_value());
        const QString status = kStatuses.at(step.pick % kStatuses.size());
        if (status == QStringLiteral("delete"))
          intent.taskStatus.remove(title);
        else
          intent.taskStatus[title] = status;
        QCoro::waitFor(agent().updateTeamTask(status, *id));
        break;
      }
      case Act::Note:
        intent.notes.append(QStringLiteral("n") + name);
        QCoro::waitFor(agent().saveTeamMemory(QStringLiteral("n") + name));
        break;
      case Act::NoteDeletion: {
        if (intent.notes.isEmpty()) break;
        const QString text = intent.notes.takeAt(step.pick % intent.notes.size());
        const std::optional<qint64> id = shownId(agent().teamMemories, "memories", "memory_text", text);
        RC_ASSERT(id.has_value());
        QCoro::waitFor(agent().deleteTeamMemory(*id));
        break;
      }
      case Act::Offline:
        down();
        break;
      case Act::Online:
        back();
        break;
      case Act::Restart:
        agent().resetForTests();
        break;
      case Act::KillOnItsWay:
        server.alterReplies([](const FakeRequest& request, FakeReply reply) {
          return request.actionType() == QStringLiteral("team_send_message") ? reply.cutOff() : reply;
        });
        message(QStringLiteral("m") + name);
        server.alterReplies({});
        agent().resetForTests();
        break;
      case Act::CutBeforeArrival:
        server.queue(kBusiness, QStringLiteral("team_send_message"), FakeReply::json(Json::object()).cutOff());
        message(QStringLiteral("m") + name);
        break;
      case Act::Branch:
        QCoro::waitFor(service().setCompany(
            service().profile().company, branch() == 1 ? QStringLiteral("Sucursal Norte") : QStringLiteral("Sede Principal")));
        break;
      case Act::LiveWhileDraining: {
        const QString text = QStringLiteral("m") + name;
        intent.messages.append(text);
        intent.branchOf.insert(text, branch());
        QCoro::Task<std::shared_ptr<const Json>> refresh = agent().fetchTeamOverview(1);
        QCoro::Task<Json> live = agent().sendTeamMessage(1, false, text);
        QCoro::waitFor(std::move(refresh));
        QCoro::waitFor(std::move(live));
        break;
      }
      case Act::ClearChat:
        if (JsonValues::isTrue(QCoro::waitFor(agent().clearTeamGroupChat(false, 1)), "ok")) intent.messages.clear();
        break;
      case Act::HeldBehindUnchecked:
        back();
        server.alterReplies([](const FakeRequest& request, FakeReply reply) {
          if (request.actionType() == QStringLiteral("team_overview")) return FakeReply::json({{"status", "error"}}, 500);
          return request.actionType() == QStringLiteral("team_send_message") ? reply.cutOff() : reply;
        });
        message(QStringLiteral("m") + name);
        message(QStringLiteral("m") + name + QStringLiteral("b"));
        server.alterReplies({});
        RC_ASSERT(agent().isTeamWorkHeld());
        break;
      case Act::Settle:
        settleSetAside();
        break;
    }
  }

  // Having read the group's chat, the user lets go of a set-aside message it shows and sends the
  // others again: each a new press, after every message sent so far.
  void settleSetAside() {
    const Json messages = serverOverview().value("messages", Json::array());
    const QString me = service().profile().friendlyUserName();
    const auto shown = [&](const QString& text) {
      return std::any_of(messages.begin(), messages.end(), [&](const Json& message) {
        return JsonValues::text(message, {"sender_name"}) == me && JsonValues::text(message, {"message_text"}) == text;
      });
    };
    // Settling one changes the outbox.
    const QList<TeamOutboxItem> items = agent().teamOutbox.items();
    for (const TeamOutboxItem& item : items) {
      if (item.state != TeamOutboxItem::State::Refused || !item.refusal.startsWith(QStringLiteral("No sé"))) continue;
      // Only messages are cut on their way here.
      RC_ASSERT(item.kind == TeamOutboxItem::Kind::Message);
      RC_ASSERT(item.mayHaveArrived);
      const QString text = JsonValues::text(item.record, {"message_text"});
      // No press on it, "Reintentar" asked for anyway included, adds an arrival.
      const qsizetype arrivals = sent("team_send_message");
      QCoro::waitFor(agent().resolveSetAsideTeamWork(QStringLiteral("messages"), -item.id, true));
      QCoro::waitFor(agent().resolveSetAsideTeamWork(QStringLiteral("messages"), -item.id, false));
      RC_ASSERT(sent("team_send_message") == arrivals);
      // Not on the server: the user writes it again, a new press after every message so far.
      if (!shown(text)) {
        intent.messages.removeOne(text);
        message(text);
      }
    }
  }

  // The server's own view of group 1, read around the application (offline or not).
  Json serverOverview() {
    const QString appUses = AppSettings::instance().baseUrl();
    back();
    Json overview = QCoro::waitFor(BackendRequest::post(QStringLiteral("businessapi"), QStringLiteral("team_overview"),
                                                        BackendRequest::NameIn::UrlAndBody)
                                       .bearer(service().profile().token.value_or(QString()))
                                       .field("establishment_id", 1)
                                       .field("group_id", 1)
                                       .send())
                        .data;
    AppSettings::instance().overrideBaseUrl(appUses);
    return overview;
  }

  void checkServerHoldsTheIntent() {
    back();
    QCoro::waitFor(agent()._ensureLocalTeamStoreLoaded());
    // Each refresh sends what waits; a line cut on the way leaves the rest for the next one. One
    // that may have arrived is set aside, never sent again by itself, until the user settles it.
    for (int refresh = 0; refresh < 6 && !agent().teamOutbox.items().isEmpty(); ++refresh) {
      QCoro::waitFor(agent().fetchTeamOverview(1));
      settleSetAside();
    }
    RC_ASSERT(agent().teamOutbox.items().isEmpty());
    const Json overview = serverOverview();
    const QString me = service().profile().friendlyUserName();

    QStringList messages;
    for (const Json& message : overview["messages"])
      if (JsonValues::text(message, {"sender_name"}) == me) messages.append(JsonValues::text(message, {"message_text"}));
    RC_LOG() << "server: " << messages.join(',').toStdString() << " meant: " << intent.messages.join(',').toStdString()
             << '\n';
    RC_ASSERT(messages == intent.messages);
    for (const FakeRequest& request : server.requestsFor(QStringLiteral("team_send_message"))) {
      const QString text = JsonValues::text(request.json(), {"message"});
      RC_ASSERT(intent.branchOf.values(text).contains(JsonValues::integer(request.json(), {"establishment_id"}, 0)));
    }

    QMap<QString, QString> tasks;
    for (const Json& task : overview["tasks"]) {
      const QString title = JsonValues::text(task, {"title"});
      RC_ASSERT(!tasks.contains(title));
      tasks.insert(title, JsonValues::text(task, {"status"}));
    }
    RC_ASSERT(tasks == intent.taskStatus);

    QStringList notes;
    for (const Json& note : overview["memories"]) notes.prepend(JsonValues::text(note, {"memory_text"}));
    notes.sort();
    intent.notes.sort();
    RC_ASSERT(notes == intent.notes);
  }

  Intent intent;
  int made = 0;
};

RC_GTEST_FIXTURE_PROP(OutboxModel, TheServerHoldsTheLastIntentOnceEachUnderItsBranch, ()) {
  const auto steps = *rc::gen::resize(
      12, rc::gen::container<std::vector<Step>>(rc::gen::build<Step>(
              rc::gen::set(&Step::act, rc::gen::element(Act::Message, Act::Task, Act::TaskStatus, Act::Note,
                                                        Act::NoteDeletion, Act::Offline, Act::Online, Act::Restart,
                                                        Act::KillOnItsWay, Act::CutBeforeArrival, Act::Branch,
                                                        Act::LiveWhileDraining, Act::ClearChat,
                                                        Act::HeldBehindUnchecked, Act::Settle)),
              rc::gen::set(&Step::pick, wholeRange(0, 12)))));
  for (const Step& step : steps) run(step);
  checkServerHoldsTheIntent();
}

}  // namespace

namespace {

// Status changes of server tasks by two users of one PC, each then left waiting, taken out or set
// aside: a newer change replaces only its own author's change that has not gone out, never another's.
struct TaskChange {
  int author;
  int task;
  TeamOutboxItem::State then;
};

void showValue(const TaskChange& change, std::ostream& out) {
  out << "user " << change.author << " task " << change.task << " then " << static_cast<int>(change.then);
}

RC_GTEST_PROP(TeamOutboxAuthors, ANewerChangeReplacesOnlyItsAuthorsOwnWaitingOne, ()) {
  using State = TeamOutboxItem::State;
  const auto changes = *rc::gen::container<std::vector<TaskChange>>(rc::gen::build<TaskChange>(
      rc::gen::set(&TaskChange::author, wholeRange(0, 2)), rc::gen::set(&TaskChange::task, wholeRange(1, 3)),
      rc::gen::set(&TaskChange::then, rc::gen::element(State::Pending, State::Sending, State::Refused))));
  const QStringList authors = {QStringLiteral("ana.rios"), QStringLiteral("luis.paz")};
  TeamOutbox outbox;
  for (const TaskChange& change : changes) {
    QList<qint64> othersBefore;
    for (const TeamOutboxItem& item : outbox.items())
      if (item.author != authors[change.author]) othersBefore << item.serial;
    TeamOutboxItem item;
    item.kind = TeamOutboxItem::Kind::TaskStatus;
    item.scope = 1;
    item.id = change.task;
    item.author = authors[change.author];
    item.status = QStringLiteral("done");
    const qint64 serial = outbox.add(item);
    if (change.then != State::Pending) outbox.setState(serial, change.then);

    QList<qint64> othersAfter;
    for (const TeamOutboxItem& kept : outbox.items())
      if (kept.author != authors[change.author]) othersAfter << kept.serial;
    RC_ASSERT(othersAfter == othersBefore);
    for (const QString& author : authors)
      for (int task = 1; task < 3; ++task)
        RC_ASSERT(std::count_if(outbox.items().begin(), outbox.items().end(), [&](const TeamOutboxItem& kept) {
                    return kept.author == author && kept.id == task && (kept.state == State::Pending || kept.state == State::Refused);
                  }) <= 1);
  }
}

}  // namespace
