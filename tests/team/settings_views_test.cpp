/*
 * Builds the group settings' views over an offline overview and drives them with clicks and keys
 * as a user would. The host's callbacks tie the pieces together: a view reads `overview`, hands
 * changes back into it, and leaves its messages in `notices`. Most tests show a view, let its
 * pending events and deletions run, and only then look up child widgets by object name, because a
 * rebuild replaces them. Several repeat their checks over themes, tabs or window sizes, and some
 * also save pictures.
 */
#include "screens/ixa_team_banner.h"
#include "services/team/team_catalogues.h"
#include "settings_host_fixture.h"
#include "widgets/team_settings/automatic_sends_view.h"
#include "widgets/team_settings/filtered_picker.h"
#include "widgets/team_settings/clear_or_delete_group_dialog.h"
#include "widgets/team_settings/group_options_sheet.h"
#include "widgets/team_settings/group_permissions_sheet.h"
#include "widgets/team_settings/group_studio_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <functional>
#include <algorithm>
#include <cstdlib>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QTest>

#include "theme/ixa_theme.h"
#include "widgets/common/ixa_elided_label.h"
#include "widgets/mascot/ixa_resting_eyes_avatar.h"
#include "widgets/team/team_reaction_sheet.h"
#include "widgets/team_settings/team_sheet_parts.h"
#include "support/hang_bound.h"

namespace {

// The sheets over the local overview of the shop; pictures go to IXA_SHOTS_DIR when it is set.
class SettingsViewsTest : public SettingsHostTest {
 protected:
  // The texts of the labels `widget` shows.
  static QStringList shownTexts(const QWidget* widget) {
    // Visibility is taken relative to `widget`, so labels on hidden pages are left out even when
    // `widget` itself is not on screen.
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>())
      if (label->isVisibleTo(widget)) texts << label->text();
    return texts;
  }
  // Lets a view's rebuild drop its old content.
  static void settle() {
    // The first pass runs what is queued. Widgets given to deleteLater are not freed by
    // processEvents here, so their deletion is sent explicitly, and the last pass handles the
    // layout work that follows.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  // The widget is resized and shown whether or not a picture is wanted, since the tests rely on
  // this call to lay the view out. `name` takes no extension.
  static void shot(QWidget* widget, const QString& name, QSize size) {
    const QString dir = qEnvironmentVariable("IXA_SHOTS_DIR");
    widget->resize(size);
    widget->show();
    QCoreApplication::processEvents();
    if (!dir.isEmpty()) widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
  }
};

TEST_F(SettingsViewsTest, OptionsSheetOffersAdministratorTilesOnlyToAdministrators) {
  std::unique_ptr<QWidget> admin(buildGroupMoreOptionsSheet(group(1), host, true));
  EXPECT_TRUE(admin->findChild<QWidget*>(QStringLiteral("ixa_team_menu_group_permissions")));
  EXPECT_TRUE(admin->findChild<QWidget*>(QStringLiteral("ixa_team_menu_delete_group")));
  shot(admin.get(), QStringLiteral("options_sheet"), {460, 720});

  // The role is changed before a second sheet is built; the first one keeps the tiles it was made
  // with.
  host.isTeamAdmin = false;
  std::unique_ptr<QWidget> member(buildGroupMoreOptionsSheet(group(1), host, true));
  EXPECT_FALSE(member->findChild<QWidget*>(QStringLiteral("ixa_team_menu_group_permissions")));
  EXPECT_FALSE(member->findChild<QWidget*>(QStringLiteral("ixa_team_menu_clear_chat")));
}

// A group named with one long word and emoji keeps its title on one line cut with an ellipsis, inside
// the studio's header, the options sheet and the permissions sheet, whose widths the name does not widen.
TEST_F(SettingsViewsTest, ALongGroupNameIsCutWithAnEllipsisInsideTheStudioAndTheOptionsSheet) {
  // One unbroken run of 300 letters offers no place to wrap, so a plain label would ask for its
  // full width and push the view wider.
  Json named = group(1);
  named["name"] = "Sucursal" + std::string(300, 'W') + " \xF0\x9F\xA7\xBE\xF0\x9F\xA7\xBE";
  GroupStudioView studio(host);
  studio.loadGroupIntoStudio(named);
  std::unique_ptr<QWidget> sheet(buildGroupMoreOptionsSheet(named, host, true));
  GroupPermissionsSheet permissions(named, host);
  const struct {
    QWidget* view;
    const char* title;
    QSize size;
  } views[] = {{&studio, "studioHeaderTitle", {760, 980}}, {sheet.get(), "groupOptionsTitle", {460, 720}},
                     {&permissions, "groupPermissionsTitle", {520, 860}}};
  // Each title is looked up by its object name, and its right edge is measured in the coordinates
  // of the view. The view must also keep the width it was given, because a minimum width forced by
  // the name would have stretched it.
  for (const auto& shown : views) {
    shot(shown.view, QString::fromLatin1(shown.title), shown.size);
    settle();
    auto* title = shown.view->findChild<QLabel*>(QString::fromLatin1(shown.title));
    ASSERT_NE(title, nullptr) << shown.title;
    EXPECT_EQ(shown.view->width(), shown.size.width()) << shown.title;
    EXPECT_LE(title->mapTo(shown.view, QPoint(title->width(), 0)).x(), shown.view->width()) << shown.title;
    EXPECT_NE(dynamic_cast<IxaElidedLabel*>(title), nullptr) << shown.title << ": one line cut with an ellipsis";
  }
}

TEST_F(SettingsViewsTest, PermissionsSheetSavesTheSwitchedCapabilities) {
  signedOut();
  auto* sheet = new GroupPermissionsSheet(group(0), host);
  shot(sheet, QStringLiteral("permissions_sheet"), {520, 860});
  // One click switches a capability off and leaves two active in the draft; nothing is stored
  // until the save button is pressed.
  sheet->findChild<QCheckBox*>(QStringLiteral("ixa_team_cap_switch_invoke_ixa"))->click();
  EXPECT_EQ(sheet->draft().activeCount(), 2);
  sheet->findChild<QPushButton*>(QStringLiteral("ixa_team_save_permissions_btn"))->click();
  // Saving goes on after the click returns, so the test waits for its notice before reading the
  // overview.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.isEmpty(); }, kHangBoundMs));
  EXPECT_EQ(notices[0].color, TeamNotice::success());
  const Json saved = TeamCatalogues::objectsOf(overview["groups"]).at(0);
  // The fallback is true, so an absent key fails the check just as an unchanged one does.
  EXPECT_EQ(saved["capabilities"].value("invoke_ixa", true), false);
  // The sheet was made without a parent, so the test has to free it.
  delete sheet;
}

TEST_F(SettingsViewsTest, ClearDialogTextTapInvertsTheFilesChoice) {
  ClearOrDeleteGroupDialog dialog(group(1), false, host);
  shot(&dialog, QStringLiteral("clear_dialog"), {440, 380});
  dialog.findChild<QCheckBox*>()->click();
  EXPECT_TRUE(dialog.includeFiles());
  auto* block = dialog.findChild<QWidget*>(QStringLiteral("ixa_team_delete_files_checkbox"));
  // The click lands 6 pixels inside the right edge of the block, well away from the check box, so
  // it is the block that must turn the choice back.
  QTest::mouseClick(block, Qt::LeftButton, {}, QPoint(block->width() - 6, block->height() / 2));
  EXPECT_FALSE(dialog.includeFiles());
}

TEST_F(SettingsViewsTest, StudioStepsAndAutomaticSendsRender) {
  // Indexed by the step number, 0 to 3. The last title belongs to the automatic sends, which the
  // studio shows as its fourth step.
  const QString stepTitles[] = {QStringLiteral("🪪 1. Nombre y Diseño del Grupo"), QStringLiteral("👁️ 2. Color del Ojo por Grupo e Iluminosidad"),
                                QStringLiteral("⚡ 3. Automatización del Grupo"), QStringLiteral("Envíos Automáticos de Ixa")};
  // The first routine of the shop, a report at a fixed time, switched off.
  const Json routine = TeamCatalogues::objectsOf(overview["routines"]).at(0);
  // The theme is set before the views are built, so each pass starts from fresh widgets in that
  // theme.
  for (const bool dark : {false, true}) {
    service().setDarkMode(dark);
    const QString theme = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
    GroupStudioView studio(host);
    studio.loadGroupIntoStudio(group(1));
    for (int step = 0; step < 4; ++step) {
      studio.setStep(step);
      shot(&studio, QStringLiteral("studio_step_%1").arg(step + 1) + theme, {760, 980});
      settle();
      EXPECT_TRUE(shownTexts(&studio).contains(stepTitles[step])) << step;
    }

    AutomaticSendsView sends(host);
    sends.setModeTab(QStringLiteral("event"));
    shot(&sends, QStringLiteral("automatic_sends_event") + theme, {760, 900});
    // The tab is changed on the view already shown, now at 520 pixels wide; the texts checked
    // below are those of this second tab.
    sends.setModeTab(QStringLiteral("time"));
    shot(&sends, QStringLiteral("automatic_sends_time_narrow") + theme, {520, 900});
    settle();
    const QStringList texts = shownTexts(&sends);
    // The expected title and description are read from the overview itself, so the check follows
    // the sample data.
    EXPECT_TRUE(texts.contains(JsonValues::text(routine, {"title"})));
    EXPECT_TRUE(texts.contains(JsonValues::text(routine, {"human_description"})));
    EXPECT_TRUE(texts.contains(QStringLiteral("○ Apagado · No se enviará nada hasta que lo enciendas")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Por Hora Fija")));
  }
  // The last pass left the dark theme on.
  service().setDarkMode(false);

  // The banner is only built and shown, for its picture; no expectation depends on it, and its
  // click handler does nothing.
  IxaTeamIncomingAlert alert{2, QStringLiteral("Caja y Cobranzas"), QStringLiteral("💰"), QStringLiteral("Luis Paredes"),
                             QStringLiteral("user"), QStringLiteral("¿Alguien puede revisar el arqueo de la caja 2?")};
  IxaTeamBanner banner(alert, [](qint64) {});
  shot(&banner, QStringLiteral("banner"), {IxaTeamBanner::kMaxWidth, 84});
}

TEST_F(SettingsViewsTest, GroupPickerIsAFieldOfThePagesTheme) {
  for (const bool dark : {false, true}) {
    service().setDarkMode(dark);
    AutomaticSendsView sends(host);
    sends.setModeTab(QStringLiteral("event"));
    shot(&sends, QStringLiteral("automatic_sends_picker"), {760, 900});
    settle();
    auto* picker = sends.findChild<QPushButton*>(QStringLiteral("filteredPicker"));
    ASSERT_TRUE(picker) << dark;
    // Just inside the border, left of the shown group: the button's own face.
    const QColor face = picker->grab().toImage().pixelColor(4, picker->height() / 2);
    const QColor field = TeamSheetParts::colors().base;
    // Lightness runs from 0 to 255, so a difference below 24 allows a slight tint but not a light
    // button on a dark page or the reverse.
    EXPECT_LT(std::abs(face.lightness() - field.lightness()), 24) << dark << " " << face.name().toStdString();
  }
  service().setDarkMode(false);
}

// Every filtered picker of the automatic sends, on the page and in the sheet that creates one, in
// either tab: opened, its search field holds the keyboard, so what the user types filters at once.
TEST_F(SettingsViewsTest, EveryFilteredPickerOpensWithTheKeyboardInItsSearchField) {
  // Counts the pickers actually opened over the four combinations of tab and sheet.
  int walked = 0;
  for (const QString& tab : {QStringLiteral("time"), QStringLiteral("event")}) {
    for (const bool creating : {false, true}) {
      SCOPED_TRACE(tab.toStdString() + (creating ? " creating" : ""));
      // Keyboard focus needs an active window, so the view sits inside a real one, and the sheets
      // it opens are searched for beneath that window.
      QWidget window;
      (new QVBoxLayout(&window))->setContentsMargins(0, 0, 0, 0);
      auto* sends = new AutomaticSendsView(host, tab);
      // The layout makes the view a child of `window`, which frees it at the end of the pass.
      window.layout()->addWidget(sends);
      window.resize(520, 900);
      window.show();
      window.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kHangBoundMs));
      settle();
      QWidget* view = sends;
      if (creating) {
        // The button has to be found by its text. Clicking it opens the sheet in which a new send
        // is written.
        for (QPushButton* button : sends->findChildren<QPushButton*>())
          if (button->text().contains(QStringLiteral("Crear envío propio"))) button->click();
        // The condition also assigns `view`: it searches again on each try, and once the wait
        // succeeds `view` is the sheet instead of the page.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (view = window.findChild<TeamSheetParts::Sheet*>()) && view->isVisible(); }, kHangBoundMs));
        settle();
      }
      QList<FilteredPicker*> pickers;
      // Pickers that are hidden are skipped, as a user could not click them.
      for (FilteredPicker* picker : view->findChildren<FilteredPicker*>())
        if (picker->isVisibleTo(&window)) pickers << picker;
      EXPECT_FALSE(pickers.isEmpty());
      for (FilteredPicker* picker : pickers) {
        picker->click();
        QWidget* choices = nullptr;
        // As above, the lookup is repeated until the sheet of choices exists and is visible, and
        // leaves it in `choices`.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (choices = window.findChild<QWidget*>(QStringLiteral("filteredPickerSheet"))) && choices->isVisible(); },
                                    kHangBoundMs));
        settle();
        auto* filter = choices->findChild<QLineEdit*>(QStringLiteral("filteredPickerFilter"));
        ASSERT_NE(filter, nullptr);
        QWidget* focused = QApplication::focusWidget();
        EXPECT_EQ(focused, filter) << "the keyboard is on " << (focused ? focused->metaObject()->className() : "nothing");
        // The key goes to whatever holds the focus, not straight to the filter. With the focus
        // elsewhere the filter stays empty and the next check shows it.
        if (focused) QTest::keyClicks(focused, QStringLiteral("1"));
        EXPECT_EQ(filter->text(), QStringLiteral("1")) << "typing went elsewhere";
        // The sheet is closed and its events are run before the next picker opens, so the search
        // by name does not meet this one again.
        choices->close();
        settle();
        ++walked;
      }
    }
  }
  // Two tabs, each with and without the creating sheet, make four passes, and each needs at least
  // one picker.
  EXPECT_GE(walked, 4);
}

TEST_F(SettingsViewsTest, FieldsWriteTwelveHourTimesInTheThemesFont) {
  // A Peruvian desktop: its own day-half marks would come with blanks the theme's font cannot draw.
  const QLocale before;
  // Widgets take the default locale when they are constructed, so it is changed just while the two
  // views are built. It is put back before the first assertion that could leave the test early,
  // which keeps it from reaching other tests.
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Peru));
  AutomaticSendsView sends(host);
  sends.setModeTab(QStringLiteral("time"));
  GroupStudioView studio(host);
  studio.loadGroupIntoStudio(group(1));
  QLocale::setDefault(before);
  shot(&sends, QStringLiteral("automatic_sends_time_fields"), {760, 900});
  shot(&studio, QStringLiteral("studio_fields"), {760, 980});
  settle();
  const QList<QTimeEdit*> times = sends.findChildren<QTimeEdit*>();
  ASSERT_FALSE(times.isEmpty());
  for (QTimeEdit* time : times) {
    const QString shown = time->text();
    // "08:00 AM" is 5 + 1 + 2 = 8 characters; a longer mark such as "a. m." would break both the
    // length and the ending.
    EXPECT_TRUE(shown.size() == 8 && (shown.endsWith(QStringLiteral(" AM")) || shown.endsWith(QStringLiteral(" PM"))))
        << shown.toStdString();
    EXPECT_EQ(time->font().family(), IxaTheme::fontFamily());
  }
  // findChildren also reaches fields on steps that are not showing, so the font is checked for the
  // whole studio.
  const QList<QLineEdit*> fields = studio.findChildren<QLineEdit*>();
  ASSERT_FALSE(fields.isEmpty());
  for (QLineEdit* field : fields) EXPECT_EQ(field->font().family(), IxaTheme::fontFamily()) << field->text().toStdString();
}

TEST_F(SettingsViewsTest, ASheetIsAsTallAsItsContent) {
  TeamSheetParts::Sheet sheet(0.9, 560);
  auto* block = new QWidget;
  block->setFixedHeight(200);
  sheet.body()->addWidget(block);
  // This sheet is shown without `present`, so the test asks for the fitting itself, after the body
  // has its content.
  sheet.fit();
  sheet.show();
  settle();
  auto* scroll = sheet.findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  // The block is 200 pixels high: less room would hide part of it, and up to 12 pixels more are
  // tolerated.
  EXPECT_GE(scroll->viewport()->height(), 200);
  EXPECT_LE(scroll->viewport()->height(), 212) << "no empty gap below the content";
}

TEST_F(SettingsViewsTest, ASheetShowsItsWrappingContentWholeAtItsWidth) {
  // The reactions flow into more rows on a narrow window; the sheet grows with them rather than
  // hiding the last row under the fold.
  for (const QSize windowSize : {QSize(1280, 800), QSize(420, 800)}) {
    QWidget window;
    window.resize(windowSize);
    window.show();
    // No reaction is chosen yet, and the callback ignores the choice because only the layout
    // matters here.
    TeamSheetParts::Sheet* sheet = buildTeamReactionSheet(std::nullopt, [](const QString&) {});
    TeamSheetParts::present(sheet, &window);
    settle();
    auto* scroll = sheet->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const QList<QPushButton*> options = sheet->findChildren<QPushButton*>(QStringLiteral("teamReactionOption"));
    // The exact count also keeps the loop below from passing over an empty list.
    ASSERT_EQ(options.size(), 6);
    const QRect viewport = scroll->viewport()->rect();
    for (const QPushButton* option : options) {
      // The option's rectangle is moved into the coordinates of the viewport, so `contains` holds
      // only if the whole button is visible without scrolling.
      const QRect shown(option->mapTo(scroll->viewport(), QPoint(0, 0)), option->size());
      EXPECT_TRUE(viewport.contains(shown)) << windowSize.width() << " " << option->text().toStdString();
    }
    for (const QLabel* label : sheet->findChildren<QLabel*>()) {
      if (label->isVisible() && label->wordWrap()) {
        // heightForWidth gives the height the wrapped text needs at the label's present width;
        // anything lower would cut off a line.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << windowSize.width() << " " << label->text().toStdString();
      }
    }
    // `window` ends with this pass, so the sheet is closed and its events are run while its window
    // still exists.
    sheet->close();
    settle();
  }
}

// A body wider than the sheet brings a bar across, which takes height: the bar down stays, so the
// last row can still be reached and is seen being reached.
TEST_F(SettingsViewsTest, ABodyWiderThanItsSheetKeepsTheBarDown) {
  QWidget window;
  window.resize(1280, 800);
  window.show();
  auto* sheet = new TeamSheetParts::Sheet(0.9, 560);
  auto* block = new QWidget;
  // The minimum of 900 is more than the sheet gives its body, which forces the bar across. The
  // fixed height of 200 leaves that bar as the thing that can take room from the last row.
  block->setMinimumWidth(900);
  block->setFixedHeight(200);
  sheet->body()->addWidget(block);
  TeamSheetParts::present(sheet, &window);
  settle();
  auto* scroll = sheet->findChild<QScrollArea*>();
  ASSERT_TRUE(scroll->horizontalScrollBar()->isVisible());
  // Either all 200 pixels still fit above the bar across, or the bar down has to be visible.
  EXPECT_TRUE(scroll->viewport()->height() >= block->height() || scroll->verticalScrollBar()->isVisible())
      << "viewport " << scroll->viewport()->height();
  sheet->close();
  settle();
}

// Tab walks a sheet as it reads, header, body, footer, stopping only on controls it can show holding
// the keys: the permissions sheet makes its footer before its body, whose scroll area was a stop too.
TEST_F(SettingsViewsTest, TabWalksEverySheetAsItReadsAndStopsOnlyOnControls) {
  // Functions rather than finished sheets, so each sheet is built inside its own pass, after its
  // window. Those that need the group or the host capture the fixture.
  const std::pair<const char*, std::function<TeamSheetParts::Sheet*()>> sheets[] = {
      {"reactions", [] { return buildTeamReactionSheet(std::nullopt, [](const QString&) {}); }},
      {"options", [this] { return buildGroupMoreOptionsSheet(group(1), host, true); }},
      {"permissions", [this] { return new GroupPermissionsSheet(group(0), host); }}};
  for (const auto& [name, build] : sheets) {
    QWidget window;
    window.resize(1280, 680);
    window.show();
    TeamSheetParts::Sheet* sheet = build();
    ASSERT_NE(sheet, nullptr) << name;
    TeamSheetParts::present(sheet, &window);
    settle();
    auto* scroll = sheet->findChild<QScrollArea*>();
    // Gives 0 for the header, 1 for the body and 2 for the footer. Anything inside the scroll area
    // is body; the rest is told apart by whether its top lies above the top of that area.
    const auto section = [&](const QWidget* widget) {
      if (scroll->isAncestorOf(widget)) return 1;
      return widget->mapTo(sheet, QPoint(0, 0)).y() < scroll->y() ? 0 : 2;
    };
    // The walk starts from the sheet itself, so the first Tab leads to the first stop.
    sheet->setFocus();
    QList<QWidget*> walked;
    // The walk ends when the focus is back on the first stop; 60 presses bound a chain that never
    // returns there.
    for (int press = 0; press < 60; ++press) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* focus = QApplication::focusWidget();
      ASSERT_NE(focus, nullptr) << name;
      if (!walked.isEmpty() && focus == walked.first()) break;
      walked.append(focus);
    }
    ASSERT_GT(walked.size(), 1) << name;
    for (qsizetype at = 0; at < walked.size(); ++at) {
      QWidget* stop = walked[at];
      EXPECT_EQ(qobject_cast<QAbstractScrollArea*>(stop), nullptr) << name << " stop " << at;
      EXPECT_TRUE(sheet->isAncestorOf(stop)) << name << " stop " << at;
      if (at > 0) {
        // Sections may repeat but not go back: 0, 1, 1, 2 passes, while 0, 2, 1 fails at its last
        // step.
        EXPECT_LE(section(walked[at - 1]), section(stop)) << name << " stop " << at << " " << stop->objectName().toStdString();
      }
    }
    sheet->close();
    settle();
  }
}

TEST_F(SettingsViewsTest, StudioGlowAndNameApplyOnEveryChange) {
  GroupStudioView studio(host);
  studio.loadGroupIntoStudio(group(1));
  studio.setStep(1);
  QList<double> glows;
  QObject::connect(&studio, &GroupStudioView::headerEyesChanged,
                   [&](const QString&, const QString&, double glow, const QString&) { glows.append(glow); });
  auto* slider = studio.findChild<QSlider*>();
  ASSERT_NE(slider, nullptr);
  slider->setValue(10);
  // Changes reported by setValue are dropped, so that just the key press and the page step are
  // counted.
  glows.clear();
  QTest::keyClick(slider, Qt::Key_Right);
  slider->triggerAction(QAbstractSlider::SliderPageStepAdd);  // a click on the track
  EXPECT_EQ(glows.size(), 2);
  // The glow is 0.5 plus 0.05 for each slider position: 10 stands for 1.00, and the right arrow
  // moves it to 11, or 1.05. The page step is then added on top.
  EXPECT_NEAR(studio.fields().eyeGlow, 0.5 + (11 + slider->pageStep()) * 0.05, 1e-9);
  settle();
  // Comparing the pointers after the pending deletions shows that the step was not rebuilt; a new
  // slider would lose the drag or the keyboard focus.
  EXPECT_EQ(studio.findChild<QSlider*>(), slider) << "the slider goes on with the drag or the keys";

  studio.setStep(0);
  settle();
  auto* name = studio.findChild<QLineEdit*>(QStringLiteral("studioNameField"));
  ASSERT_NE(name, nullptr);
  // With the old name selected, the typed text replaces it. The header must follow at once,
  // without a save.
  name->selectAll();
  QTest::keyClicks(name, QStringLiteral("Mostrador"));
  const QStringList texts = shownTexts(&studio);
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& text) { return text.endsWith(QStringLiteral("· Mostrador")); }))
      << texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(SettingsViewsTest, AutomaticSendsKeepTheirTabAndDimWhatIsOff) {
  GroupStudioView studio(host);
  studio.loadGroupIntoStudio(group(1));
  studio.setStep(3);
  // Step 3 holds the automatic sends; the tab chosen here is the one that must outlive the reload.
  studio.findChild<AutomaticSendsView*>()->setModeTab(QStringLiteral("event"));
  // Leaving the studio and coming back through "Auto" loads the group again.
  studio.loadGroupIntoStudio(group(1));
  settle();
  // Looked up again, because loading the group may have replaced the view.
  auto* sends = studio.findChild<AutomaticSendsView*>();
  ASSERT_NE(sends, nullptr);
  EXPECT_EQ(sends->modeTab(), QStringLiteral("event"));

  EXPECT_TRUE(shownTexts(sends).contains(QStringLiteral("AVANZADO")));
  int dimmed = 0;
  for (auto* avatar : sends->findChildren<IxaRestingEyesAvatar*>()) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(avatar->graphicsEffect());
    ASSERT_NE(effect, nullptr) << "every routine of the shop starts switched off";
    EXPECT_NEAR(effect->opacity(), 0.45, 1e-6);
    ++dimmed;
  }
  // Without this the loop would also pass if it found no avatars.
  EXPECT_GT(dimmed, 0);
}

// The workspace refreshes the open view at every message; only a change of what it shows rebuilds it.
TEST_F(SettingsViewsTest, AutomaticSendsAreRebuiltOnlyWhenWhatTheyShowChanges) {
  // `change` edits the overview in place, and `rebuilt` says whether the view must replace its
  // cards in answer.
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    bool rebuilt;
  };
  const std::vector<Case> cases = {
      {"a new message", [](Json& next) { next["messages"].push_back({{"id", 999}, {"group_id", 1}, {"message_text", "Hola"}}); }, false},
      {"a group's unread count", [](Json& next) { next["groups"][0]["unread_count"] = 7; }, false},
      {"a routine's title", [](Json& next) { next["routines"][0]["title"] = "Cierre nocturno"; }, true},
      {"a group's name", [](Json& next) { next["groups"][0]["name"] = "Caja Central"; }, true},
  };
  const Json before = overview;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Each case starts from the same overview, so the changes do not add up.
    overview = before;
    AutomaticSendsView sends(host);
    sends.resize(760, 900);
    settle();
    // A QPointer turns null when its widget is destroyed, which makes it the sign of a rebuild.
    // The card has to be taken before the change.
    const QPointer<QWidget> card = sends.findChild<QWidget*>(QStringLiteral("routineCard"));
    ASSERT_NE(card, nullptr);
    test.change(overview);
    sends.refresh();
    // A replaced card is freed only when its deferred deletion runs, so the pointer means nothing
    // before this.
    settle();
    EXPECT_EQ(card.isNull(), test.rebuilt);
  }
}

// A card's edit the server refuses leaves the card showing what the server holds.
TEST_F(SettingsViewsTest, AnAutomaticSendsEditTheServerRefusesShowsTheStoredValueAgain) {
  // The refusal comes as an ordinary JSON answer whose `ok` is false, and its message is what the
  // user must see.
  answerTeam(QStringLiteral("team_save_routine"), FakeReply::json({{"ok", false}, {"message", "No tienes permiso."}}));
  AutomaticSendsView sends(host);
  sends.setModeTab(QStringLiteral("time"));
  settle();
  auto* days = sends.findChild<QComboBox*>();
  ASSERT_NE(days, nullptr);
  const QString stored = days->currentData().toString();
  // Takes the next entry and wraps from the last to the first, so it differs from the stored one
  // whenever the list has two or more.
  const int other = (days->currentIndex() + 1) % days->count();
  days->setCurrentIndex(other);
  // Changing the index from code does not emit `activated`, which Qt keeps for a choice made by
  // the user, so the signal is sent by hand.
  emit days->activated(other);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.isEmpty(); }, kHangBoundMs));
  settle();
  EXPECT_EQ(notices.last().text, QStringLiteral("No tienes permiso."));
  // The refusal may rebuild the card, so the old pointer is not used again.
  days = sends.findChild<QComboBox*>();
  ASSERT_NE(days, nullptr);
  EXPECT_EQ(days->currentData().toString(), stored);
}

TEST_F(SettingsViewsTest, StudioDeleteOfAGroupNoLongerListedSaysWhy) {
  GroupStudioView studio(host);
  // Group 77 is loaded straight from JSON and is not in the overview, as if it had been removed
  // while the studio was open.
  studio.loadGroupIntoStudio(Json{{"id", 77}, {"name", "Antiguo"}});
  studio.deleteCurrentStudioGroup();
  // The notice is expected as soon as the call returns, with no wait, and no delete request goes
  // out.
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices[0], TeamSettingsDecisions::missingGroupNotice(77));
  EXPECT_TRUE(teamRequests(QStringLiteral("team_delete_group")).isEmpty());
}

}  // namespace
