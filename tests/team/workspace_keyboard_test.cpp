// The keyboard over the workspace: the page opened over a window and the options drawer opened over
// the page each keep Tab and typing to themselves, whatever the user presses, until they close.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include "screens/team/team_workspace_screen.h"
#include "widgets/common/ixa_overlay_sheet.h"
#include "widgets/common/lazy_rows.h"
#include "support/hang_bound.h"
#include "support/key_press.h"
#include "workspace_fixture.h"

namespace {

// A key, or a press on the header's menu button (which the open drawer keeps out of reach).
struct Step {
  bool openDrawer;
  KeyPress key;
};
void showValue(const Step& step, std::ostream& os) {
  if (step.openDrawer) os << "open the drawer";
  else showValue(step.key, os);
}

rc::Gen<std::vector<Step>> steps() {
  // Short sequences reach every state: a drawer built per opening makes long ones slow.
  return rc::gen::resize(30, rc::gen::container<std::vector<Step>>(rc::gen::build<Step>(
                                 rc::gen::set(&Step::openDrawer, rc::gen::weightedElement<bool>({{1, true}, {10, false}})),
                                 rc::gen::set(&Step::key, keyPresses({Key::tab, Key::tab, Key::backtab, Key::letter, Key::letter, Key::escape})))));
}

}  // namespace

class WorkspaceKeyboardTest : public WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    AppSettings::instance().overrideTimeoutScale(1.0);
    answerTeam(QStringLiteral("team_overview"), FakeReply::json(TeamWorkspaceRules::defaultOverview()));
    // A window with a field of its own, as the assistant's screen has its chat input.
    window = std::make_unique<QWidget>();
    window->resize(1000, 700);
    behind = new QLineEdit(window.get());
    behind->setObjectName(QStringLiteral("behindInput"));
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), kHangBoundMs));
    TeamWorkspaceOptions options;
    options.initialOverview = TeamWorkspaceRules::defaultOverview();
    screen = TeamWorkspaceScreen::open(behind, std::move(options));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->controller()->isLoading(); }, kHangBoundMs));
    settle();
    composer = screen->findChild<QLineEdit*>(QStringLiteral("teamComposerField"));
    ASSERT_NE(composer, nullptr);
  }
  void TearDown() override {
    delete screen;
    window.reset();
    WorkspaceTest::TearDown();
  }

  static void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void take(const Step& step) {
    if (!step.openDrawer) pressKey(step.key, window.get());
    else if (!screen->isDrawerOpen()) screen->findChild<QAbstractButton*>(QStringLiteral("ixa_team_open_drawer_btn"))->click();
  }

  QWidget* drawerSheet() const {
    for (auto* sheet : screen->findChildren<IxaOverlaySheet*>())
      if (!sheet->isHidden() && sheet->findChild<QWidget*>(QStringLiteral("teamOptionsDrawer"))) return sheet;
    return nullptr;
  }

  // Whether the focus is on `holder` or inside it.
  static bool focusInside(const QWidget* holder) {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == holder || holder->isAncestorOf(focus));
  }

  std::unique_ptr<QWidget> window;
  QPointer<QLineEdit> behind;
  QPointer<TeamWorkspaceScreen> screen;
  QPointer<QLineEdit> composer;
};

TEST_F(WorkspaceKeyboardTest, ThePageAndItsDrawerKeepTheKeyboardToThemselves) {
  EXPECT_TRUE(rc::check("the focus stays on top", [&] {
    screen->setDrawerOpen(false);
    settle();
    behind->clear();
    composer->setFocus();
    for (const Step& step : *steps()) {
      const QString typed = composer->text();
      const bool drawerWasOpen = screen->isDrawerOpen();
      take(step);
      settle();
      RC_ASSERT(behind->text().isEmpty());
      RC_ASSERT(focusInside(screen));
      if (!step.openDrawer && step.key.key == Key::escape) {
        RC_ASSERT(!screen->isDrawerOpen());
      }
      if (!screen->isDrawerOpen()) {
        RC_ASSERT(composer->isEnabled());
        continue;
      }
      RC_ASSERT(!composer->isEnabled());
      if (drawerWasOpen) {
        RC_ASSERT(composer->text() == typed);
      }
      RC_ASSERT(focusInside(drawerSheet()));
    }
  }));
}

TEST_F(WorkspaceKeyboardTest, TabWalksTheGroupsOfALongDrawerInOrderBothWays) {
  Json overview = TeamWorkspaceRules::defaultOverview();
  Json groups = Json::array();
  for (int id = 1; id <= 300; ++id) groups.push_back({{"id", id}, {"name", "Sucursal " + std::to_string(id)}});
  overview["groups"] = groups;
  overview["status"] = "ok";
  overview["is_team_admin"] = true;
  answerTeam(QStringLiteral("team_overview"), FakeReply::json(overview));
  delete screen;
  TeamWorkspaceOptions options;
  options.initialOverview = overview;
  screen = TeamWorkspaceScreen::open(behind, std::move(options));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->controller()->isLoading(); }, kHangBoundMs));
  settle();
  screen->setDrawerOpen(true);
  settle();
  auto* rows = drawerSheet()->findChild<LazyRows*>();
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->count(), 300);
  const auto focusedRow = [rows]() -> int {
    for (int index = 0; index < rows->count(); ++index)
      if (QWidget* row = rows->rowAt(index); row && row->isAncestorOf(QApplication::focusWidget())) return index;
    return -1;
  };
  while (focusedRow() != 0) {
    pressKey({Key::tab, 'a'}, window.get());
    settle();
  }
  std::vector<int> down;
  for (int step = 0; step < 80; ++step) {
    pressKey({Key::tab, 'a'}, window.get());
    settle();
    down.push_back(focusedRow());
  }
  std::vector<int> up;
  for (int step = 0; step < 80; ++step) {
    pressKey({Key::backtab, 'a'}, window.get());
    settle();
    up.push_back(focusedRow());
  }
  std::vector<int> wantDown(80), wantUp(80);
  for (int step = 0; step < 80; ++step) {
    wantDown[size_t(step)] = step + 1;
    wantUp[size_t(step)] = 79 - step;
  }
  EXPECT_EQ(down, wantDown);
  EXPECT_EQ(up, wantUp);
}
