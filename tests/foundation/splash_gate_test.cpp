#include "core/damaged_data.h"
#include "core/preferences_store.h"
#include "screens/ixa_app.h"
#include "screens/ixa_main_screen.h"
#include "screens/ixa_splash_gate.h"
#include "screens/login_screen.h"
#include "screens/team/team_workspace_screen.h"
#include "services/team/team_workspace_rules.h"
#include "services/session/profile_service.h"
#include "theme/ixa_theme.h"
#include "widgets/common/ixa_overlay_sheet.h"
#include "widgets/shell/ixa_splash_view.h"
#include "support/hang_bound.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Screen = IxaSplashGateState::Screen;

namespace {

// Long enough for a test to act while the splash is up, short enough not to slow the suite.
constexpr auto kShortSplash = 150ms;

// What a message box's label shows of its text: markup in the text itself shows as typed.
QString shownText(const QString& html) { return QTextDocumentFragment::fromHtml(html).toPlainText(); }

class SplashGateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IxaTheme::loadAssets();
    PreferencesStore::setInstance(std::make_shared<MemoryPreferencesStore>());
    ProfileService::instance().resetForTests();
  }
  void TearDown() override {
    ProfileService::instance().resetForTests();
    PreferencesStore::setInstance(nullptr);
  }

  bool authenticated = false;
  std::function<bool()> session() {
    return [this] { return authenticated; };
  }

  // A gate without the splash filling `window`, which is shown.
  IxaSplashGate* gateIn(QWidget& window, QSize size) {
    auto* layout = new QVBoxLayout(&window);
    auto* gate = new IxaSplashGate(new IxaSplashGateState(false, kShortSplash, session()));
    layout->addWidget(gate);
    window.resize(size);
    window.show();
    return gate;
  }
};

void waitForSplashEnd(IxaSplashGateState& state) {
  QSignalSpy changed(&state, &IxaSplashGateState::screenChanged);
  ASSERT_TRUE(state.showSplash());
  ASSERT_TRUE(changed.wait(kHangBoundMs));
  EXPECT_FALSE(state.showSplash());
}

TEST_F(SplashGateTest, SplashThenTheScreenTheSessionCallsFor) {
  for (const bool signedIn : {false, true}) {
    SCOPED_TRACE(signedIn);
    authenticated = signedIn;
    IxaSplashGateState state(true, kShortSplash, session());
    QList<Screen> seen{state.screen()};
    QObject::connect(&state, &IxaSplashGateState::screenChanged, [&] { seen << state.screen(); });
    waitForSplashEnd(state);
    // A stored session goes straight to the main screen: the login screen is never built.
    EXPECT_EQ(seen, (QList<Screen>{Screen::splash, signedIn ? Screen::main : Screen::login}));
  }
}

TEST_F(SplashGateTest, SignInDuringTheSplashWaitsForItsEnd) {
  IxaSplashGateState state(true, kShortSplash, session());
  QList<Screen> seen{state.screen()};
  QObject::connect(&state, &IxaSplashGateState::screenChanged, [&] { seen << state.screen(); });
  authenticated = true;
  state.rebuild();
  EXPECT_EQ(state.screen(), Screen::splash);
  waitForSplashEnd(state);
  EXPECT_EQ(seen, (QList<Screen>{Screen::splash, Screen::main}));
}

TEST_F(SplashGateTest, SessionChangesSwapScreensAtOnceWithoutSplash) {
  authenticated = true;
  IxaSplashGateState state(false, kShortSplash, session());
  EXPECT_EQ(state.screen(), Screen::main);
  authenticated = false;
  state.rebuild();
  EXPECT_EQ(state.screen(), Screen::login);
  authenticated = true;
  state.rebuild();
  EXPECT_EQ(state.screen(), Screen::main);
  EXPECT_FALSE(state.showSplash());
}

TEST_F(SplashGateTest, TestHarnessVariableSkipsTheSplash) {
  const QByteArray saved = qgetenv("IXA_UI_TEST");
  qputenv("IXA_UI_TEST", "1");
  EXPECT_FALSE(IxaSplashGateState::splashWanted());
  qunsetenv("IXA_UI_TEST");
  EXPECT_TRUE(IxaSplashGateState::splashWanted());
  qputenv("IXA_UI_TEST", saved);
}

TEST_F(SplashGateTest, SignOutThenSignInBuildsAFreshMainScreen) {
  authenticated = true;
  IxaSplashGate gate(new IxaSplashGateState(false, kShortSplash, session()));
  QPointer<QWidget> first = gate.currentScreen();
  ASSERT_TRUE(qobject_cast<IxaMainScreen*>(first));
  EXPECT_EQ(first->objectName(), QStringLiteral("ixa_main_screen"));

  // A notification that keeps the session keeps the screen and its state.
  gate.state().rebuild();
  EXPECT_EQ(gate.currentScreen(), first.data());

  authenticated = false;
  gate.state().rebuild();
  EXPECT_TRUE(qobject_cast<IxaLoginScreen*>(gate.currentScreen()));
  EXPECT_EQ(gate.currentScreen()->objectName(), QStringLiteral("ixa_login_screen"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());

  authenticated = true;
  gate.state().rebuild();
  EXPECT_TRUE(qobject_cast<IxaMainScreen*>(gate.currentScreen()));
}

// A sheet over the main screen shows that session's data (its files, its history): it goes with it.
TEST_F(SplashGateTest, ASessionEndedClosesTheSheetsOpenOverItsScreen) {
  authenticated = true;
  QWidget window;
  IxaSplashGate* gate = gateIn(window, QSize(800, 600));
  QPointer<IxaOverlaySheet> sheet =
      new IxaOverlaySheet(&window, new QWidget, IxaOverlaySheet::Edge::bottom, [](QSize host) { return host / 2; });
  ASSERT_TRUE(qobject_cast<IxaMainScreen*>(gate->currentScreen()));

  authenticated = false;
  gate->state().rebuild();
  ASSERT_TRUE(qobject_cast<IxaLoginScreen*>(gate->currentScreen()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, kHangBoundMs));
}

// Without the splash the main screen is in the window's first frame, which the host draws off
// screen before it shows the window (as large as the desktop layout wants): once shown, every
// view of the screen still repaints.
TEST_F(SplashGateTest, AMainScreenInTheFirstFrameRepaintsOnceShown) {
  authenticated = true;
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(0, 0, 0, 0);
  window.resize(1280, 800);
  auto* gate = new IxaSplashGate(new IxaSplashGateState(false, kShortSplash, session()));
  column->addWidget(gate);
  QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
  window.render(&frame);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  auto* screen = qobject_cast<IxaMainScreen*>(gate->currentScreen());
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(screen->currentLayout(), nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return screen->currentLayout()->updatesEnabled(); }, kHangBoundMs));
}

TEST_F(SplashGateTest, DarkModeSwitchesTheFrameTheme) {
  IxaApp app;
  EXPECT_EQ(app.palette().color(QPalette::Window), IxaTheme::lightTheme().screenBackground);
  ProfileService::instance().setDarkMode(true);
  EXPECT_EQ(app.theme(), IxaTheme::darkTheme());
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return app.palette().color(QPalette::Window) == IxaTheme::darkTheme().screenBackground; }, kHangBoundMs));
  EXPECT_EQ(app.palette().color(QPalette::Text), Qt::white);
}

TEST_F(SplashGateTest, ASessionThatCannotBeKeptIsToldInPlainText) {
  auto store = std::make_shared<MemoryPreferencesStore>();
  PreferencesStore::setInstance(store);
  IxaApp app;
  store->failWrites = true;
  QCoro::waitFor(ProfileService::instance().setUserName(QStringLiteral("Ana")));
  QMessageBox* box = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (box = app.findChild<QMessageBox*>()) != nullptr; }, kHangBoundMs));
  EXPECT_EQ(box->windowTitle(), ProfileService::sessionNotKeptTitle());
  EXPECT_EQ(shownText(box->text()), ProfileService::sessionNotKeptTitle());
  EXPECT_EQ(shownText(box->informativeText()), ProfileService::sessionNotKeptMessage());
  EXPECT_TRUE(box->button(QMessageBox::Ok)->icon().isNull());
  EXPECT_TRUE(box->isVisible());
  box->accept();
}

// At start the session is stored before the window exists: the failure is told once it does.
TEST_F(SplashGateTest, ASessionNotStoredBeforeTheWindowIsToldWhenItShows) {
  auto store = std::make_shared<MemoryPreferencesStore>();
  PreferencesStore::setInstance(store);
  store->failWrites = true;
  QCoro::waitFor(ProfileService::instance().setUserName(QStringLiteral("Ana")));
  IxaApp app;
  QMessageBox* box = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (box = app.findChild<QMessageBox*>()) != nullptr; }, kHangBoundMs));
  EXPECT_EQ(shownText(box->informativeText()), ProfileService::sessionNotKeptMessage());
  box->accept();
}

TEST_F(SplashGateTest, AStoreThatStartedOverBeforeTheWindowIsToldInPlainText) {
  DamagedData::instance().resetForTests();
  const QString message = QStringLiteral("Copia en <b>/tmp/preferences.ini.damaged</b>");
  DamagedData::instance().report({QStringLiteral("/tmp/preferences.ini"), QStringLiteral("Preferencias restablecidas"), message});
  IxaApp app;
  QMessageBox* box = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (box = app.findChild<QMessageBox*>()) != nullptr; }, kHangBoundMs));
  EXPECT_EQ(box->windowTitle(), QStringLiteral("Preferencias restablecidas"));
  EXPECT_EQ(shownText(box->text()), QStringLiteral("Preferencias restablecidas"));
  EXPECT_EQ(shownText(box->informativeText()), message);
  box->accept();
  DamagedData::instance().resetForTests();
}

TEST_F(SplashGateTest, SplashLooksAsDesigned) {
  ASSERT_TRUE(IxaTheme::loadAssets());
  EXPECT_TRUE(QFontDatabase::families().contains(IxaTheme::fontFamily()));
  ASSERT_FALSE(QImage(QStringLiteral(":/images/korvalis_logo.png")).isNull());

  IxaSplashView splash;
  splash.resize(1280, 800);
  const QImage shot = splash.grab().toImage();
  // For a look by eye; never into the checkout.
  const QString dir = QDir::tempPath() + QStringLiteral("/ixa-shots");
  QDir().mkpath(dir);
  shot.save(dir + QStringLiteral("/splash.png"));

  EXPECT_EQ(shot.pixel(2, 2), IxaSplashView::backgroundColor().rgba());
  QStringList texts;
  for (const QLabel* label : splash.findChildren<QLabel*>()) texts << label->text();
  EXPECT_EQ(texts, (QStringList{QStringLiteral("Ixa IA"), QStringLiteral("IXA • Intelligent eXecutive Advisor"),
                                QStringLiteral("Con el respaldo de")}));

  // The maker's mark sits 32 px above the lower edge: near-white pixels in the band just above it,
  // none below.
  const auto brightInRows = [&](int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < shot.width(); ++x) count += qGray(shot.pixel(x, y)) > 200 ? 1 : 0;
    return count;
  };
  EXPECT_GT(brightInRows(800 - 32 - 40, 800 - 32), 100);
  EXPECT_EQ(brightInRows(800 - 31, 800), 0);
}

}  // namespace

// A session ends under the team workspace, a page of its own over the window, with its drawer open:
// the sign-in that takes the screen's place has the keyboard, so the user types their name at once.
TEST_F(SplashGateTest, ASessionEndedUnderAPageOverTheWindowLeavesTheKeysInTheSignIn) {
  authenticated = true;
  QWidget window;
  IxaSplashGate* gate = gateIn(window, QSize(1000, 700));
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kHangBoundMs));
  TeamWorkspaceOptions options;
  options.initialOverview = TeamWorkspaceRules::defaultOverview();
  QPointer<TeamWorkspaceScreen> workspace = TeamWorkspaceScreen::open(gate->currentScreen(), std::move(options));
  workspace->setDrawerOpen(true);
  QCoreApplication::processEvents();

  authenticated = false;
  gate->state().rebuild();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  auto* signIn = qobject_cast<IxaLoginScreen*>(gate->currentScreen());
  ASSERT_NE(signIn, nullptr);
  EXPECT_TRUE(!workspace || !workspace->isVisible());
  auto* user = signIn->findChild<QLineEdit*>(QStringLiteral("userField"));
  ASSERT_NE(user, nullptr);
  EXPECT_TRUE(user->isEnabled());
  EXPECT_EQ(QApplication::focusWidget(), user);
  delete workspace;
}
