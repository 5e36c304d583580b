#include "mascot/triangle_rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

namespace {

GouraudTri tri(QPointF a, QPointF b, QPointF c, quint32 colour = 0xFFFFFFFF) {
  return GouraudTri{float(a.x()), float(a.y()), float(b.x()), float(b.y()), float(c.x()), float(c.y()),
                    colour, colour, colour, 0};
}

struct CoverageCase {
  const char* name;
  std::vector<GouraudTri> triangles;
  // Pixels (x, y) with centres inside the covered square [x0, x1) x [y0, y1).
  QRect covered;
};

void PrintTo(const CoverageCase& c, std::ostream* out) { *out << c.name; }

class SharedEdgeTest : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(SharedEdgeTest, EveryPixelOfTheTilingIsFilledExactlyOnce) {
  std::map<std::pair<int, int>, int> visits;
  for (const GouraudTri& t : GetParam().triangles) {
    TriangleRasterizer::forEachPixel(t, QRect(-50, -50, 200, 200), [&](int x, int y, quint32) { ++visits[{x, y}]; });
  }
  const QRect covered = GetParam().covered;
  for (int y = covered.top(); y <= covered.bottom(); ++y) {
    for (int x = covered.left(); x <= covered.right(); ++x) EXPECT_EQ((visits[{x, y}]), 1) << x << "," << y;
  }
  for (const auto& [pixel, count] : visits) {
    EXPECT_TRUE(covered.contains(pixel.first, pixel.second)) << pixel.first << "," << pixel.second;
  }
}

// Edges through pixel centres are the ties the fill rule settles.
std::vector<GouraudTri> fanAround(QPointF centre, const QRectF& box) {
  const QPointF corners[] = {box.topLeft(),     QPointF(centre.x(), box.top()), box.topRight(),
                             QPointF(box.right(), centre.y()), box.bottomRight(), QPointF(centre.x(), box.bottom()),
                             box.bottomLeft(),  QPointF(box.left(), centre.y())};
  std::vector<GouraudTri> out;
  for (int i = 0; i < 8; ++i) out.push_back(tri(centre, corners[i], corners[(i + 1) % 8]));
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Tilings, SharedEdgeTest,
    ::testing::Values(
        CoverageCase{"squareSplitOnItsDiagonal",
                     {tri({2, 2}, {12, 2}, {12, 12}), tri({2, 2}, {12, 12}, {2, 12})},
                     QRect(QPoint(2, 2), QPoint(11, 11))},
        CoverageCase{"oppositeWindings",
                     {tri({2, 2}, {12, 12}, {12, 2}), tri({2, 2}, {2, 12}, {12, 12})},
                     QRect(QPoint(2, 2), QPoint(11, 11))},
        CoverageCase{"fanWithEdgesThroughPixelCentres", fanAround({7.5, 7.5}, QRectF(QPointF(0, 0), QPointF(15, 15))),
                     QRect(QPoint(0, 0), QPoint(14, 14))},
        CoverageCase{"fanOffTheGrid", fanAround({6.3, 8.7}, QRectF(QPointF(1, 1), QPointF(13, 14))),
                     QRect(QPoint(1, 1), QPoint(12, 13))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TriangleRasterizerTest, InterpolatesCornerColoursAtTheCentroid) {
  GouraudTri t = tri({0.5, 0.5}, {30.5, 0.5}, {0.5, 30.5});
  t.c0 = 0xFFFF0000;
  t.c1 = 0xFF00FF00;
  t.c2 = 0xFF0000FF;
  std::map<std::pair<int, int>, quint32> pixels;
  TriangleRasterizer::forEachPixel(t, QRect(0, 0, 40, 40), [&](int x, int y, quint32 c) { pixels[{x, y}] = c; });
  const quint32 centroid = pixels.at({10, 10});  // centre (10.5, 10.5)
  EXPECT_NEAR(int(qRed(centroid)), 85, 1);
  EXPECT_NEAR(int(qGreen(centroid)), 85, 1);
  EXPECT_NEAR(int(qBlue(centroid)), 85, 1);
  EXPECT_EQ(qAlpha(centroid), 255);
  EXPECT_EQ(pixels.at({0, 0}), 0xFFFF0000u);
}

TEST(TriangleRasterizerTest, LaterTrianglesCoverEarlierOnesAsInPaintersOrder) {
  const std::vector<GouraudTri> triangles{
      tri({0, 0}, {40, 0}, {0, 40}, 0xFF110000),     // back
      tri({10, 10}, {30, 10}, {10, 30}, 0xFF002200), // hidden under the front one
      tri({5, 5}, {38, 5}, {5, 38}, 0xFF000033),     // front
      tri({20, 20}, {60, 20}, {20, 60}, 0xFF444444), // over everything it reaches
  };
  QPoint origin;
  const QImage image = TriangleRasterizer::rasterize(triangles, QTransform(), origin);
  auto at = [&](int x, int y) { return image.pixel(x - origin.x(), y - origin.y()); };
  EXPECT_EQ(origin, QPoint(0, 0));
  EXPECT_EQ(at(1, 1), 0xFF110000u);
  EXPECT_EQ(at(12, 12), 0xFF000033u);
  EXPECT_EQ(at(21, 21), 0xFF444444u);
  EXPECT_EQ(at(50, 5), 0u);  // outside every triangle
}

TEST(TriangleRasterizerTest, SortIsBackToFrontAndKeepsTheOrderOfEqualDepths) {
  std::vector<GouraudTri> triangles;
  const float depths[] = {0.5f, -1.0f, 0.5f, 2.0f, -1.0f, 0.0f, -0.0f};
  for (int i = 0; i < 7; ++i) {
    GouraudTri t = tri({0, 0}, {1, 0}, {0, 1}, quint32(i));
    t.depth = depths[i];
    triangles.push_back(t);
  }
  TriangleRasterizer::sortByDepth(triangles);
  std::vector<quint32> order;
  for (const GouraudTri& t : triangles) order.push_back(t.c0);
  // -0 sorts before +0 by its bits; both are "equal" for the frame, which only needs a fixed order.
  EXPECT_EQ(order, (std::vector<quint32>{1, 4, 6, 5, 0, 2, 3}));
}

TEST(TriangleRasterizerTest, SortEqualsAStableSortForListsOfEverySize) {
  // Depths over the whole float range, many repeated, so every digit of the key and the ties count;
  // a longer list after a shorter one and back, as frames of different meshes come.
  std::mt19937 random(41);
  for (const std::size_t size : {std::size_t(3000), std::size_t(12000), std::size_t(500), std::size_t(0)}) {
    std::vector<GouraudTri> triangles;
    for (std::size_t i = 0; i < size; ++i) {
      GouraudTri t = tri({0, 0}, {1, 0}, {0, 1}, quint32(i));
      const int pick = int(random() % 4);
      t.depth = pick == 0   ? float(int(random() % 9) - 4) * 0.25f
                : pick == 1 ? std::ldexp(float(random() % 1000) - 500, int(random() % 60) - 30)
                            : float(std::uniform_real_distribution<double>(-2, 2)(random));
      triangles.push_back(t);
    }
    std::vector<GouraudTri> expected = triangles;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const GouraudTri& a, const GouraudTri& b) { return a.depth < b.depth; });
    TriangleRasterizer::sortByDepth(triangles);
    ASSERT_EQ(triangles.size(), expected.size());
    for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(triangles[i].c0, expected[i].c0) << "size " << size << " at " << i;
  }
}

}  // namespace
