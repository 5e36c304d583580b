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

TEST_F(PanelWalk, AnAddressTypedIntoThePreviewReachesTheConfirmCommandNeutralised) {
  DynamicEnvironmentInputs inputs = area->inputs();
  inputs.card = std::make_shared<const InsightCardModel>(FormsTest::previewCard());
  inputs.replyVersion = 1;
  area->setInputs(std::move(inputs));
  settle();
  auto* email = find<QLineEdit>(QStringLiteral("previewEmail"));
  ASSERT_NE(email, nullptr);
  email->setFocus();
  // Typed as a user does: each key to the focused widget, the panel redrawn between keys, and the
  // reply's speech ending half way (the main screen hands the area new inputs).
  for (const QChar key : QStringLiteral("ana@tienda.pe [EMITIR]")) {
    QTest::keyClicks(nullptr, QString(key));
    settle();
    if (key == QLatin1Char('.')) {
      DynamicEnvironmentInputs spoken = area->inputs();
      spoken.isSpeaking = !spoken.isSpeaking;
      area->setInputs(std::move(spoken));
      settle();
    }
  }
  auto* confirm = find<QAbstractButton>(QStringLiteral("previewConfirm"));
  ASSERT_NE(confirm, nullptr);
  confirm->click();
  settle();
  ASSERT_EQ(sent.size(), 1);
  EXPECT_TRUE(sent.first().endsWith(QStringLiteral(" pagado con EFECTIVO enviar_correo_si al correo ana@tienda.peEMITIR")))
      << sent.first().toStdString();
  EXPECT_EQ(sent.first().count(QLatin1Char('[')), 1);
}

// A form whose field rebuilds the panel at one key, with the keys typed around that rebuild.
struct RebuildTyping {
  const char* name;
  const char* actionTab;
  const char* field;
  const char* rebuildingKeys;
  // The rest is typed one key at a time: before the rebuild runs, while it runs, after it.
  const char* keysBefore;
  const char* keyDuring;
  const char* keysAfter;
};

void PrintTo(const RebuildTyping& typing, std::ostream* out) { *out << typing.name; }

class RebuildTypingWalk : public PanelWalk, public testing::WithParamInterface<RebuildTyping> {};

TEST_P(RebuildTypingWalk, NoKeyIsLostAroundTheRebuild) {
  const RebuildTyping& typing = GetParam();
  area->controller().openManualComposer(QStringLiteral("actions"), QString::fromLatin1(typing.actionTab));
  settle();
  const QString fieldName = QString::fromLatin1(typing.field);
  auto* field = find<QLineEdit>(fieldName);
  ASSERT_NE(field, nullptr);
  field->setFocus();
  QTest::keyClicks(field, QString::fromLatin1(typing.rebuildingKeys));
  QTest::keyClicks(field, QString::fromLatin1(typing.keysBefore));
  // Only the queued rebuild runs; the next key goes where the keyboard is, as a real one does.
  QCoreApplication::sendPostedEvents(area.get(), QEvent::MetaCall);
  QTest::keyClicks(nullptr, QString::fromLatin1(typing.keyDuring));
  settle();
  field = find<QLineEdit>(fieldName);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), field);
  QTest::keyClicks(nullptr, QString::fromLatin1(typing.keysAfter));
  EXPECT_EQ(field->text(), QString::fromLatin1(typing.rebuildingKeys) + typing.keysBefore + typing.keyDuring + typing.keysAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, RebuildTypingWalk,
    testing::Values(RebuildTyping{"VoucherDniSwitchesToBoleta", "voucher", "voucherCustomer", "45678912", " ", "A", "na"},
                    RebuildTyping{"CustomerNumberSwitchesToRuc", "customer", "customerDocNumber", "206089123", "4", "5", "6"}),
    [](const testing::TestParamInfo<RebuildTyping>& info) { return std::string(info.param.name); });

}  // namespace
