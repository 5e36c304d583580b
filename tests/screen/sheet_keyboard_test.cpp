// The keyboard inside an open sheet: whatever the user types or tabs through, the focus stays in
// the sheet on top and nothing reaches the screen behind it until it closes.
#include "main_screen_fixture.h"
#include "support/hang_bound.h"
#include "support/key_press.h"

#include "screens/ixa_mobile_view.h"
#include "widgets/common/ixa_overlay_sheet.h"
#include "widgets/mascot/ixa_mascot_actions_sheet.h"
#include "widgets/mascot/ixa_mascot_widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <rapidcheck/gtest.h>

namespace {

class SheetKeyboardTest : public MainScreenTest {
 protected:
  // The sheet on top: the one in-window sheet that is shown and not disabled by another.
  QWidget* sheetOnTop() const {
    QWidget* top = nullptr;
    for (QWidget* widget : screen->findChildren<QWidget*>()) {
      const bool sheet = qobject_cast<IxaOverlaySheet*>(widget) || qobject_cast<IxaMascotActionsSheet*>(widget);
      if (sheet && widget->isVisible() && widget->isEnabled()) top = widget;
    }
    return top;
  }

  void closeAll() {
    for (auto* overlay : screen->findChildren<IxaOverlaySheet*>()) overlay->dismiss();
    for (auto* sheet : screen->findChildren<IxaMascotActionsSheet*>()) sheet->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  // Whether everything of the window but the sheet and what holds it is disabled.
  bool pageInert(QWidget* sheet) const {
    for (QWidget* widget : screen->findChildren<QWidget*>()) {
      if (widget == sheet || sheet->isAncestorOf(widget) || widget->isAncestorOf(sheet) || widget->isWindow()) continue;
      if (widget->isEnabled()) return false;
    }
    return true;
  }

  // Opens the sheet, starting with the focus in the chat input behind it where the layout shows
  // one, then presses the keys as the window would deliver them: to whatever holds the focus.
  void pressInOpenSheet(const std::function<void()>& open, const std::vector<KeyPress>& presses) {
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
    for (const KeyPress& press : presses) {
      pressKey(press, screen.get());
      QWidget* focus = QApplication::focusWidget();
      RC_ASSERT(focus != nullptr);
      RC_ASSERT(focus == sheet || sheet->isAncestorOf(focus));
      if (input) {
        RC_ASSERT(input->text().isEmpty());
      }
    }
    closeAll();
    // Closed, the sheet hands the keyboard back to where it was.
    if (input) {
      RC_ASSERT(input->isEnabled());
      RC_ASSERT(input->hasFocus());
    }
  }

  void checkEveryOpening(const std::vector<std::pair<const char*, std::function<void()>>>& openings) {
    const auto presses = rc::gen::container<std::vector<KeyPress>>(keyPresses({Key::tab, Key::backtab, Key::letter}));
    EXPECT_TRUE(rc::check("the focus never leaves the sheet on top", [&] {
      const auto& [how, open] = *rc::gen::elementOf(openings);
      RC_TAG(how);
      pressInOpenSheet(open, *presses);
    }));
  }

  std::function<void()> click(const char* name) {
    return [this, name] { screen->currentLayout()->findChild<QAbstractButton*>(QLatin1String(name))->click(); };
  }
};

}  // namespace

TEST_F(SheetKeyboardTest, TabAndTypingStayInsideEverySheetOfBothLayouts) {
  showScreen();
  screen->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get(), kHangBoundMs));
  checkEveryOpening({{"robot tile", click("robotTile")},
                     {"state pill", click("statePill")},
                     {"own sheet", [this] { IxaMascotActionsSheet::openOwn(find<IxaMascotWidget>("mascot")); }},
                     {"files tile", click("filesTile")},
                     {"catalogue tile", click("catalogueTile")},
                     {"version pill", click("versionPill")}});

  screen->resize(420, 860);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto* narrow = qobject_cast<IxaMobileView*>(screen->currentLayout());
  ASSERT_NE(narrow, nullptr);
  checkEveryOpening({{"mobile state pill", click("statePill")},
                     {"person button", click("personButton")},
                     {"chat button", click("chatButton")},
                     {"credits history", [narrow] { narrow->showCreditsHistoryModal(); }}});
}
