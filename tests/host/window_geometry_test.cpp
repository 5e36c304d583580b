/*
 * Checks the arithmetic that places the floating and the restored window, and the colour key that
 * decides which overlay pixels count as visible. The geometry cases are tables of plain
 * rectangles, so no real monitor is needed. The colour key tests paint small images pixel by pixel
 * and compare the resulting region or the changed pixels.
 */
#include "host/colour_key.h"
#include "host/window_geometry.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Regions built from other rectangles may cover the same pixels.
bool sameArea(const QRegion& a, const QRegion& b) { return a.xored(b).isEmpty(); }

// The size is in logical pixels, while the work area and the expected frame are already scaled;
// scale converts the first into the second.
struct FloatingCase {
  const char* name;
  QRect work;
  double scale;
  QSize size;
  QRect expected;
};
void PrintTo(const FloatingCase& c, std::ostream* os) { *os << c.name; }

class FloatingFrame : public ::testing::TestWithParam<FloatingCase> {};

TEST_P(FloatingFrame, SitsTwentyLogicalPixelsFromTheWorkAreasCorner) {
  const FloatingCase& c = GetParam();
  EXPECT_EQ(WindowGeometry::floatingFrame(c.work, c.scale, c.size.width(), c.size.height()), c.expected);
}

// The frame is measured back from the right and bottom edges. At scale 1.5 the margin is 30 and
// the size 450x510, so x = 2880 - 30 - 450 = 2400 and y = 1560 - 30 - 510 = 1020. In the last case
// 361 × 1.75 = 631.75 becomes 631.
INSTANTIATE_TEST_SUITE_P(
    Monitors, FloatingFrame,
    ::testing::Values(FloatingCase{"At96Dpi", QRect(0, 0, 1920, 1040), 1.0, {300, 340}, QRect(1600, 680, 300, 340)},
                      FloatingCase{"At144Dpi", QRect(0, 0, 2880, 1560), 1.5, {300, 340}, QRect(2400, 1020, 450, 510)},
                      // 20 × 1.25 = 25, 300 × 1.25 = 375, 340 × 1.25 = 425.
                      FloatingCase{"At120DpiOnASecondMonitorWithATaskbarLeft", QRect(1920 + 48, 0, 2400 - 48, 1400), 1.25,
                                   {300, 340}, QRect(1920 + 2400 - 25 - 375, 1400 - 25 - 425, 375, 425)},
                      // 360 × 1.75 = 630, 540 × 1.75 = 945, 20 × 1.75 = 35: products truncate.
                      FloatingCase{"TruncatesTowardZero", QRect(0, 0, 3000, 2000), 1.75, {361, 541},
                                   QRect(3000 - 35 - 631, 2000 - 35 - 946, 631, 946)}),
    [](const auto& info) { return std::string(info.param.name); });

struct RestoreCase {
  const char* name;
  QRect saved;
  QRect work;
  double scale;
  QRect expected;
};
void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

class RestoredFrame : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(RestoredFrame, KeepsTheSavedFrameUnlessItIsTooSmall) {
  const RestoreCase& c = GetParam();
  EXPECT_EQ(WindowGeometry::restoredNormalFrame(c.saved, c.work, c.scale), c.expected);
}

// One short side is enough to discard the saved frame: 700 wide fails although 900 high is plenty,
// while 800x550 is just kept. The replacement is 1280x800 times the scale, centred in the work
// area: at 1.5 it is 1920x1200, so x = (2880 - 1920) / 2 = 480 and y = 40 + (1520 - 1200) / 2 =
// 200.
INSTANTIATE_TEST_SUITE_P(
    Frames, RestoredFrame,
    ::testing::Values(RestoreCase{"SavedFrameKept", QRect(100, 80, 1280, 800), QRect(0, 0, 1920, 1040), 1.0, QRect(100, 80, 1280, 800)},
                      RestoreCase{"SmallestFrameKept", QRect(5, 6, 800, 550), QRect(0, 0, 1920, 1040), 1.0, QRect(5, 6, 800, 550)},
                      RestoreCase{"NarrowFrameCentred", QRect(40, 40, 700, 900), QRect(0, 0, 1920, 1040), 1.0,
                                  QRect(320, 120, 1280, 800)},
                      RestoreCase{"LowFrameCentredAtScale", QRect(0, 0, 1600, 549), QRect(0, 40, 2880, 1520), 1.5,
                                  QRect(480, 40 + 160, 1920, 1200)},
                      // Larger than the work area: centring goes negative, as the division truncates.
                      RestoreCase{"FallbackLargerThanWork", QRect(0, 0, 10, 10), QRect(0, 0, 1000, 700), 1.0,
                                  QRect(-140, -50, 1280, 800)}),
    [](const auto& info) { return std::string(info.param.name); });

// The region holds the pixels that differ from the key; those filled with the key are left out.
TEST(ColourKey, OnlyPixelsOfExactlyTheKeyColourShow) {
  QImage image(6, 3, QImage::Format_ARGB32);
  image.fill(ColourKey::kOverlayKey);
  image.setPixel(1, 0, qRgb(1, 3, 3));  // one step off the key stays
  image.setPixel(2, 1, qRgb(255, 255, 255));
  image.setPixel(3, 1, qRgb(0, 0, 0));
  // Last column and last row, so a scan that stops one short would miss it.
  image.setPixel(5, 2, qRgb(2, 3, 2));
  QRegion expected;
  expected += QRect(1, 0, 1, 1);
  expected += QRect(2, 1, 2, 1);
  expected += QRect(5, 2, 1, 1);
  EXPECT_TRUE(sameArea(ColourKey::visibleRegion(image, image.rect()), expected));
}

TEST(ColourKey, OnlyTheGivenAreaIsRead) {
  // RGB888 packs a pixel into three bytes, so reading every image as 32-bit values would fail
  // here.
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888}) {
    QImage image(8, 8, format);
    image.fill(QColor::fromRgb(200, 10, 10));
    image.setPixelColor(3, 3, QColor::fromRgb(ColourKey::kOverlayKey));
    // A 3x3 block with its centre, the one key pixel, taken out.
    QRegion expected(2, 2, 3, 3);
    expected -= QRect(3, 3, 1, 1);
    EXPECT_TRUE(sameArea(ColourKey::visibleRegion(image, QRect(2, 2, 3, 3)), expected)) << format;
    EXPECT_TRUE(sameArea(ColourKey::visibleRegion(image, QRect(6, 6, 5, 5)), QRegion(6, 6, 2, 2))) << "clipped to the image";
  }
}

TEST(ColourKey, CuttingAwayMakesOnlyTheKeyColourOfTheAreaTransparent) {
  QImage image(4, 1, QImage::Format_ARGB32_Premultiplied);
  image.setPixel(0, 0, ColourKey::kOverlayKey);
  image.setPixel(1, 0, qRgb(1, 3, 3));
  // This format stores colours multiplied by their alpha, and pixel() returns the stored value, so
  // the input and the expectation are both premultiplied.
  image.setPixel(2, 0, qPremultiply(qRgba(10, 20, 30, 200)));
  image.setPixel(3, 0, ColourKey::kOverlayKey);
  // The area ends before x = 3, where a second key pixel must survive.
  ColourKey::cutAway(image, QRect(0, 0, 3, 1));
  EXPECT_EQ(image.pixel(0, 0), 0u);
  EXPECT_EQ(image.pixel(1, 0), qRgb(1, 3, 3));
  EXPECT_EQ(image.pixel(2, 0), qPremultiply(qRgba(10, 20, 30, 200)));
  EXPECT_EQ(image.pixel(3, 0), ColourKey::kOverlayKey) << "outside the area";
}

}  // namespace
