// A tap area that holds the keys shows it with a ring, in either theme, so a Tab that lands on a
// tile of a list is seen.
#include "services/session/profile_service.h"
#include "widgets/export/tap_area.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

int pixelsThatDiffer(const QImage& a, const QImage& b) {
  int differ = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) differ += a.pixel(x, y) != b.pixel(x, y);
  return differ;
}

}  // namespace

TEST(TapAreaTest, TheKeysOnATileShowAsARingAroundIt) {
  const bool darkBefore = ProfileService::instance().isDarkMode();
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    ProfileService::instance().setDarkMode(dark);
    QWidget window;
    auto* tile = new TapArea([] {}, &window);
    tile->setObjectName(QStringLiteral("tile"));
    tile->setStyleSheet(QStringLiteral("#tile { background: %1; border: 1px solid %1; border-radius: 12px; }")
                            .arg(dark ? QStringLiteral("#202225") : QStringLiteral("#F4F5F7")));
    tile->setGeometry(10, 10, 240, 58);
    window.resize(260, 78);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The window gave it the keys as it opened.
    tile->clearFocus();
    const QImage before = tile->grab().toImage();
    tile->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tile->hasFocus());
    const QImage focused = tile->grab().toImage();
    // Along the whole edge, not a dot.
    EXPECT_GT(pixelsThatDiffer(before, focused), 2 * (240 + 58));
    tile->clearFocus();
    EXPECT_EQ(pixelsThatDiffer(before, tile->grab().toImage()), 0);
  }
  ProfileService::instance().setDarkMode(darkBefore);
}
