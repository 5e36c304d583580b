#include "mascot/mesh_shading.h"

#include <gtest/gtest.h>

namespace {

struct PackCase {
  double r, g, b;
  quint32 argb;
};

class PackArgbTest : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackArgbTest, ClampsScalesAndRoundsHalvesAwayFromZero) {
  const PackCase& c = GetParam();
  EXPECT_EQ(MeshShading::packArgb(c.r, c.g, c.b), c.argb);
}

INSTANTIATE_TEST_SUITE_P(Channels, PackArgbTest,
                         ::testing::Values(PackCase{0, 0, 0, 0xFF000000u}, PackCase{1, 1, 1, 0xFFFFFFFFu},
                                           PackCase{-0.3, 1.7, 0.5, 0xFF00FF80u},
                                           PackCase{1.5 / 255, 126.49 / 255, 254.5 / 255, 0xFF027EFFu}));

}  // namespace
