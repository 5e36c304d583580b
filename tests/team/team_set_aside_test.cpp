// A queued message or task whose answer was lost and that the server does not show is set aside:
// shown where it was written until the user decides, and resolved as soon as the server's own
// state shows it arrived after all.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTime>
#include <functional>
#include <algorithm>

#include "core/deadlines.h"
#include "services/session/backend_request.h"
#include "services/team/team_catalogues.h"
#include "services/team/team_outbox.h"
#include "stand_in_team_fixture.h"
#include "support/hang_bound.h"

namespace {

using TeamCatalogues::idOf;

class SetAsideTest : public OfflineWorkTest {
 protected:
  // The server's clock is on UTC, five hours after the PC's Lima time.
  void serverOnUtc() {
    server.alterReplies([](const FakeRequest& request, FakeReply reply) {
      if (request.actionType() != QStringLiteral("team_overview")) return reply;
      std::optional<Json> body = JsonValues::parseObject(QString::fromUtf8(reply.body));
      if (!body || !body->contains("messages")) return reply;
      for (Json& message : (*body)["messages"]) {
        const QTime time = QTime::fromString(JsonValues::text(message, {"time"}), QStringLiteral("HH:mm"));
        if (time.isValid()) message["time"] = time.addSecs(5 * 3600).toString(QStringLiteral("HH:mm")).toStdString();
      }
      reply.body = QByteArray::fromStdString(body->dump());
      return reply;
    });
  }

  // A gateway answers 502 for the next `actionType` without handing it on (yet).
  void holdNext(const QString& actionType) {
    server.queue(kBusiness, actionType, FakeReply::raw("<html>502 Bad Gateway</html>", 502));
    heldType = actionType;
  }

  // The gateway hands the held request on to the server.
  void forwardHeld() {
    forwardToServer(server.requestsFor(heldType).last());
  }

  // The server's own view of group 1, read around the application.
  Json serverOverview() {
    return QCoro::waitFor(BackendRequest::post(kBusiness, QStringLiteral("team_overview"), BackendRequest::NameIn::UrlAndBody)
                              .bearer(service().profile().token.value_or(QString()))
                              .field("establishment_id", 1)
                              .field("group_id", 1)
                              .send())
        .data;
  }

  static QList<Json> withText(const Json& records, const char* key, const QString& value) {
    QList<Json> found;
    for (const Json& record : records)
      if (JsonValues::text(record, {key}) == value) found.append(record);
    return found;
  }

  QString heldType;
};

TEST_F(SetAsideTest, ASetAsideMessageStaysWhereItWasWrittenUntilTheUserDecides) {
  const QString text = QStringLiteral("Ya llegó el pedido");
  serverOnUtc();
  QCoro::waitFor(agent().fetchTeamOverview(1));
  holdNext(QStringLiteral("team_send_message"));
  QCoro::waitFor(agent().sendTeamMessage(1, false, text));
  for (int read = 0; read < 3; ++read) {
    if (read == 2) agent().resetForTests();  // the application closes and starts again
    const Json shown = *QCoro::waitFor(agent().fetchTeamOverview(1));
    ASSERT_EQ(withText(shown["messages"], "message_text", text).size(), 1) << "read " << read;
    const Json& last = shown["messages"].back();
    EXPECT_EQ(JsonValues::text(last, {"message_text"}), text) << "read " << read << ": " << shown["messages"].dump();
    EXPECT_TRUE(TeamOutbox::isSetAside(last)) << last.dump();
    EXPECT_TRUE(TeamOutbox::markOf(last).contains(QStringLiteral("No sé si llegó"))) << last.dump();
  }
  const Json before = *QCoro::waitFor(agent().fetchTeamOverview(1));
  QCoro::waitFor(agent().resolveSetAsideTeamWork(QStringLiteral("messages"), idOf(before["messages"].back()), false));
  EXPECT_TRUE(withText((*QCoro::waitFor(agent().fetchTeamOverview(1)))["messages"], "message_text", text).isEmpty());
  EXPECT_EQ(sent("team_send_message"), 1);
}

// Messages the server accepted stay in the chat while its overview cannot be read.
TEST_F(SetAsideTest, AcceptedMessagesStayWhileTheChatCannotBeRead) {
  const QString text = QStringLiteral("Llego a las 10");
  QCoro::waitFor(agent().fetchTeamOverview(1));
  QCoro::waitFor(agent().sendTeamMessage(1, false, text));
  const Json onServer = serverOverview();
  server.queue(kBusiness, QStringLiteral("team_overview"), FakeReply::json({{"status", "error"}}, 500));
  const Json shown = *QCoro::waitFor(agent().fetchTeamOverview(1));
  EXPECT_TRUE(agent().lastTeamOverviewMayBeStale());
  EXPECT_EQ(withText(shown["messages"], "message_text", text).size(), 1) << shown["messages"].dump();
  EXPECT_EQ(shown["messages"].size(), onServer["messages"].size()) << shown["messages"].dump();
}

// A message, task, note or routine run the gateway answered 502 for and handed on only after it was
// set aside.
struct LateItem {
  const char* name;
  const char* actionType;
  const char* list;
  const char* textKey;
  std::function<QCoro::Task<Json>(IxaAgentService&, const QString& text)> press;
  // How its mark begins while the server does not show it.
  const char* unsureMark = " · No sé si llegó";
};
void PrintTo(const LateItem& c, std::ostream* os) { *os << c.name; }

class LateForward : public SetAsideTest, public ::testing::WithParamInterface<LateItem> {
 protected:
  // Pressed and set aside at the next read, while the gateway still holds it.
  Json setAsideWhileHeld(const QString& text) {
    const LateItem& c = GetParam();
    QCoro::waitFor(agent().fetchTeamOverview(1));
    holdNext(QString::fromUtf8(c.actionType));
    QCoro::waitFor(c.press(agent(), text));
    const Json shown = *QCoro::waitFor(agent().fetchTeamOverview(1));
    const QList<Json> aside = withText(shown[c.list], c.textKey, text);
    EXPECT_EQ(aside.size(), 1);
    EXPECT_TRUE(!aside.isEmpty() && TeamOutbox::isSetAside(aside[0])) << shown[c.list].dump();
    return aside.value(0);
  }

  // Pressed, set aside at the next read, then handed on to the server.
  Json setAsideThenForwarded(const QString& text) {
    const Json aside = setAsideWhileHeld(text);
    forwardHeld();
    return aside;
  }

  // Set aside, handed on, then read: the server's copy alone is shown, and nothing waits.
  void expectTheServersCopyAloneAfterTheForward() {
    const LateItem& c = GetParam();
    const QString text = QStringLiteral("Contar caja de la tarde");
    setAsideThenForwarded(text);
    const Json after = *QCoro::waitFor(agent().fetchTeamOverview(1));
    const QList<Json> shown = withText(after[c.list], c.textKey, text);
    ASSERT_EQ(shown.size(), 1) << after[c.list].dump();
    EXPECT_EQ(TeamOutbox::markOf(shown[0]), "") << shown[0].dump();
    EXPECT_GT(idOf(shown[0]), 0);
    EXPECT_TRUE(agent().teamOutbox.items().isEmpty());
  }
};

TEST_P(LateForward, TheNextReadShowsTheServersCopyAlone) { expectTheServersCopyAloneAfterTheForward(); }

TEST_P(LateForward, SendingAgainWhatTheServerHoldsSendsNothing) {
  const LateItem& c = GetParam();
  const QString text = QStringLiteral("Contar caja de la tarde");
  const Json aside = setAsideThenForwarded(text);
  QCoro::waitFor(agent().resolveSetAsideTeamWork(QString::fromUtf8(c.list), idOf(aside), true));
  const Json after = *QCoro::waitFor(agent().fetchTeamOverview(1));
  EXPECT_EQ(withText(serverOverview()[c.list], c.textKey, text).size(), 1);
  EXPECT_EQ(withText(after[c.list], c.textKey, text).size(), 1) << after[c.list].dump();
  EXPECT_TRUE(agent().teamOutbox.items().isEmpty());
}

// What may have reached the server is never sent again: it reads as perhaps arrived, offers only
// "Descartar", and a resend asked for anyway sends nothing, even before the held request arrives.
TEST_P(LateForward, WhatMayHaveArrivedIsNeverSentAgain) {
  const LateItem& c = GetParam();
  const QString text = QStringLiteral("Contar caja de la tarde");
  const Json aside = setAsideWhileHeld(text);
  EXPECT_TRUE(TeamOutbox::markOf(aside).startsWith(QString::fromUtf8(c.unsureMark))) << aside.dump();
  EXPECT_FALSE(TeamOutbox::maySendAgain(aside)) << aside.dump();
  QCoro::waitFor(agent().resolveSetAsideTeamWork(QString::fromUtf8(c.list), idOf(aside), true));
  EXPECT_EQ(sent(c.actionType), 1);
  forwardHeld();
  const Json after = *QCoro::waitFor(agent().fetchTeamOverview(1));
  EXPECT_EQ(withText(serverOverview()[c.list], c.textKey, text).size(), 1);
  EXPECT_EQ(withText(after[c.list], c.textKey, text).size(), 1) << after[c.list].dump();
}

// The server shows its author's name shortened and cased its own way: still the same author.
TEST_P(LateForward, AnAuthorNameTheServerShortensIsStillTheAuthor) {
  server.alterReplies([](const FakeRequest& request, FakeReply reply) {
    if (request.actionType() != QStringLiteral("team_overview")) return reply;
    std::optional<Json> body = JsonValues::parseObject(QString::fromUtf8(reply.body));
    if (!body) return reply;
    for (const char* list : {"messages", "tasks"})
      for (Json& record : (*body)[list])
        for (const char* key : {"sender_name", "created_by"})
          if (record.contains(key))
            record[key] = (QStringLiteral(" ") + JsonValues::text(record, {key}).section(QLatin1Char(' '), 0, 0).toUpper()).toStdString();
    reply.body = QByteArray::fromStdString(body->dump());
    return reply;
  });
  expectTheServersCopyAloneAfterTheForward();
}

// Set aside, then the application closes and starts again, and the gateway hands the request on
// while the workspace is closed: opening it (its first read) shows the server's copy alone.
TEST_P(LateForward, OpeningTheWorkspaceAfterARestartResolvesIt) {
  const LateItem& c = GetParam();
  const QString text = QStringLiteral("Contar caja de la tarde");
  setAsideWhileHeld(text);
  agent().resetForTests();
  forwardHeld();
  const Json opened = *QCoro::waitFor(agent().fetchTeamOverview(1));
  const QList<Json> shown = withText(opened[c.list], c.textKey, text);
  ASSERT_EQ(shown.size(), 1) << opened[c.list].dump();
  EXPECT_EQ(TeamOutbox::markOf(shown[0]), "") << shown[0].dump();
  EXPECT_TRUE(agent().teamOutbox.items().isEmpty());
}

// Deadlines that pass only when the test says so.
class HeldDeadlines : public Deadlines {
 public:
  std::function<void()> start(QObject*, const QUrl& target, int, std::function<void()> passed) override {
    _pending.append({target, std::move(passed)});
    return [] {};
  }
  // The deadline of every exchange still waiting on `actionType` passes.
  void pass(const QString& actionType) {
    const QList<Pending> pending = std::exchange(_pending, {});
    for (const Pending& p : pending) {
      if (p.target.query().contains(QStringLiteral("action_type=") + actionType))
        p.passed();
      else
        _pending.append(p);
    }
  }

 private:
  struct Pending {
    QUrl target;
    std::function<void()> passed;
  };
  QList<Pending> _pending;
};

// The workspace read the chat while a command was out and the server already held it; the
// command's answer never came and the server could not be read, so it was set aside unsure. The
// next read brings the same bytes, which still show the server's copy: the command leaves.
TEST_F(SetAsideTest, AReadOfUnchangedBytesStillResolvesWhatTheServerHolds) {
  const auto deadlines = std::make_shared<HeldDeadlines>();
  Deadlines::setInstance(deadlines);
  const std::shared_ptr<void> timersBack(nullptr, [](void*) { Deadlines::setInstance(nullptr); });
  const QString text = QStringLiteral("@ixa crea tarea revisar la vitrina");
  QCoro::waitFor(agent().fetchTeamOverview(1));
  server.alterReplies([](const FakeRequest& request, FakeReply reply) {
    return request.actionType() == QStringLiteral("team_send_message") ? reply.stalled() : reply;
  });
  const auto waitUntil = [](const std::function<bool()>& done) {
    const QDeadlineTimer hang(kHangBoundMs);
    while (!done() && !hang.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
  };
  QCoro::Task<Json> press = agent().sendTeamMessage(1, true, text);
  ASSERT_TRUE(waitUntil([&] { return sent("team_send_message") == 1; }));
  const qsizetype reads = sent("team_overview");
  QCoro::Task<std::shared_ptr<const Json>> refresh = agent().fetchTeamOverview(1);
  ASSERT_TRUE(waitUntil([&] { return sent("team_overview") == reads + 1; }));
  server.alterReplies({});
  server.queue(kBusiness, QStringLiteral("team_overview"), FakeReply::json({{"status", "error"}}, 500));
  deadlines->pass(QStringLiteral("team_send_message"));
  const Json told = QCoro::waitFor(std::move(press));
  QCoro::waitFor(std::move(refresh));
  ASSERT_TRUE(JsonValues::isTrue(told, "uncertain")) << told.dump();

  const Json after = *QCoro::waitFor(agent().fetchTeamOverview(1));
  const QList<Json> shown = withText(after["messages"], "message_text", text);
  ASSERT_EQ(shown.size(), 1) << after["messages"].dump();
  EXPECT_EQ(TeamOutbox::markOf(shown[0]), "") << shown[0].dump();
  EXPECT_TRUE(agent().teamOutbox.items().isEmpty());
}

// The kind of a set-aside item outlives a restart, read from what older versions stored too.
TEST(SetAsideKind, IsReadBackFromTheStoredItem) {
  struct Case {
    const char* name;
    Json stored;
    bool mayHaveArrived;
  };
  const Json base = {{"serial", 1}, {"kind", "task"}, {"scope", 9}, {"id", 3}, {"refused", true}};
  const auto with = [&](Json extra) {
    Json stored = base;
    stored.update(extra);
    return stored;
  };
  const Case cases[] = {
      {"flagged", with({{"refusal", "Sin conexión"}, {"may_have_arrived", true}}), true},
      {"refusedByTheServer", with({{"refusal", "No sé si llegó: palabras del servidor"}, {"may_have_arrived", false}}), false},
      {"olderStore", with({{"refusal", "No sé si llegó: no lo encuentro en el servidor."}}), true},
      {"olderRefusal", with({{"refusal", "El título es muy largo"}}), false},
  };
  for (const Case& c : cases) {
    const std::optional<TeamOutboxItem> item = TeamOutboxItem::fromJson(c.stored);
    ASSERT_TRUE(item) << c.name;
    EXPECT_EQ(item->mayHaveArrived, c.mayHaveArrived) << c.name;
    const std::optional<TeamOutboxItem> again = TeamOutboxItem::fromJson(item->toJson());
    ASSERT_TRUE(again) << c.name;
    EXPECT_EQ(*again, *item) << c.name;
  }
}

// The server could not be read when the gateway answered 502 for the item: from then on it reads
// as perhaps arrived, and each read that works looks for it, with or without the held request handed on.
TEST_P(LateForward, SentWhileUnreadableReadsAsPerhapsArrivedUntilAReadFindsIt) {
  const LateItem& c = GetParam();
  const QString text = QStringLiteral("El lunes hacemos inventario de abarrotes");
  QCoro::waitFor(agent().fetchTeamOverview(1));
  bool unreadable = true;
  server.alterReplies([&](const FakeRequest& request, FakeReply reply) {
    if (!unreadable || request.actionType() != QStringLiteral("team_overview")) return reply;
    return FakeReply::json({{"status", "error"}}, 503);
  });
  QCoro::waitFor(agent().fetchTeamOverview(1));
  holdNext(QString::fromUtf8(c.actionType));
  QCoro::waitFor(c.press(agent(), text));
  const auto shownOnce = [&](const Json& overview) {
    const QList<Json> shown = withText(overview[c.list], c.textKey, text);
    EXPECT_EQ(shown.size(), 1) << overview[c.list].dump();
    return shown.value(0);
  };
  const Json pressed = shownOnce(*QCoro::waitFor(agent().fetchTeamOverview(1)));
  EXPECT_TRUE(TeamOutbox::markOf(pressed).startsWith(QString::fromUtf8(c.unsureMark))) << pressed.dump();
  unreadable = false;
  const Json aside = shownOnce(*QCoro::waitFor(agent().fetchTeamOverview(1)));
  EXPECT_TRUE(TeamOutbox::markOf(aside).startsWith(QString::fromUtf8(c.unsureMark))) << aside.dump();
  EXPECT_TRUE(TeamOutbox::isSetAside(aside) && !TeamOutbox::maySendAgain(aside)) << aside.dump();
  EXPECT_EQ(sent(c.actionType), 1);
  forwardHeld();
  const Json found = shownOnce(*QCoro::waitFor(agent().fetchTeamOverview(1)));
  EXPECT_EQ(TeamOutbox::markOf(found), "") << found.dump();
  EXPECT_GT(idOf(found), 0);
  EXPECT_TRUE(agent().teamOutbox.items().isEmpty());
}

// The server cannot be read when "Reintentar" is pressed: nothing goes, and it stays set aside.
TEST_P(LateForward, SendingAgainWhileTheServerCannotBeReadKeepsItAside) {
  const LateItem& c = GetParam();
  const QString text = QStringLiteral("Contar caja de la tarde");
  const Json aside = setAsideThenForwarded(text);
  const qsizetype before = sent(c.actionType);
  server.queue(kBusiness, QStringLiteral("team_overview"), FakeReply::raw("<html>504 Gateway Timeout</html>", 504));
  QCoro::waitFor(agent().resolveSetAsideTeamWork(QString::fromUtf8(c.list), idOf(aside), true));
  EXPECT_EQ(sent(c.actionType), before);
  ASSERT_EQ(agent().teamOutbox.items().size(), 1);
  EXPECT_EQ(agent().teamOutbox.items()[0].state, TeamOutboxItem::State::Refused);
}

INSTANTIATE_TEST_SUITE_P(
    Team, LateForward,
    ::testing::Values(LateItem{"Message", "team_send_message", "messages", "message_text",
                               [](IxaAgentService& a, const QString& text) { return a.sendTeamMessage(1, false, text); }},
                      LateItem{"Command", "team_send_message", "messages", "message_text",
                               [](IxaAgentService& a, const QString& text) { return a.sendTeamMessage(1, true, text); }},
                      LateItem{"Task", "team_save_task", "tasks", "title",
                               [](IxaAgentService& a, const QString& text) {
                                 return a.saveTeamTask(QStringLiteral("chief"), 1, text);
                               }},
                      LateItem{"Note", "team_save_memory", "memories", "memory_text",
                               [](IxaAgentService& a, const QString& text) { return a.saveTeamMemory(text); }},
                      LateItem{"RoutineRun", "team_run_routine_now", "messages", "message_text",
                               [](IxaAgentService& a, const QString& text) {
                                 return a.runTeamRoutineNow({}, 1, text, 1, QStringLiteral("time"));
                               },
                               " · No sé si se ejecutó"}),
    [](const auto& info) { return std::string(info.param.name); });

// A message sent while the group's chat could not be read, and read again only after the gateway
// handed it on (or never did). The newest message of the group seen in any earlier read, before a
// restart too, is what it follows; with none, one message of its author with its words is it, and
// two leave it unknown.
struct NoBaseline {
  const char* name;
  bool groupReadBefore;
  bool sameWordsBefore;
  bool found;
  bool restartAfterRead = false;
  bool forwarded = true;
};
void PrintTo(const NoBaseline& c, std::ostream* os) { *os << c.name; }

class SentWithoutABaselineRead : public SetAsideTest, public ::testing::WithParamInterface<NoBaseline> {};

TEST_P(SentWithoutABaselineRead, IsFoundOnlyOnEvidence) {
  const NoBaseline& c = GetParam();
  const QString text = QStringLiteral("Ya llegó el pedido");
  // Written by the same user on another PC.
  const auto writtenElsewhere = [&](qint64 group, const QString& words) {
    QCoro::waitFor(BackendRequest::post(kBusiness, QStringLiteral("team_send_message"), BackendRequest::NameIn::UrlAndBody)
                       .bearer(service().profile().token.value_or(QString()))
                       .field("establishment_id", 1)
                       .field("group_id", group)
                       .field("message", words.toStdString())
                       .field("sender_name", service().profile().friendlyUserName().toStdString())
                       .field("sender_role", service().profile().role.toStdString())
                       .field("invoke_ixa", false)
                       .send());
  };
  // Enough chat that a group's read shows its own messages only.
  writtenElsewhere(2, QStringLiteral("Buenos días"));
  writtenElsewhere(2, QStringLiteral("Abrimos a las 8"));
  if (c.sameWordsBefore) writtenElsewhere(1, text);
  const qsizetype before = sent("team_send_message");
  if (c.groupReadBefore) QCoro::waitFor(agent().fetchTeamOverview(1));
  QCoro::waitFor(agent().fetchTeamOverview(2));
  if (c.restartAfterRead) agent().resetForTests();
  bool unreadable = true;
  server.alterReplies([&](const FakeRequest& request, FakeReply reply) {
    if (!unreadable || request.actionType() != QStringLiteral("team_overview")) return reply;
    return FakeReply::json({{"status", "error"}}, 503);
  });
  holdNext(QStringLiteral("team_send_message"));
  QCoro::waitFor(agent().sendTeamMessage(1, false, text));
  QCoro::waitFor(agent().fetchTeamOverview(1));
  EXPECT_EQ(sent("team_send_message"), before + 1);
  if (c.forwarded) forwardHeld();
  unreadable = false;
  const Json shown = *QCoro::waitFor(agent().fetchTeamOverview(1));
  const QList<Json> copies = withText(shown["messages"], "message_text", text);
  const qsizetype onServer = (c.sameWordsBefore ? 1 : 0) + (c.forwarded ? 1 : 0);
  EXPECT_EQ(withText(serverOverview()["messages"], "message_text", text).size(), onServer);
  if (c.found) {
    EXPECT_EQ(copies.size(), onServer) << shown["messages"].dump();
    for (const Json& copy : copies) EXPECT_TRUE(TeamOutbox::markOf(copy).isEmpty()) << copy.dump();
    EXPECT_TRUE(agent().teamOutbox.items().isEmpty());
  } else {
    ASSERT_EQ(copies.size(), onServer + 1) << shown["messages"].dump();
    const auto unsure = std::count_if(copies.begin(), copies.end(), [](const Json& copy) {
      return TeamOutbox::markOf(copy).startsWith(QStringLiteral(" · No sé si llegó")) && !TeamOutbox::maySendAgain(copy);
    });
    EXPECT_EQ(unsure, 1) << shown["messages"].dump();
  }
}

INSTANTIATE_TEST_SUITE_P(Team, SentWithoutABaselineRead,
                         ::testing::Values(NoBaseline{"GroupReadBefore", true, false, true},
                                           NoBaseline{"GroupReadBeforeAfterTheSameWords", true, true, true},
                                           NoBaseline{"NeverRead", false, false, true},
                                           NoBaseline{"NeverReadWithTheSameWordsBefore", false, true, false},
                                           NoBaseline{"ReadBeforeARestartAfterTheSameWords", true, true, true, true},
                                           NoBaseline{"ReadBeforeARestartAfterTheSameWordsNeverArrives", true, true, false,
                                                      true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
