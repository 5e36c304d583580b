// The workspace joined to the notification service, the group sheets and the studio, as the
// application opens it.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "screens/team/ixa_team_workspace_launcher.h"
#include "screens/team/team_workspace_screen.h"
#include "services/team/ixa_team_notification_service.h"
#include "widgets/team_settings/automatic_sends_view.h"
#include "widgets/mascot/ixa_mascot_widget.h"
#include "widgets/team/team_palette.h"
#include "widgets/team_settings/group_studio_view.h"
#include "workspace_fixture.h"
#include "support/hang_bound.h"

namespace {

// Persona is fixed at "chief" for every group made here, so a test that needs to tell two groups
// apart by persona has to change its own copy of the list.
Json group(qint64 id, const char* name) { return {{"id", id}, {"name", name}, {"agent_persona", "chief"}}; }

// The active id is not checked against the groups passed in, so callers must keep the two in step.
// The caller is made a team admin in each reply built here.
Json overview(qint64 activeId, Json groups) {
  return {{"status", "ok"}, {"active_group_id", activeId}, {"is_team_admin", true}, {"groups", std::move(groups)},
          {"routines", Json::array()}, {"messages", Json::array()}};
}

// Order matters to the tests that index into the list: position 1 holds group 2, "Caja".
const Json kThreeGroups = Json::array({group(1, "General"), group(2, "Caja"), group(3, "Compras")});

// Searches every widget of the application rather than the children of one screen, so sheets and
// dialogs are found wherever they are parented. Hidden widgets of the same name are passed over,
// as are those of another type, and the result is null when nothing matches.
template <typename T = QWidget>
T* shown(const QString& name) {
  for (QWidget* widget : QApplication::allWidgets())
    if (widget->objectName() == name && widget->isVisible())
      if (T* found = qobject_cast<T*>(widget)) return found;
  return nullptr;
}

// Runs `seen` for each object given to `watched` while it lives.
class ChildrenAdded : public QObject {
 public:
  // The filter has no parent and is meant to live on the stack. Qt drops an event filter when the
  // filter object is destroyed, so nothing has to be uninstalled.
  ChildrenAdded(QObject* watched, std::function<void(QObject*)> seen) : _seen(std::move(seen)) { watched->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    // Qt sends ChildAdded while the child may still be under construction, so the callback may ask
    // whether it is a widget but must not rely on its final class or contents.
    if (event->type() == QEvent::ChildAdded) _seen(static_cast<QChildEvent*>(event)->child());
    // Returning false passes the event on, so the watched object behaves as if nobody were
    // counting.
    return false;
  }

 private:
  std::function<void(QObject*)> _seen;
};

class WorkspaceWiringTest : public WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    AppSettings::instance().overrideTimeoutScale(1.0);
    // The notification service is one instance for the whole process. Without a reset, unread
    // counts or the open group of one test would reach the next.
    notices().resetForTests();
    window.resize(1000, 760);
    // The window has to be really shown, since isVisible() is false for every child of a hidden
    // window and the lookups through shown() depend on it.
    window.show();
  }
  // Leftover top-level windows close first, then the screen goes, and the notification service is
  // reset only after that, so a screen still alive cannot leave its state in the service for the
  // next test.
  void TearDown() override {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top != &window && top->isVisible()) top->close();
    // The pointer is a QPointer, so it is null if the screen was never opened or is already
    // destroyed, and deleting null does nothing.
    delete screen;
    notices().resetForTests();
    WorkspaceTest::TearDown();
  }

  static IxaTeamNotificationService& notices() { return IxaTeamNotificationService::instance(); }

  // Opens the workspace and returns once its first overview is in place. The ASSERT inside ends
  // only this helper, not the test that called it.
  void open(const Json& first, std::optional<qint64> groupId = std::nullopt) {
    // The reply is set before the launch because no initial overview is passed, so the screen
    // fetches one as it opens.
    answerTeam(QStringLiteral("team_overview"), FakeReply::json(first));
    screen = IxaTeamWorkspaceLauncher::open(
        &window, {.initialOverview = {}, .initialPrompt = {}, .initialGroupId = groupId, .onOverviewUpdated = {}});
    // Both conditions are needed: an overview can be present while a load is still running, and a
    // test acting then would race with it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->controller()->hasOverview() && !screen->controller()->isLoading(); }, kHangBoundMs));
    settle();
  }
  // Handling one event can post others, such as a rebuild followed by its layout, so several
  // passes are made. Widgets queued with deleteLater() are not removed by this.
  static void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  // Taps a drawer tile by its title.
  void tapDrawerTile(const QString& title) {
    // The drawer must be open before the search, because only a visible label counts as the tile.
    screen->setDrawerOpen(true);
    settle();
    for (QLabel* label : screen->findChildren<QLabel*>())
      if (label->text() == title && label->isVisible()) {
        QTest::mouseClick(label, Qt::LeftButton);
        settle();
        // Stops at the first match, since the click may have rebuilt or removed the other labels
        // gathered in the list.
        return;
      }
    FAIL() << title.toStdString();
  }

  QWidget window;
  QPointer<TeamWorkspaceScreen> screen;
};

TEST_F(WorkspaceWiringTest, ANotificationTapOpensTheWorkspaceOnTheTappedGroup) {
  signInAtShop();
  // The handler stays in the shared service beyond this scope, so it captures a plain pointer by
  // value rather than the test object.
  QWidget* opener = &window;
  // What the main screen installs: both the tray tap and the banner tap end here.
  notices().onOpenChannelRequested = [opener](qint64 groupId) {
    IxaTeamWorkspaceLauncher::open(opener, QStringLiteral("chat"), groupId);
  };
  answerTeam(QStringLiteral("team_overview"), FakeReply::json(overview(3, kThreeGroups)));
  notices().onOpenChannelRequested(3);
  // The handler drops what the launcher returns, so the screen is looked up as a child of the
  // window. Storing it in the member lets TearDown delete it.
  screen = window.findChild<TeamWorkspaceScreen*>();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->controller()->hasOverview(); }, kHangBoundMs));
  const QList<FakeRequest> fetches = teamRequests(QStringLiteral("team_overview"));
  // One request naming group 3 shows that the workspace asks for the tapped group directly,
  // instead of loading a default group and then switching.
  ASSERT_EQ(fetches.size(), 1);
  EXPECT_TRUE(fetches.first().body.contains("\"group_id\":3"));
  EXPECT_EQ(screen->controller()->activeGroupId(), 3);
}

TEST_F(WorkspaceWiringTest, OpeningAGroupClearsItsUnreadCount) {
  signInAtShop();
  // The last sender is user 31 while the signed-in user is 5, so the message comes from someone
  // else.
  auto poll = [](qint64 lastMessageId) {
    return Json{{"ok", true}, {"current_user_id", 5}, {"establishment_id", 7},
                {"groups_meta", Json::array({{{"id", 3}, {"name", "Compras"}, {"last_msg_id", lastMessageId},
                                              {"last_sender_type", "user"}, {"last_user_id", 31}, {"last_sender", "Luis"}}})}};
  };
  QCoro::waitFor(notices().setNotificationsEnabled(false));
  // Two polls are needed to get one unread message: the first reports message 10 as the starting
  // point, the second reports 11, and the count expected is 1, not 2.
  answerTeam(QStringLiteral("team_poll"), FakeReply::json(poll(10)));
  QCoro::waitFor(notices().pollNow());
  answerTeam(QStringLiteral("team_poll"), FakeReply::json(poll(11)));
  QCoro::waitFor(notices().pollNow());
  ASSERT_EQ(notices().unreadForGroup(3), 1);

  // Opened on group 1 so that group 3 keeps its unread message until its pill is clicked.
  open(overview(1, kThreeGroups));
  QWidget* pill = screen->findChild<QWidget*>(QStringLiteral("teamGroupPill_3"));
  ASSERT_NE(pill, nullptr);
  auto* badge = pill->findChild<QLabel*>(QStringLiteral("teamPillBadge"));
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->text(), QStringLiteral("1"));
  answerTeam(QStringLiteral("team_overview"), FakeReply::json(overview(3, kThreeGroups)));
  QTest::mouseClick(pill, Qt::LeftButton, {}, QPoint(30, pill->height() / 2));
  // Checked before waiting for the new overview: the count drops with the click itself and does
  // not depend on the reply.
  EXPECT_EQ(notices().unreadForGroup(3), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->controller()->activeGroupId() == 3; }, kHangBoundMs));
}

TEST_F(WorkspaceWiringTest, ADeleteFromTheOptionsSheetOfAGroupGoneMeanwhileDeletesNothing) {
  signInAtShop();
  open(overview(2, kThreeGroups));
  QPushButton* more = screen->findChild<QPushButton*>(QStringLiteral("ixa_team_header_more_btn"));
  ASSERT_NE(more, nullptr);
  more->click();
  settle();
  QPushButton* deleteTile = shown<QPushButton>(QStringLiteral("ixa_team_menu_delete_group"));
  ASSERT_NE(deleteTile, nullptr);
  // Another teammate deleted the group while the sheet was open.
  screen->controller()->adoptOverview(overview(1, Json::array({group(1, "General"), group(3, "Compras")})));
  // The sheet was opened for group 2 and is still on screen, though the overview adopted above no
  // longer holds that group.
  deleteTile->click();
  settle();
  QPushButton* confirm = shown<QPushButton>(QStringLiteral("ixa_team_confirm_clear_or_delete_btn"));
  ASSERT_NE(confirm, nullptr);
  confirm->click();
  // The notice marks the end of the flow. Looking for delete requests any earlier could pass
  // merely because none had been sent yet.
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->findChild<QWidget*>(QStringLiteral("teamNotice")) != nullptr; }, kHangBoundMs));
  EXPECT_TRUE(teamRequests(QStringLiteral("team_delete_group")).isEmpty());
  // The list still holds groups 1 and 3, so no other group was deleted in place of the missing
  // one.
  EXPECT_EQ(screen->controller()->resolvedOverview()["groups"].size(), 2u);
}

TEST_F(WorkspaceWiringTest, DeletingTheOpenGroupLeavesTheHeaderAndTheOpenChannelOnTheGroupShown) {
  signInAtShop();
  Json groups = kThreeGroups;
  // Position 1 is group 2. Giving it a persona unlike the others makes it visible later whether
  // the header moved on to group 1, which is "chief".
  groups[1]["agent_persona"] = "billing";
  open(overview(2, groups));
  ASSERT_EQ(screen->controller()->activePersona(), QStringLiteral("billing"));
  ASSERT_EQ(notices().openGroupId(), std::optional<qint64>(2));
  // The delete reply carries its own overview, with group 1 active and group 2 gone, and the
  // screen is expected to take its new state from it.
  answerTeam(QStringLiteral("team_delete_group"),
             FakeReply::json({{"ok", true}, {"message", "Grupo eliminado."},
                              {"overview", overview(1, Json::array({group(1, "General"), group(3, "Compras")}))}}));
  screen->findChild<QPushButton*>(QStringLiteral("ixa_team_header_more_btn"))->click();
  settle();
  shown<QPushButton>(QStringLiteral("ixa_team_menu_delete_group"))->click();
  settle();
  shown<QPushButton>(QStringLiteral("ixa_team_confirm_clear_or_delete_btn"))->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->findChild<QWidget*>(QStringLiteral("teamNotice")) != nullptr; }, kHangBoundMs));
  settle();
  EXPECT_EQ(screen->controller()->activeGroupId(), 1);
  EXPECT_EQ(screen->controller()->activePersona(), QStringLiteral("chief")) << "the header no longer shows the deleted group's persona";
  // The service must follow the move from group 2 to group 1, otherwise it would still hold a
  // deleted group as the open one.
  EXPECT_EQ(notices().openGroupId(), std::optional<qint64>(1)) << "alerts of the group on screen stay quiet";
}

TEST_F(WorkspaceWiringTest, TheGroupRowFollowsTheOverviewItShows) {
  signInAtShop();
  open(overview(1, kThreeGroups));
  // Looks the pill up anew at each call, because a pointer kept across the new overview could
  // belong to a pill that was removed.
  const auto pillOf = [&](int id) { return screen->findChild<QWidget*>(QStringLiteral("teamGroupPill_%1").arg(id)); };
  ASSERT_NE(pillOf(3), nullptr);
  // The server no longer names group 3 and names a new one.
  screen->controller()->adoptOverview(overview(1, Json::array({group(1, "General"), group(2, "Caja"), group(4, "Reparto")})));
  settle();
  // processEvents() leaves deleteLater() objects alive, and findChild() would still return the old
  // pill, so the pending deletions are carried out here by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(pillOf(3), nullptr);
  EXPECT_NE(pillOf(1), nullptr);
  ASSERT_NE(pillOf(4), nullptr);
  // Compares positions on screen, so the new pill has to be laid out after group 2 and not merely
  // exist.
  EXPECT_GT(pillOf(4)->x(), pillOf(2)->x());
}

// While the server's chat cannot be read, the header says the chat shown may not be current, for as
// long as that holds and through other notices; a read that succeeds takes it away.
TEST_F(WorkspaceWiringTest, AChatTheServerCouldNotGiveSaysSoForAsLongAsItLasts) {
  signInAtShop();
  open(overview(1, kThreeGroups));
  const auto subtitle = [&] { return shown<QLabel>(QStringLiteral("teamHeaderSubtitle"))->text(); };
  // Kept to compare with at the end, when the header must return to exactly this text.
  const QString current = subtitle();
  const QString stale = QStringLiteral("⚠ Sin datos del servidor: este chat puede no estar al día");
  ASSERT_NE(current, stale);
  // The status is 200 but the JSON is cut off in the middle of a key, so the failure lies in
  // reading the body and not in the HTTP exchange.
  answerTeam(QStringLiteral("team_overview"), FakeReply::raw("{\"status\": \"ok\", \"mess", 200, "application/json"));
  QCoro::waitFor(screen->controller()->pollQuietly());
  settle();
  EXPECT_EQ(subtitle(), stale);
  screen->controller()->noticeRequested({QStringLiteral("Otro aviso"), TeamNotice::success()});
  // No new answer has been set, so this poll meets the unreadable reply as well, now after an
  // unrelated success notice that must not clear the warning.
  QCoro::waitFor(screen->controller()->pollQuietly());
  settle();
  EXPECT_EQ(subtitle(), stale);
  answerTeam(QStringLiteral("team_overview"), FakeReply::json(overview(1, kThreeGroups)));
  QCoro::waitFor(screen->controller()->pollQuietly());
  settle();
  EXPECT_EQ(subtitle(), current);
}

TEST_F(WorkspaceWiringTest, APillOpensItsOptionsByLongPressOrItsMoreControlAndAClickOutsideClosesThem) {
  signInAtShop();
  open(overview(1, kThreeGroups));
  QWidget* pill = screen->findChild<QWidget*>(QStringLiteral("teamGroupPill_3"));
  ASSERT_NE(pill, nullptr);
  // Only the press is sent. The wait below runs the event loop with the button held, which lets
  // the long press take effect.
  QTest::mousePress(pill, Qt::LeftButton, {}, QPoint(30, pill->height() / 2));
  // Held until the press has lasted long enough, however long the machine takes to notice.
  ASSERT_TRUE(QTest::qWaitFor([] { return shown(QStringLiteral("teamSheet")) != nullptr; }, kHangBoundMs));
  // The release comes after the sheet is open and must neither close it nor select group 3.
  QTest::mouseRelease(pill, Qt::LeftButton, {}, QPoint(30, pill->height() / 2));
  settle();
  ASSERT_NE(shown(QStringLiteral("teamSheet")), nullptr);
  EXPECT_EQ(screen->controller()->activeGroupId(), 1) << "a long press is not a tap";

  QWidget* backdrop = shown(QStringLiteral("teamSheetBackdrop"));
  ASSERT_NE(backdrop, nullptr);
  // A point near the corner of the backdrop, away from the sheet it surrounds.
  QTest::mouseClick(backdrop, Qt::LeftButton, {}, QPoint(5, 5));
  settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(shown(QStringLiteral("teamSheet")), nullptr);

  pill->findChild<QPushButton*>(QStringLiteral("ixa_team_pill_more_3"))->click();
  settle();
  EXPECT_NE(shown(QStringLiteral("teamSheet")), nullptr);
}

TEST_F(WorkspaceWiringTest, TheTeamSheetsOpenInsideTheWindowOverADimmedBackdrop) {
  signInAtShop();
  open(overview(2, kThreeGroups));
  // Inside means that the sheet is not a window itself, that its window is the test's, and that no
  // other top-level widget is visible. The last check catches a second window opened beside the
  // sheet.
  const auto expectInside = [&](const QString& name, const char* what) {
    QWidget* sheet = shown(name);
    ASSERT_NE(sheet, nullptr) << what;
    EXPECT_FALSE(sheet->isWindow()) << what;
    EXPECT_EQ(sheet->window(), &window) << what;
    EXPECT_NE(shown(QStringLiteral("teamSheetBackdrop")), nullptr) << what;
    for (QWidget* top : QApplication::topLevelWidgets())
      EXPECT_TRUE(top == &window || !top->isVisible()) << what << " opened a window of its own";
  };
  const auto tapKeyed = [&](const QString& key) {
    QPushButton* button = shown<QPushButton>(key);
    ASSERT_NE(button, nullptr) << key.toStdString();
    button->click();
    settle();
  };
  tapKeyed(QStringLiteral("ixa_team_header_more_btn"));
  expectInside(QStringLiteral("teamSheet"), "group options");
  tapKeyed(QStringLiteral("ixa_team_menu_group_permissions"));
  expectInside(QStringLiteral("teamSheet"), "access");
  // The access sheet is closed first so that the header button can be used again for the next
  // path.
  shown<QDialog>(QStringLiteral("teamSheet"))->close();
  settle();
  tapKeyed(QStringLiteral("ixa_team_header_more_btn"));
  tapKeyed(QStringLiteral("ixa_team_menu_clear_chat"));
  expectInside(QStringLiteral("teamConfirm"), "clear chat");
}

TEST_F(WorkspaceWiringTest, TheFirstLoadShowsTheMascotInTheWorkspaceEyes) {
  signInAtShop();
  // The delay keeps the first load in flight long enough to look at the loading state.
  answerTeam(QStringLiteral("team_overview"), FakeReply::json(overview(1, kThreeGroups)).withDelay(300));
  // The launcher is called directly because the open() helper returns only after loading, when the
  // mascot is already gone.
  screen = IxaTeamWorkspaceLauncher::open(&window, TeamWorkspaceOptions{});
  settle();
  auto* mascot = screen->findChild<IxaMascotWidget*>(QStringLiteral("teamLoadingMascot"));
  ASSERT_NE(mascot, nullptr);
  EXPECT_EQ(mascot->state(), MascotState::idle);
  EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("teamComposer"))->isVisible(), false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->controller()->hasOverview(); }, kHangBoundMs));
  settle();
  // findChild() also returns hidden widgets, so null means that the mascot was removed and not
  // just hidden.
  EXPECT_EQ(screen->findChild<IxaMascotWidget*>(QStringLiteral("teamLoadingMascot")), nullptr);
}

TEST_F(WorkspaceWiringTest, OptionsForAGroupTheOverviewNoLongerHoldsOpenNoSheet) {
  signInAtShop();
  open(overview(1, kThreeGroups));
  // Group 9 is in none of the test's groups. Calling the hook directly stands for a request that
  // arrives after its group has gone.
  screen->controller()->hooks().openGroupOptions(9);
  settle();
  EXPECT_EQ(shown(QStringLiteral("teamSheet")), nullptr);
  EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("teamNotice")), nullptr);
}

TEST_F(WorkspaceWiringTest, TheDrawerOpensTheStudioOnTheActiveGroupAndItsAutomaticSends) {
  signInAtShop();
  open(overview(2, kThreeGroups));
  tapDrawerTile(QStringLiteral("Color y Brillo de Ojos de IXA"));
  settle();
  GroupStudioView* studio = screen->findChild<GroupStudioView*>();
  ASSERT_NE(studio, nullptr);
  EXPECT_TRUE(studio->isVisible());
  EXPECT_EQ(studio->step(), 1);
  EXPECT_EQ(studio->fields().groupId, 2);
  EXPECT_EQ(screen->controller()->shownView(), QStringLiteral("studio"));

  // A step chosen in the studio is the workspace's step, and the studio survives the rebuild.
  studio->setStep(2);
  settle();
  EXPECT_EQ(screen->controller()->studioStep(), 2);
  // Compares pointers: it must be the same studio object, not a new one showing the same step.
  EXPECT_EQ(screen->findChild<GroupStudioView*>(), studio);

  // The header follows the studio's assistant title as it is typed.
  studio->setStep(0);
  settle();
  auto* title = studio->findChild<QLineEdit*>(QStringLiteral("studioTitleField"));
  ASSERT_NE(title, nullptr);
  // Selecting all first makes the typed text replace the present title instead of being added to
  // it.
  title->selectAll();
  QTest::keyClicks(title, QStringLiteral("IXA · Caja Central"));
  settle();
  auto* subtitle = shown<QLabel>(QStringLiteral("teamHeaderSubtitle"));
  ASSERT_NE(subtitle, nullptr);
  // Steps count from 0 in the code and from 1 on screen, so step 0 reads "Paso 1 de 4".
  EXPECT_EQ(subtitle->text(), QStringLiteral("Paso 1 de 4 · IXA · Caja Central"));
  // Each key changes the header, and a rebuild of the field on the way would lose text or focus in
  // the middle of typing.
  EXPECT_EQ(title->text(), QStringLiteral("IXA · Caja Central")) << "the field keeps its text while the header follows";

  // Leaves the studio for the chat, so the next tile has to bring it back on another step. The
  // same studio pointer is used afterwards.
  screen->controller()->setView(QStringLiteral("chat"));
  settle();
  tapDrawerTile(QStringLiteral("Envíos Automáticos (Hora / Acción)"));
  settle();
  EXPECT_EQ(studio->step(), 3);
  AutomaticSendsView* sends = studio->findChild<AutomaticSendsView*>();
  ASSERT_NE(sends, nullptr);
  EXPECT_TRUE(sends->isVisible());
}

TEST_F(WorkspaceWiringTest, TheHeaderOpensTheAutomaticSendsBuildingOnlyThatPage) {
  signInAtShop();
  open(overview(2, kThreeGroups));
  // Opens the studio once and leaves it again, so that it already exists and rests on step 1
  // before the jump to step 3.
  tapDrawerTile(QStringLiteral("Color y Brillo de Ojos de IXA"));
  screen->controller()->setView(QStringLiteral("chat"));
  settle();
  GroupStudioView* studio = screen->findChild<GroupStudioView*>();
  ASSERT_NE(studio, nullptr);

  // Each page the studio builds comes to it as a new child before it is laid out.
  int pages = 0;
  // Only direct children of the studio are counted, and each widget adds 1 while other objects,
  // such as layouts, add 0. The watch starts after the first visit, so pages built then are left
  // out.
  ChildrenAdded watch(studio, [&pages](QObject* child) { pages += child->isWidgetType(); });
  screen->controller()->openStudio(3);
  settle();
  EXPECT_EQ(studio->step(), 3);
  EXPECT_EQ(studio->fields().groupId, 2);
  // Building the page of step 1 on the way to step 3 would give 2.
  EXPECT_EQ(pages, 1) << "a page built for the step the studio had is thrown away at once";
  AutomaticSendsView* sends = studio->findChild<AutomaticSendsView*>();
  ASSERT_NE(sends, nullptr);
  EXPECT_TRUE(sends->isVisible());
}

}  // namespace
