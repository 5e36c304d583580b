// What hostile but legal team replies cost the window, one case per kind: polls that keep naming
// new groups, 55,000 tasks each in its own group, a 7.7 MB message refreshed as the open workspace
// does every few seconds, a company of 1,000 groups whose workspace is opened, the options drawer
// of 1,000 and 10,000 groups, and an open chat of 45,000 messages, or of senders named with
// 100,000 letters, refreshed (with the options drawer open too) or left for another group; the
// banner of a notice written in emoji or one word of 200,000 letters, and the automatic sends with
// their sheet for a new one in a company of 10,000 groups, or open in the workspace while messages
// arrive. Measured
// as stall_bench_support.h says, with what the preferences hold afterwards. The replies' bytes are
// made before the measure: writing them is the server's work, not the window's.
#include "backend_thread.h"
#include "screens/ixa_team_banner.h"
#include "screens/team/team_workspace_screen.h"
#include "screens/team/team_workspace_settings_link.h"
#include "services/team/ixa_team_notification_service.h"
#include "stall_bench_support.h"
#include "team/team_fixture.h"
#include "widgets/team_settings/automatic_sends_view.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

using StallBench::Figures;
using StallBench::measured;

// Longer than the allocator's trim waits after a burst.
constexpr int kSettleMs = 8000;

class TeamHarness : public TeamTest {
 public:
  void TestBody() override {}
  void open() {
    SetUp();
    AppSettings::instance().overrideTimeoutScale(std::nullopt);
    signInAtShop();
    _server.take(backend);
  }
  void close() {
    _server.giveBack();
    IxaTeamNotificationService::instance().resetForTests();
    TearDown();
  }
  double storedKb(const QString& key) const { return double(store->getString(key).value_or(QString()).toUtf8().size()) / 1024.0; }
  void answerTeam(const QString& actionType, const FakeReply& reply) {
    _server.change([&] { TeamTest::answerTeam(actionType, reply); });
  }

 private:
  BackendThread _server;
};

Json groupsNamed(qint64 first, qint64 count) {
  Json groups = Json::array();
  for (qint64 id = first; id < first + count; ++id) {
    groups.push_back({{"id", id}, {"name", "Grupo " + std::to_string(id)}, {"last_msg_id", id}, {"last_user_id", 31}});
  }
  return {{"ok", true}, {"current_user_id", 5}, {"establishment_id", 7}, {"groups_meta", groups}};
}

// Every poll names another run of new groups.
void pollsNamingNewGroups(benchmark::State& run) {
  const int polls = int(run.range(0));
  const int perPoll = int(run.range(1));
  QList<FakeReply> replies;
  for (int poll = 0; poll < polls; ++poll) replies.append(FakeReply::json(groupsNamed(1 + qint64(poll) * perPoll, perPoll)));
  measured<TeamHarness>(run, [&](TeamHarness& harness, Figures& figures) {
    IxaTeamNotificationService& notices = IxaTeamNotificationService::instance();
    // start() sends the first poll without waiting for it; a poll asked meanwhile would be refused.
    const auto settle = [&notices] {
      if (!QTest::qWaitFor([&notices] { return !notices.isPollInFlight(); }, 600000)) qFatal("a poll never ended");
    };
    harness.answerTeam(QStringLiteral("team_poll"), FakeReply::json(groupsNamed(1, 1)));
    QCoro::waitFor(notices.start());
    settle();
    for (int poll = 0; poll < polls; ++poll) {
      harness.answerTeam(QStringLiteral("team_poll"), replies[poll]);
      QCoro::waitFor(notices.pollNow());
      settle();
    }
    figures.prefsKb = harness.storedKb(IxaTeamNotificationService::seenKeyPrefix() + QStringLiteral("7"));
    // Polls that never reached the service would be measured as free.
    if (figures.prefsKb <= 0) qFatal("the polls left no seen list");
    // Then the polls turn normal again, and the window stays open.
    harness.answerTeam(QStringLiteral("team_poll"), FakeReply::json(groupsNamed(1, 1)));
    QCoro::waitFor(notices.pollNow());
    settle();
    QTest::qWait(kSettleMs);
    figures.settledMb = PeakMemory::residentMegabytes();
  });
}

void tasksEachInItsOwnGroup(benchmark::State& run) {
  Json tasks = Json::array();
  for (int id = 1; id <= run.range(0); ++id) {
    tasks.push_back({{"id", id}, {"group_id", id}, {"title", "Tarea " + std::to_string(id)}, {"status", "working"}});
  }
  const FakeReply overview = FakeReply::json({{"status", "ok"}, {"tasks", tasks}});
  measured<TeamHarness>(run, [&](TeamHarness& harness, Figures& figures) {
    harness.answerTeam(QStringLiteral("team_overview"), overview);
    QCoro::waitFor(IxaAgentService::instance().fetchTeamOverview(1));
    figures.prefsKb = harness.storedKb(LocalTeamStore::preferenceKey());
  });
}

// The open workspace refreshes the same overview every few seconds.
void refreshedLargeMessage(benchmark::State& run) {
  const Json message = {{"id", 1}, {"group_id", 1}, {"message_text", std::string(size_t(run.range(0)), 'x')}};
  const FakeReply overview = FakeReply::json({{"status", "ok"}, {"messages", Json::array({message})}});
  measured<TeamHarness>(run, [&](TeamHarness& harness, Figures& figures) {
    harness.answerTeam(QStringLiteral("team_overview"), overview);
    for (int refresh = 0; refresh < 4; ++refresh) QCoro::waitFor(IxaAgentService::instance().fetchTeamOverview(1));
    figures.prefsKb = harness.storedKb(LocalTeamStore::preferenceKey());
  });
}

Json companyOfGroups(int count) {
  const char* emoji[] = {"🌿", "🧾", "📦", "💰", "🚚"};
  Json groups = Json::array();
  for (int id = 1; id <= count; ++id) {
    groups.push_back({{"id", id}, {"name", "Sucursal " + std::to_string(id)}, {"icon_emoji", emoji[id % 5]}, {"auto_enabled", id % 2 == 0}});
  }
  return {{"status", "ok"}, {"active_group_id", 1}, {"current_user_id", 4}, {"is_team_admin", true}, {"groups", std::move(groups)},
          {"messages", Json::array({{{"id", 1}, {"group_id", 1}, {"sender_name", "Ana"}, {"message_text", "Hola"}}})}};
}

// The workspace opened as the rail's tile opens it, on what the server answers (`served`, written
// before the measure), and drawn once.
TeamWorkspaceScreen* openedWorkspace(TeamHarness& harness, const FakeReply& served) {
  harness.answerTeam(QStringLiteral("team_overview"), served);
  // Wired as the launcher wires it, so its studio and sheets are there.
  auto link = std::make_shared<TeamWorkspaceSettingsLink>();
  auto* screen = new TeamWorkspaceScreen(TeamWorkspaceOptions{}, TeamWorkspaceSettingsLink::withSettings({}, link));
  link->attach(screen);
  screen->resize(1280, 800);
  screen->show();
  if (!QTest::qWaitFor([screen] { return !screen->controller()->isLoading(); }, 600000)) qFatal("the overview never came");
  QCoreApplication::processEvents();
  screen->grab();
  // What the user does next comes on a later turn of the event loop than the frame.
  QCoreApplication::processEvents();
  return screen;
}

// From the tap that opens the workspace to its first frame, then a switch to another group.
void workspaceOfManyGroups(benchmark::State& run) {
  const FakeReply served = FakeReply::json(companyOfGroups(int(run.range(0))));
  measured<TeamHarness>(run, [&](TeamHarness& harness, Figures&) {
    TeamWorkspaceScreen* screen = openedWorkspace(harness, served);
    screen->controller()->switchToGroup(2);
    QCoreApplication::processEvents();
    screen->grab();
    delete screen;
  });
}

// The options drawer of a company of many groups: opened, left open a second, scrolled to its end.
void drawerOfManyGroups(benchmark::State& run) {
  const FakeReply served = FakeReply::json(companyOfGroups(int(run.range(0))));
  measured<TeamHarness>(run, [&](TeamHarness& harness, Figures&) {
    TeamWorkspaceScreen* screen = openedWorkspace(harness, served);
    screen->setDrawerOpen(true);
    QCoreApplication::processEvents();
    screen->grab();
    QTest::qWait(1000);
    for (QScrollArea* area : screen->findChildren<QScrollArea*>())
      if (area->parentWidget() && area->parentWidget()->objectName() == QLatin1String("teamOptionsDrawer"))
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    screen->grab();
    delete screen;
  });
}

// An open chat refreshed as the workspace does every few seconds, each time with one message more:
// `count` messages from senders named with `nameLength` letters.
void refreshedLongChat(benchmark::State& run) {
  const int count = int(run.range(0));
  const std::string sender(size_t(run.range(1)), 'n');
  Json overview = companyOfGroups(3);
  Json messages = Json::array();
  for (int id = 1; id <= count; ++id)
    messages.push_back({{"id", id}, {"group_id", 1}, {"sender_name", sender}, {"time", "09:10"}, {"message_text", "Revisamos el arqueo " + std::to_string(id)}});
  overview["messages"] = messages;
  QList<FakeReply> refreshes;
  for (int refresh = 1; refresh <= 3; ++refresh) {
    overview["messages"].push_back({{"id", count + refresh}, {"group_id", 1}, {"sender_name", sender}, {"message_text", "Nuevo"}});
    refreshes.append(FakeReply::json(overview));
  }
  overview["messages"] = std::move(messages);
  const FakeReply served = FakeReply::json(overview);
  measured<TeamHarness>(run, [&](TeamHarness& harness, Figures&) {
    TeamWorkspaceScreen* screen = openedWorkspace(harness, served);
    for (const FakeReply& refresh : refreshes) {
      harness.answerTeam(QStringLiteral("team_overview"), refresh);
      QCoro::waitFor(screen->controller()->pollQuietly());
      QCoreApplication::processEvents();
      screen->grab();
    }
    delete screen;
  });
}

// A teammate's message with every field the server writes of one.
Json shopMessage(int id) {
  return {{"id", id}, {"group_id", 1}, {"sender_type", "user"}, {"sender_user_id", 2}, {"sender_name", "Zoila Saavedra"},
          {"sender_role", "Cajera Principal"}, {"agent_persona", "chief"},
          {"message_text", "Mensaje número " + std::to_string(id) + " del turno, todo en orden en caja."}, {"mentions_ixa", false},
          {"action_type", "team_chat"}, {"credits_used", 0}, {"time", "08:35"}};
}

// An open chat of `count` messages left as the user leaves it: 0, refreshed while the options drawer
// is open; 1, for another group of one message.
void longChatLeft(benchmark::State& run) {
  const int count = int(run.range(0));
  // Only the replies' bytes stay: the values they were written from would be measured as the window's.
  const auto replies = [&] {
    Json overview = companyOfGroups(3);
    Json messages = Json::array();
    for (int id = 1; id <= count; ++id) messages.push_back(shopMessage(id));
    overview["messages"] = std::move(messages);
    const FakeReply first = FakeReply::json(overview);
    if (run.range(1) == 0) {
      overview["messages"].push_back({{"id", count + 1}, {"group_id", 1}, {"sender_name", "Ana"}, {"message_text", "Nuevo"}});
    } else {
      overview["active_group_id"] = 2;
      overview["messages"] = Json::array({{{"id", count + 1}, {"group_id", 2}, {"sender_name", "Ana"}, {"message_text", "Hola"}}});
    }
    return std::pair(first, FakeReply::json(overview));
  }();
  const FakeReply& served = replies.first;
  const FakeReply& after = replies.second;
  measured<TeamHarness>(run, [&](TeamHarness& harness, Figures&) {
    TeamWorkspaceScreen* screen = openedWorkspace(harness, served);
    harness.answerTeam(QStringLiteral("team_overview"), after);
    if (run.range(1) == 0) {
      screen->setDrawerOpen(true);
      QCoreApplication::processEvents();
      screen->grab();
      QCoreApplication::processEvents();
      QCoro::waitFor(screen->controller()->pollQuietly());
    } else {
      screen->controller()->switchToGroup(2);
      if (!QTest::qWaitFor([screen] { return !screen->controller()->isLoading(); }, 600000)) qFatal("the group never came");
    }
    QCoreApplication::processEvents();
    screen->grab();
    QTest::qWait(200);
    delete screen;
  });
}

// The banner of an incoming notice, shown and drawn: 0, its body, group, sender and icon a run of
// 1,100 emoji; 1, one word of 200,000 letters.
void bannerOfHostileNotice(benchmark::State& run) {
  const QString text = run.range(0) == 0 ? QStringLiteral("🎉").repeated(1100) : QString(200000, QLatin1Char('w'));
  const IxaTeamIncomingAlert alert{1, text, text, text, QStringLiteral("user"), text};
  measured<TeamHarness>(run, [&](TeamHarness&, Figures&) {
    QWidget window;
    window.resize(1280, 800);
    window.show();
    auto* banner = new IxaTeamBanner(alert, [](qint64) {}, &window);
    banner->setGeometry(16, 16, IxaTeamBanner::kMaxWidth, banner->sizeHint().height());
    banner->show();
    QCoreApplication::processEvents();
    window.grab();
  });
}

// A company of `count` groups with six automatic sends, each sent to a group of its own.
Json companyWithRoutines(int count) {
  Json overview = companyOfGroups(count);
  Json routines = Json::array();
  for (int id = 1; id <= 6; ++id)
    routines.push_back({{"id", id}, {"title", "Reporte " + std::to_string(id)}, {"trigger_mode", id % 2 ? "time" : "event"},
                        {"schedule_time", "08:00"}, {"schedule_freq", "daily"}, {"group_id", id}});
  overview["routines"] = std::move(routines);
  return overview;
}

// The automatic sends of a company of `count` groups, each send's group chosen among them: shown
// and drawn, then the sheet for a new one opened over it.
void automaticSendsOfManyGroups(benchmark::State& run) {
  Json overview = companyWithRoutines(int(run.range(0)));
  measured<TeamHarness>(run, [&](TeamHarness&, Figures&) {
    TeamSettingsHost host;
    host.overview = [&overview] { return std::make_shared<const Json>(overview); };
    QWidget window;
    window.resize(1280, 800);
    auto* sends = new AutomaticSendsView(host, QStringLiteral("time"), &window);
    sends->setGeometry(window.rect());
    window.show();
    QCoreApplication::processEvents();
    window.grab();
    for (QPushButton* button : sends->findChildren<QPushButton*>())
      if (button->text().contains(QStringLiteral("Crear envío propio"))) button->click();
    QCoreApplication::processEvents();
    window.grab();
  });
}

// "⚡ Auto" opened in the workspace of a company of `range(0)` groups, one named with 200,000 letters,
// and a chat of `range(1)` more messages whose every thousandth sender has a 100,000-letter name, as
// its header pill opens it, then left open while three messages arrive.
void automaticSendsOpenAtNewMessages(benchmark::State& run) {
  Json overview = companyWithRoutines(int(run.range(0)));
  overview["groups"][1]["name"] = std::string(200000, 'G');
  for (int message = 0; message < run.range(1); ++message)
    overview["messages"].push_back({{"id", 10 + message}, {"group_id", 1}, {"sender_name", message % 1000 ? "Ana" : std::string(100000, 'S')},
                                    {"message_text", "Mensaje " + std::to_string(message)}});
  const FakeReply served = FakeReply::json(overview);
  QList<FakeReply> arrivals;
  for (int message = 2; message <= 4; ++message) {
    overview["messages"].push_back({{"id", 100000 + message}, {"group_id", 1}, {"sender_name", "Ana"}, {"message_text", "Nuevo"}});
    arrivals.append(FakeReply::json(overview));
  }
  measured<TeamHarness>(run, [&](TeamHarness& harness, Figures&) {
    TeamWorkspaceScreen* screen = openedWorkspace(harness, served);
    screen->controller()->openStudio(3);
    QCoreApplication::processEvents();
    screen->grab();
    for (const FakeReply& arrival : arrivals) {
      harness.answerTeam(QStringLiteral("team_overview"), arrival);
      QCoro::waitFor(screen->controller()->pollQuietly());
      QCoreApplication::processEvents();
      screen->grab();
    }
    delete screen;
  });
}

}  // namespace

BENCHMARK(bannerOfHostileNotice)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(automaticSendsOfManyGroups)->Arg(1000)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(automaticSendsOpenAtNewMessages)->Args({10000, 0})->Args({10000, 45000})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(longChatLeft)->Args({45000, 0})->Args({45000, 1})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(drawerOfManyGroups)->Arg(1000)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(refreshedLongChat)->Args({45000, 20})->Args({200, 100000})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(workspaceOfManyGroups)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(pollsNamingNewGroups)->Args({20, 2000})->Args({10, 20000})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(tasksEachInItsOwnGroup)->Arg(55000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(refreshedLargeMessage)->Arg(7700000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runOffscreen(argc, argv); }
