// The keyboard over the workspace: the page opened over a window and the options drawer opened over
// the page each keep Tab and typing to themselves, whatever the user presses and however often the
// page is built again behind them (a poll's news), until they close; closed, they hand the keyboard
// back to the control that opened them or to the one the rebuild put in its place.
#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include "screens/team/ixa_team_workspace_launcher.h"
#include "screens/team/team_workspace_screen.h"
#include "services/session/profile_service.h"
#include "widgets/common/ixa_overlay_sheet.h"
#include "widgets/common/keyboard_place.h"
#include "widgets/common/lazy_rows.h"
#include "widgets/team/team_chat_timeline.h"
#include "support/hang_bound.h"
#include "support/key_press.h"
#include "workspace_fixture.h"

namespace {

// A key, a press on the header's menu button (which the open drawer keeps out of reach), or news
// from the server that builds the page again.
enum class Act { key, openDrawer, news };
struct Step {
  Act act;
  KeyPress key;
};
void showValue(const Step& step, std::ostream& os) {
  if (step.act == Act::openDrawer) os << "open the drawer";
  else if (step.act == Act::news) os << "news";
  else showValue(step.key, os);
}

rc::Gen<std::vector<Step>> steps(int newsWeight) {
  // Short sequences reach every state: a drawer built per opening makes long ones slow.
  return rc::gen::resize(30, rc::gen::container<std::vector<Step>>(rc::gen::build<Step>(
                                 rc::gen::set(&Step::act, rc::gen::weightedElement<Act>({{10, Act::key}, {1, Act::openDrawer}, {newsWeight, Act::news}})),
                                 rc::gen::set(&Step::key, keyPresses({Key::tab, Key::tab, Key::backtab, Key::letter, Key::letter, Key::escape})))));
}

// A company of `count` groups, "Sucursal 1" onwards.
Json companyOfGroups(int count) {
  Json overview = TeamWorkspaceRules::defaultOverview();
  Json groups = Json::array();
  for (int id = 1; id <= count; ++id) groups.push_back({{"id", id}, {"name", "Sucursal " + std::to_string(id)}});
  overview["groups"] = groups;
  overview["status"] = "ok";
  return overview;
}

// Messages 1 to `count` of a teammate, each with a reaction.
Json reactedMessages(int count) {
  Json messages = Json::array();
  for (int id = 1; id <= count; ++id)
    messages.push_back({{"id", id}, {"sender_name", "Zoila Campos"}, {"time", "09:10"}, {"message_text", "Mensaje " + std::to_string(id)},
                        {"payload", {{"reactions", {{"👍", Json::array({"Luis"})}}}}}});
  return messages;
}

// The stops in the order a reader meets them: row by row, left to right.
QList<QWidget*> inReadingOrder(QList<QWidget*> stops, const QWidget* page) {
  std::stable_sort(stops.begin(), stops.end(), [page](const QWidget* a, const QWidget* b) {
    const QPoint pa = a->mapTo(page, QPoint(0, 0)), pb = b->mapTo(page, QPoint(0, 0));
    return pa.y() + a->height() <= pb.y() || (pa.y() < pb.y() + b->height() && pa.x() < pb.x());
  });
  return stops;
}

// The buttons of the chat's messages, in reading order.
QList<QWidget*> chatControls(const QScrollArea* timeline) {
  QList<QWidget*> controls;
  for (QAbstractButton* button : timeline->widget()->findChildren<QAbstractButton*>())
    if (button->isVisibleTo(timeline) && button->isEnabled()) controls.append(button);
  return inReadingOrder(controls, timeline->widget());
}

// Where Down takes the keys from the chat on, press after press, until they rest.
QList<QWidget*> arrowWalk(QScrollArea* timeline) {
  QList<QWidget*> walked;
  timeline->setFocus(Qt::TabFocusReason);
  for (int press = 0; press < 200; ++press) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QWidget* now = QApplication::focusWidget();
    if (now == timeline || (!walked.isEmpty() && walked.last() == now)) break;
    walked.append(now);
  }
  return walked;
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
    switch (step.act) {
      case Act::key:
        pressKey(step.key, window.get());
        break;
      case Act::openDrawer:
        if (!screen->isDrawerOpen()) screen->findChild<QAbstractButton*>(QStringLiteral("ixa_team_open_drawer_btn"))->click();
        break;
      case Act::news: {
        Json overview = TeamWorkspaceRules::defaultOverview();
        overview["groups"][0]["name"] = "Grupo " + std::to_string(++_news);
        screen->controller()->adoptOverview(std::move(overview));
        break;
      }
    }
  }

  QWidget* drawerSheet() const {
    for (auto* sheet : screen->findChildren<IxaOverlaySheet*>())
      if (!sheet->isHidden() && sheet->findChild<QWidget*>(QStringLiteral("teamOptionsDrawer"))) return sheet;
    return nullptr;
  }

  // The workspace opened again on `overview`, which the server answers from now on too.
  void reopenOn(const Json& overview) {
    answerTeam(QStringLiteral("team_overview"), FakeReply::json(overview));
    delete screen;
    TeamWorkspaceOptions options;
    options.initialOverview = overview;
    screen = TeamWorkspaceScreen::open(behind, std::move(options));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->controller()->isLoading(); }, kHangBoundMs));
    settle();
  }

  // The workspace as the application opens it, with its group sheets and studio.
  void reopenWithSettings() {
    delete screen;
    screen = IxaTeamWorkspaceLauncher::open(behind, TeamWorkspaceOptions{});
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->controller()->hasOverview() && !screen->controller()->isLoading(); }, kHangBoundMs));
    settle();
  }

  // The control of that name the page shows (a rebuilt page's old one waits hidden for deletion).
  QWidget* shown(const char* name) const {
    for (QWidget* widget : screen->findChildren<QWidget*>(QLatin1String(name)))
      if (widget->isVisible()) return widget;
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
  int _news = 0;
};

TEST_F(WorkspaceKeyboardTest, ThePageAndItsDrawerKeepTheKeyboardToThemselves) {
  EXPECT_TRUE(rc::check("the focus stays on top", [&] {
    screen->setDrawerOpen(false);
    settle();
    behind->clear();
    composer->setFocus();
    for (const Step& step : *steps(0)) {
      const QString typed = composer->text();
      const bool drawerWasOpen = screen->isDrawerOpen();
      take(step);
      settle();
      RC_ASSERT(behind->text().isEmpty());
      RC_ASSERT(focusInside(screen));
      if (step.act == Act::key && step.key.key == Key::escape) {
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
  Json overview = companyOfGroups(300);
  overview["is_team_admin"] = true;
  reopenOn(overview);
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
  // Each row holds two stops, the tile and then its more button: Tab starts on the first row's tile.
  std::vector<int> wantDown(80), wantUp(80);
  for (int step = 0; step < 80; ++step) {
    wantDown[size_t(step)] = (step + 1) / 2;
    wantUp[size_t(step)] = 39 - step / 2;
  }
  EXPECT_EQ(down, wantDown);
  EXPECT_EQ(up, wantUp);
}

// News that builds the page again behind the open drawer: the new page lies under the drawer and out
// of reach, as the old one did, and the keys stay in the drawer.
TEST_F(WorkspaceKeyboardTest, APageBuiltAgainBehindTheDrawerStaysUnderItAndOutOfReach) {
  EXPECT_TRUE(rc::check("the drawer stays on top", [&] {
    screen->setDrawerOpen(false);
    settle();
    behind->clear();
    composer->setFocus();
    for (const Step& step : *steps(3)) {
      take(step);
      settle();
      RC_ASSERT(behind->text().isEmpty());
      auto* menu = screen->findChild<QAbstractButton*>(QStringLiteral("ixa_team_open_drawer_btn"));
      RC_ASSERT(menu != nullptr);
      if (!screen->isDrawerOpen()) {
        RC_ASSERT(composer->isEnabled());
        RC_ASSERT(menu->isEnabled());
        continue;
      }
      RC_ASSERT(!composer->isEnabled());
      RC_ASSERT(!menu->isEnabled());
      QWidget* atMenu = screen->childAt(menu->mapTo(screen.data(), menu->rect().center()));
      RC_ASSERT(atMenu != nullptr);
      RC_ASSERT(atMenu == drawerSheet() || drawerSheet()->isAncestorOf(atMenu));
      RC_ASSERT(focusInside(drawerSheet()));
    }
  }));
}

// Typing a task while news from the server builds the page again goes on in the new entry field:
// no letter is lost and the text is whole.
TEST_F(WorkspaceKeyboardTest, TypingATaskGoesOnWhenNewsBuildsThePageAgain) {
  screen->controller()->openBoard(QStringLiteral("tasks"));
  settle();
  const auto entry = [this]() -> QLineEdit* {
    for (auto* field : screen->findChildren<QLineEdit*>())
      if (field->isVisible() && field->placeholderText().startsWith(QStringLiteral("Anotar pendiente"))) return field;
    return nullptr;
  };
  ASSERT_NE(entry(), nullptr);
  entry()->setFocus();
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Llamar"));
  take({Act::news, {}});
  settle();
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" hoy"));
  ASSERT_NE(entry(), nullptr);
  EXPECT_EQ(entry()->text(), QStringLiteral("Llamar hoy"));
  EXPECT_EQ(QApplication::focusWidget(), entry());
}

// The studio's header is built again alone (the eyes it previews) or with the page (news): the
// keyboard on one of its controls stays on that control's successor.
TEST_F(WorkspaceKeyboardTest, TheStudioHeaderBuiltAgainKeepsTheKeyboardOnItsControl) {
  reopenWithSettings();
  screen->controller()->openStudio(1);
  settle();
  const std::vector<std::pair<const char*, std::function<void()>>> rebuilds = {
      {"eyes", [this] { screen->controller()->showStudioEyes(QStringLiteral("chief"), QStringLiteral("#22D3EE"), 0.6, QString()); }},
      {"news", [this] { take({Act::news, {}}); }}};
  for (const auto& [how, rebuild] : rebuilds) {
    QPointer<QWidget> back = shown("teamBackToChat");
    ASSERT_NE(back, nullptr) << how;
    back->setFocus();
    rebuild();
    settle();
    ASSERT_TRUE(!back || !back->isVisible()) << how << ": the header was built again";
    EXPECT_EQ(QApplication::focusWidget(), shown("teamBackToChat")) << how;
  }
}

// Each sheet the page opens, opened from the keyboard, the page built again behind it any number of
// times, then closed: the keyboard goes on from the control that opened it, or the one put in its place.
TEST_F(WorkspaceKeyboardTest, EverySheetClosedOverARebuiltPageGivesTheKeyboardBackToItsOpener) {
  reopenWithSettings();
  const auto openSheet = [this]() -> QWidget* {
    for (auto* sheet : window->findChildren<IxaOverlaySheet*>())
      if (sheet->isVisible() && sheet->isEnabled()) return sheet;
    return nullptr;
  };
  const auto inside = rc::gen::container<std::vector<Step>>(
      rc::gen::build<Step>(rc::gen::set(&Step::act, rc::gen::weightedElement<Act>({{3, Act::key}, {1, Act::news}})),
                           rc::gen::set(&Step::key, keyPresses({Key::tab, Key::backtab, Key::letter}))));
  EXPECT_TRUE(rc::check("the keyboard goes back to the opener", [&] {
    const char* opener = *rc::gen::elementOf(std::vector<const char*>{"ixa_team_open_drawer_btn", "ixa_team_header_more_btn"});
    RC_TAG(opener);
    QWidget* control = shown(opener);
    RC_ASSERT(control != nullptr);
    control->setFocus();
    QTest::keyClick(control, Qt::Key_Space);
    settle();
    QWidget* sheet = openSheet();
    RC_ASSERT(sheet != nullptr);
    for (const Step& step : *rc::gen::resize(20, inside)) {
      take(step);
      settle();
      RC_ASSERT(focusInside(sheet));
    }
    pressKey({Key::escape, 'a'}, window.get());
    settle();
    RC_ASSERT(openSheet() == nullptr);
    RC_ASSERT(QApplication::focusWidget() == shown(opener));
  }));
}

// Tab reaches every tile of the drawer (groups, work, administration, personas), a tile holding the
// keys wears a ring in either theme, and Space on it does what a tap does. With IXA_SHOTS_DIR set,
// the drawer with a tile holding the keys is saved in both themes.
TEST_F(WorkspaceKeyboardTest, TabReachesEveryTileOfTheDrawerWhichShowsItHoldsTheKeys) {
  Json overview = TeamWorkspaceRules::defaultOverview();
  overview["status"] = "ok";
  overview["is_team_admin"] = true;
  for (const bool dark : {false, true}) {
    ProfileService::instance().setDarkMode(dark);
    reopenOn(overview);
    screen->setDrawerOpen(true);
    settle();
    QWidget* drawer = drawerSheet()->findChild<QWidget*>(QStringLiteral("teamOptionsDrawer"));
    const auto tile = [drawer](const QString& title) -> QFrame* {
      for (auto* box : drawer->findChildren<QFrame*>())
        for (auto* label : box->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
          if (label->text().startsWith(title)) return box;
      return nullptr;
    };
    QList<QWidget*> reached;
    for (int step = 0; step < 40; ++step) {
      pressKey({Key::tab, 'a'}, window.get());
      settle();
      reached.append(QApplication::focusWidget());
    }
    for (const char* title : {"Pendientes del Equipo", "Crear Nuevo Grupo de Equipo", "General", "IXA"}) {
      QFrame* box = tile(QString::fromUtf8(title));
      ASSERT_NE(box, nullptr) << title;
      EXPECT_TRUE(reached.contains(box)) << title << (dark ? " dark" : " light");
    }
    // The list scrolls to the tile that takes the keys; as a stop of its own it would hold them unseen.
    EXPECT_FALSE(reached.contains(drawer->findChild<QScrollArea*>(QStringLiteral("ixa_team_drawer_list"))));
    // The active group's tile wears a border of its colour at rest: the ring still shows on it.
    for (const char* title : {"General", "Pendientes del Equipo"}) {
      QFrame* box = tile(QString::fromUtf8(title));
      const QImage resting = box->grab().toImage();
      box->setFocus(Qt::TabFocusReason);
      settle();
      EXPECT_NE(box->grab().toImage(), resting) << title << ": a ring shows" << (dark ? " dark" : " light");
    }
    QFrame* tasks = tile(QStringLiteral("Pendientes del Equipo"));
    if (const QString shots = qEnvironmentVariable("IXA_SHOTS_DIR"); !shots.isEmpty())
      drawer->grab().save(shots + (dark ? QStringLiteral("/team_drawer_tile_focus_dark.png") : QStringLiteral("/team_drawer_tile_focus_light.png")));
    QTest::keyClick(tasks, Qt::Key_Space);
    settle();
    EXPECT_FALSE(screen->isDrawerOpen());
    EXPECT_EQ(screen->controller()->shownView(), QStringLiteral("hq"));
  }
  ProfileService::instance().setDarkMode(false);
}

// A choice made from the keyboard builds the studio again: the keyboard stays on the chip of that
// choice in the new studio, so the next Tab goes on from there.
TEST_F(WorkspaceKeyboardTest, AStudioChoiceMadeFromTheKeyboardKeepsTheKeyboardOnItsChip) {
  reopenWithSettings();
  const std::vector<std::pair<int, QString>> choices = {
      {0, QStringLiteral("🚀")},          {0, QStringLiteral("👑 Dorado Ejecutivo")}, {1, QStringLiteral("Violeta Neón")},
      {2, QStringLiteral("Envío automático del grupo")}, {0, QStringLiteral("👁️ 2. Ojos y Brillo")}};
  for (const auto& [step, text] : choices) {
    screen->controller()->openStudio(step);
    settle();
    const auto shownChoice = [this, text = text]() -> QAbstractButton* {
      for (auto* button : screen->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->text() == text) return button;
      return nullptr;
    };
    QPointer<QAbstractButton> chosen = shownChoice();
    ASSERT_NE(chosen, nullptr) << text.toStdString();
    chosen->setFocus();
    QTest::keyClick(chosen, Qt::Key_Space);
    settle();
    ASSERT_TRUE(!chosen || !chosen->isVisible()) << text.toStdString() << ": the studio was built again";
    EXPECT_EQ(QApplication::focusWidget(), shownChoice()) << text.toStdString();
  }
}

// News fills the open drawer again while the keys are on one of its controls, reached by Tab or
// Backtab: they stay on that control's successor, which no other control of the drawer shares a
// name with, so the next key goes on from there.
TEST_F(WorkspaceKeyboardTest, ADrawerFilledAgainKeepsTheKeysOnTheSameControl) {
  Json overview = TeamWorkspaceRules::defaultOverview();
  overview["status"] = "ok";
  overview["is_team_admin"] = true;
  reopenOn(overview);
  const auto moves = rc::gen::container<std::vector<Step>>(
      rc::gen::build<Step>(rc::gen::set(&Step::act, rc::gen::weightedElement<Act>({{3, Act::key}, {1, Act::news}})),
                           rc::gen::set(&Step::key, keyPresses({Key::tab, Key::tab, Key::backtab}))));
  EXPECT_TRUE(rc::check("the keys stay on the control", [&] {
    screen->setDrawerOpen(true);
    settle();
    QWidget* sheet = drawerSheet();
    RC_ASSERT(sheet != nullptr);
    for (const Step& step : *rc::gen::resize(15, moves)) {
      QPointer<QWidget> before = QApplication::focusWidget();
      const bool onControl = before && before != sheet && sheet->isAncestorOf(before);
      const QString name = before ? before->objectName() : QString();
      take(step);
      settle();
      if (step.act != Act::news || !onControl) continue;
      // RapidCheck's captured || does not stop at the left side.
      const bool replaced = !before || !before->isVisible();
      RC_ASSERT(replaced);
      QWidget* now = QApplication::focusWidget();
      RC_ASSERT(now != nullptr);
      RC_ASSERT(now->objectName().toStdString() == name.toStdString());
      int namesakes = 0;
      for (QWidget* widget : sheet->findChildren<QWidget*>(name)) namesakes += widget->isVisible() ? 1 : 0;
      RC_ASSERT(namesakes == 1);
    }
    screen->setDrawerOpen(false);
    settle();
  }));
}

// Far down a long drawer, news fills it again: the list stays where it was scrolled to, and the keys
// stay on the group's tile.
TEST_F(WorkspaceKeyboardTest, ALongDrawerFilledAgainKeepsItsPlaceAndTheKeys) {
  const Json overview = companyOfGroups(300);
  reopenOn(overview);
  screen->setDrawerOpen(true);
  settle();
  const auto list = [this] { return drawerSheet()->findChild<QScrollArea*>(QStringLiteral("ixa_team_drawer_list")); };
  for (int step = 0; step < 200 && QApplication::focusWidget()->objectName() != QStringLiteral("ixa_team_drawer_group_60"); ++step) {
    pressKey({Key::tab, 'a'}, window.get());
    settle();
  }
  ASSERT_EQ(QApplication::focusWidget()->objectName().toStdString(), "ixa_team_drawer_group_60");
  const int scrolled = list()->verticalScrollBar()->value();
  ASSERT_GT(scrolled, 0);
  Json news = overview;
  news["groups"][0]["name"] = "Sucursal central";
  screen->controller()->adoptOverview(std::move(news));
  settle();
  EXPECT_EQ(list()->verticalScrollBar()->value(), scrolled);
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "ixa_team_drawer_group_60");
}

// Tab and Backtab walk a long drawer, entering its list from either end as they wrap: whichever
// control takes the keys is scrolled into sight, so the user sees where they are.
TEST_F(WorkspaceKeyboardTest, TheControlTabReachesInALongDrawerIsInSight) {
  Json overview = companyOfGroups(300);
  overview["is_team_admin"] = true;
  reopenOn(overview);
  const auto inSight = [](const QWidget* control) {
    for (QWidget* up = control->parentWidget(); up; up = up->parentWidget()) {
      auto* area = qobject_cast<QScrollArea*>(up);
      if (!area) continue;
      const QRect box(control->mapTo(area->viewport(), QPoint(0, 0)), control->size());
      if (!area->viewport()->rect().contains(box)) return false;
    }
    return true;
  };
  EXPECT_TRUE(rc::check("the keys rest on a control in sight", [&] {
    screen->setDrawerOpen(false);
    settle();
    screen->setDrawerOpen(true);
    settle();
    const auto keys = *rc::gen::resize(30, rc::gen::container<std::vector<KeyPress>>(keyPresses({Key::tab, Key::backtab})));
    for (const KeyPress& key : keys) {
      pressKey(key, window.get());
      settle();
      QWidget* focus = QApplication::focusWidget();
      RC_ASSERT(focusInside(drawerSheet()));
      RC_ASSERT(inSight(focus));
    }
  }));
}

// Typing in the composer, the user opens a sheet with the mouse (a message's reaction chip in the
// scrolled timeline, the header's buttons) and closes it with Escape: the typing goes on.
TEST_F(WorkspaceKeyboardTest, ASheetOpenedByAPressGivesTheKeysBackToTheComposer) {
  reopenWithSettings();
  composer = screen->findChild<QLineEdit*>(QStringLiteral("teamComposerField"));
  for (const char* opener : {"teamReactionChip", "ixa_team_header_more_btn", "ixa_team_open_drawer_btn"}) {
    composer->setFocus();
    composer->clear();
    QTest::keyClicks(composer, QStringLiteral("ab"));
    QWidget* control = shown(opener);
    ASSERT_NE(control, nullptr) << opener;
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    settle();
    ASSERT_FALSE(composer->isEnabled()) << opener;
    pressKey({Key::escape, 'a'}, window.get());
    settle();
    pressKey({Key::letter, 'c'}, window.get());
    EXPECT_EQ(QApplication::focusWidget(), composer) << opener;
    EXPECT_EQ(composer->text(), QStringLiteral("abc")) << opener;
  }
}

// A preview that arrives in the chat while the user types leaves the keys in the typing: an Enter
// meant for the message must never issue the voucher. The chat is one stop for Tab: the arrows walk
// its controls in reading order, through the card, and Tab and Backtab go on from the chat to what
// lies below it and back to the chat.
TEST_F(WorkspaceKeyboardTest, AnArrivingPreviewLeavesTheKeysInTheTypingAndTheArrowsWalkTheChatInReadingOrder) {
  composer->setFocus(Qt::MouseFocusReason);
  Json overview = TeamWorkspaceRules::defaultOverview();
  Json messages = reactedMessages(3);
  overview["messages"] = messages;
  screen->controller()->adoptOverview(overview);
  settle();
  ASSERT_EQ(QApplication::focusWidget(), composer.data()) << "a plain message takes no keys";
  messages.push_back({{"id", 4}, {"sender_name", "Ixa"}, {"time", "09:11"}, {"message_text", "Revisa la vista previa"},
                      {"payload", {{"card_type", "voucher_preview"},
                                   {"voucher", {{"is_preview", true}, {"total", 118}, {"customer_name", "Inversiones Velcaro"}}}}}});
  overview["messages"] = messages;
  screen->controller()->adoptOverview(overview);
  settle();
  QAbstractButton* confirm = nullptr;
  for (auto* button : screen->findChildren<QAbstractButton*>())
    if (button->isVisible() && button->text().startsWith(QStringLiteral("✔ Confirmar y emitir"))) confirm = button;
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), composer.data());

  auto* timeline = screen->findChild<TeamChatTimeline*>();
  ASSERT_NE(timeline, nullptr);
  EXPECT_EQ(KeyboardPlace::tabStopsOf(timeline), QList<QWidget*>()) << "no message is a stop of its own";
  const QList<QWidget*> controls = chatControls(timeline);
  ASSERT_TRUE(controls.contains(confirm));
  timeline->setFocus(Qt::TabFocusReason);
  // Right and Left as Down and Up: a button would otherwise take them out of the chat.
  for (const QWidget* control : controls) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    ASSERT_EQ(QApplication::focusWidget(), control);
  }
  for (qsizetype at = controls.size() - 2; at >= 0; --at) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    ASSERT_EQ(QApplication::focusWidget(), controls[at]) << "back to control " << at;
  }
  // On from the chat to what lies below it (a notice, the composer), and back to the chat.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QWidget* below = QApplication::focusWidget();
  ASSERT_NE(below, nullptr);
  EXPECT_FALSE(timeline->isAncestorOf(below));
  EXPECT_GE(below->mapTo(screen, QPoint(0, 0)).y(), timeline->mapTo(screen, QPoint(0, timeline->height())).y());
  QTest::keyClick(below, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), timeline);
}

// From the composer Tab goes to the send button and then round to the header and the group chips,
// the chat one stop after them: no message takes the keys, and the newest stays in sight. So it
// stays once a new message built the page again around the chat.
TEST_F(WorkspaceKeyboardTest, TabFromTheComposerGoesToTheHeaderWithTheChatAsOneStop) {
  Json overview = companyOfGroups(3);
  for (const int count : {30, 31}) {
    overview["messages"] = reactedMessages(count);
    screen->controller()->adoptOverview(overview);
    settle();
  }
  auto* timeline = screen->findChild<TeamChatTimeline*>();
  ASSERT_NE(timeline, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return timeline->verticalScrollBar()->value() == timeline->verticalScrollBar()->maximum(); }, kHangBoundMs));
  const int newest = timeline->verticalScrollBar()->value();
  composer->setFocus(Qt::MouseFocusReason);
  // Once round, from the composer back to it.
  QList<QWidget*> path;
  QWidget* focus = composer;
  do {
    QTest::keyClick(focus, Qt::Key_Tab);
    focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    path.append(focus);
  } while (focus != composer && path.size() < 200);
  ASSERT_EQ(focus, composer.data()) << "Tab goes round";
  EXPECT_EQ(path.first()->objectName(), QStringLiteral("teamComposerSend"));
  EXPECT_EQ(path.count(timeline), 1);
  const qsizetype chat = path.indexOf(timeline);
  EXPECT_GE(chat, 2) << "the header comes between the send button and the chat";
  const int top = timeline->mapTo(screen, QPoint(0, 0)).y();
  for (qsizetype at = 1; at < path.size(); ++at) {
    if (at == chat) continue;
    // The chat holds itself among its ancestors.
    ASSERT_FALSE(timeline->isAncestorOf(path[at])) << "a message took the keys at stop " << at;
    const int y = path[at]->mapTo(screen, QPoint(0, 0)).y();
    if (at < chat) EXPECT_LT(y, top) << "stop " << at << " is above the chat";
    else EXPECT_GE(y, top + timeline->height()) << "stop " << at << " is below the chat";
  }
  EXPECT_EQ(timeline->verticalScrollBar()->value(), newest) << "the newest message stays in sight";
}

namespace {

// What comes to the chat: a message, one with a reaction, a preview asking to be confirmed, or a
// reaction to the oldest message, whose bubble is built again above the others.
enum class ChatNews { plain, reacted, preview, reactionOnOldest };
void showValue(ChatNews news, std::ostream& os) {
  static const char* const kNames[] = {"a message", "a message with a reaction", "a preview", "a reaction on the oldest"};
  os << kNames[int(news)];
}

}  // namespace

// Whatever comes to the chat, the arrows walk it in the order it is read in, Tab takes it as one
// stop, and the keys stay in the typing.
TEST_F(WorkspaceKeyboardTest, TheArrowsWalkTheChatInReadingOrderWhateverComes) {
  const bool held = rc::check([&] {
    // A dozen pieces of news make every order of them that matters; each builds the page again.
    const auto news = *rc::gen::resize(12, rc::gen::container<std::vector<ChatNews>>(rc::gen::element(
                                               ChatNews::plain, ChatNews::reacted, ChatNews::preview, ChatNews::reactionOnOldest)));
    Json overview = TeamWorkspaceRules::defaultOverview();
    Json messages = Json::array({{{"id", 1}, {"sender_name", "Zoila Campos"}, {"time", "09:10"}, {"message_text", "Hola"}}});
    overview["messages"] = messages;
    screen->controller()->adoptOverview(overview);
    settle();
    composer->setFocus(Qt::MouseFocusReason);
    for (const ChatNews step : news) {
      const int id = int(messages.size()) + 1;
      Json message = {{"id", id}, {"sender_name", "Zoila Campos"}, {"time", "09:11"}, {"message_text", "Mensaje " + std::to_string(id)}};
      if (step == ChatNews::reacted) message["payload"] = {{"reactions", {{"👍", Json::array({"Luis"})}}}};
      if (step == ChatNews::preview)
        message["payload"] = {{"card_type", "voucher_preview"}, {"voucher", {{"is_preview", true}, {"total", 10 + id}}}};
      if (step == ChatNews::reactionOnOldest) {
        Json& fire = messages[0]["payload"]["reactions"]["🔥"];
        if (!fire.is_array()) fire = Json::array();
        fire.push_back("Ana " + std::to_string(id));
      } else {
        messages.push_back(message);
      }
      overview["messages"] = messages;
      screen->controller()->adoptOverview(overview);
      settle();
      auto* timeline = screen->findChild<TeamChatTimeline*>();
      RC_ASSERT(timeline != nullptr);
      // Nothing that comes, a preview asking to be confirmed included, takes the keys from the typing.
      RC_ASSERT(QApplication::focusWidget() == composer.data());
      RC_ASSERT(KeyboardPlace::tabStopsOf(timeline).isEmpty());
      RC_ASSERT(arrowWalk(timeline) == chatControls(timeline));
      composer->setFocus(Qt::MouseFocusReason);
    }
  });
  EXPECT_TRUE(held);
}
