// Every view walked widget by widget, fed what a company, a teammate or a server may legally send:
// runs of emoji, words of 200,000 letters, letters under thousands of accents, right-to-left text
// and ten thousand groups. No label, button, picker or list may hold more than its box shows.
#include "settings_host_fixture.h"
#include "workspace_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include "screens/ixa_team_banner.h"
#include "screens/team/team_workspace_screen.h"
#include "support/hang_bound.h"
#include "support/shown_bounds.h"
#include "widgets/common/lazy_rows.h"
#include "widgets/panel/panel_widgets.h"
#include "widgets/team/team_chat_timeline.h"
#include "widgets/team_settings/automatic_sends_view.h"
#include "widgets/team_settings/filtered_picker.h"
#include "widgets/team_settings/group_permissions_sheet.h"
#include "widgets/team_settings/group_studio_view.h"
#include "widgets/team_settings/team_sheet_parts.h"
#include "widgets/update/ixa_update_dialog.h"

namespace {

using ShownBounds::boundedIn;
using ShownBounds::hostileTexts;

std::string utf8(const QString& text) { return text.toStdString(); }

// The shop's overview with `groupCount` groups and as many business events, the first ones named
// and marked with the hostile texts, and every routine titled and described with them. The whole
// stays within the reply cap, so a server could send it.
Json hostileOverview(Json overview, int groupCount) {
  const QStringList texts = hostileTexts();
  Json groups = Json::array();
  for (int id = 1; id <= groupCount; ++id) {
    const bool hostile = id <= texts.size();
    const QString text = hostile ? texts[id - 1] : QStringLiteral("Sucursal %1").arg(id);
    groups.push_back({{"id", id}, {"name", utf8(text)}, {"icon_emoji", utf8(hostile ? text : QStringLiteral("🏪"))}});
  }
  overview["groups"] = std::move(groups);
  Json events = Json::array();
  for (int at = 0; at < groupCount; ++at) {
    const bool hostile = at < texts.size();
    const QString text = hostile ? texts[at] : QStringLiteral("Evento %1").arg(at);
    events.push_back({{"key", "event_" + std::to_string(at)}, {"icon", "⚡"}, {"badge", utf8(text)}});
  }
  overview["event_catalog"] = std::move(events);
  Json routines = overview["routines"];
  for (std::size_t at = 0; at < routines.size(); ++at) {
    const QString text = texts[at % texts.size()];
    routines[at]["title"] = utf8(text);
    routines[at]["human_description"] = utf8(text);
    routines[at]["group_id"] = 1 + static_cast<int>(at % texts.size());
  }
  overview["routines"] = std::move(routines);
  return overview;
}

// A company of `groupCount` groups whose first group's chat holds `messageCount` messages, the
// newest from senders named with the hostile texts and written in them, and a board of tasks,
// files and notes written in them.
Json hostileCompany(int groupCount, int messageCount) {
  const QStringList texts = hostileTexts();
  Json overview = hostileOverview({{"status", "ok"}, {"active_group_id", 1}, {"current_user_id", 4}, {"is_team_admin", true}}, groupCount);
  Json messages = Json::array();
  for (int id = 1; id <= messageCount; ++id) {
    const qsizetype hostile = messageCount - id;
    const bool named = hostile < texts.size();
    messages.push_back({{"id", id}, {"group_id", 1}, {"sender_type", id % 3 ? "user" : "ixa"},
                        {"sender_name", named ? utf8(texts[hostile]) : "Zoila Campos"}, {"time", "09:10"},
                        {"message_text", named ? utf8(texts[hostile]) : "Arqueo " + std::to_string(id)}});
  }
  overview["messages"] = std::move(messages);
  Json tasks = Json::array(), files = Json::array(), notes = Json::array();
  for (qsizetype at = 0; at < texts.size(); ++at) {
    const std::string text = utf8(texts[at]);
    tasks.push_back({{"id", at + 1}, {"group_id", 1}, {"title", text}, {"status", "working"}});
    files.push_back({{"id", at + 1}, {"group_id", 1}, {"title", text}});
    notes.push_back({{"id", at + 1}, {"group_id", 1}, {"memory_text", text}});
  }
  overview["tasks"] = std::move(tasks);
  overview["files"] = std::move(files);
  overview["memories"] = std::move(notes);
  return overview;
}

void settle() {
  for (int pass = 0; pass < 3; ++pass) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

class EveryViewBoundTest : public SettingsHostTest {
 protected:
  using Open = std::function<QWidget*(QWidget* window)>;

  template <typename T>
  static T* opened(QWidget* window) {
    T* found = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (found = window->findChild<T*>()) && found->isVisible(); }, kHangBoundMs));
    return found;
  }

  // Opens `open` in a window of each usual size and walks what it opened.
  void expectBounded(const char* name, const Open& open) {
    for (const QSize size : {QSize(1280, 800), QSize(420, 800)}) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(size.width()));
      QWidget window;
      (new QVBoxLayout(&window))->setContentsMargins(0, 0, 0, 0);
      window.resize(size);
      window.show();
      settle();
      QWidget* view = open(&window);
      ASSERT_NE(view, nullptr);
      settle();
      EXPECT_TRUE(boundedIn(&window));
    }
    settle();
  }

  static QWidget* placed(QWidget* view, QWidget* window) {
    window->layout()->addWidget(view);
    view->show();
    return view;
  }
};

}  // namespace

TEST_F(EveryViewBoundTest, TheTeamBannerShowsWhatItsLinesHold) {
  const QStringList texts = hostileTexts();
  for (const QString& text : texts) {
    for (const QString& sender : {QStringLiteral("user"), QStringLiteral("ixa")}) {
      const IxaTeamIncomingAlert alert{1, text, text, text, sender, text};
      expectBounded("banner", [&](QWidget* window) -> QWidget* {
        auto* banner = new IxaTeamBanner(alert, [](qint64) {});
        window->layout()->addWidget(banner);
        window->layout()->setAlignment(banner, Qt::AlignTop | Qt::AlignHCenter);
        banner->show();
        settle();
        // The title ends before the call to answer begins.
        auto* title = banner->findChild<QLabel*>(QStringLiteral("bannerTitle"));
        QLabel* reply = nullptr;
        for (QLabel* label : banner->findChildren<QLabel*>())
          if (label->text() == QStringLiteral("Responder →")) reply = label;
        EXPECT_NE(reply, nullptr);
        if (title && reply) {
          EXPECT_LE(title->geometry().right(), reply->geometry().left());
          EXPECT_GE(reply->width(), reply->sizeHint().width());
        }
        // The group's icon is one symbol, whatever its admin typed.
        auto* icon = banner->findChild<QLabel*>(QStringLiteral("bannerIcon"));
        EXPECT_NE(icon, nullptr);
        if (icon) {
          QTextBoundaryFinder symbols(QTextBoundaryFinder::Grapheme, icon->text());
          int count = 0;
          while (symbols.toNextBoundary() > 0) ++count;
          EXPECT_EQ(count, 1) << utf8(icon->text().left(40));
        }
        // A body longer than its two lines says so with "…" on the last one it shows.
        auto* body = banner->findChild<ElidedText*>(QStringLiteral("bannerBody"));
        EXPECT_NE(body, nullptr);
        if (body) {
          const QStringList shown = body->shownLines();
          EXPECT_LE(shown.size(), 2);
          // No two lines of a banner hold a thousand characters; a body of many that goes on fills both.
          if (text.size() > 1000) {
            QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text.left(400));
            int many = 0;
            while (many <= 20 && characters.toNextBoundary() > 0) ++many;
            if (many > 20) {
              EXPECT_EQ(shown.size(), 2) << utf8(shown.join(QLatin1Char('|')).left(60));
            }
            if (!shown.isEmpty()) {
              EXPECT_TRUE(shown.last().endsWith(QStringLiteral("…"))) << utf8(shown.last().right(20));
            }
          }
          const QFontMetrics metrics(body->font());
          for (const QString& shownLine : shown) EXPECT_LE(metrics.horizontalAdvance(shownLine), body->width()) << utf8(shownLine.left(40));
        }
        return banner;
      });
    }
  }
}

TEST_F(EveryViewBoundTest, TheAutomaticSendsAndTheirSheetShowWhatTheirBoxesHold) {
  overview = hostileOverview(overview, 10000);
  for (const QString& tab : {QStringLiteral("time"), QStringLiteral("event")}) {
    expectBounded("automatic sends", [&](QWidget* window) { return placed(new AutomaticSendsView(host, tab), window); });
    expectBounded("new automatic send", [&](QWidget* window) -> QWidget* {
      auto* sends = placed(new AutomaticSendsView(host, tab), window);
      for (QPushButton* button : sends->findChildren<QPushButton*>())
        if (button->text().contains(QStringLiteral("Crear envío propio"))) button->click();
      return opened<TeamSheetParts::Sheet>(window);
    });
    expectBounded("picker of groups or events", [&](QWidget* window) -> QWidget* {
      auto* sends = placed(new AutomaticSendsView(host, tab), window);
      settle();
      auto* picker = sends->findChild<FilteredPicker*>();
      if (!picker) return nullptr;
      picker->click();
      return opened<TeamSheetParts::Sheet>(window);
    });
  }
}

TEST_F(EveryViewBoundTest, TheStudioAndTheGroupSheetsShowWhatTheirBoxesHold) {
  overview = hostileOverview(overview, 10000);
  for (int at = 0; at < 4; ++at) {
    for (int step = 0; step < 4; ++step) {
      expectBounded("studio", [&](QWidget* window) {
        auto* studio = new GroupStudioView(host);
        studio->loadGroupIntoStudio(group(at));
        studio->setStep(step);
        return placed(studio, window);
      });
    }
    expectBounded("permissions", [&](QWidget* window) -> QWidget* {
      showGroupPermissionsSheet(window, group(at), host);
      return opened<GroupPermissionsSheet>(window);
    });
  }
}

TEST_F(EveryViewBoundTest, TheUpdateDialogShowsWhatItsBoxHolds) {
  for (const QString& text : hostileTexts()) {
    backend.on(QStringLiteral("mobileposapi"), QStringLiteral("check_update"),
               FakeReply::json({{"status", "ok"}, {"latest_version", "0.9.4"}, {"changelog", utf8(text)}}));
    expectBounded("update", [](QWidget* window) -> QWidget* {
      IxaUpdateDialog::show(window);
      auto* dialog = opened<IxaUpdateDialog>(window);
      EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->findChild<QLabel*>(QStringLiteral("updateChangelog")) != nullptr; }, kHangBoundMs));
      return dialog;
    });
  }
}

class EveryTeamViewBoundTest : public WorkspaceTest {};

// The workspace over a company of 10,000 groups and a chat of 45,000 messages: the chat, the chat
// with the options drawer open, and the board's tabs.
TEST_F(EveryTeamViewBoundTest, TheWorkspaceItsDrawerAndBoardShowWhatTheirBoxesHold) {
  const Json company = hostileCompany(10000, 45000);
  ASSERT_LT(company.dump().size(), 15u << 20) << "within the reply cap";
  answerTeam(QStringLiteral("team_overview"), FakeReply::json(company));
  for (const QSize size : {QSize(1280, 800), QSize(420, 800)}) {
    SCOPED_TRACE(size.width());
    auto screen = std::make_unique<TeamWorkspaceScreen>(TeamWorkspaceOptions{}, TeamWorkspaceHooks{});
    screen->resize(size);
    screen->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->controller()->isLoading(); }, kHangBoundMs));
    settle();
    auto* timeline = screen->findChild<TeamChatTimeline*>();
    ASSERT_NE(timeline, nullptr);
    EXPECT_GT(timeline->builtCount(), 0);
    EXPECT_TRUE(boundedIn(screen.get())) << "chat";
    screen->setDrawerOpen(true);
    settle();
    const QList<LazyRows*> lists = screen->findChildren<LazyRows*>();
    EXPECT_TRUE(std::any_of(lists.begin(), lists.end(), [](const LazyRows* rows) { return rows->count() == 10000; })) << "the drawer lists every group";
    EXPECT_TRUE(boundedIn(screen.get())) << "drawer";
    screen->setDrawerOpen(false);
    for (const QString& tab : {QStringLiteral("tasks"), QStringLiteral("library"), QStringLiteral("memory")}) {
      screen->controller()->openBoard(tab);
      settle();
      EXPECT_TRUE(boundedIn(screen.get())) << "board " << tab.toStdString();
    }
  }
}
