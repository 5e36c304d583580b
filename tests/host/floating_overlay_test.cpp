/*
 * Exercises the small floating window end to end: the reply bubble, the status and unread pills,
 * the write box, the mascot's gestures, and the pixel work that makes its edges hard against a
 * colour key. The overlay tests share a fixture that swaps in virtual timers and a recorded host
 * channel, so a new message goes in through add(), time moves through advance(), and calls to the
 * window host are awaited by name. The static helpers for cutting text and hardening alpha are
 * tested directly, partly with tables of edge values and partly with generated input. The last
 * test runs the main screen itself and checks that it trades its layout for the overlay and back.
 */
#include "screen/screen_fixture.h"
#include "platform/local_messenger.h"
#include "screens/ixa_main_screen.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/window/desktop_window_service.h"
#include "widgets/mascot/ixa_mascot_widget.h"
#include "widgets/overlay/alpha_threshold_effect.h"
#include "widgets/overlay/caret_line_edit.h"
#include "widgets/overlay/floating_overlay_state.h"
#include "widgets/overlay/ixa_floating_desktop_overlay.h"
#include "support/hang_bound.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QStyleHints>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <rapidcheck.h>

namespace {

// Without a spoken text the field stays empty, so the overlay has just the written text to show.
// The optional card holds one row, which is enough for the bubble to offer the full report.
ChatMessage reply(const QString& id, const QString& text, std::optional<QString> spoken = std::nullopt, bool withCard = false) {
  ChatMessage message;
  message.id = id;
  message.sender = MessageSender::ixa;
  message.text = text;
  message.spokenText = std::move(spoken);
  if (withCard) {
    InsightCardModel card;
    card.id = QStringLiteral("live_1");
    card.items.append(CardItem{QStringLiteral("Total"), QStringLiteral("S/ 50.00")});
    message.cards.append(card);
  }
  return message;
}

// The sender is left at ChatMessage's default, unlike reply(), which sets it to ixa.
ChatMessage question(const QString& id, const QString& text) {
  ChatMessage message;
  message.id = id;
  message.text = text;
  return message;
}

// The overlay on virtual time, with the host's end of the window channel recording the calls.
class FloatingOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The virtual timers have to be installed before open() builds an overlay, so that the
    // bubble's 12 s and the mascot's double-click wait run out through advance() and not through
    // real waiting.
    timers = std::make_shared<VirtualTimers>(clock);
    ScreenTimers::setInstance(timers);
    window = std::make_shared<DesktopWindowService>(messenger.appEnd());
    DesktopWindowService::setInstance(window);
    // The host end notes the method name and then answers with success, so the app's calls
    // complete as they would with a real window behind them.
    host.setMethodCallHandler([this](const MethodCall& call, const WindowChannel::ReplyHandler& reply) {
      hostCalls << call.method;
      reply(ChannelReply::success(true));
    });
    // The notification service is one instance for the whole process, so banners and unread counts
    // left by an earlier test are cleared before this one starts.
    IxaTeamNotificationService::instance().resetForTests();
  }
  void TearDown() override {
    // The overlay goes first, while the window service and the timers it was built with are still
    // installed.
    overlay.reset();
    IxaTeamNotificationService::instance().resetForTests();
    DesktopWindowService::setInstance(nullptr);
    ScreenTimers::setInstance(nullptr);
  }

  // Messages passed here are already on screen when the overlay is built, so they count as old. A
  // reply that should pop up has to come through add() afterwards.
  void open(QList<ChatMessage> shown) {
    messages = std::move(shown);
    overlay = std::make_unique<IxaFloatingDesktopOverlay>(config());
    // Pixel checks further down rely on this size: the far corner at (299, 339) and the unread
    // pill's distance from the right edge.
    overlay->resize(300, 340);
    overlay->show();
  }
  // Builds a fresh configuration from the fixture's fields on each call. A test therefore sets
  // listening before it calls open() or add(), and the callbacks write their results back into
  // micTaps and sent.
  IxaFloatingDesktopOverlay::Config config() {
    IxaFloatingDesktopOverlay::Config c;
    c.messages = messages;
    c.isListening = listening;
    c.onMic = [this] { ++micTaps; };
    c.onSend = [this](QString text) { sent << text; };
    return c;
  }
  // Hands over the whole list again with one message more; the overlay has to find out by itself
  // which reply is new.
  void add(const ChatMessage& message) {
    messages.append(message);
    overlay->setConfig(config());
  }
  QLabel* bubbleText() const { return overlay->findChild<QLabel*>(QStringLiteral("floatingBubbleText")); }
  bool bubbleShown() const { return overlay->findChild<QWidget*>(QStringLiteral("floatingReplyBubble"))->isVisible(); }
  QPushButton* button(const char* name) const { return overlay->findChild<QPushButton*>(QString::fromUtf8(name)); }
  // Runs the event loop until the host has recorded the method or the bound is reached. The record
  // is cumulative, so a call made earlier in the test satisfies the wait at once unless hostCalls
  // is cleared first.
  void waitForHost(const QString& method) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return hostCalls.contains(method); }, kHangBoundMs)) << method.toStdString();
  }

  // Members are initialised in this order: the clock comes before the timers that run on it, and
  // the messenger before the host channel that takes one of its ends.
  std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(1'700'000'000'000);
  std::shared_ptr<VirtualTimers> timers;
  LocalMessenger messenger;
  WindowChannel host{messenger.hostEnd()};
  std::shared_ptr<DesktopWindowService> window;
  QStringList hostCalls;
  QList<ChatMessage> messages;
  bool listening = false;
  int micTaps = 0;
  QStringList sent;
  std::unique_ptr<IxaFloatingDesktopOverlay> overlay;
};

TEST_F(FloatingOverlayTest, TheReplyOnScreenStaysQuietAndTheNextShowsForTwelveSeconds) {
  // Two of these messages are replies, yet neither pops up, because they were there when the
  // overlay was built.
  open({reply(QStringLiteral("welcome"), QStringLiteral("Hola")), question(QStringLiteral("1"), QStringLiteral("ventas")),
        reply(QStringLiteral("2"), QStringLiteral("Antes"))});
  EXPECT_FALSE(bubbleShown());
  add(reply(QStringLiteral("3"), QStringLiteral("Vendiste **S/ 1,200.00** hoy")));
  EXPECT_TRUE(bubbleShown());
  // The bold marks are gone and the space after "S/" has become a no-break space.
  EXPECT_EQ(bubbleText()->text(), QStringLiteral("Vendiste S/\u00A01,200.00 hoy"));
  EXPECT_FALSE(button("floatingReportChip")->isVisible());

  timers->advance(11000);
  // The spoken text wins over the written one and loses its outer blanks.
  add(reply(QStringLiteral("4"), QStringLiteral("texto"), QStringLiteral("  Dicho en voz  "), true));
  EXPECT_EQ(bubbleText()->text(), QStringLiteral("Dicho en voz"));
  // This is 11000 + 11999 = 22999 ms after the first reply, long past its own 12000 ms. The next
  // millisecond completes 12000 ms since the second reply, and the bubble closes.
  timers->advance(11999);
  EXPECT_TRUE(bubbleShown()) << "a second reply restarts the 12 s";
  timers->advance(1);
  EXPECT_FALSE(bubbleShown());
}

// The bubble shows the reply's spoken summary: amounts whole, no bold marks, also when the spoken
// text was extended with the reply's own words.
TEST_F(FloatingOverlayTest, TheBubbleShowsAmountsWholeAndNoBoldMarks) {
  open({});
  const QString text = QStringLiteral("Hoy llevas **S/ 3,420.00** en **48 tickets**. Vas bien. Sigue así.");
  // The summary comes from the assistant service's own function and not from a hand-written
  // string, so the test covers the path from summary to bubble. The closing "Sigue así." does not
  // appear in the expected text.
  add(reply(QStringLiteral("7"), text, IxaAgentService::_extractSpokenSummary(text)));
  // "S/" and its figure share one line: a no-break space joins them.
  EXPECT_EQ(overlay->overlayState().bubbleText().value_or(QString()),
            QStringLiteral("Hoy llevas S/\u00A03,420.00 en 48 tickets. Vas bien."));
  // Here the spoken text is the raw reply with its ** marks plus another sentence, so the overlay
  // has to strip the marks itself.
  add(reply(QStringLiteral("8"), text, text + QStringLiteral(" Además, ya dejé el Excel.")));
  EXPECT_FALSE(bubbleText()->text().contains(QStringLiteral("**"))) << bubbleText()->text().toStdString();
}

TEST_F(FloatingOverlayTest, TheGreetingNeverPopsUp) {
  open({});
  // The id "welcome" sets this reply apart. Besides staying hidden it is not recorded as the last
  // seen reply, so it cannot pass for one later.
  add(reply(QStringLiteral("welcome"), QStringLiteral("Hola, soy Ixa")));
  EXPECT_FALSE(bubbleShown());
  EXPECT_FALSE(overlay->overlayState().lastSeenReplyId().has_value());
}

TEST_F(FloatingOverlayTest, AReplyWithCardsOffersTheFullReportInTheFullWindow) {
  open({});
  add(reply(QStringLiteral("5"), QStringLiteral("Tabla"), std::nullopt, true));
  ASSERT_TRUE(button("floatingReportChip")->isVisible());
  EXPECT_EQ(button("floatingReportChip")->text(), QStringLiteral("Ver reporte completo"));
  // The click asks the host to leave floating mode, and that request is awaited before the
  // service's own mode is checked.
  button("floatingReportChip")->click();
  waitForHost(QStringLiteral("setFloatingMode"));
  EXPECT_EQ(window->mode(), DesktopWindowMode::normal);
}

TEST_F(FloatingOverlayTest, WritingSendsTrimmedTextOnceAndABlankTextNothing) {
  open({});
  button("floatingWrite")->click();
  waitForHost(QStringLiteral("focusWindow"));
  QLineEdit* input = overlay->writeInput();
  ASSERT_TRUE(input && input->isVisible());
  EXPECT_EQ(input->placeholderText(), QStringLiteral("Escribe a Ixa..."));
  // Return on nothing but blanks closes the write box just as a real text would, but onSend is not
  // called.
  QTest::keyClicks(input, QStringLiteral("   "));
  QTest::keyClick(input, Qt::Key_Return);
  EXPECT_FALSE(overlay->overlayState().isWriting());
  EXPECT_TRUE(sent.isEmpty());

  // The input pointer taken earlier is used again after closing and reopening, so the overlay has
  // to keep the same line edit alive between the two.
  overlay->_openWritingMode();
  input->setText(QStringLiteral("  caja de hoy "));
  button("floatingWriteSend")->click();
  EXPECT_EQ(sent, QStringList{QStringLiteral("caja de hoy")});
  EXPECT_TRUE(input->text().isEmpty());
  EXPECT_FALSE(input->isVisible());
}

TEST_F(FloatingOverlayTest, TheWriteBoxCaretIsGreen) {
  open({});
  button("floatingWrite")->click();
  waitForHost(QStringLiteral("focusWindow"));
  auto* input = qobject_cast<CaretLineEdit*>(overlay->writeInput());
  ASSERT_NE(input, nullptr);
  // The caret exists only with keyboard focus, as the last check of this test shows, so the window
  // is activated and the focus awaited before anything is measured.
  input->window()->activateWindow();
  input->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return input->hasFocus(); }, kHangBoundMs));
  QTest::keyClicks(input, QStringLiteral("caja"));
  const QRect caret = input->caretRect();
  ASSERT_FALSE(caret.isEmpty());
  // A caret still standing at the left edge would mean that its rectangle ignores the four typed
  // letters.
  EXPECT_GT(caret.left(), input->width() / 8) << "after the typed text";
  EXPECT_EQ(input->grab().toImage().pixelColor(caret.center()), QColor(0x2A, 0x9D, 0x5C));
  input->clearFocus();
  EXPECT_TRUE(input->caretRect().isEmpty());
}

TEST_F(FloatingOverlayTest, EscapeClosesWritingKeepsTheTextAndTheBubbleComesBack) {
  open({});
  add(reply(QStringLiteral("6"), QStringLiteral("Respuesta")));
  overlay->_openWritingMode();
  EXPECT_FALSE(bubbleShown()) << "writing hides the bubble";
  QLineEdit* input = overlay->writeInput();
  // The typing count is static and keeps growing across tests, so it is compared with its value
  // just before the keys and not with a fixed number.
  const int typedBefore = IxaMascotWidget::userTypingCount();
  QTest::keyClicks(input, QStringLiteral("stock"));
  EXPECT_GT(IxaMascotWidget::userTypingCount(), typedBefore) << "the mascot looks towards the typing";
  // Escape differs from sending in that the typed text survives. The bubble can return because
  // virtual time has not moved since the reply, so its 12 s are not over.
  QTest::keyClick(input, Qt::Key_Escape);
  EXPECT_FALSE(overlay->overlayState().isWriting());
  EXPECT_TRUE(bubbleShown());
  overlay->_openWritingMode();
  EXPECT_EQ(input->text(), QStringLiteral("stock"));
}

TEST_F(FloatingOverlayTest, MascotGesturesTalkDragAndExpand) {
  open({});
  IxaMascotWidget* mascot = overlay->mascot();
  const QPoint centre = mascot->rect().center();
  QTest::mouseClick(mascot, Qt::LeftButton, {}, centre);
  EXPECT_EQ(micTaps, 0) << "a tap waits out the double-click interval";
  // A single click becomes a tap once the double-click interval has passed without a second click.
  // Advancing by exactly that interval is enough.
  timers->advance(QGuiApplication::styleHints()->mouseDoubleClickInterval());
  EXPECT_EQ(micTaps, 1);

  QTest::mousePress(mascot, Qt::LeftButton, {}, centre);
  // The move is built by hand so that it carries the held left button. As in any move event, the
  // changed button is NoButton, and the 30 px go well beyond a click's jitter.
  QMouseEvent move(QEvent::MouseMove, centre + QPoint(30, 0), mascot->mapToGlobal(centre + QPoint(30, 0)), Qt::NoButton,
                   Qt::LeftButton, {});
  QApplication::sendEvent(mascot, &move);
  QTest::mouseRelease(mascot, Qt::LeftButton, {}, centre + QPoint(30, 0));
  waitForHost(QStringLiteral("startDrag"));
  EXPECT_EQ(micTaps, 1) << "a drag is no tap";

  QTest::mouseClick(mascot, Qt::RightButton, {}, centre);
  waitForHost(QStringLiteral("setFloatingMode"));
  // The right click has already recorded setFloatingMode; without clearing the list, the wait
  // after the double click would pass without the double click doing anything.
  hostCalls.clear();
  QTest::mouseDClick(mascot, Qt::LeftButton, {}, centre);
  waitForHost(QStringLiteral("setFloatingMode"));
}

TEST_F(FloatingOverlayTest, ADoubleClickOnTheMascotOnlyExpands) {
  open({});
  IxaMascotWidget* mascot = overlay->mascot();
  const QPoint centre = mascot->rect().center();
  // What a window system delivers for a double click: press, release, double click, release.
  QTest::mousePress(mascot, Qt::LeftButton, {}, centre);
  QTest::mouseRelease(mascot, Qt::LeftButton, {}, centre);
  QMouseEvent twice(QEvent::MouseButtonDblClick, centre, mascot->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton, {});
  QApplication::sendEvent(mascot, &twice);
  QTest::mouseRelease(mascot, Qt::LeftButton, {}, centre);
  waitForHost(QStringLiteral("setFloatingMode"));
  // The first release leaves a tap waiting. Going a second past the interval shows that the double
  // click cancelled it, since otherwise it would reach the microphone here.
  timers->advance(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1000);
  EXPECT_EQ(micTaps, 0);
}

TEST_F(FloatingOverlayTest, WhileListeningThePillStopsItAndItsKeyboardOpensWriting) {
  // Set before open(), because config() copies the flag when the overlay is built.
  listening = true;
  open({});
  auto* pill = overlay->findChild<QFrame*>(QStringLiteral("floatingStatusPill"));
  ASSERT_TRUE(pill);
  EXPECT_TRUE(overlay->findChild<QLabel*>(QString(), Qt::FindChildrenRecursively) != nullptr);
  // The point lies 4 px from the pill's left edge, so the pill's own body takes the click and not
  // the keyboard button it holds.
  QTest::mouseClick(pill, Qt::LeftButton, {}, QPoint(4, pill->height() / 2));
  EXPECT_EQ(micTaps, 1);
  button("floatingKeyboard")->click();
  EXPECT_TRUE(overlay->overlayState().isWriting());
}

// Every status pill is a capsule: its corners show the desktop, whatever it holds.
TEST_F(FloatingOverlayTest, EveryStatusPillHasRoundEnds) {
  // Each case names the Config flag to switch on through a pointer to member; idle has none, so
  // its configuration stays as config() returns it.
  const struct {
    const char* name;
    bool IxaFloatingDesktopOverlay::Config::*flag;
  } cases[] = {{"idle", nullptr},
               {"listening", &IxaFloatingDesktopOverlay::Config::isListening},
               {"processing", &IxaFloatingDesktopOverlay::Config::isProcessing},
               {"speaking", &IxaFloatingDesktopOverlay::Config::isSpeaking}};
  open({});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IxaFloatingDesktopOverlay::Config shown = config();
    if (c.flag) shown.*c.flag = true;
    overlay->setConfig(shown);
    // Carries out pending deleteLater() calls, so that findChild() cannot return an earlier pill
    // that is merely waiting to be destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* pill = overlay->findChild<QFrame*>(QStringLiteral("floatingStatusPill"));
    ASSERT_TRUE(pill);
    const QImage shot = overlay->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The geometry is relative to the pill's parent and is used directly on the overlay's picture,
    // which holds as long as that parent starts at the overlay's origin.
    const QRect box = pill->geometry();
    // One pixel in from the corner, a square pill would show its fill. The comparison is exact, so
    // a soft, blended corner pixel fails as well.
    EXPECT_EQ(shot.pixel(box.topLeft() + QPoint(1, 1)), IxaFloatingDesktopOverlay::kColourKey) << box.height();
    EXPECT_NE(shot.pixel(box.center()), IxaFloatingDesktopOverlay::kColourKey);
  }
}

struct PillCase {
  int unread;
  const char* text;
};
// GoogleTest finds this overload by argument lookup and uses it to name the parameter in its
// output, in place of a dump of the struct's bytes.
void PrintTo(const PillCase& c, std::ostream* os) { *os << c.unread << " unread"; }

class UnreadPill : public ::testing::TestWithParam<PillCase> {};

TEST_P(UnreadPill, ShowsTheCountUpToNine) {
  EXPECT_EQ(IxaFloatingDesktopOverlay::unreadPillText(GetParam().unread), QString::fromUtf8(GetParam().text));
}

// The values sit on both sides of each change: 0 and below give an empty text, 9 is the last count
// written out and 10 the first "9+". Cases are named by index because a test name cannot hold the
// minus sign of -1.
INSTANTIATE_TEST_SUITE_P(Counts, UnreadPill,
                         ::testing::Values(PillCase{-1, ""}, PillCase{0, ""}, PillCase{1, "1"}, PillCase{9, "9"},
                                           PillCase{10, "9+"}, PillCase{250, "9+"}),
                         [](const auto& info) { return "Unread" + std::to_string(info.index); });

TEST_F(FloatingOverlayTest, APillTapWithoutABannerOpensGroupOne) {
  std::optional<qint64> opened;
  // The callback refers to a local variable while the service outlives the test, so it is taken
  // off again at the end.
  IxaTeamNotificationService::instance().onOpenChannelRequested = [&opened](qint64 group) { opened = group; };
  open({});
  EXPECT_FALSE(overlay->findChild<QPushButton*>(QStringLiteral("floatingUnreadPill"))->isVisible());
  // click() works on a hidden button too, which lets the test reach the handler although nothing
  // is unread. Without a banner it opens group 1; with one it opens the banner's group, here 8.
  overlay->findChild<QPushButton*>(QStringLiteral("floatingUnreadPill"))->click();
  EXPECT_EQ(opened, 1);
  IxaTeamIncomingAlert alert;
  alert.groupId = 8;
  IxaTeamNotificationService::instance().setBanner(alert);
  overlay->findChild<QPushButton*>(QStringLiteral("floatingUnreadPill"))->click();
  EXPECT_EQ(opened, 8);
  IxaTeamNotificationService::instance().onOpenChannelRequested = nullptr;
}

TEST_F(FloatingOverlayTest, TheUnreadPillStandsAtTheTopRightFromTheStart) {
  auto& notifications = IxaTeamNotificationService::instance();
  // Feeds the service a poll answer with a single group whose last message id is the argument. Two
  // polls with ids 1 and 2 leave one unread message in total.
  const auto poll = [&notifications](int lastMessage) {
    notifications.processPollPayload(
        Json{{"groups_meta", Json::array({{{"id", 3}, {"last_msg_id", lastMessage}, {"last_sender_type", "ixa"}}})}}, false,
        true);
  };
  poll(1);
  poll(2);
  ASSERT_EQ(notifications.totalUnreadCount(), 1);
  // The overlay is opened after the count has changed, so it has to read the current count when it
  // is built and cannot rely on a later change to place the pill.
  open({});
  QPushButton* pill = button("floatingUnreadPill");
  ASSERT_TRUE(pill->isVisible());
  // QRect::right() is left + width - 1, so a 14 px margin in a 300 px wide overlay puts the pill's
  // last column at 285.
  EXPECT_EQ(pill->geometry().right(), 300 - 14 - 1);
  EXPECT_EQ(pill->geometry().top(), 10);
}

TEST_F(FloatingOverlayTest, TheWriteBoxShowsItsCaretOnTheFirstOpening) {
  open({});
  // Only the overlay window is activated here. Nothing calls setFocus() on the input, so opening
  // the write box must move the focus itself.
  overlay->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(overlay.get()));
  button("floatingWrite")->click();
  waitForHost(QStringLiteral("focusWindow"));
  auto* input = qobject_cast<CaretLineEdit*>(overlay->writeInput());
  ASSERT_NE(input, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return input->hasFocus(); }, kHangBoundMs));
  QTest::qWait(20);
  const QRect caret = input->caretRect();
  ASSERT_FALSE(caret.isEmpty());
  // The picture is taken of the whole overlay and the caret's centre is mapped into it, so the
  // caret has to show in the finished window and not just in the line edit drawn by itself.
  const QImage shot = overlay->grab().toImage();
  EXPECT_EQ(shot.pixelColor(input->mapTo(overlay.get(), caret.center())), QColor(0x2A, 0x9D, 0x5C));
}

struct AlphaCase {
  int in;
  int out;
};
void PrintTo(const AlphaCase& c, std::ostream* os) { *os << "alpha " << c.in; }

class AlphaThreshold : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(AlphaThreshold, HalfTransparentEdgesBecomeWholeOrVanish) {
  QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
  pixel.setPixel(0, 0, qPremultiply(qRgba(200, 100, 50, GetParam().in)));
  // The colour is read back from the stored pixel and not taken as 200, 100, 50, because
  // premultiplying at a low alpha has already rounded it.
  const QRgb straightBefore = qUnpremultiply(pixel.pixel(0, 0));
  AlphaThresholdEffect::apply(pixel);
  const QRgb out = qUnpremultiply(pixel.pixel(0, 0));
  EXPECT_EQ(qAlpha(out), GetParam().out);
  // The colour stays; stored premultiplied at a low alpha it may move by a step of that alpha.
  if (GetParam().out > 0) {
    // A premultiplied channel has just as many levels as its alpha, so one level is worth 255 /
    // alpha once unpremultiplied: 6.375 at an alpha of 40, and 1 at 255.
    const double step = 255.0 / GetParam().out;
    EXPECT_NEAR(qRed(out), qRed(straightBefore), step);
    EXPECT_NEAR(qGreen(out), qGreen(straightBefore), step);
    EXPECT_NEAR(qBlue(out), qBlue(straightBefore), step);
  }
}

// The middle cases lie on a steep ramp of 80 per alpha step: 88 gives 40 and 90 gives 200. One
// step further would be 280, which is capped to 255 at 91, and one step before would be -40, which
// becomes 0 at 87.
INSTANTIATE_TEST_SUITE_P(Alphas, AlphaThreshold,
                         ::testing::Values(AlphaCase{0, 0}, AlphaCase{87, 0}, AlphaCase{88, 40}, AlphaCase{90, 200},
                                           AlphaCase{91, 255}, AlphaCase{255, 255}),
                         [](const auto& info) { return "Alpha" + std::to_string(info.param.in); });

// Each alpha at each place in a row of 11, between whole and empty pixels.
QImage everyAlphaEverywhere() {
  // With 11 pixels a row is no multiple of 4 or 8, so code that works in blocks of those sizes
  // must also get the rest of the row right.
  constexpr int kWidth = 11;
  QImage image(kWidth, 256, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Row y holds alpha y in column y % 11, and its other pixels are 0 or 255. In row 88 that is
      // alpha 88 at x = 0, then 255 at x = 1 (89 % 3 = 2) and 0 at x = 2 (90 % 3 = 0).
      const int alpha = x == y % kWidth ? y : ((x + y) % 3 == 0 ? 0 : 255);
      image.setPixel(x, y, qPremultiply(qRgba((x * 37 + y) % 256, (y * 11) % 256, (x * 91) % 256, alpha)));
    }
  }
  return image;
}

// Every pixel comes out as the threshold makes it, whatever lies beside it.
TEST(AlphaThresholdImage, EveryPixelOfARowIsHardenedAlike) {
  const QImage before = everyAlphaEverywhere();
  // A deep copy, so that hardening the image in place leaves the input available for the
  // pixel-by-pixel comparison.
  QImage image = before.copy();
  AlphaThresholdEffect::apply(image);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      ASSERT_EQ(image.pixel(x, y), AlphaThresholdEffect::thresholded(before.pixel(x, y))) << x << "," << y;
}

// In one pass, the same pixels as hardening and then drawing what lies behind under the figure.
TEST(AlphaThresholdImage, HardenedOverWhatLiesBehindInOnePass) {
  QImage behind(everyAlphaEverywhere().size(), QImage::Format_ARGB32_Premultiplied);
  // The upper 128 rows of the background are the plain key colour, as in the overlay. The lower
  // ones vary in colour and alpha, so blending over a background that is itself half transparent
  // is covered too.
  for (int y = 0; y < behind.height(); ++y)
    for (int x = 0; x < behind.width(); ++x)
      behind.setPixel(x, y, y < 128 ? IxaFloatingDesktopOverlay::kColourKey : qPremultiply(qRgba(x * 23, y, 200, (x * y) % 256)));
  QImage expected = everyAlphaEverywhere();
  AlphaThresholdEffect::apply(expected);
  {
    // The inner block ends the painter, and with it the drawing, before the expected picture is
    // read.
    QPainter under(&expected);
    // DestinationOver puts the new picture underneath: whole pixels of the figure stay, empty ones
    // show the background, and those in between are blended.
    under.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    under.drawImage(0, 0, behind);
  }
  // The generator has no random part, so this second call starts from the same pixels as the
  // expected picture did.
  QImage image = everyAlphaEverywhere();
  AlphaThresholdEffect::applyOver(image, behind);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ASSERT_EQ(image.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
}

// A reply whose only card holds the talk itself has no report to open.
TEST_F(FloatingOverlayTest, AReplyWithOnlyATalkCardOffersNoReport) {
  open({});
  ChatMessage talk = reply(QStringLiteral("6"), QStringLiteral("Hola, ¿en qué te ayudo?"));
  // Unlike the card that reply() adds, this one has no items, and its id and title are different.
  // The bubble still appears; just the report button is missing.
  InsightCardModel card;
  card.id = QStringLiteral("conv_1");
  card.title = QStringLiteral("IXA");
  talk.cards.append(card);
  add(talk);
  ASSERT_TRUE(bubbleShown());
  EXPECT_FALSE(button("floatingReportChip")->isVisible());
}

// The ellipsis of the bubble's last line never cuts an amount, a negative one in any of its forms
// among them: at every width the last word before it is no part of an amount but its whole end.
TEST_F(FloatingOverlayTest, TheEllipsisNeverCutsAnAmount) {
  QFont font;
  font.setPixelSize(12);
  const QStringList amounts{QStringLiteral("S/ 3,420.00"), QStringLiteral("S/ (12,345.67)"), QStringLiteral("\u2212S/ 3.00"),
                            QStringLiteral("S/ \u22122.50"), QStringLiteral("S/ -120.50")};
  const QString text = QStringLiteral("Hoy llevas %1 y un acumulado de %2 con 85 tickets, %3 de descuento y %4 más y %5 "
                                      "en gastos de la semana pasada, más que ayer.")
                           .arg(amounts[0], amounts[1], amounts[2], amounts[3], amounts[4]);
  const QString bubble = FloatingOverlayState::bubbleTextOf(reply(QStringLiteral("1"), text));
  // Both kinds of blank separate words here, because bubble text joins "S/" to its figure with a
  // no-break space.
  static const QRegularExpression blank(QStringLiteral("[ \u00A0]"));
  for (const int lines : {1, 3}) {
    for (int width = 40; width <= 420; ++width) {
      const QString last = IxaFloatingDesktopOverlay::cutToLines(bubble, font, width, lines).split(QLatin1Char('\n')).last();
      // With no ellipsis at the end, nothing was cut at this width and there is nothing to check.
      if (!last.endsWith(QChar(0x2026))) continue;
      const QString word = last.chopped(1).split(blank).last();
      for (const QString& amount : amounts) {
        const QStringList parts = amount.split(QLatin1Char(' '));
        // Ending on "S/" counts as cut, since the figure is missing, and so does "3,4" from
        // "3,420.00", while the whole "3,420.00" does not. An empty word is ruled out first
        // because every string starts with the empty one.
        const bool cut = !word.isEmpty() && (parts.first().startsWith(word) || (parts.last().startsWith(word) && word != parts.last()));
        EXPECT_FALSE(cut) << width << ": " << last.toStdString();
      }
    }
  }
}

// Nor a number that is no amount: whatever the reply, the width and the lines, each number the
// bubble shows is the reply's number whole, in its order, never its first digits.
TEST_F(FloatingOverlayTest, TheEllipsisNeverCutsANumber) {
  QFont font;
  font.setPixelSize(12);
  // A dot or comma belongs to the number only when digits follow it: "1,250.00" is one number, and
  // the full stop that ends a sentence stays outside.
  static const QRegularExpression number(QStringLiteral("\\d+(?:[.,]\\d+)*"));
  const auto numbersIn = [](const QString& text) {
    QStringList numbers;
    for (auto matches = number.globalMatch(text); matches.hasNext();) numbers << matches.next().captured();
    return numbers;
  };
  // rc::check() returns false once it finds a counterexample, and EXPECT_TRUE turns that into a
  // failure of this test.
  EXPECT_TRUE(rc::check([&] {
    const auto words = *rc::gen::nonEmpty(rc::gen::container<std::vector<std::string>>(rc::gen::oneOf(
        rc::gen::element<std::string>("con", "tickets", "total", "del", "general", "Bien.", "y", "en"),
        rc::gen::map(rc::gen::inRange(0, 100000000), [](int n) { return std::to_string(n); }),
        rc::gen::map(rc::gen::pair(rc::gen::inRange(1, 999), rc::gen::inRange(0, 1000)),
                     [](const std::pair<int, int>& p) {
                       // The offsets keep the groups at three and two digits without padding: the
                       // pair (12, 345) gives 100 + 345 = 445 and 10 + 345 % 90 = 85, hence
                       // "12,445.85".
                       return std::to_string(p.first) + "," + std::to_string(100 + p.second % 900) + "." +
                              std::to_string(10 + p.second % 90);
                     }),
        rc::gen::map(rc::gen::inRange(0, 10000), [](int n) { return "S/ " + std::to_string(n) + ".50"; }))));
    const int width = *rc::gen::inRange(100, 420);
    const int lines = *rc::gen::element(1, 3);
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    // The cut text is compared with the bubble's text and not with the raw reply, so whatever
    // bubbleTextOf() does to the reply is not blamed on the cutting.
    const QString bubble = FloatingOverlayState::bubbleTextOf(reply(QStringLiteral("1"), QString::fromStdString(text)));
    const QString shown = IxaFloatingDesktopOverlay::cutToLines(bubble, font, width, lines).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QStringList seen = numbersIn(shown);
    const QStringList written = numbersIn(bubble);
    // Fewer numbers are fine, as the ellipsis may swallow the last ones. The check also keeps the
    // index into written within range below.
    RC_ASSERT(seen.size() <= written.size());
    for (qsizetype at = 0; at < seen.size(); ++at)
      if (seen[at] != written[at]) RC_FAIL(("\"" + shown + "\" at " + QString::number(width) + " px shows " + seen[at]).toStdString());
  }));
}

// Whatever the reply and the overlay's width, each line the bubble shows fits the box its label
// has, and that box lies inside the bubble: no last character or "…" runs under its right edge.
TEST_F(FloatingOverlayTest, EveryLineOfTheBubbleFitsItsBox) {
  EXPECT_TRUE(rc::check([this] {
  // The words mix very wide and very narrow letters, amounts that must stay whole, a dash, and an
  // emoji made of several code units, so widths cannot be guessed from the character count.
  const auto words = *rc::gen::nonEmpty(rc::gen::container<std::vector<std::string>>(rc::gen::element<std::string>(
      "Ayer", "Hoy", "a", "las", "3", "tarjeta", "S/ 1,250.00", "S/ (12,345.67)", "WWWW", "mmm", "iii", "ventas", "—", "👍🏽")));
  const int width = *rc::gen::inRange(220, 480);
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  // Each generated case gets a new overlay with no messages, so nothing from the case before it
  // affects the bubble.
  open({});
  // The width is set before the reply arrives, so the text is broken for the width under test.
  overlay->resize(width, 340);
  add(reply(QStringLiteral("1"), QString::fromStdString(text) + QStringLiteral(".")));
  QApplication::processEvents();
  QLabel* label = bubbleText();
  const QWidget* bubble = overlay->findChild<QWidget*>(QStringLiteral("floatingReplyBubble"));
  // The label's box is mapped into the bubble's coordinates first. Fitting the label alone would
  // not be enough if the label itself stuck out of the bubble.
  RC_ASSERT(bubble->rect().contains(QRect(label->mapTo(bubble, QPoint(0, 0)), label->size())));
  const QFontMetricsF metrics(label->font());
  for (const QString& line : label->text().split(QLatin1Char('\n'))) {
    if (metrics.horizontalAdvance(line) > label->contentsRect().width())
      RC_FAIL(("\"" + line + "\" is wider than " + QString::number(label->contentsRect().width()) + " px at " +
               QString::number(width)).toStdString());
  }
  }));
}

// A word wider than the bubble breaks inside itself: the bubble keeps to its three lines of its
// width and ends in an ellipsis, however long the word.
TEST_F(FloatingOverlayTest, AWordWiderThanTheBubbleBreaksAndEndsInAnEllipsis) {
  QFont font;
  font.setPixelSize(12);
  const QFontMetricsF metrics(font);
  // Neither run of letters offers a blank to break at, and both are far wider than three lines of
  // 200 px. The very long one also makes any cutting that repeatedly measures the whole text show
  // in the running time.
  for (const int letters : {300, 200000}) {
    SCOPED_TRACE(letters);
    const QString text = QStringLiteral("Detalle ") + QString(letters, QLatin1Char('x'));
    const QStringList lines = IxaFloatingDesktopOverlay::cutToLines(text, font, 200, 3).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), 3);
    for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), 200) << line.size();
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
  }
}

TEST_F(FloatingOverlayTest, TheBackgroundIsExactlyTheColourKeyAndTheMascotIsDrawnOverIt) {
  open({});
  add(reply(QStringLiteral("7"),
            QStringLiteral("Tus ventas de hoy suman S/ 1,250.00 en 14 boletas y 3 facturas; el producto más vendido fue "
                           "el arroz extra de 5 kg, seguido del aceite vegetal y el azúcar rubia, que ya bajan de stock."),
            std::nullopt, true));
  // Two line breaks mean three lines, and the reply is long enough to need the ellipsis as well.
  EXPECT_EQ(bubbleText()->text().count(QLatin1Char('\n')), 2) << "three lines at most";
  EXPECT_TRUE(bubbleText()->text().endsWith(QChar(0x2026)));
  QTest::qWait(50);
  const QImage shot = overlay->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  // The picture is kept for looking at by eye, in the folder named by the environment variable or
  // else under the temporary folder. The results of mkpath() and save() are not checked, so a
  // folder that cannot be written does not fail the test.
  const QString shots = qEnvironmentVariable("IXA_SHOTS_DIR", QDir::tempPath() + QStringLiteral("/ixa_overlay_shots"));
  QDir().mkpath(shots);
  shot.save(shots + QStringLiteral("/floating_overlay.png"));
  const QRgb key = IxaFloatingDesktopOverlay::kColourKey;
  const QRect mascotBox = overlay->mascot()->geometry();
  // The mascot's own top corners are included because the figure does not reach them: the key
  // colour has to show through its box there.
  for (const QPoint corner : {QPoint(0, 0), QPoint(299, 0), QPoint(0, 339), QPoint(299, 339), mascotBox.topLeft(),
                              mascotBox.topRight()})
    EXPECT_EQ(shot.pixel(corner), key) << corner.x() << "," << corner.y();
  // Every second pixel in each direction is sampled, so 200 hits stand for roughly 800 pixels of
  // figure.
  int drawn = 0;
  for (int y = mascotBox.top(); y <= mascotBox.bottom(); y += 2)
    for (int x = mascotBox.left(); x <= mascotBox.right(); x += 2) drawn += shot.pixel(x, y) != key;
  EXPECT_GT(drawn, 200) << "the mascot shows over the key colour";
  EXPECT_LE(overlay->writeInput() ? overlay->writeInput()->width() : 268, 300);
}

TEST(FloatingMascotEdges, TheFigureIsMadeHardAloneAndThenPutOverTheKeyColour) {
  QWidget page;
  page.setAutoFillBackground(true);
  page.setPalette(QPalette(QColor::fromRgba(IxaFloatingDesktopOverlay::kColourKey)));
  page.resize(300, 300);
  // The page is the mascot's parent and deletes it, so the bare pointer needs no cleanup.
  auto* mascot = new IxaMascotWidget(MascotState::idle, 196, &page);
  mascot->setCompact(true);
  QImage figure;
  mascot->setFigureFilter([&figure](QImage& drawn, const QImage& behind) {
    // The copy is taken before applyOver() writes into the picture, so it keeps the soft alphas
    // that the final picture is judged against.
    figure = drawn.copy();
    AlphaThresholdEffect::applyOver(drawn, behind);
  });
  const QImage shot = mascot->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(figure.size(), shot.size());
  EXPECT_EQ(qAlpha(figure.pixel(0, 0)), 0) << "the figure comes alone, on transparent pixels";
  int softEdges = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb drawn = figure.pixel(x, y);
      const int alpha = qAlpha(drawn);
      // The limits are those of the hardening ramp: up to 87 a pixel vanishes and the key shows,
      // from 91 it is whole and keeps its own colour. Alphas 88 to 90 end up blended with the key
      // and are not compared.
      if (alpha <= 87) {
        ASSERT_EQ(shot.pixel(x, y), IxaFloatingDesktopOverlay::kColourKey) << x << "," << y;
      } else if (alpha >= 91) {
        ASSERT_EQ(shot.pixel(x, y), qUnpremultiply(drawn) | 0xFF000000u) << x << "," << y;
        // Counts the pixels from 91 to 254, which were soft and came out whole. Without any of
        // them, the loop would have compared just empty and solid pixels and shown nothing about
        // edges.
        softEdges += alpha < 255;
      }
    }
  }
  EXPECT_GT(softEdges, 0) << "some of the figure's antialiased edge came out whole";
}

// The main screen swaps its layout for a fresh overlay while the window floats.
class FloatingMainScreen : public ScreenTest {};

TEST_F(FloatingMainScreen, FloatingShowsTheOverlayInsteadOfTheLayoutAndBackGivesTheLayout) {
  IxaMainScreen screen;
  screen.resize(1280, 800);
  screen.show();
  // The first messages arrive through the event loop, so the window mode is switched after the
  // screen has loaded its conversation.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.state()->messages().isEmpty(); }, kHangBoundMs));
  // The flag is set before the signal is sent, so the screen already finds the new mode when it
  // reacts.
  services->floating = true;
  emit services->windowChanged();
  ASSERT_TRUE(screen.floatingOverlay());
  EXPECT_TRUE(screen.floatingOverlay()->isVisible());
  EXPECT_FALSE(screen.currentLayout()->isVisible());
  // While floating, a resize is passed on to the overlay but must not choose a new layout: 300 px
  // wide, the screen still reports the desktop presentation.
  screen.resize(300, 340);
  EXPECT_EQ(screen.floatingOverlay()->size(), QSize(300, 340));
  EXPECT_EQ(screen.presentation(), IxaMainScreen::Presentation::desktop) << "the small window is no layout size";

  services->floating = false;
  emit services->windowChanged();
  // Leaving floating mode removes the overlay instead of hiding it, so the accessor gives null
  // again.
  EXPECT_FALSE(screen.floatingOverlay());
  screen.resize(1280, 800);
  EXPECT_TRUE(screen.currentLayout()->isVisible());
}

}  // namespace
