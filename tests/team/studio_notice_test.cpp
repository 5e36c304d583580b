// The studio with a notice under it, in windows from the smallest a shop uses to a large one: the
// notice takes its own row and hides nothing the user could press. With IXA_SHOTS_DIR set, the
// studio after a save at 1024 x 700 is saved in both themes.
#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include "screens/team/ixa_team_workspace_launcher.h"
#include "screens/team/team_workspace_screen.h"
#include "widgets/team_settings/group_studio_view.h"
#include "workspace_fixture.h"
#include "support/hang_bound.h"
#include "support/layout_settle.h"
#include "support/shown_whole.h"

namespace {

const Json kOverview = {{"status", "ok"},
                        {"active_group_id", 2},
                        {"is_team_admin", true},
                        {"groups", Json::array({{{"id", 1}, {"name", "General"}, {"agent_persona", "chief"}},
                                                {{"id", 2}, {"name", "Caja"}, {"agent_persona", "chief"}}})},
                        {"routines", Json::array()},
                        {"messages", Json::array()}};

class StudioNoticeTest : public WorkspaceTest {
 protected:
  void TearDown() override {
    delete screen;
    WorkspaceTest::TearDown();
  }

  // The workspace over a window of `size`, showing the studio of group 2 at `step`, faded in.
  void openStudio(QSize size, int step) {
    signInAtShop();
    window.resize(size);
    window.show();
    answerTeam(QStringLiteral("team_overview"), FakeReply::json(kOverview));
    screen = IxaTeamWorkspaceLauncher::open(&window, TeamWorkspaceOptions{});
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->controller()->hasOverview() && !screen->controller()->isLoading(); }, kHangBoundMs));
    screen->controller()->openStudio(step);
    settle();
    studio = screen->findChild<GroupStudioView*>();
    ASSERT_NE(studio, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !studio->graphicsEffect(); }, kHangBoundMs));
    settle();
  }

  // Until the layout stops moving, so what is checked never depends on how many passes of events
  // the machine managed.
  static void settle() { EXPECT_TRUE(settleLayouts()) << "the layout never settled"; }

  QScrollBar* studioScroll() const { return studio->findChild<QScrollArea*>()->verticalScrollBar(); }

  // The save button of the page on screen (a rebuilt page's old one waits hidden for deletion).
  QAbstractButton* saveButton() const {
    for (QAbstractButton* button : studio->findChildren<QAbstractButton*>(QStringLiteral("studioSaveButton")))
      if (button->isVisible()) return button;
    return nullptr;
  }

  QWidget* notice() const {
    for (QWidget* widget : screen->findChildren<QWidget*>(QStringLiteral("teamNotice")))
      if (widget->isVisible()) return widget;
    return nullptr;
  }

  QRect inWindow(const QWidget* widget) const { return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size()); }

  // The part of a widget its holders let show.
  QRect seenPart(const QWidget* widget) const {
    QRect seen = inWindow(widget);
    for (const QWidget* holder = widget->parentWidget(); holder && holder != &window; holder = holder->parentWidget())
      seen &= inWindow(holder);
    return seen;
  }

  QList<QAbstractButton*> buttonsShownWhole() const {
    QList<QAbstractButton*> shown;
    for (QAbstractButton* button : studio->findChildren<QAbstractButton*>())
      if (button->isVisible() && button->isEnabled() && shownWhole(button, &window)) shown.append(button);
    return shown;
  }

  // Whether `cover` (anything drawn over it, without one) hides one of its corners.
  ::testing::AssertionResult uncovered(const QWidget* widget, const QWidget* cover = nullptr) const {
    const QRect box = seenPart(widget).adjusted(1, 1, -1, -1);
    for (const QPoint corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight(), box.center()}) {
      const QWidget* top = window.childAt(corner);
      if (top != widget && !widget->isAncestorOf(top) && (!cover || top == cover || cover->isAncestorOf(top)))
        return ::testing::AssertionFailure() << widget->objectName().toStdString() << " is covered at (" << corner.x() << ", "
                                             << corner.y() << ") by " << (top ? top->metaObject()->className() : "nothing") << " "
                                             << (top ? top->objectName().toStdString() : "");
    }
    return ::testing::AssertionSuccess();
  }

  QWidget window;
  TeamWorkspaceScreen* screen = nullptr;
  GroupStudioView* studio = nullptr;
};

}  // namespace

// The save pressed at the end of a full studio: the notice of the save comes under the button,
// which stays whole in sight, to be pressed again.
TEST_F(StudioNoticeTest, ASaveAtTheEndOfAFullStudioLeavesItsButtonInSightAboveTheNotice) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    service().setDarkMode(dark);
    openStudio(QSize(1024, 700), 0);
    answerTeam(QStringLiteral("team_save_group"),
               FakeReply::json({{"status", "ok"}, {"group_id", 2}, {"overview", kOverview},
                                {"message", "✅ Grupo «Caja» guardado: el IXA de Bodega Sol ya lleva estos ojos y este brillo en todas las sedes 🎉"}}));
    studioScroll()->setValue(studioScroll()->maximum());
    settle();
    QAbstractButton* save = saveButton();
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(shownWhole(save, &window));
    save->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice() && !studio->isSaving(); }, kHangBoundMs));
    settle();
    if (const QString shots = qEnvironmentVariable("IXA_SHOTS_DIR"); !shots.isEmpty())
      window.grab().save(shots + (dark ? QStringLiteral("/studio_notice_1024x700_dark.png") : QStringLiteral("/studio_notice_1024x700_light.png")));
    save = saveButton();
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->isVisible() && save->isEnabled());
    EXPECT_TRUE(shownWhole(save, &window));
    EXPECT_FALSE(inWindow(save).intersects(inWindow(notice())));
    EXPECT_EQ(window.childAt(inWindow(save).center()), save);
    delete screen;
    screen = nullptr;
  }
}

// A choice made at the end of the page rebuilds the studio where the reader has it.
TEST_F(StudioNoticeTest, AChoiceAtTheEndOfThePageKeepsThePageWhereItIs) {
  openStudio(QSize(1024, 700), 0);
  studioScroll()->setValue(studioScroll()->maximum());
  settle();
  const int place = studioScroll()->value();
  ASSERT_GT(place, 0);
  QAbstractButton* style = nullptr;
  for (QAbstractButton* button : studio->findChildren<QAbstractButton*>())
    if (button->isVisible() && button->text() == QStringLiteral("✨ Minimal Limpio")) style = button;
  ASSERT_NE(style, nullptr);
  style->click();
  settle();
  EXPECT_EQ(studio->fields().nameStyle, QStringLiteral("minimal"));
  EXPECT_EQ(studioScroll()->value(), place);
}

// Whatever the window, the step, where the page is scrolled and how long the notice: the notice lies
// on no button; what was in sight at the bottom of the page stays there whole (its row comes off the
// page's top); and the save button can still be scrolled into sight clear of the notice.
TEST_F(StudioNoticeTest, ANoticeHidesNoButtonOfTheStudio) {
  openStudio(QSize(1024, 700), 0);
  const QStringList words = {QStringLiteral("Guardado"), QStringLiteral("reconfiguración"), QStringLiteral("🎉"),
                             QStringLiteral("👁️"), QStringLiteral("Desinfectantesyabarrotesdelnorteperuanoysusalrededores"),
                             QStringLiteral("sede"), QStringLiteral("ñandú"), QStringLiteral("✅")};
  const bool held = rc::check("no notice hides a button", [&] {
    const int width = *rc::gen::inRange(360, 1601);
    const int height = *rc::gen::inRange(700, 1001);
    const int step = *rc::gen::inRange(0, 3);
    const int scrolledPercent = *rc::gen::inRange(0, 101);
    const auto picked = *rc::gen::container<std::vector<int>>(rc::gen::inRange<int>(0, int(words.size())));
    QStringList text;
    for (const int index : picked) text.append(words[index]);
    window.resize(width, height);
    if (studio->step() != step) studio->setStep(step);
    settle();
    studioScroll()->setValue(studioScroll()->maximum() * scrolledPercent / 100);
    settle();
    QWidget* page = studio->findChild<QScrollArea*>()->viewport();
    const QRect pageBefore = inWindow(page);
    QList<QPair<QAbstractButton*, QRect>> before;
    for (QAbstractButton* button : buttonsShownWhole()) before.append({button, inWindow(button)});
    emit screen->controller()->noticeRequested({text.join(QLatin1Char(' ')), TeamNotice::success()});
    settle();
    QWidget* bar = notice();
    RC_ASSERT(bar != nullptr);
    const QRect pageAfter = inWindow(page);
    for (const auto& [button, was] : before)
      if (pageBefore.bottom() - was.top() < pageAfter.height()) {
        RC_LOG() << button->text().toStdString() << '\n';
        RC_ASSERT(shownWhole(button, &window));
      }
    for (QAbstractButton* button : studio->findChildren<QAbstractButton*>())
      if (button->isVisible()) RC_ASSERT(!seenPart(button).intersects(inWindow(bar)));
    studioScroll()->setValue(studioScroll()->maximum());
    settle();
    QAbstractButton* save = saveButton();
    RC_ASSERT(save != nullptr);
    RC_ASSERT(shownWhole(save, &window));
    RC_ASSERT(!inWindow(save).intersects(inWindow(bar)));
  });
  EXPECT_TRUE(held);
}

// The notice of a save the app looked up after its answer was lost, in the windows of a desktop and
// of a phone: it lies on no button of the studio, and the save button scrolled to stays whole,
// uncovered, in sight.
TEST_F(StudioNoticeTest, TheLookedUpSaveNoticeCoversNoButtonInAnyWindow) {
  for (const bool dark : {false, true})
    for (const QSize size : {QSize(1280, 800), QSize(420, 800), QSize(360, 800)})
      for (int step = 0; step < 3; ++step) {
        const QString name = QStringLiteral("%1x%2_step%3_%4")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(step + 1)
                                 .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        SCOPED_TRACE(name.toStdString());
        service().setDarkMode(dark);
        openStudio(size, step);
        studioScroll()->setValue(studioScroll()->maximum());
        settle();
        emit screen->controller()->noticeRequested({QStringLiteral("Sí se guardó: lo comprobé en el servidor."), TeamNotice::success()});
        settle();
        QWidget* bar = notice();
        ASSERT_NE(bar, nullptr);
        if (const QString shots = qEnvironmentVariable("IXA_SHOTS_DIR"); !shots.isEmpty())
          window.grab().save(shots + QStringLiteral("/studio_saved_notice_") + name + QStringLiteral(".png"));
        for (QAbstractButton* button : studio->findChildren<QAbstractButton*>())
          if (button->isVisible() && !seenPart(button).isEmpty()) {
            EXPECT_FALSE(seenPart(button).intersects(inWindow(bar))) << button->text().toStdString();
            EXPECT_TRUE(uncovered(button, bar)) << button->text().toStdString();
          }
        studioScroll()->setValue(studioScroll()->maximum());
        settle();
        QAbstractButton* save = saveButton();
        ASSERT_NE(save, nullptr);
        EXPECT_TRUE(shownWhole(save, &window));
        EXPECT_TRUE(uncovered(save));
        delete screen;
        screen = nullptr;
        window.hide();
      }
}
