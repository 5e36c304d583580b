#include "core/preferences_store.h"
#include "services/session/profile_service.h"
#include "widgets/mascot/ixa_mascot_actions_sheet.h"
#include "widgets/mascot/ixa_mascot_widget.h"
#include "widgets/mascot/mascot_sheet_content.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QStyleHints>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(MascotSheetContentTest, TilesFollowTheOfferedRowsAndHighlightTheNormalisedState) {
  const QStringList offered{QStringLiteral("idle"), QStringLiteral("idea"), QStringLiteral("music")};
  const QList<IxaActionMeta> rows = getEnabledIxaActions([&](const QString& name) { return offered.contains(name); });
  const QList<MascotActionTile> tiles = MascotSheetContent::tiles(rows, MascotState::shock);
  ASSERT_EQ(tiles.size(), 3);
  EXPECT_EQ(tiles[0].state, MascotState::idle);
  EXPECT_EQ(tiles[1].state, MascotState::idea);
  EXPECT_EQ(tiles[2].state, MascotState::music);
  EXPECT_EQ(tiles[1].title, QStringLiteral("💡 ¡Nueva Idea!"));
  EXPECT_EQ(tiles[1].subtitle, QStringLiteral("+ Bombilla"));
  EXPECT_FALSE(tiles[0].highlighted);
  EXPECT_TRUE(tiles[1].highlighted);
  EXPECT_EQ(MascotSheetContent::statusLine(MascotState::shock), QStringLiteral("💡 ¡Ixa encontró un dato clave para ti!"));
  EXPECT_TRUE(MascotSheetContent::tiles({}, MascotState::idle).isEmpty());
}

TEST(MascotSheetContentTest, StageChipsSelectAutoForAnyThemeButTheTwoFixedOnes) {
  struct Case {
    QString current;
    bool autoChip, pedestal, none;
  };
  for (const Case& c : {Case{"auto", true, false, false}, Case{"holo_ring", false, true, false},
                        Case{"none", false, false, true}, Case{"christmas", true, false, false},
                        Case{"cosmos", true, false, false}}) {
    SCOPED_TRACE(c.current.toStdString());
    const QList<MascotStageChip> chips = MascotSheetContent::stageChips(c.current);
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[0].text, QStringLiteral("🔄 Atmósfera 3D"));
    EXPECT_EQ(chips[1].text, QStringLiteral("💎 Pedestal"));
    EXPECT_EQ(chips[2].text, QStringLiteral("🚫 Sin Fondo"));
    EXPECT_EQ(chips[0].selected, c.autoChip);
    EXPECT_EQ(chips[1].selected, c.pedestal);
    EXPECT_EQ(chips[2].selected, c.none);
  }
  EXPECT_EQ(MascotSheetContent::leafPercent(0.5), QStringLiteral("50%"));
  EXPECT_EQ(MascotSheetContent::leafPercent(0.004), QStringLiteral("0%"));
  EXPECT_EQ(MascotSheetContent::leafPercent(1.0), QStringLiteral("100%"));
}

class MascotSheetViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PreferencesStore::setInstance(std::make_shared<MemoryPreferencesStore>());
    ProfileService::instance().resetForTests();
    QGuiApplication::styleHints()->setMousePressAndHoldInterval(30);
    window.resize(720, 640);
    mascot = new IxaMascotWidget(MascotState::idle, 160, &window);
    mascot->setInteractive(true);
    mascot->setOnStateSelected([this](MascotState s) { reported.append(s); });
    window.show();
    QApplication::processEvents();
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<IxaMascotActionsSheet*>(w)) delete w;
    QGuiApplication::styleHints()->setMousePressAndHoldInterval(-1);
    PreferencesStore::setInstance(nullptr);
  }

  IxaMascotActionsSheet* openSheet() const {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* sheet = qobject_cast<IxaMascotActionsSheet*>(w); sheet && sheet->isVisible()) return sheet;
    return nullptr;
  }

  QWidget window;
  IxaMascotWidget* mascot = nullptr;
  QList<MascotState> reported;
};

TEST_F(MascotSheetViewTest, LongPressOpensTheOwnSheetWhoseTileChangesTheShownStateAndStaysOpen) {
  QTest::mousePress(mascot, Qt::LeftButton, {}, mascot->rect().center());
  QTest::qWait(80);
  QTest::mouseRelease(mascot, Qt::LeftButton, {}, mascot->rect().center());
  IxaMascotActionsSheet* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->kind(), MascotSheetKind::own);
  EXPECT_TRUE(sheet->isModal());
  EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("statusLine"))->text(),
            getIxaActionMeta(MascotState::idle).descriptionText());
  const QList<QAbstractButton*> tiles = sheet->findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^tile_")));
  EXPECT_EQ(tiles.size(), getEnabledIxaActions().size());

  auto* idea = sheet->findChild<QAbstractButton*>(QStringLiteral("tile_idea"));
  ASSERT_NE(idea, nullptr);
  idea->click();
  EXPECT_EQ(mascot->animator().effectiveState(), MascotState::idea);
  EXPECT_EQ(reported, QList<MascotState>{MascotState::idea});
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_TRUE(idea->property("highlighted").toBool());
  EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("statusLine"))->text(),
            getIxaActionMeta(MascotState::idea).descriptionText());
}

TEST_F(MascotSheetViewTest, SliderPutsTheLeafThereAndTheFacingChipTurnsTheFigure) {
  mascot->setOnTap({});
  QTest::mouseClick(mascot, Qt::LeftButton, {}, mascot->rect().center());  // a tap without onTap
  IxaMascotActionsSheet* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  auto* slider = sheet->findChild<QSlider*>(QStringLiteral("leafSlider"));
  slider->setValue(700);
  EXPECT_DOUBLE_EQ(mascot->animator().leafClosing(), 0.7);
  EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("leafPercent"))->text(), QStringLiteral("70%"));

  // A pick drops the slider value: the leaf eases from there toward the row's closing.
  sheet->findChild<QAbstractButton*>(QStringLiteral("tile_idle"))->click();
  EXPECT_EQ(mascot->animator().leafOverride(), std::nullopt);

  auto* facing = sheet->findChild<QAbstractButton*>(QStringLiteral("facingChip"));
  EXPECT_EQ(facing->text(), QStringLiteral("🔄 Espalda"));
  facing->click();
  EXPECT_TRUE(mascot->animator().facingBack());
  EXPECT_EQ(facing->text(), QStringLiteral("👀 Frente"));
}

TEST_F(MascotSheetViewTest, StageChipStoresTheChoiceAndMovesTheSelection) {
  IxaMascotWidget::showActionsSelector(&window, MascotState::idle, [](MascotState) {});
  IxaMascotActionsSheet* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  auto* pedestal = sheet->findChild<QAbstractButton*>(QStringLiteral("chip_holo_ring"));
  auto* automatic = sheet->findChild<QAbstractButton*>(QStringLiteral("chip_auto"));
  EXPECT_TRUE(automatic->property("selected").toBool());
  pedestal->click();
  EXPECT_EQ(ProfileService::instance().getEffectivePortalBg(), QStringLiteral("holo_ring"));
  EXPECT_EQ(PreferencesStore::instance().getString(ProfileService::portalBgKey()), QStringLiteral("holo_ring"));
  EXPECT_TRUE(pedestal->property("selected").toBool());
  EXPECT_FALSE(automatic->property("selected").toBool());
  EXPECT_TRUE(sheet->isVisible());
}

TEST_F(MascotSheetViewTest, TapOutsideThePanelClosesAndChangesNothing) {
  IxaMascotWidget::showActionsSelector(&window, MascotState::idle, [this](MascotState s) { reported.append(s); });
  QPointer<IxaMascotActionsSheet> sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(sheet->width() / 2, 4));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(sheet.isNull());
  EXPECT_TRUE(reported.isEmpty());
  EXPECT_EQ(ProfileService::instance().getEffectivePortalBg(), QStringLiteral("auto"));
}

TEST_F(MascotSheetViewTest, PickerNormalisesItsStateReportsOnePickAndCloses) {
  QList<MascotState> picked;
  IxaMascotWidget::showActionsSelector(&window, MascotState::shock, [&](MascotState s) { picked.append(s); });
  QPointer<IxaMascotActionsSheet> sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->kind(), MascotSheetKind::picker);
  EXPECT_EQ(sheet->findChild<QSlider*>(), nullptr);  // no leaf row
  EXPECT_TRUE(sheet->findChild<QAbstractButton*>(QStringLiteral("tile_idea"))->property("highlighted").toBool());
  EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("statusLine"))->text(),
            getIxaActionMeta(MascotState::idea).descriptionText());
  sheet->findChild<QAbstractButton*>(QStringLiteral("tile_idle"))->click();
  EXPECT_EQ(picked, QList<MascotState>{MascotState::idle});
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(sheet.isNull());
  EXPECT_EQ(mascot->animator().effectiveState(), MascotState::idle);  // the picker never touches a view
}

}  // namespace
