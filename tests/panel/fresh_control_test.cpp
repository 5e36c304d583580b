// A tap target that a tap put under the pointer ignores the rest of that double click, unless it
// is the same control rebuilt and meant to be tapped again and again.
#include "support/double_click.h"
#include "widgets/common/fresh_control_guard.h"
#include "widgets/panel/panel_widgets.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace {

struct Window {
  QWidget window;
  PanelTapTarget* first = nullptr;
  QPointer<PanelTapTarget> second;
  int firstTaps = 0;
  int secondTaps = 0;

  Window() {
    window.resize(300, 200);
    first = new PanelTapTarget({}, [this] {
      ++firstTaps;
      // The tap rebuilds the view: another control stands where the pointer is.
      first->hide();
      second = new PanelTapTarget({}, [this] { ++secondTaps; }, &window);
      second->setGeometry(first->geometry());
      second->show();
    }, &window);
    first->setGeometry(50, 50, 120, 40);
    window.show();
  }
};

TEST(FreshControl, ADoubleClickActsOnceOnWhatStoodUnderThePointerAtItsFirstPress) {
  Window view;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view.window));
  doubleClickAt(view.window.windowHandle(), QPoint(110, 70));
  EXPECT_EQ(view.firstTaps, 1);
  ASSERT_TRUE(view.second);
  EXPECT_EQ(view.secondTaps, 0);

  // Once it stands there before a click begins, it takes its clicks as any control.
  QTest::mouseClick(view.window.windowHandle(), Qt::LeftButton, {}, QPoint(110, 70));
  EXPECT_EQ(view.secondTaps, 1);
  doubleClickAt(view.window.windowHandle(), QPoint(110, 70));
  EXPECT_GE(view.secondTaps, 2);
}

// A quantity's "+": each tap counts one and rebuilds the control in its place, under the same name.
struct Stepper {
  QWidget window;
  QPointer<PanelTapTarget> plus;
  int count = 0;

  Stepper() {
    window.resize(300, 200);
    build();
    window.show();
  }

  void build() {
    if (plus) plus->deleteLater();
    plus = new PanelTapTarget({}, [this] {
      ++count;
      build();
    }, &window);
    plus->setObjectName(QStringLiteral("quantityPlus"));
    FreshControlGuard::countRepeatedTaps(plus);
    plus->setGeometry(50, 50, 40, 40);
    plus->show();
  }
};

TEST(FreshControl, EveryQuickTapOfAControlMeantToBeRepeatedCounts) {
  Stepper view;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view.window));
  for (int pair = 0; pair < 5; ++pair) doubleClickAt(view.window.windowHandle(), QPoint(70, 70));
  EXPECT_EQ(view.count, 10);
}

}  // namespace
