// The main screen offscreen: layout choice at 840 px, desktop geometry, badges, the team banner,
// a whole turn on screen, and screenshots of the desktop layout light and dark.
#include "icon_ink.h"
#include "main_screen_fixture.h"
#include "support/hang_bound.h"
#include "support/paint_counter.h"
#include "support/virtual_frames.h"
#include "support/sideways_row_driver.h"

#include "screens/ixa_desktop_view.h"
#include "screens/ixa_mobile_view.h"
#include "widgets/common/ixa_elided_label.h"
#include "widgets/common/ixa_overlay_sheet.h"
#include "widgets/mascot/ixa_mascot_actions_sheet.h"
#include "screens/ixa_main_screen.h"
#include "widgets/chat/chat_panel.h"
#include "widgets/export/omnichannel_card_toolbar.h"
#include "widgets/export/tap_area.h"
#include "widgets/panel/dynamic_environment_cards.h"
#include "widgets/panel/panel_widgets.h"
#include "widgets/panel/response_panel_view.h"
#include "widgets/chat/ixa_rich_text.h"
#include "widgets/chat/table_insight_card.h"
#include "mascot/ixa_action_meta.h"
#include "widgets/mascot/audio_waveform_widget.h"
#include "widgets/mascot/ixa_mascot_widget.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QStyleHints>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {
// Fixture for the desktop tests, adding to the main-screen fixture one ready scenario in which a
// reply's panel opens. The instant-animation switch it uses is static, so it outlives a single
// screen and has to be put back after each test.
class DesktopLayoutTest : public MainScreenTest {
 protected:
  // Shows the screen, asks a question and lets its reply be spoken, so its panel pops up at once.
  void askForAPanel() {
    // Set before the screen exists, so the panel that opens later appears without running its
    // entry animation. TearDown turns it off again.
    DynamicEnvironmentCards::setAnimationsInstant(true);
    // The canned answer has to be in place before the question is sent, because the turn below
    // takes it as its reply.
    answerChat(QStringLiteral("Así van tus cobros."));
    showScreen();
    QCoro::waitFor(screen->state()->_sendMessage(QStringLiteral("Cobros de hoy")));
    // A failed ASSERT in a helper returns from the helper only. Callers therefore wrap the call in
    // ASSERT_NO_FATAL_FAILURE, or they would go on without a panel.
    ASSERT_TRUE(waitIdleTurn(screen->state()));
    // The turn is idle once the reply is complete, while its speech still counts as running.
    // Ending the speech by hand is what lets the panel open.
    services->finishSpeech();
  }
  // Runs after a failed assertion too, so the static switch cannot leak into the next test. Tests
  // that never asked for a panel just set it to the value it already has.
  void TearDown() override {
    DynamicEnvironmentCards::setAnimationsInstant(false);
    MainScreenTest::TearDown();
  }
};
}  // namespace

// Checks both sides of the limit, one pixel apart: 840 still gives the desktop layout and 839
// gives the narrow one. The half-typed question has to survive the change of widget.
TEST_F(DesktopLayoutTest, LayoutSwitchesAt840AndKeepsTheInputAndItsCaret) {
  showScreen(840, 700);
  EXPECT_EQ(screen->presentation(), IxaMainScreen::Presentation::desktop);
  EXPECT_NE(qobject_cast<IxaDesktopView*>(screen->currentLayout()), nullptr);
  auto* input = find<QLineEdit>("chatInput");
  screen->activateWindow();
  input->setFocus();
  QTest::keyClicks(input, QStringLiteral("hola mundo"));
  // Position 4 is just after "hola". Setting a line edit's text leaves the caret at the end, here
  // 10, so a switch that carried over only the text would fail the caret check below.
  input->setCursorPosition(4);
  screen->resize(839, 700);
  QCoreApplication::processEvents();
  EXPECT_EQ(screen->presentation(), IxaMainScreen::Presentation::narrow);
  // Typing goes on in the conversation sheet over the window.
  auto* narrow = qobject_cast<IxaMobileView*>(screen->currentLayout());
  // Both pointers are used right after this, so the test stops here if the layout is of another
  // type or has not opened its sheet.
  ASSERT_TRUE(narrow && narrow->chatSheet());
  QLineEdit* narrowInput = narrow->chatSheet()->input();
  EXPECT_EQ(narrowInput->text(), "hola mundo");
  EXPECT_EQ(narrowInput->cursorPosition(), 4);
  // The shared controller holds the same text as the new field, so the text lives in the state and
  // not only in whichever widget is showing.
  EXPECT_EQ(screen->state()->inputController()->text(), "hola mundo");
}

// Pins the desktop geometry at 1280 x 800. The sums are written out so that the margins can be
// read from them.
TEST_F(DesktopLayoutTest, RailChatColumnAndStageSitWhereTheLayoutPutsThem) {
  showScreen(1280, 800);
  EXPECT_EQ(geometryIn("rail"), QRect(14, 16, 76, 800 - 32));
  const QRect chat = geometryIn("chatPanel");
  // The chat column is 388 wide with 6 px free on its left and 18 on its right: it starts at 898,
  // is 364 wide and ends 18 px short of the window's edge at 1280.
  EXPECT_EQ(chat, QRect(1280 - 388 + 6, 16, 388 - 6 - 18, 800 - 32));
  const QRect mascot = geometryIn("mascot");
  // A figure of size 280 takes its own box around it (room for the halo and badges, and below for
  // the floor's front).
  EXPECT_EQ(mascot.size(), QSize(325, 337));
  const QRect stage = geometryIn("stage");
  const QRect column = geometryIn("stageColumn");
  EXPECT_EQ(column.center().x(), stage.center().x());
  // The free height is split 37 : 63 above and below the column.
  const int free = stage.height() - column.height();
  // With 200 px free, for example, 74 lie above the column and 126 below. The tolerance of 1 takes
  // up the rounding to whole pixels.
  EXPECT_NEAR(column.top() - stage.top(), free * 0.37, 1);
  EXPECT_EQ(geometryIn("waveform").size(), QSize(360, 48));
  const QRect response = geometryIn("responseArea");
  // QRect's right() and bottom() are one less than position plus size. Comparing right with right
  // and bottom with bottom cancels that, so the insets are a plain 24 at each side and 16 below.
  EXPECT_EQ(response.left(), stage.left() + 24);
  EXPECT_EQ(response.right(), stage.right() - 24);
  EXPECT_EQ(response.bottom(), stage.bottom() - 16);
}

TEST_F(DesktopLayoutTest, AVerticalWheelBringsEveryHeaderPillIntoView) {
  showScreen(1280, 800);
  auto* scroller = find<QAbstractScrollArea>("pillScroller");
  // Tells whether a pill of this name lies wholly inside the scroller's viewport. A name that is
  // not found counts as out of view.
  const auto inView = [scroller](const char* name) {
    QWidget* pill = scroller->viewport()->findChild<QWidget*>(QLatin1String(name));
    return pill && SidewaysRowDriver::wholeInView(scroller, pill);
  };
  ASSERT_TRUE(inView("filesPill"));
  // Precondition for the wheel check: if the last pill were in view from the start, turning the
  // wheel would prove nothing.
  ASSERT_FALSE(inView("versionPill")) << "at this size the row is wider than its half of the header";
  EXPECT_TRUE(SidewaysRowDriver::wheelUntilInView(scroller, find<QWidget>("versionPill")));
  // At the far end of the row the last but one pill must be whole as well, not just the one
  // scrolled to.
  EXPECT_TRUE(inView("creditsPill"));

  const char* order[] = {"filesPill", "cataloguePill", "teamPill", "creditsPill", "versionPill"};
  // The extra 1 is there because QRect::right() is the last pixel inside. A pill at 0 with width
  // 100 has right() 99, and one starting at 108 gives 108 - 99 - 1 = 8.
  for (size_t i = 1; i < std::size(order); ++i)
    EXPECT_EQ(geometryIn(order[i]).left() - geometryIn(order[i - 1]).right() - 1, 8) << order[i];
  EXPECT_EQ(geometryIn("pillScroller").left() - geometryIn("companyBlock").right() - 1, 10);
}

// A company name longer than the header's half ends in an ellipsis, and the arrow that says the
// block opens the company picker stays in sight after it.
TEST_F(DesktopLayoutTest, ALongCompanyNameEndsInAnEllipsisBeforeItsArrow) {
  CompanyInfo company = shop();
  company.name = QStringLiteral("Minimarket Los Andes del Norte Peruano S.A.C.");
  // Waited for before the screen is shown, so the header is laid out with the long name from the
  // start.
  QCoro::waitFor(service().setCompany(company, QStringLiteral("Centro Comercial Plaza Norte Independencia")));
  showScreen(1024, 700);
  saveShot("desktop_long_company_name.png");
  const QRect block = geometryIn("companyBlock");
  const QRect name = geometryIn("companyName");
  const QRect arrow = geometryIn("companyArrow");
  EXPECT_TRUE(find("companyArrow")->isVisible());
  EXPECT_TRUE(block.contains(arrow)) << arrow.x() << "," << arrow.width() << " in " << block.right();
  // The text has to stop where the arrow begins. Without the ellipsis, a name this long would run
  // under the arrow or push it out of the block.
  EXPECT_LE(name.right(), arrow.left());
  // Both lines are looked up as plain labels and then cast, so a wrong label type fails with the
  // message below instead of as a widget that was not found.
  for (const char* line : {"companyName", "companyLine"}) {
    EXPECT_NE(dynamic_cast<IxaElidedLabel*>(find<QLabel>(line)), nullptr) << line << ": one line cut with an ellipsis";
    EXPECT_LE(geometryIn(line).right(), block.right()) << line;
  }
}

// Follows one figure through a turn. The pointer is compared before, during and after it, so a
// view that built a new figure on each state change would fail even if it looked right.
TEST_F(DesktopLayoutTest, TheStageShowsOneLiveFigureThatFollowsTheStateAndItsFace) {
  showScreen(1280, 800);
  auto* figure = find<IxaMascotWidget>("mascot");
  EXPECT_TRUE(figure->isTicking());
  // Drawn where it sits in the window, not shifted by its offset: the face is dark at the centre.
  const QImage shot = screen->grab().toImage();
  // Reads the grabbed picture at window coordinates, which takes one image pixel per widget pixel.
  // Lightness runs from 0 to 255, so below 80 is clearly dark.
  const QColor face = shot.pixelColor(geometryIn("mascot").center());
  EXPECT_LT(face.lightness(), 80) << face.name().toStdString();

  answerChat(QStringLiteral("Listo."), 200);
  // Deliberately not waited for: the checks that follow need the turn still under way, with the
  // figure thinking.
  screen->state()->_sendMessage(QStringLiteral("Cuanto vendi hoy"));
  QCoreApplication::processEvents();
  EXPECT_EQ(find<IxaMascotWidget>("mascot"), figure);
  EXPECT_EQ(figure->state(), screen->state()->mascotState());
  EXPECT_TRUE(figure->animator().inputs().isThinking);
  auto* waveform = find<AudioWaveformWidget>("waveform");
  EXPECT_EQ(waveform->size(), QSize(360, 48));
  ASSERT_TRUE(waitIdleTurn(screen->state()));
  QCoreApplication::processEvents();
  EXPECT_EQ(find<IxaMascotWidget>("mascot"), figure);
  EXPECT_FALSE(figure->animator().inputs().isThinking);
  // Nothing has ended the speech in this test, so after the turn the figure goes from thinking to
  // speaking.
  EXPECT_TRUE(figure->animator().inputs().isSpeaking);
}

// The figure's reactions refresh the view from its state: what did not change is not repainted.
TEST_F(DesktopLayoutTest, ARefreshRepaintsOnlyTheViewsThatChanged) {
  showScreen(1280, 800);
  // Lets the first paints of the new window happen before the counters are attached, or they would
  // be counted as repaints.
  QCoreApplication::processEvents();
  PaintCounter pill, rail;
  find("statePill")->installEventFilter(&pill);
  // One counter is shared by these rail buttons, so a repaint of any of them makes its total
  // non-zero.
  for (const char* tile : {"filesTile", "teamTile", "themeButton", "muteButton"}) find(tile)->installEventFilter(&rail);
  screen->state()->_setTemporaryMascotState(MascotState::soccer, 9000, QStringLiteral("Jugando"));
  // Waiting for the pill's repaint shows that the refresh has reached the screen. Checking the
  // rail's zero straight after the state change would pass before anything was painted.
  ASSERT_TRUE(QTest::qWaitFor([&] { return pill.paints > 0; }, kHangBoundMs));
  EXPECT_EQ(rail.paints, 0);
}

TEST_F(DesktopLayoutTest, AChangeWhileTheLayoutIsOutOfSightShowsWhenItIsBack) {
  // The flag is set before the signal is sent, so whoever reads it in answer to the signal finds
  // the new value.
  const auto floating = [this](bool on) {
    services->floating = on;
    emit services->windowChanged();
  };
  // Two ways for the layout to be out of sight, each with its way back. The functions look up the
  // screen when they run, so they act on the one shown in the loop below.
  const struct {
    const char* name;
    std::function<void()> away, back;
  } cases[] = {
      {"minimised", [this] { screen->showMinimized(); }, [this] { screen->showNormal(); }},
      {"floating overlay", [&] { floating(true); }, [&] { floating(false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    showScreen(1280, 800);
    auto* figure = find<IxaMascotWidget>("mascot");
    auto* pill = find<QPushButton>("statePill");
    const QString pillBefore = pill->text();
    c.away();
    QCoreApplication::processEvents();
    // The state changes while the layout is hidden. No further change is made after it comes back,
    // so what shows then can only come from the layout catching up by itself.
    screen->state()->_setTemporaryMascotState(MascotState::success, 5000, QStringLiteral("Listo"));
    QCoreApplication::processEvents();
    EXPECT_EQ(pill->text(), pillBefore) << "the layout does no work while out of sight";

    c.back();
    QCoreApplication::processEvents();
    EXPECT_EQ(figure->state(), MascotState::success);
    EXPECT_NE(pill->text(), pillBefore);
  }
}

// Takes a question typed on the keyboard through to the reply, and ends with a light and a dark
// screenshot of that conversation.
TEST_F(DesktopLayoutTest, ATurnShowsTheUserBubbleTheBoldReplyAndItsTable) {
  answerChat(QStringLiteral("Hoy llevas **S/ 420.50** en ventas."));
  showScreen();
  auto* input = find<QLineEdit>("chatInput");
  input->setFocus();
  QTest::keyClicks(input, QStringLiteral("Cuanto vendi hoy"));
  QTest::keyClick(input, Qt::Key_Return);
  ASSERT_TRUE(waitIdleTurn(screen->state()));
  QCoreApplication::processEvents();
  EXPECT_NE(find("userBubble"), nullptr);
  const auto texts = screen->findChildren<IxaRichText*>(QStringLiteral("messageText"));
  // Asserted rather than expected, since last() on an empty list is not allowed.
  ASSERT_EQ(texts.size(), 3);
  // The bold markers split the reply into runs: 0 is "Hoy llevas ", 1 is the bold amount. The
  // plain space after "S/" has become a no-break space, so that the currency sign and the number
  // stay on one line.
  EXPECT_EQ(texts.last()->runs()[1].text, QStringLiteral("S/\u00a0420.50"));
  EXPECT_NE(screen->findChild<TableInsightCard*>(), nullptr);
  EXPECT_TRUE(input->text().isEmpty());
  // The panel's inputs are worked out from the state by a static function, so they can be checked
  // without finding the panel itself. One reply so far makes the version 1.
  const DynamicEnvironmentInputs inputs = IxaDesktopView::responseInputs(*screen->state());
  EXPECT_EQ(inputs.replyVersion, 1);
  ASSERT_TRUE(inputs.lastAssistantMessage);
  EXPECT_EQ(inputs.lastAssistantMessage->text, screen->state()->messages().last().text);
  saveShot("desktop_light.png");
  QCoro::waitFor(service().setUserName(QStringLiteral("Ana Ríos")));
  service().setDarkMode(true);
  QCoreApplication::processEvents();
  saveShot("desktop_dark.png");
}

TEST_F(DesktopLayoutTest, AfterTheReplysSpeechThePanelPopsUpWithTheExportToolbar) {
  ASSERT_NO_FATAL_FAILURE(askForAPanel());
  QCoreApplication::processEvents();
  QWidget* toolbar = nullptr;
  // The toolbar is looked up afresh on each poll, because it may not exist yet when the wait
  // starts. The assignment inside the condition leaves the pointer ready for use below.
  ASSERT_TRUE(QTest::qWaitFor([&] { return (toolbar = screen->findChild<OmnichannelCardToolbar*>()) && toolbar->isVisible(); }, kHangBoundMs));
  EXPECT_TRUE(toolbar->objectName().startsWith(QStringLiteral("toolbar_")));
  saveShot("desktop_panel_toolbar.png");
}

// With the reply's panel open over the stage, the waves below it step on every frame and the
// figure beside it moves, yet neither repaints any of the panel or its area: under the panel's
// card and rim both show what lies behind them, never their motion.
TEST_F(DesktopLayoutTest, WithThePanelOpenTheFramesBelowItRepaintNeitherThePanelNorItsArea) {
  ASSERT_NO_FATAL_FAILURE(askForAPanel());
  ResponsePanelView* panel = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (panel = screen->findChild<ResponsePanelView*>()) && panel->isVisible(); },
                              kHangBoundMs));
  QWidget* area = find("responseArea");
  // Gives a widget's rectangle in the screen's coordinates, so that widgets with different parents
  // can be compared.
  const auto placed = [&](QWidget* widget) { return QRect(widget->mapTo(screen.get(), QPoint(0, 0)), widget->size()); };
  const QRect card = placed(panel);
  QWidget* const animated[] = {find<AudioWaveformWidget>("waveform"), find<IxaMascotWidget>("mascot")};
  // Preconditions for the counts below: each animated view has to lie partly under the card and
  // partly outside it. With no overlap the zeros would come for free, and a view wholly under the
  // card would have no visible part left to repaint.
  for (QWidget* view : animated) {
    ASSERT_TRUE(placed(view).intersects(card)) << view->objectName().toStdString();
    ASSERT_FALSE(card.contains(placed(view))) << view->objectName().toStdString();
  }
  VirtualFrames frames;
  FrameClock* clock = FrameClock::of(animated[0]);
  // Both views run on the same clock, so stepping that one clock drives the waves and the figure
  // together.
  ASSERT_EQ(FrameClock::of(animated[1]), clock);
  // Lets 20 frames pass before counting starts, so that repaints left over from the panel's
  // opening are not taken for repaints caused by the animation.
  ASSERT_TRUE(frames.step(clock, 20));
  PaintCounter waves, figure, panelPaints, areaPaints;
  animated[0]->installEventFilter(&waves);
  animated[1]->installEventFilter(&figure);
  panel->installEventFilter(&panelPaints);
  area->installEventFilter(&areaPaints);
  constexpr int kTicks = 40;
  ASSERT_TRUE(frames.step(clock, kTicks));
  // The waves should repaint on practically every step: at least 38 of 40. This also shows that
  // the animation really ran, without which the zeros below would mean nothing.
  EXPECT_GE(waves.paints, kTicks - 2);
  EXPECT_GT(figure.paints, 0);
  // How many of `counter`'s repaints of `widget` reach over `part` of the screen.
  const auto over = [&](const PaintCounter& counter, QWidget* widget, const QRect& part) {
    const QRect here = part.translated(-widget->mapTo(screen.get(), QPoint(0, 0)));
    return std::count_if(counter.regions.begin(), counter.regions.end(),
                         [&](const QRegion& region) { return region.intersects(here); });
  };
  // First direction: the moving views must not make the panel or its area repaint where they
  // overlap.
  for (QWidget* view : animated) {
    const std::string name = view->objectName().toStdString();
    EXPECT_EQ(over(panelPaints, panel, placed(view)), 0) << name;
    EXPECT_EQ(over(areaPaints, area, placed(view)), 0) << name;
  }
  // Second direction: the views' own repaints must stop at the card's edge, so they leave out the
  // part of themselves that it covers.
  EXPECT_EQ(over(waves, animated[0], card), 0);
  EXPECT_EQ(over(figure, animated[1], card), 0);
}

TEST_F(DesktopLayoutTest, APressAnywhereWakesASleepingMascot) {
  showScreen();
  // Moves the test's timers on without any real waiting, far enough for an idle mascot to fall
  // asleep.
  timers->advance(225000);
  ASSERT_EQ(screen->state()->mascotState(), MascotState::sleeping);
  // Drops the calls recorded up to now, so that the list checked below holds only what the press
  // caused.
  services->calls.clear();
  // A point near the stage's corner, away from the figure in its centred column: the press has to
  // wake it without touching it.
  QTest::mouseClick(find("stage"), Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(screen->state()->mascotState(), MascotState::idea);
  EXPECT_EQ(services->calls, QStringList{"pop"});
  EXPECT_EQ(find<QPushButton>("statePill")->text(), getIxaActionMeta(MascotState::idea).emojiText() + " " +
                                                        getIxaActionMeta(MascotState::idea).labelText());
}

// The account dialog opens inside the window over its dimmed page, as every other dialog does,
// keeps the keyboard while open and hands it back to the company block when Escape closes it.
TEST_F(DesktopLayoutTest, TheAccountDialogLiesOverTheDimmedWindowAndHandsTheKeyboardBack) {
  showScreen(1024, 700);
  screen->activateWindow();
  auto* block = find<QAbstractButton>("companyBlock");
  // Set by hand because click() does not move the focus. Without it there would be no known widget
  // for the dialog to hand the keyboard back to.
  block->setFocus();
  block->click();
  QDialog* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = screen->findChild<QDialog*>(QStringLiteral("companySelectorDialog"))) != nullptr; },
                              kHangBoundMs))
      << "a window of its own";
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, kHangBoundMs));
  // The search starts at the screen, so the overlay belongs to it. With the rectangle check below,
  // this shows the dialog lying inside the window.
  ASSERT_NE(screen->findChild<IxaOverlaySheet*>(), nullptr);
  EXPECT_TRUE(screen->rect().contains(QRect(dialog->mapTo(screen.get(), QPoint(0, 0)), dialog->size())));
  EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()));
  // Sent to the widget that has the focus inside the dialog, as a real key press would be.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  // Waits for the dialog to be gone and not just hidden, since findChild also finds hidden
  // widgets.
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->findChild<QDialog*>(QStringLiteral("companySelectorDialog")) == nullptr; }, kHangBoundMs));
  EXPECT_EQ(QApplication::focusWidget(), block);
}

TEST_F(DesktopLayoutTest, CreditsPillAsksTheCreditsQuestionAsATurn) {
  answerChat(QStringLiteral("Cuestan poco."));
  showScreen();
  auto* pill = find<QPushButton>("creditsPill");
  EXPECT_TRUE(pill->text().endsWith("1950 Cr."));
  pill->click();
  // Read straight after the click, with no events processed: the question joins the messages at
  // once, and the reply comes later.
  EXPECT_EQ(screen->state()->messages().last().text, "¿Cuánto cuestan los créditos IA?");
  ASSERT_TRUE(waitIdleTurn(screen->state()));
}

TEST_F(DesktopLayoutTest, TeamBannerShowsOnlyWhileAnAlertIsHeld) {
  showScreen();
  EXPECT_EQ(screen->banner(), nullptr);
  IxaTeamIncomingAlert alert{12, QStringLiteral("Ventas"), QStringLiteral("🛒"), QStringLiteral("Luis"), QStringLiteral("ixa"),
                             QStringLiteral("<b>Cierre</b> listo")};
  // The service is a single instance for the whole process. The screen answers it directly, so the
  // banner can be checked without processing events.
  IxaTeamNotificationService::instance().setBanner(alert);
  auto* banner = screen->banner();
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->geometry().top(), 10);
  EXPECT_LE(banner->width(), 460);
  // Centred to within one pixel, because an odd difference in widths cannot be halved evenly.
  EXPECT_NEAR(banner->geometry().center().x(), screen->width() / 2, 1);
  EXPECT_NE(banner->findChild<ElidedText*>(QStringLiteral("bannerBody")), nullptr);
  banner->findChild<QPushButton*>(QStringLiteral("bannerClose"))->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(screen->banner(), nullptr);
  // Closing the banner must clear the alert held by the service as well as remove the widget.
  EXPECT_FALSE(IxaTeamNotificationService::instance().banner());

  // In floating mode no banner shows.
  services->floating = true;
  IxaTeamNotificationService::instance().setBanner(alert);
  EXPECT_EQ(screen->banner(), nullptr);
}

// The rail's and the header's icons are drawn in one colour each, the status colour where they
// carry one: a colour emoji would keep its own colours whatever the status.
TEST_F(DesktopLayoutTest, RailAndHeaderIconsTakeTheirStatusColours) {
  showScreen(1280, 800);
  const QColor green(0x2A, 0x9D, 0x5C), cyan(0x00, 0xE5, 0xFF), red(0xEF, 0x44, 0x44), amber(0xF5, 0x9E, 0x0B);
  // Checks a rail icon in the window's picture. The centre leaves out the 6 px kept for the badge:
  // a tile of 66 x 66 holds a square of 60, whose centre is at (30, 36). A translucent ink is
  // mixed with the ground first: a ground channel of 0.1 under white at 70 % gives about 0.1 + 0.9
  // * 0.7 = 0.73.
  const auto railIcon = [&](const QImage& shot, const char* name, const QColor& ink) {
    QWidget* tile = find(name);
    // The tile's square starts 6 px down, under its badge's room.
    const QPoint centre = tile->mapTo(screen.get(), QPoint((tile->width() - 6) / 2, 6 + (tile->height() - 6) / 2));
    // The tile's own ground, at its left edge clear of the badge and the icon.
    const QColor ground = shot.pixelColor(tile->mapTo(screen.get(), QPoint(5, 0)).x(), centre.y());
    // A softened ink (70 % white) lies over the tile's own ground.
    const QColor seen = QColor::fromRgbF(ground.redF() + (ink.redF() - ground.redF()) * ink.alphaF(),
                                         ground.greenF() + (ink.greenF() - ground.greenF()) * ink.alphaF(),
                                         ground.blueF() + (ink.blueF() - ground.blueF()) * ink.alphaF());
    // Looks only at the 14 x 14 square around the centre, so that the badge and the tile's edge do
    // not count as ink.
    return monochromeIcon(shot, QRect(centre - QPoint(7, 7), QSize(14, 14)), ground, seen);
  };
  // A pill's icon over a plain ground.
  const auto pillIcon = [](const char* name, QAbstractButton* pill, const QColor& ink) {
    QImage image(pill->iconSize(), QImage::Format_RGB32);
    image.fill(Qt::black);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is read.
    QPainter(&image).drawPixmap(0, 0, pill->icon().pixmap(pill->iconSize()));
    const ::testing::AssertionResult result = monochromeIcon(image, image.rect(), Qt::black, ink);
    // A failure is given the pill's name, since the message from the shared check does not say
    // which icon it looked at.
    return result ? result : ::testing::AssertionFailure() << name << ": " << result.message();
  };
  const QColor soft(255, 255, 255, 179);
  // The theme as the application's window takes it: its palette too, which the views paint over.
  const auto showTheme = [&](bool dark) {
    service().setDarkMode(dark);
    screen->setPalette((dark ? IxaTheme::darkTheme() : IxaTheme::lightTheme()).palette());
    timers->advance(600);
    QCoreApplication::processEvents();
  };
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    showTheme(dark);
    QImage shot = saveShot(dark ? "desktop_icons_dark.png" : "desktop_icons_light.png");
    EXPECT_TRUE(railIcon(shot, "muteButton", soft));
    EXPECT_TRUE(railIcon(shot, "floatingButton", green));
    // The only rail icon in this list whose colour depends on the theme: amber in dark, cyan in
    // light.
    EXPECT_TRUE(railIcon(shot, "themeButton", dark ? amber : cyan));
    EXPECT_TRUE(railIcon(shot, "companyButton", soft));
    EXPECT_TRUE(railIcon(shot, "logoutButton", red));
    EXPECT_TRUE(railIcon(shot, "filesTile", soft));
    EXPECT_TRUE(railIcon(shot, "catalogueTile", soft));
    EXPECT_TRUE(railIcon(shot, "teamTile", soft));
    EXPECT_TRUE(pillIcon("catalogue", find<QAbstractButton>("cataloguePill"), green));
    EXPECT_TRUE(pillIcon("team", find<QAbstractButton>("teamPill"), cyan));
    EXPECT_TRUE(pillIcon("credits", find<QAbstractButton>("creditsPill"), amber));
    EXPECT_TRUE(pillIcon("version", find<QAbstractButton>("versionPill"), green));
    EXPECT_TRUE(pillIcon("files", find<QAbstractButton>("filesPill"), Qt::white));
    // Muting turns the icon from soft white to red. The second toggle below undoes it, so the next
    // theme starts unmuted, as its first check expects.
    screen->state()->_toggleMute();
    QCoreApplication::processEvents();
    shot = saveShot(dark ? "desktop_icons_muted_dark.png" : "desktop_icons_muted_light.png");
    EXPECT_TRUE(railIcon(shot, "muteButton", red));
    screen->state()->_toggleMute();
  }
  auto& notifications = IxaTeamNotificationService::instance();
  // The first payload tells the service where group 3 stands, at message 1. The second moves it to
  // message 2, and that step makes one unread message.
  notifications.processPollPayload(
      Json{{"groups_meta", Json::array({{{"id", 3}, {"last_msg_id", 1}, {"last_sender_type", "ixa"}}})}}, false, false);
  notifications.processPollPayload(
      Json{{"groups_meta", Json::array({{{"id", 3}, {"last_msg_id", 2}, {"last_sender_type", "ixa"}}})}}, false, false);
  ASSERT_EQ(notifications.totalUnreadCount(), 1);
  for (const bool dark : {false, true}) {
    showTheme(dark);
    // The banner of the new message lies over the header's pills: the picture leaves it out.
    if (screen->banner()) screen->banner()->hide();
    saveShot(dark ? "desktop_icons_team_unread_dark.png" : "desktop_icons_team_unread_light.png");
    // With something unread the team pill goes from the cyan checked above to red, in both themes.
    EXPECT_TRUE(pillIcon("team with unread", find<QAbstractButton>("teamPill"), red));
  }
}

namespace {
// One rail tile and what it opens: the test's name suffix, the object name of the tile to click
// and the object name of the dialog to wait for.
struct DialogCase {
  const char* name;
  const char* tile;
  const char* dialog;
};
// GoogleTest finds this by argument type, so it has to stay in the same namespace as the struct.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }
// Fixture for tests that open dialogs. It can carry a case as parameter, but its plain TEST_F
// tests have none and must not call GetParam().
class DesktopDialogTest : public DesktopLayoutTest, public ::testing::WithParamInterface<DialogCase> {
 protected:
  // Closes the windows a test left open, other than the screen, and delivers pending deletions
  // while the screen still exists. The base class comes last, since it takes down what those
  // dialogs may still use.
  void TearDown() override {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isWindow() && widget != screen.get()) widget->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DesktopLayoutTest::TearDown();
  }
};

// Returns the top-level window that has the name itself or holds a widget with it. For a dialog
// lying inside the main window that is the main window, so callers search on from there.
QWidget* shownDialog(const QString& name) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && (widget->objectName() == name || widget->findChild<QWidget*>(name))) return widget;
  return nullptr;
}
}  // namespace

TEST_P(DesktopDialogTest, RailTileOpensItsDialog) {
  showScreen();
  find<QAbstractButton>(GetParam().tile)->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownDialog(QLatin1String(GetParam().dialog)) != nullptr; }, kHangBoundMs));
}

// The first field becomes the end of the test's name, as in RailTileOpensItsDialog/files, so it
// may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tiles, DesktopDialogTest,
                         ::testing::Values(DialogCase{"files", "filesTile", "cloudHub"},
                                           DialogCase{"catalogue", "catalogueTile", "questionCatalogue"},
                                           DialogCase{"robot", "robotTile", "mascotActionsSheet"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopDialogTest, ACataloguePickIsSentAsTheNextQuestion) {
  answerChat(QStringLiteral("Vendiste bien."));
  showScreen();
  find<QAbstractButton>("catalogueTile")->click();
  QWidget* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (sheet = shownDialog(QStringLiteral("questionCatalogue"))) != nullptr; }, kHangBoundMs));
  // The rail's button clicked above has the same object name, so the search asks for the TapArea
  // type as well.
  auto* tile = sheet->findChild<TapArea*>(QStringLiteral("catalogueTile"));
  ASSERT_TRUE(tile);
  // Read before the tap, because the sheet and its tiles may be gone afterwards.
  const QString question = tile->accessibleName();
  ASSERT_FALSE(question.isEmpty());
  tile->tap();
  // Looks through all the messages and not only the last, since the reply may already follow the
  // question when this runs.
  const auto asked = [&] {
    for (const ChatMessage& message : screen->state()->messages())
      if (message.sender == MessageSender::user && message.text == question) return true;
    return false;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return asked(); }, kHangBoundMs));
  ASSERT_TRUE(waitIdleTurn(screen->state()));
}

TEST_F(DesktopDialogTest, ALongPressOnTheMascotOpensOnlyItsOwnSheet) {
  showScreen();
  auto* mascot = find<IxaMascotWidget>("mascot");
  const QPoint centre = mascot->rect().center();
  // Collects the visible action sheets afresh on each call, so the same function serves the wait
  // and the count.
  const auto sheets = [this] {
    QList<QWidget*> shown;
    for (QWidget* widget : screen->findChildren<IxaMascotActionsSheet*>())
      if (widget->isVisible()) shown << widget;
    return shown;
  };
  QTest::mousePress(mascot, Qt::LeftButton, {}, centre);
  // Held until the press has lasted long enough, however long the machine takes to notice.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sheets().isEmpty(); }, kHangBoundMs));
  QTest::mouseRelease(mascot, Qt::LeftButton, {}, centre);
  // Leaves time after the release for a second sheet to open, in case the release also counted as
  // a click. The count below would then be 2.
  QTest::qWait(50);
  ASSERT_EQ(sheets().size(), 1);
  EXPECT_NE(sheets().first()->findChild<QWidget*>(QStringLiteral("leafSlider")), nullptr);
}

// Opens every sheet and dialog of both layouts: each lies inside the main window over a backdrop
// it paints there; none is a see-through window of its own, which a window system without a
// compositor would show black over the whole window.
TEST_F(DesktopDialogTest, NoSheetIsASeeThroughWindowOfItsOwn) {
  // Unlike shownDialog, this returns the named widget itself and asks that it be visible too, so a
  // hidden sheet inside the visible main window does not count.
  const auto shownAnywhere = [](const QString& name) -> QWidget* {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible()) continue;
      if (top->objectName() == name) return top;
      for (QWidget* widget : top->findChildren<QWidget*>(name))
        if (widget->isVisible()) return widget;
    }
    return nullptr;
  };
  // Lists the class names of visible translucent windows other than the screen, so a failure says
  // which one it was.
  const auto seeThroughWindows = [this] {
    QStringList found;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top != screen.get() && top->isVisible() && top->testAttribute(Qt::WA_TranslucentBackground))
        found << top->metaObject()->className();
    return found;
  };
  // Leaves nothing open between two steps. Several openings in a row wait for the same name,
  // "mascotActionsSheet", so a sheet left over from one step would end the next wait too early.
  // Delivering the deferred deletions removes the closed ones for good.
  const auto closeAll = [this] {
    for (auto* overlay : screen->findChildren<IxaOverlaySheet*>()) overlay->dismiss();
    for (auto* sheet : screen->findChildren<IxaMascotActionsSheet*>()) sheet->close();
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top != screen.get() && top->isVisible()) top->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  };
  struct Opening {
    const char* how;
    std::function<void()> open;
    const char* sheet;
  };
  // Returns a function that looks the button up only when its step runs, not while the list is
  // being built.
  const auto click = [this](const char* name) { return [this, name] { find<QAbstractButton>(name)->click(); }; };
  // An ASSERT in here leaves only this function: the rest of that list is skipped, but the test
  // itself goes on to the next part.
  const auto walk = [&](const QList<Opening>& openings) {
    for (const Opening& opening : openings) {
      SCOPED_TRACE(opening.how);
      opening.open();
      ASSERT_TRUE(QTest::qWaitFor([&] { return shownAnywhere(QLatin1String(opening.sheet)) != nullptr; }, kHangBoundMs));
      EXPECT_EQ(seeThroughWindows(), QStringList());
      closeAll();
    }
  };

  showScreen();
  const auto longPress = [this] {
    auto* mascot = find<IxaMascotWidget>("mascot");
    QTest::mousePress(mascot, Qt::LeftButton, {}, mascot->rect().center());
    // The button stays down until a sheet exists, so the press is long enough on a slow machine
    // too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->findChildren<IxaMascotActionsSheet*>().isEmpty(); }, kHangBoundMs));
    QTest::mouseRelease(mascot, Qt::LeftButton, {}, mascot->rect().center());
  };
  walk({{"robot tile", click("robotTile"), "mascotActionsSheet"},
        {"state pill", click("statePill"), "mascotActionsSheet"},
        {"long press", longPress, "mascotActionsSheet"},
        {"files tile", click("filesTile"), "cloudHub"},
        {"catalogue tile", click("catalogueTile"), "questionCatalogue"},
        {"version pill", click("versionPill"), "ixaUpdateDialog"},
        {"company block", click("companyBlock"), "companySelectorDialog"}});

  // 420 is below the limit of 840, so the same screen now shows the narrow layout, and its sheets
  // are walked in turn.
  screen->resize(420, 860);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto* narrow = qobject_cast<IxaMobileView*>(screen->currentLayout());
  ASSERT_NE(narrow, nullptr);
  // Searches inside the narrow layout only, because names such as "statePill" are used by the
  // desktop layout as well.
  const auto tap = [narrow](const char* name) {
    return [narrow, name] { narrow->findChild<QAbstractButton*>(QLatin1String(name))->click(); };
  };
  walk({{"mobile state pill", tap("statePill"), "mascotActionsSheet"},
        {"person button", tap("personButton"), "sideMenu"},
        {"chat button", tap("chatButton"), "chatSheet"},
        {"credits history", [narrow] { narrow->showCreditsHistoryModal(); }, "creditsHistorySheet"}});
}

namespace {
// An unread count with the pill's label and the rail badge's text expected for it. The texts are
// UTF-8, hence fromUtf8 in the test.
struct TeamCase {
  const char* name;
  int unread;
  const char* pill;
  const char* badge;
};
void PrintTo(const TeamCase& c, std::ostream* os) { *os << c.name; }
// Needs no screen, because the functions under test are static and take only the count.
class TeamBadgeTest : public ::testing::TestWithParam<TeamCase> {};
}  // namespace

TEST_P(TeamBadgeTest, PillAndTileFollowTheUnreadCount) {
  const auto& c = GetParam();
  EXPECT_EQ(IxaDesktopView::teamPillLabel(c.unread), QString::fromUtf8(c.pill));
  EXPECT_EQ(IxaDesktopView::railTeamBadge(c.unread).text, QString::fromUtf8(c.badge));
  // With nothing unread the badge stays, in green with the text "@ixa". Any unread count in these
  // cases turns it red.
  EXPECT_EQ(IxaDesktopView::railTeamBadge(c.unread).color, c.unread ? QColor(0xEF, 0x44, 0x44) : QColor(0x2A, 0x9D, 0x5C));
  if (c.unread) {
    // The tooltip gives the exact number even where the label is cut short: for 12 the pill says
    // "9+" and the tooltip still contains 12.
    EXPECT_TRUE(IxaDesktopView::teamPillTooltip(c.unread).contains(QString::number(c.unread)));
  }
}

// 9 is shown as it is and 12 as "9+", while 0 leaves the label without brackets.
INSTANTIATE_TEST_SUITE_P(Counts, TeamBadgeTest,
                         ::testing::Values(TeamCase{"none", 0, "Equipo @ixa", "@ixa"}, TeamCase{"nine", 9, "Equipo @ixa (9)", "9"},
                                           TeamCase{"twelve", 12, "Equipo @ixa (9+)", "9+"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first count wins when it is not zero: (2, 3) gives "+2" in the header and "2" on the rail.
// With (0, 3) both fall back to the second count and show "3", in another colour on the rail. With
// (0, 0) there is no badge at all.
TEST(DesktopBadgesTest, FilesBadgesCountUnreadWithAndWithoutThePlus) {
  EXPECT_EQ(IxaDesktopView::headerFilesBadge(0, 3), std::optional<QString>("3"));
  EXPECT_EQ(IxaDesktopView::railFilesBadge(0, 3), (IxaBadge{"3", QColor(0x63, 0x66, 0xF1)}));
  EXPECT_EQ(IxaDesktopView::headerFilesBadge(2, 3), std::optional<QString>("+2"));
  EXPECT_EQ(IxaDesktopView::railFilesBadge(2, 3), (IxaBadge{"2", QColor(0x10, 0xB9, 0x81)}));
  EXPECT_EQ(IxaDesktopView::headerFilesBadge(0, 0), std::nullopt);
  EXPECT_EQ(IxaDesktopView::railFilesBadge(0, 0), std::nullopt);
  // An empty role counts as an admin, so a user with no role set is not shut out.
  EXPECT_TRUE(IxaDesktopView::isTeamRoleAdmin(QString()));
  EXPECT_TRUE(IxaDesktopView::isTeamRoleAdmin(QStringLiteral("Dueña")));
  EXPECT_FALSE(IxaDesktopView::isTeamRoleAdmin(QStringLiteral("Cajero")));
}
