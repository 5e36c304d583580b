/*
 * Checks the mascot's actions sheet at three depths: the pure functions that produce its tiles,
 * chips and texts, the real widgets driven by mouse and keyboard, and random command sequences
 * compared with a small model. The widget tests share a fixture that swaps in a memory-backed
 * preferences store, resets the profile and shows a window holding one mascot. They open a sheet
 * through the mascot or the static selector, find its parts by object name, and read the effect
 * back from the animator, the profile or the store. A closed sheet is deleted later, so tests that
 * expect it gone deliver the deferred deletes first.
 */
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
#include <rapidcheck/gtest.h>
#include <rapidcheck/state.h>

#include "support/hang_bound.h"

namespace {

// The state passed in is shock, which is not among the three offered rows. It normalises to idea,
// so the idea tile is highlighted, and the status line carries the idea text too.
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
  // With no rows offered there is nothing to highlight, and the list comes back empty instead of
  // holding a fallback tile.
  EXPECT_TRUE(MascotSheetContent::tiles({}, MascotState::idle).isEmpty());
}

TEST(MascotSheetContentTest, StageChipsSelectAutoForAnyThemeButTheTwoFixedOnes) {
  struct Case {
    QString current;
    bool autoChip, pedestal, none;
  };
  // Only "holo_ring" and "none" have a chip of their own. A named theme such as "christmas"
  // matches neither, so the first chip is selected for it just as for "auto", and exactly one chip
  // is selected in each case.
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
  // 0.004 is 0.4 percent, which shows as a whole number without decimals: "0%".
  EXPECT_EQ(MascotSheetContent::leafPercent(0.004), QStringLiteral("0%"));
  EXPECT_EQ(MascotSheetContent::leafPercent(1.0), QStringLiteral("100%"));
}

class MascotSheetViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store goes in before the profile is reset and the mascot is built, so both start on
    // empty preferences and a chip tapped in a test writes to memory only.
    PreferencesStore::setInstance(std::make_shared<MemoryPreferencesStore>());
    ProfileService::instance().resetForTests();
    // Shortens the long press to 30 ms, so that a test can hold the button past it with a brief
    // wait.
    QGuiApplication::styleHints()->setMousePressAndHoldInterval(30);
    window.resize(720, 640);
    mascot = new IxaMascotWidget(MascotState::idle, 160, &window);
    mascot->setInteractive(true);
    mascot->setOnStateSelected([this](MascotState s) { reported.append(s); });
    window.show();
    QApplication::processEvents();
  }
  void TearDown() override {
    // The sheets go while the window, the mascot and the test's store still exist; the window
    // itself is destroyed only with the fixture, after this body.
    qDeleteAll(window.findChildren<IxaMascotActionsSheet*>());
    // A negative interval makes Qt fall back to the platform's own value, so the short one does
    // not leak into other tests.
    QGuiApplication::styleHints()->setMousePressAndHoldInterval(-1);
    PreferencesStore::setInstance(nullptr);
  }

  // Skips hidden sheets, since one that was closed can remain a child of the window until its
  // deferred delete is delivered. Returns null when none is visible, which callers assert on
  // before using the result.
  IxaMascotActionsSheet* openSheet() const {
    for (auto* sheet : window.findChildren<IxaMascotActionsSheet*>())
      if (sheet->isVisible()) return sheet;
    return nullptr;
  }

  QWidget window;
  // Owned by the window as its child, so the fixture never deletes it.
  IxaMascotWidget* mascot = nullptr;
  QList<MascotState> reported;
};

TEST_F(MascotSheetViewTest, LongPressOpensTheOwnSheetWhoseTileChangesTheShownStateAndStaysOpen) {
  QTest::mousePress(mascot, Qt::LeftButton, {}, mascot->rect().center());
  // 80 ms is well past the 30 ms set in SetUp, so the press counts as long before the button is
  // released.
  QTest::qWait(80);
  QTest::mouseRelease(mascot, Qt::LeftButton, {}, mascot->rect().center());
  IxaMascotActionsSheet* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->kind(), MascotSheetKind::own);
  EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("statusLine"))->text(),
            getIxaActionMeta(MascotState::idle).descriptionText());
  // The anchored pattern picks the tiles alone; the stage and facing chips are buttons too, but
  // their names start differently.
  const QList<QAbstractButton*> tiles = sheet->findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^tile_")));
  EXPECT_EQ(tiles.size(), getEnabledIxaActions().size());

  auto* idea = sheet->findChild<QAbstractButton*>(QStringLiteral("tile_idea"));
  ASSERT_NE(idea, nullptr);
  idea->click();
  EXPECT_EQ(mascot->animator().effectiveState(), MascotState::idea);
  // Comparing the whole list also proves that the pick was reported once, not merely that idea was
  // among the reports.
  EXPECT_EQ(reported, QList<MascotState>{MascotState::idea});
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_TRUE(idea->property("highlighted").toBool());
  EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("statusLine"))->text(),
            getIxaActionMeta(MascotState::idea).descriptionText());
}

// Without a compositor a window of its own would show black where it is see-through: the sheet
// dims the window's own picture instead, and Escape still closes it.
TEST_F(MascotSheetViewTest, TheSheetDimsTheWindowFromInsideIt) {
  QPalette page = window.palette();
  page.setColor(QPalette::Window, Qt::white);
  window.setPalette(page);
  window.setAutoFillBackground(true);
  IxaMascotWidget::showActionsSelector(mascot, MascotState::idle, [](MascotState) {});
  // A QPointer becomes null when the sheet is deleted, which is how the end of the test sees that
  // Escape closed it.
  QPointer<IxaMascotActionsSheet> sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  ASSERT_FALSE(sheet->isWindow());
  EXPECT_FALSE(sheet->testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_EQ(sheet->geometry(), window.rect());
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->isVisible() && w->testAttribute(Qt::WA_TranslucentBackground)) << w->objectName().toStdString();

  // Grown with the window, and once slid in the window shows dimmed, neither black nor as it was.
  window.resize(800, 700);
  EXPECT_EQ(sheet->geometry(), window.rect());
  // Samples the top right corner, which the mascot, placed at the window's left, does not reach,
  // so the pixel is the white page under the dimming.
  const auto corner = [&] { return window.grab().toImage().pixelColor(window.width() - 5, 5); };
  // The dimming comes in over time, so this polls. White has lightness 255: the two bounds, 130
  // and 90, accept a page left at roughly 35 to 51 percent of its brightness.
  ASSERT_TRUE(QTest::qWaitFor([&] { return corner().lightness() < 130; }, kHangBoundMs));
  EXPECT_GT(corner().lightness(), 90);

  QTest::keyClick(sheet, Qt::Key_Escape);
  // Nothing returns to an event loop here, so the delete that the closing sheet posted has to be
  // delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(sheet.isNull());
}

TEST_F(MascotSheetViewTest, SliderPutsTheLeafThereAndTheFacingChipTurnsTheFigure) {
  mascot->setOnTap({});
  QTest::mouseClick(mascot, Qt::LeftButton, {}, mascot->rect().center());  // a tap without onTap
  IxaMascotActionsSheet* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  auto* slider = sheet->findChild<QSlider*>(QStringLiteral("leafSlider"));
  // The slider counts in thousandths: 700 becomes a closing of 0.7 and the label "70%".
  slider->setValue(700);
  EXPECT_DOUBLE_EQ(mascot->animator().leafClosing(), 0.7);
  EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("leafPercent"))->text(), QStringLiteral("70%"));

  // A pick drops the slider value: the leaf eases from there toward the row's closing.
  sheet->findChild<QAbstractButton*>(QStringLiteral("tile_idle"))->click();
  EXPECT_EQ(mascot->animator().leafOverride(), std::nullopt);

  auto* facing = sheet->findChild<QAbstractButton*>(QStringLiteral("facingChip"));
  // The chip names the side a click will turn to, not the one showing: "Espalda" while the figure
  // faces front, "Frente" once its back is shown.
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
  // The reset profile starts on "auto", so this chip must be selected before the click for the
  // move of the selection to mean anything.
  EXPECT_TRUE(automatic->property("selected").toBool());
  pedestal->click();
  EXPECT_EQ(ProfileService::instance().getEffectivePortalBg(), QStringLiteral("holo_ring"));
  // Reads the store directly as well, since the profile could answer from its own state without
  // having saved the choice.
  EXPECT_EQ(PreferencesStore::instance().getString(ProfileService::portalBgKey()), QStringLiteral("holo_ring"));
  EXPECT_TRUE(pedestal->property("selected").toBool());
  EXPECT_FALSE(automatic->property("selected").toBool());
  EXPECT_TRUE(sheet->isVisible());
}

TEST_F(MascotSheetViewTest, TapOutsideThePanelClosesAndChangesNothing) {
  IxaMascotWidget::showActionsSelector(&window, MascotState::idle, [this](MascotState s) { reported.append(s); });
  QPointer<IxaMascotActionsSheet> sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  // Four pixels below the top edge, at mid width, lies on the dimmed area outside the panel.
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
  // The mascot was idle from the start and idle was also the pick; the pick itself reaches the
  // caller's callback alone.
  EXPECT_EQ(mascot->animator().effectiveState(), MascotState::idle);  // the picker never touches a view
}

// Sheets opened, tapped and closed in any order, over a window of any size: every one shown lies
// inside the window over all of it, and no see-through window of its own ever shows.
namespace sheets_model {

struct Model {
  // The kinds of the sheets open, the last on top.
  std::vector<MascotSheetKind> open;
};

// The real window that the commands act on, built anew for each run of the property so that no
// sheet is carried over from an earlier sequence.
struct Stage {
  Stage() {
    window.resize(720, 640);
    mascot = new IxaMascotWidget(MascotState::idle, 60, &window);
    mascot->setInteractive(true);
    window.show();
  }
  std::vector<IxaMascotActionsSheet*> shown() const {
    std::vector<IxaMascotActionsSheet*> list;
    // Walks the direct children in their stacking order, which Qt keeps in this list, so the last
    // entry is the sheet on top and the result lines up with the model's.
    for (QObject* child : window.children())
      if (auto* sheet = qobject_cast<IxaMascotActionsSheet*>(child); sheet && sheet->isVisible()) list.push_back(sheet);
    return list;
  }
  void check(const Model& model) const {
    const std::vector<IxaMascotActionsSheet*> list = shown();
    // Must come before the loop: a failed assertion leaves the function, so the indexing into the
    // model below stays in range.
    RC_ASSERT(list.size() == model.open.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      RC_ASSERT(list[i]->kind() == model.open[i]);
      RC_ASSERT(!list[i]->isWindow());
      RC_ASSERT(list[i]->geometry() == window.rect());
    }
    for (QWidget* top : QApplication::topLevelWidgets())
      RC_ASSERT(!(top->isVisible() && top->testAttribute(Qt::WA_TranslucentBackground)));
  }

  QWidget window;
  IxaMascotWidget* mascot;
};

using Command = rc::state::Command<Model, Stage>;

// A few sheets on top of each other are as many as a user stacks.
constexpr std::size_t kMostOpen = 3;

struct OpenOwn : Command {
  // Discards the command when three sheets are already open; with two open it may still add the
  // third.
  void checkPreconditions(const Model& model) const override { RC_PRE(model.open.size() < kMostOpen); }
  void apply(Model& model) const override { model.open.push_back(MascotSheetKind::own); }
  void run(const Model& model, Stage& stage) const override {
    IxaMascotActionsSheet::openOwn(stage.mascot);
    // The model handed to run is the state before the command, so the expected state is worked out
    // on a copy and compared with the window.
    Model next = model;
    apply(next);
    stage.check(next);
  }
  void show(std::ostream& os) const override { os << "open own sheet"; }
};

struct OpenPicker : Command {
  void checkPreconditions(const Model& model) const override { RC_PRE(model.open.size() < kMostOpen); }
  void apply(Model& model) const override { model.open.push_back(MascotSheetKind::picker); }
  void run(const Model& model, Stage& stage) const override {
    IxaMascotWidget::showActionsSelector(stage.mascot, MascotState::idle, [](MascotState) {});
    Model next = model;
    apply(next);
    stage.check(next);
  }
  void show(std::ostream& os) const override { os << "open picker"; }
};

struct Resize : Command {
  // The sizes are drawn when the command is generated and then stay fixed, so a replayed sequence
  // resizes alike. The upper bound is exclusive: widths run from 240 to 1399, heights from 240 to
  // 999.
  int width = *rc::gen::inRange(240, 1400);
  int height = *rc::gen::inRange(240, 1000);
  void run(const Model& model, Stage& stage) const override {
    stage.window.resize(width, height);
    stage.check(model);
  }
  void show(std::ostream& os) const override { os << "resize to " << width << "x" << height; }
};

// What the user does on the sheet on top.
struct OnTop : Command {
  enum class Act { escape, tapOutside, tapTile };
  Act act = *rc::gen::element(Act::escape, Act::tapOutside, Act::tapTile);
  // Both apply and run take the last sheet without checking, which is undefined on an empty list.
  void checkPreconditions(const Model& model) const override { RC_PRE(!model.open.empty()); }
  void apply(Model& model) const override {
    // A tile tapped on the own sheet leaves it open; every other act closes the sheet.
    if (!(act == Act::tapTile && model.open.back() == MascotSheetKind::own)) model.open.pop_back();
  }
  void run(const Model& model, Stage& stage) const override {
    IxaMascotActionsSheet* top = stage.shown().back();
    switch (act) {
      case Act::escape:
        QTest::keyClick(top, Qt::Key_Escape);
        break;
      case Act::tapOutside:
        QTest::mouseClick(top, Qt::LeftButton, {}, QPoint(top->width() / 2, 2));
        break;
      case Act::tapTile:
        top->findChild<QAbstractButton*>(QStringLiteral("tile_idea"))->click();
        break;
    }
    // A closed sheet is really deleted here, so the top pointer must not be used from this point
    // on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Model next = model;
    apply(next);
    stage.check(next);
  }
  void show(std::ostream& os) const override {
    os << (act == Act::escape ? "escape" : act == Act::tapOutside ? "tap outside" : "tap a tile") << " on top";
  }
};

}  // namespace sheets_model

RC_GTEST_PROP(MascotSheetModel, EverySheetShownLiesInsideTheWindow, ()) {
  using namespace sheets_model;
  // This property has no fixture, so it prepares the store and profile itself, before the stage
  // builds its mascot.
  PreferencesStore::setInstance(std::make_shared<MemoryPreferencesStore>());
  ProfileService::instance().resetForTests();
  Model model;
  Stage stage;
  // Generates a sequence from the four commands, keeping only those whose preconditions hold in
  // the model at that point, and runs it against the stage.
  rc::state::check(model, stage, rc::state::gen::execOneOfWithArgs<OpenOwn, OpenPicker, Resize, OnTop>());
  PreferencesStore::setInstance(nullptr);
}

}  // namespace
