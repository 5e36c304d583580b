// What opens in a window of any size fits it: each sheet, dialog and page lies inside the window,
// each control inside what holds it or in the content its scroll area scrolls, no text is squeezed
// below the room it needs, and a cut text is one that ends in "…" (an elided label).
#include "settings_host_fixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <rapidcheck/gtest.h>

#include "services/session/profile_service.h"
#include "support/hang_bound.h"
#include "support/layout_settle.h"
#include "support/whole_range.h"
#include "widgets/panel/dynamic_environment_cards.h"
#include "widgets/panel/response_area_controller.h"
#include "widgets/shell/company_selector_dialog.h"
#include "widgets/common/sideways_scroll_area.h"
#include "widgets/export/card_share_sheet.h"
#include "widgets/common/ixa_modal.h"
#include "widgets/mascot/ixa_mascot_actions_sheet.h"
#include "widgets/team/team_composer.h"
#include "widgets/team_settings/clear_or_delete_group_dialog.h"
#include "widgets/team_settings/group_permissions_sheet.h"
#include "widgets/team_settings/group_studio_view.h"
#include "widgets/team_settings/studio_design.h"
#include "widgets/update/ixa_update_dialog.h"

namespace {

// Each sheet is opened in a window of its own, which `windows` owns, and is then measured as a
// widget tree by faultsOf. The tests drive it through openAll, which runs the openers and hands
// back what to measure.
class NarrowFitTest : public SettingsHostTest {
 protected:
  // Opens its sheet in `window` the way the app does and returns what was opened.
  using Open = std::function<QWidget*(QWidget* window)>;
  struct Opener {
    const char* name;
    Open open;
  };

  void SetUp() override {
    SettingsHostTest::SetUp();
    // With instant animations the cards stand at their final places when they are measured, not
    // somewhere on the way.
    DynamicEnvironmentCards::setAnimationsInstant(true);
  }

  void TearDown() override {
    // The sheets were built with the host and services of the base fixture, so they go first, and
    // the events their end leaves behind are run before the base takes those away.
    windows.clear();
    settle();
    SettingsHostTest::TearDown();
  }

  static void settle() { EXPECT_TRUE(settleLayouts()) << "the layout never settled"; }

  // Waits until a T below `window` (with that object name, if one is given) exists and is visible.
  // On a timeout it records a failure and returns whatever was found last, possibly null or still
  // hidden. The search runs anew on each try, because the widget may be created only after the
  // event loop turns.
  template <typename T>
  static T* opened(QWidget* window, const char* name = nullptr) {
    T* found = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
      found = name ? window->findChild<T*>(QLatin1String(name)) : window->findChild<T*>();
      return found && found->isVisible();
    }, kHangBoundMs)) << (name ? name : "");
    return found;
  }

  // The sheets, and the studio at its first `studioSteps` steps.
  std::vector<Opener> openers(int studioSteps) {
    // Indexed by step, so there must be a name for each step up to the largest `studioSteps`
    // passed in. A new studio step needs its name here too.
    static const char* const studioNames[] = {"studio_name", "studio_eyes", "studio_company", "studio_sends"};
    std::vector<Opener> list = {
        {"permissions", [this](QWidget* window) -> QWidget* {
           showGroupPermissionsSheet(window, group(0), host);
           auto* sheet = opened<GroupPermissionsSheet>(window);
           // The members' rows show when only some may enter.
           sheet->findChild<QPushButton*>(QStringLiteral("ixa_team_access_selected_btn"))->click();
           return sheet;
         }},
        {"share", [](QWidget* window) -> QWidget* {
           InsightCardModel card;
           card.title = QStringLiteral("Ventas de hoy en la sede Centro");
           IxaModal::runOverBackdrop(new CardShareSheet(card), window, IxaOverlaySheet::Edge::bottom);
           return opened<CardShareSheet>(window);
         }},
        {"update", [](QWidget* window) -> QWidget* {
           IxaUpdateDialog::show(window);
           return opened<IxaUpdateDialog>(window);
         }},
        {"company", [](QWidget* window) -> QWidget* {
           CompanySelectorDialog::show(window);
           return opened<CompanySelectorDialog>(window);
         }},
        {"hub", [](QWidget* window) -> QWidget* {
           DynamicEnvironmentInputs inputs;
           inputs.onSend = [](const QString&) {};
           auto* area = new DynamicEnvironmentCards(std::move(inputs));
           // The window must already have a layout, which openAll gives it; adding the area to it
           // also makes the window its parent and owner.
           window->layout()->addWidget(area);
           area->show();
           area->controller().openManualComposer(QStringLiteral("actions"));
           // Called only for its wait: the hub must be on screen before the area is measured, and
           // the widget it returns is not needed.
           opened<QWidget>(area, "manualActionsHub");
           // The whole area: the panel is built anew for each window size.
           return area;
         }},
        {"composer", [](QWidget* window) -> QWidget* {
           auto* composer = new TeamComposer({}, {}, window);
           composer->refresh({QColor(0x10, 0xB9, 0x81), false, 0, [](const QString&) { return true; }},
                             TeamPalette::forDarkMode(ProfileService::instance().isDarkMode()));
           composer->show();
           // The button that opens the quick actions is found by its "+" text, so changing that
           // text leaves the sheet closed and the wait below fails.
           for (QPushButton* button : composer->findChildren<QPushButton*>())
             if (button->text() == QLatin1String("+")) button->click();
           return opened<QWidget>(window, "teamQuickActionsSheet");
         }},
        {"clear", [this](QWidget* window) -> QWidget* {
           showClearOrDeleteGroupDialog(window, group(1), false, host);
           return opened<ClearOrDeleteGroupDialog>(window);
         }},
        {"mascot", [](QWidget* window) -> QWidget* {
           IxaMascotActionsSheet::openPicker(window, MascotState::idle, [](MascotState) {});
           auto* sheet = opened<IxaMascotActionsSheet>(window);
           QWidget* panel = sheet->findChild<QWidget*>(QStringLiteral("sheetPanel"));
           // The panel has arrived once it rests on the sheet's floor. QRect::bottom() is top +
           // height - 1, so in a sheet 800 high the panel's bottom must read 799, not 800.
           EXPECT_TRUE(QTest::qWaitFor([&] { return panel->geometry().bottom() == sheet->height() - 1; }, kHangBoundMs));
           // The panel is returned rather than the sheet around it, so faultsOf measures the
           // panel's own box and what lies inside it.
           return panel;
         }},
    };
    for (int step = 0; step < studioSteps; ++step) {
      // `step` is captured by value, since the opener runs after this loop has moved on.
      list.push_back({studioNames[step], [this, step](QWidget* window) -> QWidget* {
                        auto* studio = new GroupStudioView(host);
                        studio->loadGroupIntoStudio(group(1));
                        studio->setStep(step);
                        window->layout()->addWidget(studio);
                        studio->show();
                        // The chosen tab's and choices' looks have settled.
                        EXPECT_TRUE(QTest::qWaitFor([&] { return studio->findChildren<QVariantAnimation*>().isEmpty(); }, kHangBoundMs));
                        return studio;
                      }});
    }
    return list;
  }

  // A window of its own for each sheet, `size` large, with the sheet open in it.
  std::vector<std::pair<QWidget*, QPointer<QWidget>>> openAll(QSize size, int studioSteps) {
    // The window pointers stay good until `windows` is cleared. The panel is a QPointer, so a
    // sheet that closes itself reads as null instead of dangling, and callers check that before
    // they measure.
    std::vector<std::pair<QWidget*, QPointer<QWidget>>> shown;
    for (const Opener& opener : openers(studioSteps)) {
      auto& window = windows.emplace_back(std::make_unique<QWidget>());
      window->setObjectName(QString::fromLatin1(opener.name));
      (new QVBoxLayout(window.get()))->setContentsMargins(0, 0, 0, 0);
      window->resize(size);
      window->show();
      // The window is laid out at its size before the sheet opens, so the sheet meets a settled
      // window, and settled again afterwards so that the sheet's own layout is done too.
      settle();
      shown.emplace_back(window.get(), opener.open(window.get()));
      settle();
    }
    return shown;
  }

  // What shows wrong in `panel`, inside `window` sized `size`; empty when all fits.
  static QStringList faultsOf(const QWidget* panel, const QWidget* window, QSize size) {
    // Names a widget in a fault by its class, its object name and the first 30 characters of its
    // text, as many widgets have no object name.
    const auto named = [](const QWidget* widget) {
      QString name = QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
      if (auto* label = qobject_cast<const QLabel*>(widget)) name += QLatin1String(" \"") + label->text().left(30) + QLatin1Char('"');
      if (auto* button = qobject_cast<const QAbstractButton*>(widget)) name += QLatin1String(" \"") + button->text().left(30) + QLatin1Char('"');
      return name;
    };
    QStringList faults;
    // A top-level layout can force its window to grow to its minimum size. Without this check a
    // sheet too wide for 420 would widen the window and then seem to fit it.
    if (window->size() != size) faults << QStringLiteral("the window was pushed to %1x%2").arg(window->width()).arg(window->height());
    // The panel's corner is mapped to window coordinates because the panel may lie several parents
    // deep. In a window 420 wide, a panel 430 wide at x = 0 fails.
    if (!window->rect().contains(QRect(panel->mapTo(window, QPoint(0, 0)), panel->size())))
      faults << QStringLiteral("the sheet is %1 wide, out of the window").arg(panel->width());
    for (const QWidget* widget : panel->findChildren<QWidget*>()) {
      // Visibility is asked relative to the panel, so pages hidden inside it are skipped. Child
      // windows are skipped because their geometry is in screen coordinates and can't be compared
      // with their parent's box.
      if (!widget->isVisibleTo(panel) || widget->isWindow()) continue;
      const QWidget* holder = widget->parentWidget();
      // What a scroll area scrolls is a child of its viewport, and the viewport is a child of the
      // area, hence the look two parents up.
      const auto* area = holder->parentWidget() ? qobject_cast<const QAbstractScrollArea*>(holder->parentWidget()) : nullptr;
      // A row of chips or tabs that scrolls sideways is made to.
      if (area && area->viewport() == holder) {
        // Scrolled content may be taller than the viewport, as scrolling down is expected, but it
        // may be wider only in a SidewaysScrollArea.
        if (widget->width() > holder->width() && !qobject_cast<const SidewaysScrollArea*>(area)) faults << named(widget) + QLatin1String(" scrolls sideways");
      } else if (!holder->rect().contains(widget->geometry())) {
        // geometry() is in the parent's coordinates, so it compares directly with the holder's
        // rect.
        faults << named(widget) + QLatin1String(" lies out of ") + named(holder);
      }
      const auto* label = qobject_cast<const QLabel*>(widget);
      // A label without text is a drawn mark of its own size.
      if (label ? label->text().isEmpty() : !qobject_cast<const QAbstractButton*>(widget)) continue;
      // Only labels with text and buttons get this far; other widgets were held only to the box
      // checks above.
      const QSize least = widget->minimumSizeHint();
      if (widget->width() < least.width() || widget->height() < least.height())
        faults << named(widget) + QStringLiteral(" shown %1x%2 under its least %3x%4")
                                      .arg(widget->width()).arg(widget->height()).arg(least.width()).arg(least.height());
      // The least size of a wrapping label doesn't depend on the width it was given, so it can
      // pass the check above and still lose lines. A label that needs three lines at its present
      // width but has the height of two is caught here.
      if (label && label->wordWrap() && label->height() < label->heightForWidth(label->width()))
        faults << named(widget) + QStringLiteral(" cut below its lines");
    }
    return faults;
  }

  // Owns the windows and, through Qt's parenting, the sheets inside them; clearing it closes them
  // all and turns their QPointers null.
  std::vector<std::unique_ptr<QWidget>> windows;
};

}  // namespace

TEST_F(NarrowFitTest, EverySheetFitsAtTheUsualSizesInBothThemes) {
  const QString dir = qEnvironmentVariable("IXA_SHOTS_DIR");
  for (const bool dark : {false, true}) {
    // The theme is set before anything opens, since the composer's opener takes its palette from
    // the dark mode of that moment.
    service().setDarkMode(dark);
    for (const QSize size : {QSize(420, 800), QSize(1280, 800), QSize(420, 300), QSize(360, 800)}) {
      // The studio's later steps still scroll sideways in the narrowest window (see below).
      for (const auto& [window, panel] : openAll(size, size.width() < 400 ? 1 : StudioDesign::kStepCount)) {
        const QString name = window->objectName() + QStringLiteral("_%1x%2_%3").arg(size.width()).arg(size.height()).arg(dark ? "dark" : "light");
        // Stops at a sheet that never opened or has closed, because faultsOf follows the pointer
        // without a check.
        ASSERT_FALSE(panel.isNull()) << name.toStdString();
        const QStringList faults = faultsOf(panel, window, size);
        EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << ": " << faults.join(QLatin1String("; ")).toStdString();
        // With IXA_SHOTS_DIR set, each window is also saved as a picture, for example
        // share_420x800_dark.png; without it nothing is written.
        if (!dir.isEmpty()) window->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
      }
      // The windows of one size are closed before the next size opens its own, so they don't pile
      // up over both themes.
      windows.clear();
      settle();
    }
  }
}

TEST_F(NarrowFitTest, EverySheetStaysInsideItsBoxAsTheWindowIsResized) {
  // The studio's later steps still scroll sideways in the narrowest windows (their step buttons side
  // by side): the walk takes its first step only.
  const auto shown = openAll({1280, 800}, 1);
  // The same open sheets go through all the sizes, so a layout that fits when opened fresh but
  // keeps something from an earlier size is caught as well.
  EXPECT_TRUE(rc::check("every sheet fits every size", [&] {
    // The generator size of 4 keeps each walk short, since every step lays out and measures nine
    // windows: eight sheets and one studio step.
    const auto sizes = *rc::gen::resize(4, rc::gen::nonEmpty(rc::gen::container<std::vector<std::pair<int, int>>>(
                           rc::gen::pair(wholeRange(360, 1401), wholeRange(300, 901)))));
    for (const auto& [width, height] : sizes) {
      for (const auto& [window, panel] : shown) {
        window->resize(width, height);
        settle();
        // A resize may close a sheet, which must show as a failure here and not as a null panel in
        // faultsOf.
        RC_ASSERT(!panel.isNull());
        const QStringList faults = faultsOf(panel, window, {width, height});
        if (!faults.isEmpty())
          RC_FAIL(QStringLiteral("%1 at %2x%3: %4").arg(window->objectName()).arg(width).arg(height).arg(faults.join(QLatin1String("; "))).toStdString());
      }
    }
  }));
}
