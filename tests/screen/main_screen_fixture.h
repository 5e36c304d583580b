#pragma once
#include "screen_fixture.h"

#include "screens/ixa_main_screen.h"
#include "widgets/panel/dynamic_environment_cards.h"
#include "support/hang_bound.h"

#include <QDir>
#include <QImage>

// The whole main screen, shown offscreen at a given size, with lookups by object name and
// screenshots into IXA_SHOTS_DIR (or a temporary folder).
class MainScreenTest : public ScreenTest {
 protected:
  void showScreen(int width = 1280, int height = 800) {
    screen = std::make_unique<IxaMainScreen>();
    screen->resize(width, height);
    screen->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->state()->messages().isEmpty(); }, kHangBoundMs));
    timers->advance(450);
    services->finishSpeech();
  }

  template <typename T = QWidget>
  T* find(const char* name) const {
    T* found = screen->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  QRect geometryIn(const char* name) const {
    QWidget* widget = find(name);
    return QRect(widget->mapTo(screen.get(), QPoint(0, 0)), widget->size());
  }

  QImage saveShot(const char* file) {
    QDir().mkpath(shotsDir());
    const QImage shot = screen->grab().toImage();
    shot.save(shotsDir() + QLatin1Char('/') + QLatin1String(file));
    return shot;
  }
  // The colour of the screenshot at `at` in the named widget.
  QString colourIn(const QImage& shot, const char* name, QPoint at) const {
    return shot.pixelColor(find(name)->mapTo(screen.get(), at) * shot.devicePixelRatio()).name();
  }
  static QString shotsDir() {
    const QString dir = qEnvironmentVariable("IXA_SHOTS_DIR");
    return dir.isEmpty() ? QDir::tempPath() + QStringLiteral("/ixa_screen_shots") : dir;
  }

  void TearDown() override {
    screen.reset();
    ScreenTest::TearDown();
  }

  std::unique_ptr<IxaMainScreen> screen;
};

// The same, with the response panel's animations instant, so what a reply opens shows at once.
class InstantPanelScreenTest : public MainScreenTest {
 protected:
  void SetUp() override {
    MainScreenTest::SetUp();
    DynamicEnvironmentCards::setAnimationsInstant(true);
  }
  void TearDown() override {
    DynamicEnvironmentCards::setAnimationsInstant(false);
    MainScreenTest::TearDown();
  }
};
