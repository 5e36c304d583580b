// The narrow layout: the switch at 840 px keeping the conversation and the chat input, the side
// menu's entries and actions, the credits-history sheet's fresh figures, the layout's texts and
// proportions, and screenshots of the layout, the menu and the sheet, light and dark.
#include "main_screen_fixture.h"

#include "screens/ixa_desktop_view.h"
#include "screens/ixa_mobile_side_menu.h"
#include "screens/ixa_mobile_view.h"
#include "widgets/chat/chat_panel.h"
#include "widgets/common/ixa_cross_fade.h"
#include "widgets/common/ixa_elided_label.h"
#include "widgets/common/ixa_overlay_sheet.h"
#include "widgets/common/ixa_state_pill.h"
#include "widgets/panel/dynamic_environment_cards.h"
#include "services/team/ixa_team_notification_service.h"
#include "support/hang_bound.h"

#include "icon_ink.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QLineEdit>
#include <QProgressBar>
#include <algorithm>
#include <cmath>

namespace {
// Widgets removed with deleteLater stay findable until their deferred delete is delivered, and
// processEvents alone may leave it waiting. The first call delivers those events at once; the
// second handles what the deletions have posted. Call it before checking that a sheet is gone.
void flushDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

class MobileLayoutTest : public MainScreenTest {
 protected:
  // Null while the wide layout is shown. It asks the screen anew at each call, so it stays right
  // after a resize, where a kept pointer might not.
  IxaMobileView* mobile() const { return qobject_cast<IxaMobileView*>(screen->currentLayout()); }

  // Unlike the fixture's find, a missing sheet is no failure here, so tests can also use it to
  // check that one has closed.
  IxaOverlaySheet* overlay(const char* name) const { return screen->findChild<IxaOverlaySheet*>(QLatin1String(name)); }

  // The assertion ends this helper, not the calling test, and marks the test as failed.
  void openMenu() {
    find<QAbstractButton>("personButton")->click();
    ASSERT_NE(overlay("sideMenuOverlay"), nullptr);
  }

  // Menu entries share an object-name prefix and are told apart by the label a screen reader gets.
  // Returns null if no entry has that label.
  QAbstractButton* entry(const QString& label) const {
    for (auto* button : screen->findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^drawerOption:"))))
      if (button->accessibleName() == label) return button;
    return nullptr;
  }

  // The stand-in's figures with a history the sheet must filter.
  void answerCredits(int remaining) {
    // Two of the four entries are charges. The PDF note and the received document must not be
    // listed, and the last one gives its figure as text under "cost".
    Json history = Json::array({{{"description", "Emitir boleta"}, {"credits", 2}, {"operation", "action"}, {"date", "05/03 09:01"}},
                                {{"description", "PDF 'ventas.pdf'"}, {"credits", 1}},
                                {{"operation_type", "document_received"}, {"credits", 1}},
                                {{"description", "Gráfico de ventas"}, {"cost", "1"}, {"operation_type", "chart"}, {"date", "05/03 08:40"}}});
    // The month's 150 of 2000 credits make 7.5 %, which the test of the sheet finds again in its
    // bar. The remaining credits vary by call so that a test can tell one answer from the next.
    backend.on(QStringLiteral("businessapi"), QStringLiteral("credits_overview"),
               FakeReply::json({{"status", "ok"},
                                {"credits", {{"remaining", remaining}, {"total", 2000}, {"used_today", 12}, {"used_month", 150}, {"history", history}}}}));
  }

  QString labelText(const char* name) const { return find<QLabel>(name)->text(); }

  // Counts by the action named in the request's query; each comparison adds 0 or 1.
  int requestsFor(const char* action) const {
    int count = 0;
    for (const FakeRequest& request : backend.requests())
      count += request.query.queryItemValue(QStringLiteral("action_type")) == QLatin1String(action);
    return count;
  }
};
}  // namespace

// Carries a draft and its caret from wide to narrow and back. The widths used are 839 and 840, so
// the test also fixes that 840 itself belongs to the wide layout.
TEST_F(MobileLayoutTest, SwitchAt840KeepsConversationAndTheInputBothWays) {
  answerChat(QStringLiteral("Hoy vendiste **S/ 420**."));
  showScreen(1000, 760);
  ASSERT_NE(qobject_cast<IxaDesktopView*>(screen->currentLayout()), nullptr);
  screen->state()->_sendMessage(QStringLiteral("¿Cuánto vendí hoy?"));
  ASSERT_TRUE(waitIdleTurn(screen->state()));
  const int messages = int(screen->state()->messages().size());
  // The greeting that showScreen waits for, the question and its reply.
  ASSERT_GE(messages, 3);

  // An inactive window gives its children no keyboard focus, and the focus matters here: it is
  // what tells the switch that the user was typing.
  screen->activateWindow();
  auto* input = find<QLineEdit>("chatInput");
  input->setFocus();
  QTest::keyClicks(input, QStringLiteral("y ayer"));
  // A caret in the middle of the six characters, because an input that had merely received the
  // text again would have it at the end.
  input->setCursorPosition(2);
  screen->resize(839, 760);
  QCoreApplication::processEvents();
  ASSERT_NE(mobile(), nullptr);
  // The user was typing: the conversation sheet opens with the same input, caret and messages.
  ASSERT_NE(mobile()->chatSheet(), nullptr);
  EXPECT_EQ(mobile()->chatSheet()->messageItemCount(), messages);
  EXPECT_EQ(mobile()->chatSheet()->input()->text(), "y ayer");
  EXPECT_EQ(mobile()->chatSheet()->input()->cursorPosition(), 2);
  saveShot("mobile_chat_sheet_light.png");

  // Moved from 2 to 4, so that the way back must take the caret from the sheet; a value remembered
  // from the wide layout would still be 2.
  mobile()->chatSheet()->input()->setCursorPosition(4);
  screen->resize(840, 760);
  QCoreApplication::processEvents();
  auto* desktop = qobject_cast<IxaDesktopView*>(screen->currentLayout());
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(desktop->chatPanel()->messageItemCount(), messages);
  EXPECT_EQ(desktop->chatPanel()->input()->text(), "y ayer");
  EXPECT_EQ(desktop->chatPanel()->input()->cursorPosition(), 4);
  EXPECT_EQ(screen->state()->messages().size(), messages);
}

TEST_F(MobileLayoutTest, TheNarrowLayoutsSheetsGoWithItWhenTheWindowWidens) {
  // Each action looks up its button or layout when it runs, not when the table is built, since at
  // that point no screen exists.
  const std::vector<std::pair<const char*, std::function<void()>>> openings = {
      {"menu", [this] { openMenu(); }},
      {"conversation", [this] { find<QAbstractButton>("chatButton")->click(); }},
      {"credits history", [this] { mobile()->showCreditsHistoryModal(); }}};
  for (const auto& [what, open] : openings) {
    SCOPED_TRACE(what);
    // Each round builds a new screen, so a sheet left over from the round before cannot be taken
    // for this one's.
    showScreen(480, 860);
    open();
    ASSERT_NE(screen->findChild<IxaOverlaySheet*>(), nullptr);
    screen->resize(1000, 760);
    QCoreApplication::processEvents();
    // The sheets must be really gone, not just hidden, before the search below can come back
    // empty.
    flushDeletes();
    ASSERT_NE(qobject_cast<IxaDesktopView*>(screen->currentLayout()), nullptr);
    EXPECT_EQ(screen->findChild<IxaOverlaySheet*>(), nullptr);
    // The wide layout must be usable afterwards: its chat input exists and was not left disabled
    // by a sheet that closed.
    EXPECT_TRUE(find<QLineEdit>("chatInput")->isEnabled());
  }
}

// On a phone, in both themes, the conversation's title gives way to its status pill: it draws
// whole or cut with "…" inside its own box, and the pill shows whole beside it.
TEST_F(MobileLayoutTest, TheConversationsTitleGivesWayToItsStatusPill) {
  for (const bool dark : {false, true}) {
    for (const int width : {360, 420}) {
      SCOPED_TRACE(std::to_string(width) + (dark ? " dark" : " light"));
      showScreen(width, 800);
      service().setDarkMode(dark);
      find<QAbstractButton>("chatButton")->click();
      ASSERT_NE(mobile()->chatSheet(), nullptr);
      QCoreApplication::processEvents();
      const auto* title = find<QLabel>("chatTitle");
      const auto* pill = find<QLabel>("statusPill");
      // An eliding label keeps its full text in text() and tells separately what it paints. A
      // plain label paints its text as it is.
      const auto* elided = dynamic_cast<const IxaElidedLabel*>(title);
      const QString drawn = elided ? elided->drawnText() : title->text();
      // Measured with the label's own font against the room inside its margins, so text that the
      // box would clip fails here.
      EXPECT_LE(title->fontMetrics().horizontalAdvance(drawn), title->contentsRect().width()) << drawn.toStdString();
      // A cut title must be a true beginning of the full one: with the ellipsis taken off, the
      // rest has to match from the first character.
      EXPECT_TRUE(drawn == title->text() || (drawn.endsWith(QChar(0x2026)) && title->text().startsWith(drawn.chopped(1))))
          << drawn.toStdString();
      // Both rectangles are in their parent's coordinates, so the comparison holds as long as
      // title and pill share one parent.
      EXPECT_FALSE(title->geometry().intersects(pill->geometry()));
      EXPECT_GE(pill->width(), pill->sizeHint().width());
      EXPECT_LE(pill->geometry().right(), mobile()->chatSheet()->width());
      saveShot(("mobile_chat_header_" + std::to_string(width) + (dark ? "_dark.png" : "_light.png")).c_str());
      // The next showScreen builds its screen before the assignment drops the old one. Resetting
      // here keeps two screens from being alive together.
      screen.reset();
    }
  }
}

TEST_F(MobileLayoutTest, NarrowWithoutTypingShowsTheStageAndTheBottomBarOpensTheSheet) {
  showScreen(600, 820);
  ASSERT_NE(mobile(), nullptr);
  EXPECT_EQ(mobile()->chatSheet(), nullptr);
  EXPECT_EQ(labelText("greeting"), "¡Hola, Ana!");
  EXPECT_EQ(labelText("bottomText"), "Escribir a Ixa...");
  // Written through the shared controller, not typed into a widget, so no chat input has the focus
  // and the sheet opens only on the click.
  screen->state()->inputController()->setText(QStringLiteral("borrador"));
  find<QAbstractButton>("bottomSend")->click();
  ASSERT_NE(mobile()->chatSheet(), nullptr);
  // Opening sends nothing.
  EXPECT_EQ(mobile()->chatSheet()->input()->text(), "borrador");
  QCoreApplication::processEvents();
  // The send button of the bottom bar opens the sheet and leaves the draft in it. No chat request
  // has gone out, and the greeting is still the sole message.
  EXPECT_EQ(requestsFor("agent_chat"), 0);
  EXPECT_EQ(screen->state()->messages().size(), 1);
}

// With the reply's card popped up over the stage, in either layout, a walk of Tab round the page
// and of Backtab back rests the keys only on controls the user sees: none lies under the card.
TEST_F(MobileLayoutTest, TabRestsOnlyOnControlsInSightWhileTheCardIsUp) {
  // The card then takes its full size at once, and the walk does not meet it half open.
  DynamicEnvironmentCards::setAnimationsInstant(true);
  answerChat(QStringLiteral("Así van tus cobros."));
  // One size on each side of the 840 px switch, so that both layouts are walked.
  for (const QSize size : {QSize(560, 800), QSize(1280, 800)}) {
    SCOPED_TRACE(size.width());
    showScreen(size.width(), size.height());
    screen->activateWindow();
    // Tab moves the focus only in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    // Waits for the sending coroutine to return; the turn may go on after that, hence the second
    // wait.
    QCoro::waitFor(screen->state()->_sendMessage(QStringLiteral("Cobros de hoy")));
    ASSERT_TRUE(waitIdleTurn(screen->state()));
    services->finishSpeech();
    QCoreApplication::processEvents();
    auto* card = screen->findChild<QWidget*>(QStringLiteral("responseArea"));
    // The card exists before it has anything to show, so being visible is not enough; it must also
    // have opened to a real height.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->isVisible() && card->height() > 100; }, kHangBoundMs));
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
      for (int press = 0; press < 60; ++press) {
        QWidget* focus = QApplication::focusWidget();
        // Keys go to the widget that has the focus, or to the screen when none has. Backtab
        // carries Shift, as it does from a keyboard.
        QTest::keyClick(focus ? focus : screen.get(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        const QPoint centre = focus->mapTo(screen.get(), focus->rect().center());
        // childAt gives the topmost child at the point. If that is neither the focused control nor
        // a part of it, such as a label inside a button, something lies over the control's centre.
        QWidget* shown = screen->childAt(centre);
        EXPECT_TRUE(shown == focus || focus->isAncestorOf(shown))
            << focus->metaObject()->className() << " " << focus->objectName().toStdString() << " lies under "
            << (shown ? shown->objectName().toStdString() : "nothing");
      }
    }
  }
  DynamicEnvironmentCards::setAnimationsInstant(false);
}

// The talk capsule reached by Tab wears its ring round the pill the user presses, in the pill's
// rounded shape: the wave line above it and the pill's cut corners stay as they were.
TEST_F(MobileLayoutTest, TheTalkCapsulesRingFollowsItsPill) {
  showScreen(480, 860);
  // The capsule built into the shown column shows at the next turn of the loop; those of earlier
  // forms wait hidden for deletion.
  QCoreApplication::processEvents();
  // Takes the first visible widget of that name. The fixture's find would take the first of any,
  // which may be a hidden capsule of an earlier form.
  const auto shown = [&](const char* name) -> QWidget* {
    for (QWidget* widget : screen->findChildren<QWidget*>(QLatin1String(name)))
      if (widget->isVisible()) return widget;
    return nullptr;
  };
  QWidget* capsule = shown("voiceCapsule");
  QWidget* pill = shown("talkPill");
  ASSERT_NE(capsule, nullptr);
  ASSERT_NE(pill, nullptr);
  // The capsule is the widget that takes the focus, while the ring belongs round the pill inside
  // it. The test would prove nothing if the two were not nested.
  ASSERT_TRUE(capsule->isAncestorOf(pill));
  ASSERT_GT(pill->y(), 0) << "the wave lies above the pill";
  QApplication::setActiveWindow(screen.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get(), kHangBoundMs));
  // Taken before the focus is set, with the window already active, so that the ring is the
  // difference looked for between the two pictures.
  const QImage before = screen->grab().toImage();
  capsule->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(capsule->hasFocus());
  const QImage ringed = screen->grab().toImage();
  // The point goes from widget to screen coordinates and then to the picture's own pixels: at a
  // ratio of 2, (10, 5) on the screen is read at (20, 10).
  const auto pixel = [&](const QImage& shot, QWidget* widget, QPoint at) {
    return shot.pixelColor(widget->mapTo(screen.get(), at) * shot.devicePixelRatio());
  };
  const int w = pill->width();
  const int h = pill->height();
  // The middle of each of the four edges, where a ring of any corner radius would pass. For a pill
  // of 200 by 50 these are (100, 0), (100, 49), (0, 25) and (199, 25).
  for (const QPoint side : {QPoint(w / 2, 0), QPoint(w / 2, h - 1), QPoint(0, h / 2), QPoint(w - 1, h / 2)})
    EXPECT_NE(pixel(ringed, pill, side), pixel(before, pill, side)) << "no ring at " << side.x() << "," << side.y();
  // Where a ring of a plain control's corners would pass, outside the pill's rounding.
  for (const QPoint corner : {QPoint(4, 4), QPoint(w - 5, 4), QPoint(4, h - 5), QPoint(w - 5, h - 5)})
    EXPECT_EQ(pixel(ringed, pill, corner), pixel(before, pill, corner)) << "ring off the pill at " << corner.x() << "," << corner.y();
  // Points on the top and side edges of the capsule beside the wave. A ring drawn round the whole
  // capsule, not just its pill, would change them.
  for (const QPoint above : {QPoint(capsule->width() / 2, 0), QPoint(0, pill->y() / 2), QPoint(capsule->width() - 1, pill->y() / 2)})
    EXPECT_EQ(pixel(ringed, capsule, above), pixel(before, capsule, above)) << "ring over the wave at " << above.x() << "," << above.y();
}

// The label finds the entry in the menu; the last field is the word its action must leave in the
// record.
struct MenuCase {
  const char* name;
  const char* label;
  const char* recorded;
};
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class MobileMenuActionTest : public MobileLayoutTest, public ::testing::WithParamInterface<MenuCase> {};

// Builds the narrow view by itself with recording callbacks in place of the real dialogs, so a
// click can be traced to the one action it runs.
TEST_P(MobileMenuActionTest, EntryClosesTheMenuThenRunsItsAction) {
  // Declared before the view because the callbacks hold it by reference; it is destroyed after the
  // view and outlives every call.
  QStringList recorded;
  // Choosing a company goes through the fixture's navigation, the other actions through the
  // dialogs handed to the view.
  navigation.openCompanySelector = [&] { recorded << QStringLiteral("company"); };
  startScreen();
  IxaScreenDialogs dialogs;
  dialogs.openCloudHub = [&] { recorded << QStringLiteral("cloud"); };
  dialogs.openCatalogue = [&] { recorded << QStringLiteral("catalogue"); };
  dialogs.openUpdateDialog = [&] { recorded << QStringLiteral("update"); };
  // Three entries open the same studio at different steps, so the step goes into the record:
  // "studio:0" for the team, 1 for the eyes, 2 for the automation.
  dialogs.openTeamStudio = [&](int step) { recorded << QStringLiteral("studio:%1").arg(step); };
  IxaMobileView view(state.get(), std::move(dialogs));
  view.resize(420, 800);
  view.show();
  view.openSideMenu();
  const auto* menuOverlay = view.findChild<IxaOverlaySheet*>(QStringLiteral("sideMenuOverlay"));
  ASSERT_NE(menuOverlay, nullptr);
  QAbstractButton* target = nullptr;
  for (auto* button : view.findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^drawerOption:"))))
    if (button->accessibleName() == QString::fromUtf8(GetParam().label)) target = button;
  ASSERT_NE(target, nullptr);
  target->click();
  // The click closes the menu, and the sheet can be found until its deferred delete has run.
  flushDeletes();
  EXPECT_EQ(view.findChild<IxaOverlaySheet*>(QStringLiteral("sideMenuOverlay")), nullptr);
  // Compares the whole list, so an action that ran twice, or a second action beside it, fails as
  // well.
  EXPECT_EQ(recorded, QStringList{QLatin1String(GetParam().recorded)});
}

INSTANTIATE_TEST_SUITE_P(Entries, MobileMenuActionTest,
                         ::testing::Values(MenuCase{"company", "Cambiar Empresa o Sucursal", "company"},
                                           MenuCase{"files", "Mis Archivos", "cloud"},
                                           MenuCase{"catalogue", "Consultas Rápidas", "catalogue"},
                                           MenuCase{"team", "Equipo, Grupos y Ojos de IXA", "studio:0"},
                                           MenuCase{"update", "Actualizar App y Sincronizar", "update"},
                                           MenuCase{"eyes", "Color y Brillo de Ojos de IXA", "studio:1"},
                                           MenuCase{"automation", "Automatización y Rutinas (@ixa)", "studio:2"}),
                         [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

TEST_F(MobileLayoutTest, MenuOpensTheConversationAndTheCreditsHistoryWithFreshFigures) {
  showScreen(480, 860);
  openMenu();
  entry(QStringLiteral("Conversación Completa"))->click();
  flushDeletes();
  EXPECT_EQ(overlay("sideMenuOverlay"), nullptr);
  ASSERT_NE(mobile()->chatSheet(), nullptr);
  // Closed before the menu is opened again, so the rounds below start with no sheet over the
  // stage.
  overlay("chatSheetOverlay")->dismiss();
  flushDeletes();

  // The chip and the entry open the same sheet; it shows the stored figures, then the fresh ones.
  for (const bool viaChip : {true, false}) {
    SCOPED_TRACE(viaChip ? "chip" : "entry");
    // The balance differs between the rounds. The second cannot pass on the 1850 stored by the
    // first; it has to fetch 1849.
    const int remaining = viaChip ? 1850 : 1849;
    answerCredits(remaining);
    // Drops the requests made so far, so the count below is of what opening the sheet asks for.
    backend.clearRequests();
    openMenu();
    if (viaChip)
      find<QAbstractButton>("creditChip")->click();
    else
      entry(QStringLiteral("Historial de Créditos"))->click();
    flushDeletes();
    EXPECT_EQ(overlay("sideMenuOverlay"), nullptr);
    ASSERT_NE(overlay("creditsHistoryOverlay"), nullptr);
    // Exactly one request: opening the sheet must ask for fresh figures, whichever way it was
    // opened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsFor("credits_overview") == 1; }, kHangBoundMs));
    // Waited for, because the sheet opens on stored figures and changes when the answer arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return labelText("sheetBalance") == QString::number(remaining) + " cr."; }, kHangBoundMs));
    EXPECT_EQ(labelText("sheetPlan"), "Plan mensual: 2000 cr.");
    EXPECT_EQ(labelText("sheetUsed"), "Usados ciclo: 150 cr. · Hoy: 12 cr.");
    // 150 / 2000 = 0.075, and the bar counts in thousandths, which gives 75.
    EXPECT_EQ(find<QProgressBar>("monthProgress")->value(), 75);
    QStringList rows;
    for (auto* label : overlay("creditsHistoryOverlay")->findChildren<QLabel*>(QStringLiteral("chargeDescription"))) rows << label->text();
    QStringList pills;
    for (auto* label : overlay("creditsHistoryOverlay")->findChildren<QLabel*>(QStringLiteral("chargePill"))) pills << label->text();
    // Two rows from four entries, in the order of the history. Searching inside the sheet keeps
    // labels of the same name elsewhere out of the lists.
    EXPECT_EQ(rows, (QStringList{"Emitir boleta", "Gráfico de ventas"}));
    EXPECT_EQ(pills, (QStringList{"-2 cr.", "-1 cr."}));
    if (!viaChip) saveShot("mobile_credits_light.png");
    overlay("creditsHistoryOverlay")->dismiss();
    flushDeletes();
  }
}

TEST_F(MobileLayoutTest, SheetWithoutChargesShowsTheEmptyBox) {
  // Set before the screen is built, so no request made while it starts can bring in a history.
  backend.on(QStringLiteral("businessapi"), QStringLiteral("credits_overview"), FakeReply::json({{"status", "error"}}, 500));
  showScreen(480, 860);
  mobile()->showCreditsHistoryModal();
  EXPECT_NE(overlay("creditsHistoryOverlay")->findChild<QWidget*>(QStringLiteral("emptyHistory")), nullptr);
  // The failed request leaves the stored balance on show instead of clearing it or putting 0 in
  // its place.
  EXPECT_EQ(labelText("sheetBalance"), "1950 cr.");
}

TEST_F(MobileLayoutTest, AppearanceSwitchSetsTheModeAndKeepsTheMenuOpen) {
  showScreen(480, 860);
  openMenu();
  find<QAbstractButton>("themeDark")->click();
  EXPECT_TRUE(service().isDarkMode());
  // Changing the mode rebuilds the menu. The old parts must be deleted first, or the lookups below
  // could find a button that is on its way out.
  flushDeletes();
  // The switch's mark moves over with a fade that then ends.
  EXPECT_NE(IxaCrossFade::runningOver(find<QWidget>("themeSegments")), nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !IxaCrossFade::runningOver(find<QWidget>("themeSegments")); }, kHangBoundMs));
  // The selected half still runs the setter; the menu has rebuilt in the new mode and stays.
  find<QAbstractButton>("themeDark")->click();
  // Pressing the half that is already selected must not switch back to light.
  EXPECT_TRUE(service().isDarkMode());
  EXPECT_NE(overlay("sideMenuOverlay"), nullptr);
  flushDeletes();
  EXPECT_TRUE(find<QAbstractButton>("themeDark")->isChecked());
  // Ana is the company's administrator: six account entries, the updater, eyes and automation.
  EXPECT_EQ(screen->findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^drawerOption:"))).size(), 9);
  find<QAbstractButton>("logoutRow")->click();
  flushDeletes();
  EXPECT_EQ(overlay("sideMenuOverlay"), nullptr);
  // Logging out goes on after the click, so the result is waited for and not read at once.
  EXPECT_TRUE(QTest::qWaitFor([] { return !ProfileService::instance().isAuthenticated(); }, kHangBoundMs));
}

// The role is changed in the stored profile, which init then reads again, so the menu is built
// from a profile loaded in the usual way.
TEST_F(MobileLayoutTest, ACashierSeesNeitherEyesNorAutomation) {
  Json stored = service().profile().toJson();
  stored["role"] = "Cajero";
  store->setString(ProfileService::profileKey(), QString::fromUtf8(JsonValues::dumpUtf8(stored)));
  QCoro::waitFor(service().init());
  // Makes sure the stored change was taken up; otherwise the menu below would still be the
  // administrator's.
  ASSERT_EQ(service().profile().role, "Cajero");
  showScreen(480, 860);
  openMenu();
  QStringList labels;
  for (auto* button : screen->findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^drawerOption:")))) labels << button->accessibleName();
  // The whole list in order, so both a missing entry and one too many show up.
  EXPECT_EQ(labels, (QStringList{"Cambiar Empresa o Sucursal", "Mis Archivos", "Consultas Rápidas", "Conversación Completa",
                                 "Historial de Créditos", "Equipo, Grupos y Ojos de IXA", "Actualizar App y Sincronizar"}));
}

TEST(StatePillTest, ABorderChangeOnScreenFadesAndThenNothingRuns) {
  IxaStatePill pill;
  pill.setText(QStringLiteral("🌿 En Reposo"));
  // The pill is not shown yet, so the change applies at once; a fade needs a picture on screen to
  // start from.
  pill.setActive(true);
  EXPECT_EQ(IxaCrossFade::runningOver(&pill), nullptr) << "nothing on screen to fade from";
  pill.show();
  pill.setActive(false);
  ASSERT_NE(IxaCrossFade::runningOver(&pill), nullptr);
  // The end is awaited because a fade still running would make the next check, that setting the
  // same value starts none, fail for the wrong reason.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !IxaCrossFade::runningOver(&pill); }, kHangBoundMs));
  pill.setActive(false);
  EXPECT_EQ(IxaCrossFade::runningOver(&pill), nullptr) << "no change, no fade";
}

TEST(MobileLayoutRules, CapsuleAndPillAndBarTextsFollowTheFlags) {
  using F = IxaMobileView::CapsuleForm;
  // The flags are processing, speaking and listening, and the first one set wins. Each line below
  // drops the leading flag, so the order is fixed step by step.
  EXPECT_EQ(IxaMobileView::capsuleForm(true, true, true), F::processing);
  EXPECT_EQ(IxaMobileView::capsuleForm(false, true, true), F::speaking);
  EXPECT_EQ(IxaMobileView::capsuleForm(false, false, true), F::listening);
  EXPECT_EQ(IxaMobileView::capsuleForm(false, false, false), F::idle);
  // The same rule for the pill: when both flags are set, the first one's text shows, and without
  // it the second one's text does.
  EXPECT_EQ(IxaMobileView::statePillText(MascotState::idle, true, true), "🎙️ Escuchando tu voz...");
  EXPECT_TRUE(IxaMobileView::statePillText(MascotState::idle, false, true).endsWith("..."));
  // An empty phrase falls back to a fixed text, which differs between the capsule and the bottom
  // bar.
  EXPECT_EQ(IxaMobileView::capsuleProcessingText({}), "Analizando tu solicitud...");
  EXPECT_EQ(IxaMobileView::bottomBarText(true, {}), "Procesando tu solicitud...");
  const QString phrase = QStringLiteral("Estoy buscando lo que me solicitaste...");
  EXPECT_EQ(IxaMobileView::capsuleProcessingText(phrase), phrase);
  EXPECT_EQ(IxaMobileView::bottomBarText(true, phrase), phrase);
  // A phrase left over from an earlier turn is ignored once nothing is being processed.
  EXPECT_EQ(IxaMobileView::bottomBarText(false, phrase), "Escribir a Ixa...");
  EXPECT_EQ(IxaMobileView::teamButtonTooltip(0), "IXA Teams · Chat con el equipo");
  EXPECT_EQ(IxaMobileView::teamButtonTooltip(15), "IXA Teams · 15 mensaje(s) sin leer");
  EXPECT_EQ(IxaMobileView::greeting(QStringLiteral("Ana Ríos")), "¡Hola, Ana!");
}

// The expected figures follow from the body. The box height is 78 % of the height: 600 gives 468.
// The mascot is 49 % of it, held between 180 and 345: 600 gives 294, 300 would give 147 and
// becomes 180, 800 would give 392 and becomes 345. The stage is the width less 28, held between
// 260 and 860: 500 gives 472, 1000 would give 972 and becomes 860.
TEST(MobileLayoutRules, StageFollowsTheBodyWithinItsBounds) {
  const struct {
    QSize body;
    int mascot, stageWidth, boxHeight;
  } cases[] = {{{250, 300}, 180, 260, 234}, {{500, 600}, 294, 472, 468}, {{800, 800}, 345, 772, 624}, {{1000, 400}, 196, 860, 312}};
  for (const auto& c : cases) {
    const IxaMobileView::StageMetrics metrics = IxaMobileView::stageMetrics(c.body);
    EXPECT_EQ(metrics.mascotSize, c.mascot) << c.body.height();
    EXPECT_EQ(metrics.stageWidth, c.stageWidth) << c.body.width();
    // The box has 14 px on each side and no lower bound, so at a width of 250 it is 222 wide while
    // the stage keeps its 260.
    EXPECT_EQ(metrics.stageBox, QRect(14, 0, c.body.width() - 28, c.boxHeight));
  }
}

TEST_F(MobileLayoutTest, TopBarAndMenuIconsTakeTheStatusAndAccentColours) {
  showScreen(420, 860);
  auto& notifications = IxaTeamNotificationService::instance();
  // Two polls of the same group, the last message going from 1 to 2, leave one unread message in
  // all. That is what turns the team button green below.
  for (const int lastMessage : {1, 2})
    notifications.processPollPayload(
        Json{{"groups_meta", Json::array({{{"id", 3}, {"last_msg_id", lastMessage}, {"last_sender_type", "ixa"}}})}}, false,
        false);
  // The message's banner would lie over the top bar.
  if (QWidget* banner = screen->banner()) banner->findChild<QAbstractButton*>(QStringLiteral("bannerClose"))->click();
  // The banner must be gone from the picture, not just closed, before pixels of the top bar are
  // read.
  flushDeletes();
  ASSERT_EQ(screen->banner(), nullptr);
  ASSERT_EQ(notifications.totalUnreadCount(), 1);
  const QColor green(0x2A, 0x9D, 0x5C), cyan(0x00, 0xE5, 0xFF), red(0xEF, 0x44, 0x44);
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    service().setDarkMode(dark);
    QCoreApplication::processEvents();
    // The ground and text colours trade places between the modes, so an icon that kept its light
    // colour would vanish on the dark bar.
    const QColor ground = dark ? QColor(0x18, 0x1A, 0x1C) : QColor(Qt::white);
    const QColor text = dark ? QColor(Qt::white) : QColor(0x18, 0x1A, 0x1C);
    // The middle of a top-bar button's tile, clear of its badge.
    const auto iconOf = [&](const char* name) { return QRect(find(name)->mapTo(screen.get(), QPoint(10, 15)), QSize(18, 18)); };
    QImage bar = saveShot(dark ? "mobile_top_bar_dark.png" : "mobile_top_bar_light.png");
    EXPECT_TRUE(monochromeIcon(bar, iconOf("teamButton"), ground, green));
    EXPECT_TRUE(monochromeIcon(bar, iconOf("muteButton"), ground, text));
    EXPECT_TRUE(monochromeIcon(bar, iconOf("chatButton"), ground, text));
    // Muted, the icon must turn red in both modes. The second toggle further down undoes this, or
    // the next round's check of the unmuted icon would fail.
    screen->state()->_toggleMute();
    QCoreApplication::processEvents();
    bar = saveShot("mobile_top_bar_muted.png");
    EXPECT_TRUE(monochromeIcon(bar, iconOf("muteButton"), ground, red));
    screen->state()->_toggleMute();

    openMenu();
    const QImage menu = saveShot(dark ? "mobile_menu_icons_dark.png" : "mobile_menu_icons_light.png");
    const QList<QAbstractButton*> rows = screen->findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^drawerOption:")));
    ASSERT_FALSE(rows.isEmpty());
    for (QAbstractButton* row : rows) {
      // The icon is the first item of the row's layout; a change in the order of the row's parts
      // would make this read another widget.
      QWidget* icon = row->layout()->itemAt(0)->widget();
      const QRect box(icon->mapTo(screen.get(), QPoint(0, 0)), icon->size());
      EXPECT_TRUE(monochromeIcon(menu, box, ground, dark ? cyan : green)) << row->accessibleName().toStdString();
    }
    // Closed so that the next round's picture of the top bar is not covered by the menu.
    overlay("sideMenuOverlay")->dismiss();
    flushDeletes();
  }
}

TEST_F(MobileLayoutTest, Screenshots) {
  showScreen(420, 860);
  for (const bool dark : {false, true}) {
    service().setDarkMode(dark);
    QCoreApplication::processEvents();
    const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
    // Saved to look at, and also read below, so the checks run on the very picture a person sees.
    const QImage layout = saveShot(("mobile_layout_" + mode + ".png").toUtf8().constData());
    // The bars take the mode's ground, the body between them its page colour.
    EXPECT_EQ(colourIn(layout, "topBar", QPoint(2, 2)), dark ? "#181a1c" : "#ffffff") << mode.toStdString();
    EXPECT_EQ(colourIn(layout, "bottomBar", QPoint(2, 8)), dark ? "#181a1c" : "#ffffff") << mode.toStdString();
    EXPECT_EQ(colourIn(layout, "mobileBody", QPoint(10, 100)), dark ? "#111315" : "#f4f6f5") << mode.toStdString();
    openMenu();
    const QImage menu = saveShot(("mobile_menu_" + mode + ".png").toUtf8().constData());
    EXPECT_EQ(colourIn(menu, "sideMenu", QPoint(6, 6)), dark ? "#181a1c" : "#ffffff") << mode.toStdString();
    // The appearance switch stands out from the menu on its own tinted track.
    auto* segments = find("themeSegments");
    // Compares a point just inside the track's left edge with one 6 px outside it at the same
    // height. The negative x maps to the menu around the track, so equal colours would mean the
    // track cannot be seen.
    EXPECT_NE(colourIn(menu, "themeSegments", QPoint(1, segments->height() / 2)),
              colourIn(menu, "themeSegments", QPoint(-6, segments->height() / 2)))
        << mode.toStdString();
    // The menu goes first, so the picture that follows shows the credits sheet alone over the
    // layout.
    overlay("sideMenuOverlay")->dismiss();
    flushDeletes();
    mobile()->showCreditsHistoryModal();
    // Runs the event loop for 50 real milliseconds, giving the sheet time to lay itself out and
    // take in an answer before the shot. No check depends on it.
    QTest::qWait(50);
    saveShot(("mobile_credits_" + mode + ".png").toUtf8().constData());
    overlay("creditsHistoryOverlay")->dismiss();
    flushDeletes();
  }
}
