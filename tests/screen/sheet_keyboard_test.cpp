// The keyboard inside an open sheet: whatever the user types or tabs through, whatever team notice
// arrives meanwhile and however often the screen behind is built again, the focus stays in the
// sheet on top and nothing reaches the screen behind it until it closes; closed, the sheet gives
// the keyboard back to the chat input, or to the one a rebuilt screen put in its place.
#include "main_screen_fixture.h"
#include "support/hang_bound.h"
#include "support/key_press.h"

#include "screens/ixa_mobile_view.h"
#include "widgets/chat/chat_panel.h"
#include "widgets/chat/text_input_controller.h"
#include "services/session/profile_service.h"
#include <QCoroTask>
#include <QScrollArea>
#include <QScrollBar>
#include "services/team/ixa_team_notification_service.h"
#include "widgets/common/ixa_overlay_sheet.h"
#include "widgets/mascot/ixa_mascot_actions_sheet.h"
#include "widgets/mascot/ixa_mascot_widget.h"
#include "widgets/panel/dynamic_environment_cards.h"

#include <QAbstractButton>
#include <QVBoxLayout>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <rapidcheck/gtest.h>

namespace {

// The keys moving through the narrow layout's menu, or a profile notice that builds it again.
enum class MenuAct { tab, backtab, creditsRefresh, themeSwitch };
void showValue(MenuAct act, std::ostream& os) {
  static const char* const kNames[] = {"Tab", "Backtab", "a credits refresh", "a theme switch"};
  os << kNames[int(act)];
}

// A key, a team notice arriving while the sheet is open, or the window narrowed and widened again,
// which builds the screen's layout anew behind the sheet.
enum class Act { key, notice, relayout };
struct Step {
  Act act;
  KeyPress key;
};
void showValue(const Step& step, std::ostream& os) {
  if (step.act == Act::notice) os << "a team notice";
  else if (step.act == Act::relayout) os << "the layout built again";
  else showValue(step.key, os);
}

class SheetKeyboardTest : public MainScreenTest {
 protected:
  // The screen inside a window of its own, as the application shows it: sheets over the window
  // are not the screen's children.
  void showInWindow() {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    screen = std::make_unique<IxaMainScreen>();
    layout->addWidget(screen.get());
    window->resize(1280, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->state()->messages().isEmpty(); }, kHangBoundMs));
    timers->advance(450);
    services->finishSpeech();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), kHangBoundMs));
  }

  void TearDown() override {
    DynamicEnvironmentCards::setAnimationsInstant(false);
    screen.reset();
    window.reset();
    MainScreenTest::TearDown();
  }

  // The sheet on top: the one in-window sheet that is shown and not disabled by another.
  QWidget* sheetOnTop() const {
    QWidget* top = nullptr;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
      const bool sheet = qobject_cast<IxaOverlaySheet*>(widget) || qobject_cast<IxaMascotActionsSheet*>(widget);
      if (sheet && widget->isVisible() && widget->isEnabled()) top = widget;
    }
    return top;
  }

  void closeAll() {
    for (auto* overlay : window->findChildren<IxaOverlaySheet*>()) overlay->dismiss();
    for (auto* sheet : window->findChildren<IxaMascotActionsSheet*>()) sheet->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  // Whether everything of the window but the sheet and what holds it is disabled.
  bool pageInert(QWidget* sheet) const {
    for (QWidget* widget : window->findChildren<QWidget*>()) {
      if (widget == sheet || sheet->isAncestorOf(widget) || widget->isAncestorOf(sheet) || widget->isWindow()) continue;
      if (widget->isEnabled()) return false;
    }
    return true;
  }

  // The chat input the layout shows, if any.
  QLineEdit* chatInput() const {
    auto* input = screen->currentLayout()->findChild<QLineEdit*>(QStringLiteral("chatInput"));
    return input && input->isVisible() ? input : nullptr;
  }

  // Opens the sheet, starting with the focus in the chat input behind it where the layout shows
  // one, then presses the keys as the window would deliver them: to whatever holds the focus.
  void pressInOpenSheet(const std::function<void()>& open, const std::vector<Step>& steps) {
    closeAll();
    QPointer<QLineEdit> input = chatInput();
    const bool typing = input != nullptr;
    if (input) {
      input->clear();
      input->setFocus();
    }
    open();
    RC_ASSERT(QTest::qWaitFor([&] { return sheetOnTop() != nullptr; }, kHangBoundMs));
    QWidget* sheet = sheetOnTop();
    RC_ASSERT(pageInert(sheet));
    for (const Step& step : steps) {
      if (step.act == Act::notice) {
        IxaTeamNotificationService::instance().setBanner({12, QStringLiteral("Ventas"), QStringLiteral("🛒"), QStringLiteral("Luis"),
                                                          QStringLiteral("ixa"), QStringLiteral("Cierre listo")});
      } else if (step.act == Act::relayout) {
        const QSize size = window->size();
        window->resize(420, size.height());
        QCoreApplication::processEvents();
        window->resize(size);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      } else {
        pressKey(step.key, window.get());
      }
      RC_ASSERT(pageInert(sheet));
      // A notice that arrives shows under the sheet's backdrop.
      if (QWidget* banner = screen->banner()) {
        QWidget* onTop = window->childAt(banner->mapTo(window.get(), banner->rect().center()));
        RC_ASSERT(onTop == sheet || sheet->isAncestorOf(onTop));
      }
      QWidget* focus = QApplication::focusWidget();
      RC_ASSERT(focus != nullptr);
      RC_ASSERT(focus == sheet || sheet->isAncestorOf(focus));
      if (QLineEdit* shown = chatInput()) {
        RC_ASSERT(shown->text().isEmpty());
      }
    }
    IxaTeamNotificationService::instance().dismissBanner();
    closeAll();
    // Closed, the sheet hands the keyboard back to where it was, or to what took its place.
    if (typing) {
      QLineEdit* shown = chatInput();
      RC_ASSERT(shown != nullptr);
      RC_ASSERT(shown->isEnabled());
      RC_ASSERT(shown->hasFocus());
    }
  }

  // Narrow sheets go with their layout (a wide window builds another): only wide ones see it rebuilt.
  void checkEveryOpening(const std::vector<std::pair<const char*, std::function<void()>>>& openings, bool relayouts) {
    const auto steps = rc::gen::container<std::vector<Step>>(rc::gen::build<Step>(
        rc::gen::set(&Step::act, rc::gen::weightedElement<Act>({{8, Act::key}, {1, Act::notice}, {relayouts ? 1 : 0, Act::relayout}})),
        rc::gen::set(&Step::key, keyPresses({Key::tab, Key::backtab, Key::letter}))));
    EXPECT_TRUE(rc::check("the focus never leaves the sheet on top", [&] {
      const auto& [how, open] = *rc::gen::elementOf(openings);
      RC_TAG(how);
      pressInOpenSheet(open, *steps);
    }));
  }

  std::unique_ptr<QWidget> window;

  // The window narrowed to a phone's width, and the layout it then shows.
  IxaMobileView* narrowed() {
    window->resize(420, 860);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return qobject_cast<IxaMobileView*>(screen->currentLayout());
  }

  // The user types `text` afresh in `input`, which holds the keyboard.
  // Escape closes the sheet on top; the next letter goes wherever the keys were given back.
  void closeWithEscapeThenTypeC() {
    pressKey({Key::escape, 'a'}, window.get());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    pressKey({Key::letter, 'c'}, window.get());
  }

  static void typeAfresh(QLineEdit* input, const QString& text) {
    input->setFocus();
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Backspace);
    QTest::keyClicks(input, text);
  }

  std::function<void()> click(const char* name) {
    return [this, name] { screen->currentLayout()->findChild<QAbstractButton*>(QLatin1String(name))->click(); };
  }
};

}  // namespace

TEST_F(SheetKeyboardTest, TabAndTypingStayInsideEverySheetOfBothLayouts) {
  showInWindow();
  checkEveryOpening({{"robot tile", click("robotTile")},
                     {"state pill", click("statePill")},
                     {"own sheet", [this] { IxaMascotActionsSheet::openOwn(find<IxaMascotWidget>("mascot")); }},
                     {"files tile", click("filesTile")},
                     {"catalogue tile", click("catalogueTile")},
                     {"version pill", click("versionPill")}},
                    true);

  window->resize(420, 860);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto* narrow = qobject_cast<IxaMobileView*>(screen->currentLayout());
  ASSERT_NE(narrow, nullptr);
  checkEveryOpening({{"mobile state pill", click("statePill")},
                     {"person button", click("personButton")},
                     {"chat button", click("chatButton")},
                     {"credits history", [narrow] { narrow->showCreditsHistoryModal(); }}},
                    false);
}

// Typing in the chat input, the user opens a sheet; the window narrows behind it to the layout
// whose conversation is a sheet of its own. Closed, the sheet leaves the keyboard in that
// conversation's input, as narrowing without a sheet does, so the next letter goes on the text.
TEST_F(SheetKeyboardTest, ASheetClosedAfterTheWindowNarrowedLeavesTheTypingInTheConversation) {
  showInWindow();
  const auto shownInput = [this]() -> QLineEdit* {
    for (auto* input : window->findChildren<QLineEdit*>(QStringLiteral("chatInput")))
      if (input->isVisible() && input->isEnabled()) return input;
    return nullptr;
  };
  for (const char* opener : {"versionPill", "filesTile", "robotTile"}) {
    window->resize(1280, 800);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    closeAll();
    QLineEdit* input = shownInput();
    ASSERT_NE(input, nullptr) << opener;
    typeAfresh(input, QStringLiteral("ab"));
    click(opener)();
    QCoreApplication::processEvents();
    ASSERT_NE(sheetOnTop(), nullptr) << opener;
    window->resize(420, 860);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(qobject_cast<IxaMobileView*>(screen->currentLayout()), nullptr);
    closeWithEscapeThenTypeC();
    QLineEdit* now = shownInput();
    ASSERT_NE(now, nullptr) << opener;
    EXPECT_EQ(QApplication::focusWidget(), now) << opener;
    EXPECT_EQ(now->text(), QStringLiteral("abc")) << opener;
  }
}

// Signing out deletes the screen with a sheet of its narrow layout open: the sheet closes while
// the screen is being taken apart, and gives the keyboard back to what stays of the window.
TEST_F(SheetKeyboardTest, ASheetClosedWhileItsScreenIsDeletedLeavesTheWindowWhole) {
  showInWindow();
  window->resize(420, 860);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (const char* opener : {"chatButton", "personButton"}) {
    if (!screen) {
      screen = std::make_unique<IxaMainScreen>();
      window->layout()->addWidget(screen.get());
      screen->show();
      QCoreApplication::processEvents();
    }
    auto* stays = new QLineEdit(window.get());
    stays->setObjectName(QStringLiteral("staysInput"));
    stays->show();
    auto* button = screen->currentLayout()->findChild<QAbstractButton*>(QLatin1String(opener));
    ASSERT_NE(button, nullptr) << opener;
    button->setFocus();
    button->click();
    QCoreApplication::processEvents();
    ASSERT_NE(sheetOnTop(), nullptr) << opener;
    screen.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheetOnTop(), nullptr) << opener;
    EXPECT_TRUE(stays->isEnabled()) << opener;
    delete stays;
  }
}

// Typing in the narrow layout's conversation sheet, the window widens: the sheet goes with its
// layout, and the typing goes on in the wide layout's chat input, caret and all.
TEST_F(SheetKeyboardTest, TheConversationSheetOpenWhenTheWindowWidensLeavesTheTypingInTheWideInput) {
  showInWindow();
  for (const char* opener : {"chatButton", "bottomField"}) {
    window->resize(420, 860);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* narrow = qobject_cast<IxaMobileView*>(screen->currentLayout());
    ASSERT_NE(narrow, nullptr) << opener;
    auto* button = narrow->findChild<QAbstractButton*>(QLatin1String(opener));
    ASSERT_NE(button, nullptr) << opener;
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    ASSERT_NE(narrow->chatSheet(), nullptr) << opener;
    QLineEdit* sheetInput = narrow->chatSheet()->input();
    typeAfresh(sheetInput, QStringLiteral("ab"));
    window->resize(1280, 800);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheetOnTop(), nullptr) << opener;
    pressKey({Key::letter, 'c'}, window.get());
    QLineEdit* wide = chatInput();
    ASSERT_NE(wide, nullptr) << opener;
    EXPECT_EQ(QApplication::focusWidget(), wide) << opener;
    EXPECT_EQ(wide->text(), QStringLiteral("abc")) << opener;
  }
}

// The narrow layout's menu is built again on every profile notice: a credits refresh from the
// server, or the light/dark switch the user pressed in it. Whatever the keys did before, the
// rebuilt menu leaves them on the control that held them, and its list where it was scrolled to.
TEST_F(SheetKeyboardTest, TheMenuBuiltAgainUnderTheKeysKeepsThemOnTheirControl) {
  showInWindow();
  window->resize(420, 560);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const auto identity = [](const QWidget* widget) {
    return widget ? widget->objectName() + QLatin1Char('|') + widget->accessibleName() : QString();
  };
  const auto settle = [] {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  };
  qint64 credits = 1000;
  EXPECT_TRUE(rc::check("a rebuilt menu keeps the keys on their control", [&] {
    closeAll();
    auto* person = screen->currentLayout()->findChild<QAbstractButton*>(QStringLiteral("personButton"));
    RC_ASSERT(bool(person));
    person->setFocus();
    QTest::keyClick(person, Qt::Key_Space);
    settle();
    QWidget* menu = sheetOnTop();
    RC_ASSERT(bool(menu));
    // A theme switch builds the whole screen again: a few dozen steps reach every control.
    const auto acts = *rc::gen::resize(30, rc::gen::container<std::vector<MenuAct>>(rc::gen::weightedElement<MenuAct>(
                                               {{4, MenuAct::tab}, {2, MenuAct::backtab}, {1, MenuAct::creditsRefresh}, {1, MenuAct::themeSwitch}})));
    for (const MenuAct act : acts) {
      const QString before = identity(QApplication::focusWidget());
      const auto* list = menu->findChild<QScrollArea*>();
      const int scrolled = list ? list->verticalScrollBar()->value() : 0;
      if (act == MenuAct::tab) {
        pressKey({Key::tab, 'a'}, window.get());
      } else if (act == MenuAct::backtab) {
        pressKey({Key::backtab, 'a'}, window.get());
      } else if (act == MenuAct::creditsRefresh) {
        backend.on(QStringLiteral("businessapi"), QStringLiteral("credits_overview"),
                   FakeReply::json({{"ok", true}, {"status", "ok"}, {"credits", {{"remaining", ++credits}, {"total", 5000}}}}));
        RC_ASSERT(QCoro::waitFor(ProfileService::instance().refreshCreditsFromServer()));
      } else {
        ProfileService::instance().setDarkMode(!ProfileService::instance().isDarkMode());
      }
      settle();
      QWidget* focus = QApplication::focusWidget();
      RC_ASSERT(bool(focus));
      // The keys rest on the sheet as it opened, or on a control the user sees taking them, never
      // on the list that holds them.
      RC_ASSERT(focus == menu || (menu->isAncestorOf(focus) && qobject_cast<QAbstractButton*>(focus)));
      if (act == MenuAct::creditsRefresh || act == MenuAct::themeSwitch) {
        RC_ASSERT(identity(focus) == before);
        const auto* rebuilt = menu->findChild<QScrollArea*>();
        RC_ASSERT(rebuilt->verticalScrollBar()->value() == scrolled);
      }
    }
  }));
  // The switch pressed from the keys stays under them.
  auto* dark = sheetOnTop()->findChild<QAbstractButton*>(QStringLiteral("themeDark"));
  dark->setFocus();
  QTest::keyClick(dark, Qt::Key_Space);
  settle();
  EXPECT_EQ(identity(QApplication::focusWidget()), QStringLiteral("themeDark|"));
  closeAll();
}

// Typing in the chat input, the user opens a sheet with the mouse and closes it with Escape: the
// press on the opener left the typing where it was, so the next letters go on the text.
TEST_F(SheetKeyboardTest, ASheetOpenedByAPressGivesTheKeysBackToTheTyping) {
  showInWindow();
  for (const char* opener : {"versionPill", "cataloguePill", "filesTile", "catalogueTile", "robotTile", "statePill"}) {
    closeAll();
    QLineEdit* input = chatInput();
    ASSERT_NE(input, nullptr) << opener;
    typeAfresh(input, QStringLiteral("ab"));
    auto* button = screen->currentLayout()->findChild<QAbstractButton*>(QLatin1String(opener));
    ASSERT_NE(button, nullptr) << opener;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QCoreApplication::processEvents();
    ASSERT_NE(sheetOnTop(), nullptr) << opener;
    closeWithEscapeThenTypeC();
    EXPECT_EQ(QApplication::focusWidget(), input) << opener;
    EXPECT_EQ(input->text(), QStringLiteral("abc")) << opener;
  }
}

// Typing in the narrow layout's conversation sheet, the user presses its "Preguntas Frecuentes"
// chip, which opens the catalogue over the sheet, and closes the catalogue with Escape: the press
// left the typing where it was, so the next letter goes on the text.
TEST_F(SheetKeyboardTest, ASheetOpenedByAPressInsideASheetGivesTheKeysBackToItsTyping) {
  showInWindow();
  IxaMobileView* narrow = narrowed();
  ASSERT_NE(narrow, nullptr);
  narrow->openChatModal();
  QLineEdit* input = narrow->chatSheet()->input();
  typeAfresh(input, QStringLiteral("ab"));
  auto* chip = narrow->chatSheet()->findChild<QAbstractButton*>(QStringLiteral("catalogueChip"));
  ASSERT_NE(chip, nullptr);
  QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
  QCoreApplication::processEvents();
  ASSERT_FALSE(input->isEnabled());
  closeWithEscapeThenTypeC();
  EXPECT_EQ(QApplication::focusWidget(), input);
  EXPECT_EQ(input->text(), QStringLiteral("abc"));
}

// Typing in the chat input, the user presses a reply card's format summary (a tap area, not a
// button), in the message list and in the panel, and closes the share sheet it opens with Escape:
// the press left the typing where it was.
TEST_F(SheetKeyboardTest, ASheetOpenedByAPressOnACardGivesTheKeysBackToTheTyping) {
  DynamicEnvironmentCards::setAnimationsInstant(true);
  answerChat(QStringLiteral("Así van tus cobros."));
  showInWindow();
  QCoro::waitFor(screen->state()->_sendMessage(QStringLiteral("Cobros de hoy")));
  ASSERT_TRUE(waitIdleTurn(screen->state()));
  services->finishSpeech();
  QCoreApplication::processEvents();
  QList<QWidget*> summaries;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    summaries.clear();
    for (QWidget* summary : screen->findChildren<QWidget*>(QStringLiteral("formatSummary")))
      if (summary->isVisible()) summaries.append(summary);
    return summaries.size() == 2;
  }, kHangBoundMs));
  for (QWidget* summary : std::as_const(summaries)) {
    QLineEdit* input = chatInput();
    ASSERT_NE(input, nullptr);
    typeAfresh(input, QStringLiteral("ab"));
    QTest::mouseClick(summary, Qt::LeftButton, {}, summary->rect().center());
    QCoreApplication::processEvents();
    ASSERT_NE(sheetOnTop(), nullptr);
    closeWithEscapeThenTypeC();
    EXPECT_EQ(QApplication::focusWidget(), input);
    EXPECT_EQ(input->text(), QStringLiteral("abc"));
  }
}

namespace {
// Keys that type nothing, and the window narrowed or widened.
enum class Pass { tab, backtab, left, right, up, down, narrow, wide };
void showValue(Pass pass, std::ostream& os) {
  static const char* const kNames[] = {"Tab", "Backtab", "Left", "Right", "Up", "Down", "narrowed", "widened"};
  os << kNames[int(pass)];
}
}  // namespace

// The keys in the wide layout's empty chat input, then any walk of keys that type nothing and of
// the window narrowing and widening: the narrow layout's conversation never opens, the input stays
// empty, and where the keys were in the typing, the narrow layout leaves them on its bar's field.
TEST_F(SheetKeyboardTest, KeysThatTypeNothingNeverOpenTheNarrowConversation) {
  showInWindow();
  const auto settle = [] {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  };
  EXPECT_TRUE(rc::check("keys passing by leave the conversation closed", [&] {
    const auto passes = *rc::gen::container<std::vector<Pass>>(
        rc::gen::element(Pass::tab, Pass::backtab, Pass::left, Pass::right, Pass::up, Pass::down, Pass::narrow, Pass::wide));
    closeAll();
    window->resize(1280, 800);
    settle();
    screen->state()->inputController()->clear();
    QLineEdit* input = chatInput();
    RC_ASSERT(input != nullptr);
    input->setFocus(Qt::TabFocusReason);
    for (const Pass pass : passes) {
      QLineEdit* wideInput = chatInput();
      const bool typing = wideInput && QApplication::focusWidget() == wideInput;
      if (pass == Pass::narrow || pass == Pass::wide) {
        window->resize(pass == Pass::narrow ? 420 : 1280, 800);
        settle();
        auto* narrow = qobject_cast<IxaMobileView*>(screen->currentLayout());
        if (typing && narrow) RC_ASSERT(QApplication::focusWidget() == narrow->findChild<QWidget*>(QStringLiteral("bottomField")));
      } else {
        static const Qt::Key kKeys[] = {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, kKeys[int(pass)], pass == Pass::backtab ? Qt::ShiftModifier : Qt::NoModifier);
        settle();
      }
      RC_ASSERT(sheetOnTop() == nullptr);
      RC_ASSERT(screen->state()->inputController()->text().isEmpty());
    }
  }));
}

// On the narrow layout's bar the keys pass by; a letter typed there opens the conversation with
// it, and the rest of the question follows in the sheet's input.
TEST_F(SheetKeyboardTest, ALetterTypedOnTheNarrowBarStartsTheQuestionInTheConversation) {
  showInWindow();
  IxaMobileView* narrow = narrowed();
  ASSERT_NE(narrow, nullptr);
  auto* field = narrow->findChild<QWidget*>(QStringLiteral("bottomField"));
  ASSERT_NE(field, nullptr);
  field->setFocus(Qt::TabFocusReason);
  for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Down, Qt::Key_Shift, Qt::Key_Home}) QTest::keyClick(field, key);
  EXPECT_EQ(narrow->chatSheet(), nullptr);
  for (const char letter : {'h', 'o', 'l', 'a'}) pressKey({Key::letter, letter}, window.get());
  ASSERT_NE(narrow->chatSheet(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), narrow->chatSheet()->input());
  EXPECT_EQ(narrow->chatSheet()->input()->text(), QStringLiteral("hola"));
  EXPECT_EQ(screen->state()->inputController()->text(), QStringLiteral("hola"));
}
