// The forms inside the real response area: a tap rebuilds the whole panel, so the field being typed
// in must come back with the keyboard, and a sent command takes the panel off the hub.
#include "services/session/profile_service.h"
#include "theme/ixa_theme.h"
#include "widgets/panel/dynamic_environment_cards.h"
#include "widgets/panel/response_area_controller.h"

#include "forms_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class PanelWalk : public testing::Test {
 protected:
  void SetUp() override {
    DynamicEnvironmentCards::setAnimationsInstant(true);
    IxaTheme::loadAssets();
    ProfileService::instance().resetForTests();
    window.resize(1280, 800);
    DynamicEnvironmentInputs inputs;
    inputs.onSend = [this](const QString& text) { sent.append(text); };
    area = std::make_unique<DynamicEnvironmentCards>(std::move(inputs), &window);
    window.show();
    QApplication::setActiveWindow(&window);
    settle();
  }
  void TearDown() override {
    area.reset();
    ProfileService::instance().resetForTests();
  }

  void settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
  }

  template <typename T>
  T* find(const QString& name) {
    T* found = nullptr;
    for (T* candidate : area->findChildren<T*>(name)) {
      if (candidate->isVisible()) found = candidate;
    }
    return found;
  }

  QWidget window;
  std::unique_ptr<DynamicEnvironmentCards> area;
  QStringList sent;
};

TEST_F(PanelWalk, KindSwitchKeepsTheKeyboardInTheNumberField) {
  area->controller().openManualComposer(QStringLiteral("actions"), QStringLiteral("customer"));
  settle();
  auto* number = find<QLineEdit>(QStringLiteral("customerDocNumber"));
  ASSERT_NE(number, nullptr);
  number->setFocus();
  QTest::keyClicks(number, QStringLiteral("206089123"));
  settle();
  number = find<QLineEdit>(QStringLiteral("customerDocNumber"));
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->text(), "206089123");
  EXPECT_EQ(QApplication::focusWidget(), number);
  EXPECT_EQ(find<QAbstractButton>(QStringLiteral("customerKind_RUC"))->isChecked(), true);
}

TEST_F(PanelWalk, OpeningTheDrawerFromTheHubSendsAndStaysOnTheForm) {
  area->controller().openManualComposer(QStringLiteral("actions"));
  settle();
  find<QAbstractButton>(QStringLiteral("hubPreset_open_cash"))->click();
  settle();
  find<QAbstractButton>(QStringLiteral("cashQuick_300.00"))->click();
  settle();
  find<QAbstractButton>(QStringLiteral("cashOpenButton"))->click();
  settle();
  EXPECT_EQ(sent, QStringList{"Abre mi caja con S/ 300.00"});
  EXPECT_NE(find<QWidget>(QStringLiteral("interactiveCashOpenSection")), nullptr);
}

}  // namespace
