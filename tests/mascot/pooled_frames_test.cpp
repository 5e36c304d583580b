#include "widgets/common/pooled_frames.h"

#include <QTest>
#include <atomic>
#include <gtest/gtest.h>

namespace {

TEST(PooledFramesTest, AFinishedFrameIsShownOnTheNextTickOnly) {
  QObject owner;
  int shown = 0;
  PooledFrames frames(&owner, [&] { ++shown; });
  std::atomic<int> drawn = 0;
  frames.request([&]() -> PooledFrames::Draw {
    return [&](QImage& target) {
      target = QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
      target.fill(Qt::red);
      ++drawn;
    };
  });
  // The finish notice reaches the owner's thread, which takes the frame; it waits for the tick.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !frames.frame().isNull(); }, 3000));
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(frames.frame().pixelColor(0, 0), QColor(Qt::red));
  frames.showFinished();
  EXPECT_EQ(shown, 1);
  frames.showFinished();
  EXPECT_EQ(shown, 1);
}

}  // namespace
