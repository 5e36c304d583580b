// The keyboard inside an open sheet: whatever the user types or tabs through, and whatever team
// notice arrives meanwhile, the focus stays in the sheet on top and nothing reaches the screen
// behind it until it closes.
#include "main_screen_fixture.h"
#include "support/hang_bound.h"
#include "support/key_press.h"

#include "screens/ixa_mobile_view.h"
#include "services/team/ixa_team_notification_service.h"
#include "widgets/common/ixa_overlay_sheet.h"
#include "widgets/mascot/ixa_mascot_actions_sheet.h"
#include "widgets/mascot/ixa_mascot_widget.h"

#include <QAbstractButton>
#include <QVBoxLayout>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <rapidcheck/gtest.h>

namespace {

// A key, or a team notice arriving while the sheet is open.
struct Step {
  bool notice;
  KeyPress key;
};
void showValue(const Step& step, std::ostream& os) {
  if (step.notice) os << "a team notice";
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

  // Opens the sheet, starting with the focus in the chat input behind it where the layout shows
  // one, then presses the keys as the window would deliver them: to whatever holds the focus.
  void pressInOpenSheet(const std::function<void()>& open, const std::vector<Step>& steps) {
    closeAll();
    QPointer<QLineEdit> input = screen->currentLayout()->findChild<QLineEdit*>(QStringLiteral("chatInput"));
    if (input && !input->isVisible()) input = nullptr;
    if (input) {
      input->clear();
      input->setFocus();
    }
    open();
    RC_ASSERT(QTest::qWaitFor([&] { return sheetOnTop() != nullptr; }, kHangBoundMs));
    QWidget* sheet = sheetOnTop();
    RC_ASSERT(pageInert(sheet));
    for (const Step& step : steps) {
      if (step.notice)
        IxaTeamNotificationService::instance().setBanner({12, QStringLiteral("Ventas"), QStringLiteral("🛒"), QStringLiteral("Luis"),
                                                          QStringLiteral("ixa"), QStringLiteral("Cierre listo")});
      else
        pressKey(step.key, window.get());
      RC_ASSERT(pageInert(sheet));
      // A notice that arrives shows under the sheet's backdrop.
      if (QWidget* banner = screen->banner()) {
        QWidget* onTop = window->childAt(banner->mapTo(window.get(), banner->rect().center()));
        RC_ASSERT(onTop == sheet || sheet->isAncestorOf(onTop));
      }
      QWidget* focus = QApplication::focusWidget();
      RC_ASSERT(focus != nullptr);
      RC_ASSERT(focus == sheet || sheet->isAncestorOf(focus));
      if (input) {
        RC_ASSERT(input->text().isEmpty());
      }
    }
    IxaTeamNotificationService::instance().dismissBanner();
    closeAll();
    // Closed, the sheet hands the keyboard back to where it was.
    if (input) {
      RC_ASSERT(input->isEnabled());
      RC_ASSERT(input->hasFocus());
    }
  }

  void checkEveryOpening(const std::vector<std::pair<const char*, std::function<void()>>>& openings) {
    const auto steps = rc::gen::container<std::vector<Step>>(
        rc::gen::build<Step>(rc::gen::set(&Step::notice, rc::gen::weightedElement<bool>({{1, true}, {8, false}})),
                             rc::gen::set(&Step::key, keyPresses({Key::tab, Key::backtab, Key::letter}))));
    EXPECT_TRUE(rc::check("the focus never leaves the sheet on top", [&] {
      const auto& [how, open] = *rc::gen::elementOf(openings);
      RC_TAG(how);
      pressInOpenSheet(open, *steps);
    }));
  }

  std::unique_ptr<QWidget> window;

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
                     {"version pill", click("versionPill")}});

  window->resize(420, 860);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto* narrow = qobject_cast<IxaMobileView*>(screen->currentLayout());
  ASSERT_NE(narrow, nullptr);
  checkEveryOpening({{"mobile state pill", click("statePill")},
                     {"person button", click("personButton")},
                     {"chat button", click("chatButton")},
                     {"credits history", [narrow] { narrow->showCreditsHistoryModal(); }}});
}
