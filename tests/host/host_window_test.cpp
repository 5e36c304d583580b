/*
 * Drives a live HostWindow from the application's end of an in-process messenger: a request goes
 * out over the channel, the window acts on it and replies, and whatever the host calls on its own
 * is kept in a list. The floating tests put in a root view with a white figure on the key colour
 * and compare the window's shape, or its grabbed pixels, with where that figure is. Painting and
 * messages may need the event loop, so checks that depend on them wait for a condition up to
 * kHangBoundMs. The last two tests do without the fixture: one watches a window's first show, the
 * other reads the application's identity.
 */
#include "host/compositor.h"
#include "host/host_identity.h"
#include "host/host_window.h"
#include "host/team_chat_tray.h"
#include "host/window_geometry.h"
#include "platform/local_messenger.h"
#include "support/hang_bound.h"
#include "support/paint_counter.h"

#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The main window with the application's end of the channel recording what the host calls.
class HostWindowTest : public ::testing::Test {
 protected:
  // The channel and its handler are in place before the root view, so no early call from the host
  // is missed. The window shows only once its first frame is drawn, hence the wait: every test
  // body starts with a visible window, and a failed assertion here skips the body.
  void SetUp() override {
    ASSERT_TRUE(window.createNativeWindow(QStringLiteral("IXA"), QPoint(10, 10), QSize(1280, 800)));
    window.setupWindowChannel(messenger.hostEnd());
    app.setMethodCallHandler([this](const MethodCall& call, const WindowChannel::ReplyHandler& reply) {
      calls.append(call);
      reply(ChannelReply::success(true));
    });
    window.setRootView(new QLabel(QStringLiteral("vista")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return window.isVisible(); }, kHangBoundMs));
  }

  // Sends one request and runs events until its reply arrives. The optional tells "no reply yet"
  // from any reply; on a timeout the check fails and an error reply is returned, so the caller's
  // comparison with success fails too.
  ChannelReply call(const QString& method, const ChannelValue& arguments = {}) {
    std::optional<ChannelReply> answer;
    app.invokeMethod(method, arguments, [&answer](const ChannelReply& reply) { answer = reply; });
    EXPECT_TRUE(QTest::qWaitFor([&answer] { return answer.has_value(); }, kHangBoundMs));
    return answer.value_or(ChannelReply::error(QStringLiteral("no reply")));
  }
  ChannelReply floatAt(int width, int height) {
    return call(QStringLiteral("setFloatingMode"),
                ChannelValue::Map{{QStringLiteral("mode"), QStringLiteral("mascot")},
                                  {QStringLiteral("width"), width},
                                  {QStringLiteral("height"), height}});
  }
  ChannelReply backToNormal() {
    return call(QStringLiteral("setFloatingMode"), ChannelValue::Map{{QStringLiteral("mode"), QStringLiteral("normal")}});
  }
  QWidget* floatShapedOverKeyedView();
  // The expected frame comes from the host's own geometry code at scale 1.0, so these tests check
  // that the window takes that frame, not the arithmetic behind it. In an 800 × 800 work area 300
  // × 340 lands at 480,440.
  QRect floatingFrame(int width, int height) const {
    return WindowGeometry::floatingFrame(window.screen()->availableGeometry(), 1.0, width, height);
  }

  // Members are destroyed in reverse order: declared first, the messenger outlives the window and
  // the channel that use its two ends.
  LocalMessenger messenger;
  HostWindow window;
  WindowChannel app{messenger.appEnd()};
  QList<MethodCall> calls;
};

TEST_F(HostWindowTest, ASecondFloatingRequestMovesTheOverlayButKeepsTheFirstSavedFrame) {
  const QRect normal = window.geometry();
  EXPECT_EQ(floatAt(300, 340), ChannelReply::success(true));
  EXPECT_EQ(window.geometry(), floatingFrame(300, 340));
  // A host that saved the frame again on the second request would save this one and come back to
  // 5,5 at 300 × 340 instead of the normal frame.
  window.setGeometry(QRect(5, 5, 300, 340));  // dragged somewhere while floating
  EXPECT_EQ(floatAt(320, 400), ChannelReply::success(true));
  EXPECT_EQ(window.geometry(), floatingFrame(320, 400));
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));

  EXPECT_EQ(backToNormal(), ChannelReply::success(true));
  EXPECT_FALSE(window.isFloating());
  EXPECT_EQ(window.geometry(), normal);
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(HostWindowTest, NormalWhileNotFloatingChangesNothing) {
  // The next test shows that this size is replaced when it is restored after floating. That it
  // stays here shows that nothing was restored at all.
  window.setGeometry(QRect(40, 40, 700, 900));
  EXPECT_EQ(backToNormal(), ChannelReply::success(true));
  EXPECT_EQ(window.geometry(), QRect(40, 40, 700, 900));
}

TEST_F(HostWindowTest, ANormalFrameTooNarrowComesBackAsTheCentredFallback) {
  window.setGeometry(QRect(40, 40, 700, 900));
  floatAt(300, 340);
  backToNormal();
  const QRect work = window.screen()->availableGeometry();
  // The fallback has the size the window opened with, so the size alone proves little; the centre
  // does. On an 800 × 800 screen the opening frame at 10,10 has its centre 250 px right of and 10
  // px below the screen's.
  EXPECT_EQ(window.geometry().size(), QSize(1280, 800));
  // Centred in the work area, give or take the frame the window system draws around it.
  const QPoint offCentre = window.geometry().center() - work.center();
  // The Manhattan length adds both axes: 2 px off each way still passes, 3 and 2 do not.
  EXPECT_LE(offCentre.manhattanLength(), 4) << offCentre.x() << "," << offCentre.y();
}

// A view in the key colour with a white figure on it.
QWidget* keyedView() {
  auto* keyed = new QWidget;
  // A palette made from one colour uses it for the window background too, and a child widget
  // paints that background only with auto-fill on. Without it neither the key colour nor the white
  // figure would be drawn.
  keyed->setAutoFillBackground(true);
  keyed->setPalette(QPalette(QColor::fromRgb(0x010302)));
  auto* figure = new QWidget(keyed);
  figure->setAutoFillBackground(true);
  figure->setPalette(QPalette(Qt::white));
  figure->setGeometry(100, 100, 50, 60);
  return keyed;
}

// Floating without a compositor over a keyed view: the window is shaped to the view's figure.
QWidget* HostWindowTest::floatShapedOverKeyedView() {
  // The test answers for the machine, so the shaped path runs on a desktop with a compositor too.
  // It must be set before floating starts.
  window.setCompositorCheck([] { return false; });
  QWidget* view = keyedView();
  window.setRootView(view);
  floatAt(300, 340);
  return view;
}

TEST_F(HostWindowTest, WithoutACompositorFloatingShapesTheWindowToWhatIsNotTheKeyColour) {
  // Two regions are equal when their xor is empty, so a pixel too many fails as surely as one too
  // few.
  floatShapedOverKeyedView();
  // The shape follows each paint, those of the window settling into its new size too.
  EXPECT_TRUE(QTest::qWaitFor([this] { return window.shape().xored(QRegion(100, 100, 50, 60)).isEmpty(); }, kHangBoundMs));
  EXPECT_FALSE(window.testAttribute(Qt::WA_TranslucentBackground));
  backToNormal();
  EXPECT_TRUE(window.shape().isEmpty());
}

TEST_F(HostWindowTest, TheShapeFollowsTheFigureWhereverItMoves) {
  QWidget* view = floatShapedOverKeyedView();
  ASSERT_TRUE(QTest::qWaitFor([this] { return window.shape().xored(QRegion(100, 100, 50, 60)).isEmpty(); }, kHangBoundMs));
  // With no name given, findChild returns the first widget below the view; the figure is the only
  // one.
  auto* figure = view->findChild<QWidget*>();
  // A small step keeps most of the old shape; a jump leaves it altogether.
  for (const QPoint to : {QPoint(103, 98), QPoint(180, 200), QPoint(0, 0)}) {
    // From 100,100 to 103,98 the figure shares 47 × 58 of its 50 × 60 pixels with the old shape;
    // at 180,200 it shares none.
    figure->move(to);
    const QRegion expected(QRect(to, figure->size()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.shape().xored(expected).isEmpty(); }, kHangBoundMs)) << to.x() << "," << to.y();
  }
  // The figure is now at 0,0 and only loses pixels. A shape that could merely grow would stay at
  // 50 × 60.
  figure->resize(10, 10);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.shape().xored(QRegion(0, 0, 10, 10)).isEmpty(); }, kHangBoundMs)) << "shrunk";
}

// The shape reaches the window system with the picture it belongs to: a later call would wake the
// window once more on every frame of the figure.
TEST_F(HostWindowTest, TheShapeGoesOutWithThePaintThatChangedIt) {
  QWidget* view = floatShapedOverKeyedView();
  ASSERT_TRUE(QTest::qWaitFor([this] { return window.shape().xored(QRegion(100, 100, 50, 60)).isEmpty(); }, kHangBoundMs));
  view->findChild<QWidget*>()->move(180, 200);
  // Painted now, with no event handled before the shape is looked at.
  window.repaint();
  // Compared at once, not waited for: a wait would also accept a shape set by a later event.
  EXPECT_TRUE(window.shape().xored(QRegion(180, 200, 50, 60)).isEmpty());
}

// The overlay swaps its narrow status pill for the wider write box: what lies outside the old
// shape is looked at too, or the box stays cut to the pill.
TEST_F(HostWindowTest, TheShapeTakesInAWiderFigureThatReplacesANarrowOne) {
  QWidget* view = floatShapedOverKeyedView();
  auto* narrow = view->findChild<QWidget*>();
  ASSERT_TRUE(QTest::qWaitFor([this] { return window.shape().xored(QRegion(100, 100, 50, 60)).isEmpty(); }, kHangBoundMs));
  auto* wide = new QWidget(view);
  wide->setAutoFillBackground(true);
  wide->setPalette(QPalette(Qt::white));
  // In the same rows as the narrow figure, but reaching 80 px further left and 130 px further
  // right, so both sides of the old shape have to be looked at.
  wide->setGeometry(20, 100, 260, 60);
  narrow->hide();
  wide->show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.shape().xored(QRegion(20, 100, 260, 60)).isEmpty(); }, kHangBoundMs))
      << window.shape().boundingRect().x() << "+" << window.shape().boundingRect().width();
  // The second round opens the box from a shape that has already been wide and gone back to
  // narrow.
  wide->hide();
  narrow->show();
  ASSERT_TRUE(QTest::qWaitFor([this] { return window.shape().xored(QRegion(100, 100, 50, 60)).isEmpty(); }, kHangBoundMs));
  narrow->hide();
  wide->show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.shape().xored(QRegion(20, 100, 260, 60)).isEmpty(); }, kHangBoundMs))
      << "opened again: " << window.shape().boundingRect().x() << "+" << window.shape().boundingRect().width();
}

// A figure whose drawing grows inside its own unchanged frame, as the mascot holds out a prop.
class GrowingFigure : public QWidget {
 public:
  using QWidget::QWidget;
  // Only asks for a repaint: no move or resize goes with it, so the painted pixels are all that
  // shows the change.
  void drawTo(int width) {
    _drawn = width;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The whole frame is filled with the key colour first, so what lies right of the drawn width
    // does not count as figure.
    painter.fillRect(rect(), QColor::fromRgb(0x010302));
    painter.fillRect(QRect(0, 0, _drawn, height()), Qt::white);
  }

 private:
  int _drawn = 50;
};

TEST_F(HostWindowTest, TheShapeTakesInWhatAFigureDrawsPastItsOldOutline) {
  QWidget* view = floatShapedOverKeyedView();
  auto* figure = new GrowingFigure(view);
  figure->setGeometry(20, 200, 260, 40);
  figure->show();
  const QRegion before = QRegion(100, 100, 50, 60) + QRect(20, 200, 50, 40);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.shape().xored(before).isEmpty(); }, kHangBoundMs));
  figure->drawTo(240);
  // The drawing ends 20 px short of the figure's 260 px frame, so a shape taken from widget frames
  // instead of pixels would not match.
  const QRegion after = QRegion(100, 100, 50, 60) + QRect(20, 200, 240, 40);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.shape().xored(after).isEmpty(); }, kHangBoundMs))
      << window.shape().boundingRect().x() << "+" << window.shape().boundingRect().width();
}

TEST_F(HostWindowTest, UnderACompositorFloatingIsTranslucentWithTheKeyColourCutAway) {
  window.setCompositorCheck([] { return true; });
  QWidget* view = keyedView();
  window.setRootView(view);
  floatAt(300, 340);
  EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_TRUE(window.shape().isEmpty());
  // In ARGB32 a pixel compares directly with qRgb, whose alpha is 255: the checks for white also
  // prove the figure opaque.
  const QImage drawn = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(drawn.pixel(10, 10)), 0);
  EXPECT_EQ(drawn.pixel(120, 120), qRgb(255, 255, 255));
  // The figure now covers 200 to 249 across and 250 to 309 down: 210,260 is inside it, and 120,120
  // must have been cleared.
  view->findChild<QWidget*>()->move(200, 250);
  QTest::qWait(50);
  const QImage moved = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(moved.pixel(120, 120)), 0) << "where the figure was";
  EXPECT_EQ(moved.pixel(210, 260), qRgb(255, 255, 255));
  backToNormal();
  EXPECT_FALSE(window.testAttribute(Qt::WA_TranslucentBackground));
  const QImage normal = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(normal.pixel(10, 10), qRgb(1, 3, 2)) << "the key colour shows again in the normal window";
}

// Only a real window system with a compositor shows what the screen shows (run under one by hand).
TEST_F(HostWindowTest, TheTranslucentOverlayShowsOnTheScreen) {
  if (!compositorRunning()) GTEST_SKIP() << "no compositor";
  window.setRootView(keyedView());
  // Shown as a normal window first, as the application always is.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::qWait(100);
  floatAt(300, 340);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Exposed does not yet mean that the compositor has put the new picture on the screen, hence the
  // extra pause.
  QTest::qWait(300);
  const QImage screen = window.screen()->grabWindow(0).toImage();
  EXPECT_EQ(screen.pixel(window.mapToGlobal(QPoint(120, 120))), qRgb(255, 255, 255)) << "the figure";
  // What lies behind the overlay is unknown, so the test can only rule out the key colour.
  EXPECT_NE(screen.pixel(window.mapToGlobal(QPoint(10, 10))), qRgb(1, 3, 2)) << "the key colour is see-through";
}

TEST_F(HostWindowTest, MinimisingTheNormalWindowAsksToFloatInsteadButARequestedMinimiseHappens) {
  window.showMinimized();
  // Waits for both effects, the call and the window coming back, so their order does not matter.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !calls.isEmpty() && !window.isMinimized(); }, kHangBoundMs));
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].method, QStringLiteral("onMinimizeToFloating"));
  EXPECT_EQ(calls[0].arguments, ChannelValue(true));

  calls.clear();
  EXPECT_EQ(call(QStringLiteral("minimizeWindow")), ChannelReply::success(true));
  // An absence gives nothing to wait for: events run for 20 ms so that an unwanted call would be
  // recorded.
  QTest::qWait(20);
  EXPECT_TRUE(window.isMinimized());
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(HostWindowTest, ATrayClickWhileFloatingRestoresAndOpensTheLastGroup) {
  const QRect normal = window.geometry();
  floatAt(300, 340);
  // Without a notification area the notice still succeeds.
  EXPECT_EQ(call(QStringLiteral("showTeamChatNotification"), ChannelValue::Map{{QStringLiteral("groupId"), 7}}),
            ChannelReply::success(true));
  window.onTrayClicked();
  // Checked without running events: the window is back when the click returns, while the call to
  // the application may still be on its way.
  EXPECT_FALSE(window.isFloating());
  EXPECT_EQ(window.geometry(), normal);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !calls.isEmpty(); }, kHangBoundMs));
  EXPECT_EQ(calls[0].method, QStringLiteral("onTeamNotificationTapped"));
  EXPECT_EQ(calls[0].arguments, ChannelValue(ChannelValue::Map{{QStringLiteral("groupId"), 7}}));
}

TEST_F(HostWindowTest, ANoticeForGroupZeroIsShownButItsClickSendsNothing) {
  call(QStringLiteral("showTeamChatNotification"), ChannelValue::Map{{QStringLiteral("groupId"), 0}});
  window.onTrayClicked();
  QTest::qWait(20);
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(HostWindowTest, WindowAndTrayShowTheApplicationsLogo) {
  const QImage logo(QStringLiteral(":/host/ixa_logo.png"));
  ASSERT_FALSE(logo.isNull());
  const auto picture = [](const QIcon& icon) { return icon.pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_ARGB32); };
  // Images in different formats do not compare equal, so both sides are brought to the same size
  // and format.
  const QImage expected = logo.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(picture(window.windowIcon()), expected);
  auto* tray = window.findChild<TeamChatTray*>();
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(picture(tray->image()), expected);
}

// Notes how many paints a view had received when its window was shown.
class ShowWatch : public QObject {
 public:
  explicit ShowWatch(const PaintCounter& paints) : _paints(paints) {}
  int paintsWhenShown = -1;
  bool eventFilter(QObject*, QEvent* event) override {
    // Keeps the count of the first show only; −1 means the window was never shown.
    if (event->type() == QEvent::Show && paintsWhenShown < 0) paintsWhenShown = _paints.paints;
    return false;
  }

 private:
  const PaintCounter& _paints;
};

TEST(HostWindowStartTest, TheWindowStaysHiddenUntilItsFirstFrameIsDrawn) {
  HostWindow window;
  ASSERT_TRUE(window.createNativeWindow(QStringLiteral("IXA"), QPoint(10, 10), QSize(1280, 800)));
  auto* view = new QLabel(QStringLiteral("vista"));
  PaintCounter paints;
  view->installEventFilter(&paints);
  ShowWatch watch(paints);
  window.installEventFilter(&watch);
  // Connected before the root view is set, so the first signal cannot be missed.
  QSignalSpy drawn(&window, &HostWindow::firstFrameDrawn);

  window.setRootView(view);
  EXPECT_FALSE(window.isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, kHangBoundMs));
  EXPECT_GE(watch.paintsWhenShown, 1) << "shown before its first frame was drawn";
  EXPECT_EQ(drawn.count(), 1);
  // Runs what is still pending, so that a later paint announcing a first frame again would be
  // counted.
  QCoreApplication::processEvents();
  EXPECT_EQ(drawn.count(), 1);
}

TEST(HostIdentityTest, NamesTheApplicationAndItsVersion) {
  HostIdentity::apply();
  EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("IXA"));
  EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("0.9.4"));
  EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("com.korvalis.ixa"));
}

}  // namespace
