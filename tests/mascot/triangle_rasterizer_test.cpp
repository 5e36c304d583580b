#include "mascot/triangle_rasterizer.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>

namespace {

GouraudTri tri(QPointF a, QPointF b, QPointF c, quint32 colour = 0xFFFFFFFF) {
  return GouraudTri{float(a.x()), float(a.y()), float(b.x()), float(b.y()), float(c.x()), float(c.y()),
                    colour, colour, colour};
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

// The rasterizer's definition, pixel by pixel: corners rounded to 1/256 pixel, a pixel filled when
// its centre passes all three edge functions (a top or left edge keeps the centres on it), its
// colour from the colour planes anchored at the corner pixel of the triangle's box within `clip`.
void referenceTriangle(const GouraudTri& t, const QRect& clip, const std::function<void(int, int, quint32)>& fill) {
  auto fixed = [](float v) { return std::int64_t(std::floor(double(v) * 256 + 0.5)); };
  std::int64_t x[3] = {fixed(t.x0), fixed(t.x1), fixed(t.x2)}, y[3] = {fixed(t.y0), fixed(t.y1), fixed(t.y2)};
  quint32 c[3] = {t.c0, t.c1, t.c2};
  std::int64_t area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
  if (area == 0) return;
  if (area < 0) {
    std::swap(x[1], x[2]), std::swap(y[1], y[2]), std::swap(c[1], c[2]);
    area = -area;
  }
  const int px0 = std::max(int(std::ceil((*std::min_element(x, x + 3) - 128) / 256.0)), clip.left());
  const int px1 = std::min(int(std::floor((*std::max_element(x, x + 3) - 128) / 256.0)), clip.right());
  const int py0 = std::max(int(std::ceil((*std::min_element(y, y + 3) - 128) / 256.0)), clip.top());
  const int py1 = std::min(int(std::floor((*std::max_element(y, y + 3) - 128) / 256.0)), clip.bottom());
  // Edge k runs between the other two corners; positive inside.
  auto edge = [&](int k, std::int64_t cx, std::int64_t cy) {
    const int a = (k + 1) % 3, b = (k + 2) % 3;
    const std::int64_t dx = x[b] - x[a], dy = y[b] - y[a];
    const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
    return dx * (cy - y[a]) - dy * (cx - x[a]) - (topLeft ? 0 : 1);
  };
  const std::int64_t anchorX = std::int64_t(px0) * 256 + 128, anchorY = std::int64_t(py0) * 256 + 128;
  std::int32_t at[3], stepX[3], stepY[3];
  for (int k = 0; k < 3; ++k) {
    const int shift = 16 - 8 * k;
    const double c0 = (c[0] >> shift) & 0xFF, d1 = double((c[1] >> shift) & 0xFF) - c0,
                 d2 = double((c[2] >> shift) & 0xFF) - c0, inv = 1.0 / double(area);
    const double e1 = double(edge(1, anchorX, anchorY)), e2 = double(edge(2, anchorX, anchorY));
    at[k] = std::int32_t(std::clamp(c0 + 0.5 + (e1 * d1 + e2 * d2) * inv, -32000.0, 32000.0) * 65536);
    stepX[k] = std::int32_t((double(-(y[0] - y[2]) * 256) * d1 + double(-(y[1] - y[0]) * 256) * d2) * inv * 65536);
    stepY[k] = std::int32_t((double((x[0] - x[2]) * 256) * d1 + double((x[1] - x[0]) * 256) * d2) * inv * 65536);
  }
  for (int py = py0; py <= py1; ++py) {
    for (int px = px0; px <= px1; ++px) {
      const std::int64_t cx = std::int64_t(px) * 256 + 128, cy = std::int64_t(py) * 256 + 128;
      if (edge(0, cx, cy) < 0 || edge(1, cx, cy) < 0 || edge(2, cx, cy) < 0) continue;
      quint32 argb = 0xFF000000u;
      for (int k = 0; k < 3; ++k) {
        const auto v = std::int32_t(quint32(at[k]) + quint32(py - py0) * quint32(stepY[k]) +
                                    quint32(px - px0) * quint32(stepX[k]));
        argb |= quint32(std::clamp(v >> 16, 0, 255)) << (16 - 8 * k);
      }
      fill(px, py, argb);
    }
  }
}

// Random triangles from slivers to large ones, some corners on pixel centres and half pixels so
// that edges are level, upright or pass through centres.
std::vector<GouraudTri> randomTriangles(QRandomGenerator& random, int count, double extent) {
  std::vector<GouraudTri> out;
  for (int i = 0; i < count; ++i) {
    const double size = extent * std::pow(random.generateDouble(), 3);
    const QPointF at(random.bounded(extent), random.bounded(extent));
    auto corner = [&] {
      QPointF p = at + QPointF(random.bounded(size + 0.01), random.bounded(size + 0.01));
      if (random.bounded(3) == 0) p = QPointF(std::round(p.x() * 2) / 2, std::round(p.y() * 2) / 2);
      return p;
    };
    GouraudTri t = tri(corner(), corner(), corner());
    t.c0 = 0xFF000000u | random.generate();
    t.c1 = 0xFF000000u | random.generate();
    t.c2 = 0xFF000000u | random.generate();
    out.push_back(t);
  }
  return out;
}

TEST(TriangleRasterizerTest, FillsWhatThePixelByPixelDefinitionFills) {
  QRandomGenerator random(41);
  // Sparse and crowded: front triangles hide most of those behind them in the crowded rounds.
  for (int round = 0; round < 40; ++round) {
    std::vector<GouraudTri> triangles = randomTriangles(random, 300, round % 2 ? 120 : 24);
    // A corner at the origin pins the image there.
    triangles.front().x0 = triangles.front().y0 = 0;
    QPoint origin;
    const QImage image = TriangleRasterizer::rasterize(triangles, QTransform(), origin);
    ASSERT_EQ(origin, QPoint(0, 0));
    QImage expected(image.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    for (const GouraudTri& t : triangles) {
      referenceTriangle(t, expected.rect(), [&](int x, int y, quint32 argb) { expected.setPixel(x, y, argb); });
    }
    ASSERT_EQ(image, expected) << "round " << round;
  }
}

TEST(TriangleRasterizerTest, VisitsWhatThePixelByPixelDefinitionFillsWithinTheClip) {
  QRandomGenerator random(7);
  // The clip cuts triangles, which moves the colour planes' anchor.
  const QRect clip(10, 20, 60, 50);
  for (const GouraudTri& t : randomTriangles(random, 2000, 90)) {
    std::map<std::pair<int, int>, quint32> visited, expected;
    TriangleRasterizer::forEachPixel(t, clip, [&](int x, int y, quint32 argb) { visited[{x, y}] = argb; });
    referenceTriangle(t, clip, [&](int x, int y, quint32 argb) { expected[{x, y}] = argb; });
    ASSERT_EQ(visited, expected);
  }
}

// Corners on a rounding tie of the sub-pixel grid and beside it, tiny, large and negative, round
// as the definition rounds them: a left edge that lands on the pixel centres and the colours
// anchored at the corners tell.
TEST(TriangleRasterizerTest, CornersRoundAsTheDefinitionRoundsThem) {
  const float tie = 0.5f / 256;
  const struct {
    const char* name;
    float at;
  } cases[] = {
      {"on a tie", 2.5f - tie},
      {"below a tie", std::nextafter(2.5f - tie, 0.0f)},
      {"above a tie", std::nextafter(2.5f - tie, 5.0f)},
      {"on a tie below one", 0.5f - tie},
      {"the least that rounds in float", 0x1p-9f},
      {"zero", 0.0f},
      {"negative", -3.5f - tie},
      {"below 2^15", 32766.5f - tie},
      {"beyond 2^15", 32768.5f + 2 * tie},
  };
  for (const auto& c : cases) {
    GouraudTri t = tri({c.at, c.at}, {c.at, c.at + 7}, {c.at + 6, c.at + 3});
    t.c0 = 0xFFFF0000, t.c1 = 0xFF00FF00, t.c2 = 0xFF0000FF;
    const QRect clip(int(std::floor(c.at)) - 2, int(std::floor(c.at)) - 2, 14, 14);
    std::map<std::pair<int, int>, quint32> visited, expected;
    TriangleRasterizer::forEachPixel(t, clip, [&](int x, int y, quint32 argb) { visited[{x, y}] = argb; });
    referenceTriangle(t, clip, [&](int x, int y, quint32 argb) { expected[{x, y}] = argb; });
    EXPECT_FALSE(expected.empty()) << c.name;
    EXPECT_EQ(visited, expected) << c.name;
  }
}

// The AVX2 loops draw what the SSE2 ones draw: spans and small triangles of every width, at every
// column of the filled bits' words, crowded and sparse.
TEST(TriangleRasterizerTest, WideVectorsDrawWhatNarrowOnesDraw) {
  if (TriangleRasterizer::widestVectors() != TriangleRasterizer::Vectors::avx2) GTEST_SKIP() << "no AVX2";
  QRandomGenerator random(17);
  const QTransform scaled = QTransform::fromTranslate(3.25, -1.5).scale(1.5, 1.25);
  for (int round = 0; round < 20; ++round) {
    const std::vector<GouraudTri> triangles = randomTriangles(random, 400, round % 2 ? 200 : 40);
    QPoint narrowOrigin, wideOrigin;
    const QTransform toDevice = round % 4 < 2 ? QTransform() : scaled;
    const QImage narrow =
        TriangleRasterizer::rasterize(triangles, toDevice, narrowOrigin, TriangleRasterizer::Vectors::sse2);
    const QImage wide =
        TriangleRasterizer::rasterize(triangles, toDevice, wideOrigin, TriangleRasterizer::Vectors::avx2);
    ASSERT_EQ(wideOrigin, narrowOrigin);
    ASSERT_EQ(wide, narrow) << "round " << round;
  }
}

// A batch reuses the last batches' buffers and clears only what they left: each batch of a run
// draws as if alone, whether the next is narrower, wider, shorter, taller or moved by a pixel.
TEST(TriangleRasterizerTest, BatchAfterOthersDrawsAsIfAlone) {
  QRandomGenerator random(3);
  auto moved = [](std::vector<GouraudTri> triangles, double dx, double dy) {
    for (GouraudTri& t : triangles) {
      t.x0 += float(dx), t.x1 += float(dx), t.x2 += float(dx), t.y0 += float(dy), t.y1 += float(dy), t.y2 += float(dy);
    }
    return triangles;
  };
  const std::vector<GouraudTri> large = randomTriangles(random, 400, 150);
  const std::vector<GouraudTri> small = moved(randomTriangles(random, 200, 60), 20, 30);
  const std::vector<GouraudTri> wide = moved(randomTriangles(random, 300, 230), 2, 5);
  const std::vector<GouraudTri> otherLarge = randomTriangles(random, 400, 150);
  struct Run {
    const char* name;
    std::vector<std::vector<GouraudTri>> batches;
  };
  const Run runs[] = {
      {"a smaller after a larger, then a larger again", {large, small, otherLarge}},
      {"a larger after a smaller", {small, large}},
      {"rows wider than the buffers hold", {small, wide, large}},
      {"moved by a pixel, then by less", {large, moved(large, 1, -1), moved(large, 1.4, -0.7)}},
  };
  auto drawn = [](const std::vector<GouraudTri>& triangles) {
    QImage image(240, 240, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    TriangleRasterizer::drawBatch(painter, triangles);
    return image;
  };
  for (const Run& run : runs) {
    for (std::size_t i = 0; i < run.batches.size(); ++i) {
      const QImage reused = drawn(run.batches[i]);
      QImage alone(240, 240, QImage::Format_ARGB32_Premultiplied);
      alone.fill(Qt::transparent);
      QPoint origin;
      const QImage batch = TriangleRasterizer::rasterize(run.batches[i], QTransform(), origin);
      QPainter(&alone).drawImage(origin, batch);
      ASSERT_EQ(reused, alone) << run.name << ", batch " << i;
    }
  }
}

// Corners are mapped by the painter's transform before anything else, whether it only scales or
// also shears; a triangle with a corner that is not finite is left out, with or without others
// like it in the batch, and whichever corner it is.
TEST(TriangleRasterizerTest, MappedBatchDrawsWhatItsMappedTrianglesDraw) {
  QRandomGenerator random(11);
  const QTransform scaled = QTransform::fromTranslate(-7.25, 13.5).scale(1.75, 1.5);
  const QTransform sheared = QTransform(scaled).shear(0.25, -0.125);
  enum Unfinished { none, several, lastCornerNaN };
  for (const auto& [toDevice, unfinishedCorners] :
       {std::pair{scaled, none}, std::pair{scaled, several}, std::pair{scaled, lastCornerNaN},
        std::pair{sheared, none}, std::pair{sheared, several}, std::pair{sheared, lastCornerNaN}}) {
    auto map = [&](float& x, float& y) {
      const double mx = toDevice.m11() * x + toDevice.m21() * y + toDevice.dx();
      const double my = toDevice.m12() * x + toDevice.m22() * y + toDevice.dy();
      x = float(mx), y = float(my);
    };
    std::vector<GouraudTri> triangles = randomTriangles(random, 300, 60), mapped;
    for (const GouraudTri& t : triangles) {
      GouraudTri d = t;
      map(d.x0, d.y0), map(d.x1, d.y1), map(d.x2, d.y2);
      mapped.push_back(d);
    }
    if (unfinishedCorners == several) {
      const float unfinished[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::quiet_NaN()};
      for (int k = 0; k < 3; ++k) {
        GouraudTri t = triangles[std::size_t(40 * k)];
        (k == 1 ? t.y1 : t.x2) = unfinished[k];
        triangles.insert(triangles.begin() + 50 * k, t);
      }
    } else if (unfinishedCorners == lastCornerNaN) {
      GouraudTri t = triangles[60];
      t.y2 = std::numeric_limits<float>::quiet_NaN();
      triangles.insert(triangles.begin() + 30, t);
    }
    QPoint origin, expectedOrigin;
    const QImage image = TriangleRasterizer::rasterize(triangles, toDevice, origin);
    const QImage expected = TriangleRasterizer::rasterize(mapped, QTransform(), expectedOrigin);
    EXPECT_EQ(origin, expectedOrigin);
    EXPECT_EQ(image, expected) << "unfinished corners " << unfinishedCorners << " m21 " << toDevice.m21();
  }
}

// Quads of a grid's kind, their corners a, b, c, d around: most nearly parallelograms, some
// folded over their diagonal or turned the other way round, slivers among them.
std::vector<GouraudQuad> randomQuads(QRandomGenerator& random, int count, double extent) {
  std::vector<GouraudQuad> out;
  for (const GouraudTri& t : randomTriangles(random, count, extent)) {
    const double jitter = random.bounded(3) == 0 ? 4.0 : 0.3;
    const float dx = float(t.x0 + t.x2 - t.x1 + random.bounded(jitter)), dy = float(t.y0 + t.y2 - t.y1 + random.bounded(jitter));
    out.push_back({t.x0, t.y0, t.x1, t.y1, t.x2, t.y2, dx, dy, t.c0, t.c1, t.c2, 0xFF000000u | random.generate(),
                   random.bounded(2) == 0});
  }
  return out;
}

// Quads already in device pixels, with their box, drawn in an order, draw what drawBatch draws of
// their triangles in that order (of each quad the one behind first) before the painter's transform,
// over what the image held (written straight into it); a corner out of range sends them down the
// path that tests each.
TEST(TriangleRasterizerTest, DeviceBatchDrawsWhatTheBatchDrawsOfItsTrianglesBeforeMapping) {
  QRandomGenerator random(5);
  const DeviceScale device{1.5, 1.25, 3.0, -2.0};
  for (bool outOfRange : {false, true}) {
    std::vector<GouraudQuad> onDevice = randomQuads(random, 300, 60);
    if (outOfRange) onDevice[17].x3 = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::uint32_t> order(onDevice.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    std::vector<GouraudTri> triangles;
    TriangleRasterizer::trianglesInOrder(onDevice, order, triangles);
    ASSERT_EQ(triangles.size(), 2 * onDevice.size());
    CornerBox box;
    for (GouraudQuad& q : onDevice) {
      for (auto [x, y] : {std::pair{&q.x0, &q.y0}, std::pair{&q.x1, &q.y1}, std::pair{&q.x2, &q.y2},
                          std::pair{&q.x3, &q.y3}}) {
        *x = float(double(*x) * device.scaleX + device.shiftX), *y = float(double(*y) * device.scaleY + device.shiftY);
        box.withinRange = box.withinRange && std::abs(*x) < 1e30f && std::abs(*y) < 1e30f;
        box.minX = std::min(box.minX, *x), box.maxX = std::max(box.maxX, *x);
        box.minY = std::min(box.minY, *y), box.maxY = std::max(box.maxY, *y);
      }
    }
    ASSERT_EQ(box.withinRange, !outOfRange);
    auto drawn = [&](auto draw) {
      QImage image(500, 400, QImage::Format_ARGB32_Premultiplied);
      image.fill(QColor::fromRgba(0x80203040));
      QPainter painter(&image);
      painter.translate(device.shiftX, device.shiftY);
      painter.scale(device.scaleX, device.scaleY);
      draw(painter);
      return image;
    };
    const QImage batch = drawn([&](QPainter& painter) { TriangleRasterizer::drawBatch(painter, triangles); });
    const QImage deviceBatch =
        drawn([&](QPainter& painter) { TriangleRasterizer::drawDeviceBatch(painter, onDevice, order, box); });
    EXPECT_EQ(deviceBatch, batch) << (outOfRange ? "a corner out of range" : "all within range");
  }
}

struct GridCase {
  const char* name;
  // Corner colours nearly one plane over the grid (a level off at most), else at random.
  bool nearlyPlanar;
  // Mirrored left to right, so that the quads turn the other way round.
  bool mirrored;
};

void PrintTo(const GridCase& c, std::ostream* out) { *out << c.name; }

class QuadGridTest : public ::testing::TestWithParam<GridCase> {};

// A grid of quads, its inner corners moved off the grid, shares every edge between two
// triangles: drawn as quads in any order, each pixel within it is filled once, by the triangle
// whose centre test takes it, in that triangle's colours; where a quad's corner colours lie
// nearly on a plane, in colours at most three levels from them.
TEST_P(QuadGridTest, FillsEachPixelOnceInItsTrianglesColours) {
  const GridCase& param = GetParam();
  QRandomGenerator random(23);
  constexpr int kRows = 5, kCols = 6;
  QPointF corner[kRows + 1][kCols + 1];
  quint32 colour[kRows + 1][kCols + 1];
  for (int r = 0; r <= kRows; ++r) {
    for (int c = 0; c <= kCols; ++c) {
      const bool inner = r > 0 && r < kRows && c > 0 && c < kCols;
      const QPointF at = QPointF(2 + 10 * c, 3 + 10 * r) +
                         (inner ? QPointF(random.bounded(6.0) - 3, random.bounded(6.0) - 3) : QPointF());
      corner[r][c] = param.mirrored ? QPointF(64 - at.x(), at.y()) : at;
      if (param.nearlyPlanar) {
        auto channel = [&](double base, double perX, double perY) {
          return quint32(std::lround(base + perX * at.x() + perY * at.y() + random.bounded(2.0) - 1));
        };
        colour[r][c] = 0xFF000000u | channel(30, 2.5, 0.5) << 16 | channel(200, -1.5, 1) << 8 | channel(90, 0.25, 2);
      } else {
        colour[r][c] = 0xFF000000u | random.generate();
      }
    }
  }
  std::vector<GouraudQuad> quads;
  CornerBox box;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const QPointF a = corner[r][c], b = corner[r][c + 1], d = corner[r + 1][c], e = corner[r + 1][c + 1];
      quads.push_back({float(a.x()), float(a.y()), float(b.x()), float(b.y()), float(e.x()), float(e.y()),
                       float(d.x()), float(d.y()), colour[r][c], colour[r][c + 1], colour[r + 1][c + 1],
                       colour[r + 1][c], random.bounded(2) == 0});
      for (const QPointF& p : {a, b, d, e}) {
        box.minX = std::min(box.minX, float(p.x())), box.maxX = std::max(box.maxX, float(p.x()));
        box.minY = std::min(box.minY, float(p.y())), box.maxY = std::max(box.maxY, float(p.y()));
      }
    }
  }
  std::vector<std::uint32_t> order(quads.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(5));
  QImage image(70, 60, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    TriangleRasterizer::drawDeviceBatch(painter, quads, order, box);
  }
  QImage expected(image.size(), QImage::Format_ARGB32_Premultiplied);
  expected.fill(Qt::transparent);
  std::map<std::pair<int, int>, int> fills;
  for (const GouraudQuad& q : quads) {
    for (const GouraudTri& t : {q.first(), q.second()}) {
      referenceTriangle(t, expected.rect(), [&](int x, int y, quint32 argb) {
        expected.setPixel(x, y, argb);
        ++fills[{x, y}];
      });
    }
  }
  // The outline is the grid's own: from the centre of pixel (2, 3) to that of (61, 52), mirrored.
  for (int y = 3; y <= 52; ++y) {
    for (int x = 2; x <= 61; ++x) ASSERT_EQ((fills[{param.mirrored ? 63 - x : x, y}]), 1) << x << "," << y;
  }
  if (!param.nearlyPlanar) {
    EXPECT_EQ(image, expected);
    return;
  }
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb got = image.pixel(x, y), want = expected.pixel(x, y);
      ASSERT_EQ(qAlpha(got), qAlpha(want)) << x << "," << y;
      for (int shift : {0, 8, 16}) {
        ASSERT_LE(std::abs(int(got >> shift & 0xFF) - int(want >> shift & 0xFF)), 3) << x << "," << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Colours, QuadGridTest,
                         ::testing::Values(GridCase{"randomColours", false, false},
                                           GridCase{"nearlyPlanar", true, false},
                                           GridCase{"nearlyPlanarMirrored", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The order depthKeys give, and the stable sort of the depths it must equal.
std::vector<std::uint32_t> depthOrderOf(const std::vector<float>& depths) {
  std::vector<std::uint64_t> keys;
  for (std::size_t i = 0; i < depths.size(); ++i) keys.push_back(depthKey(depths[i], std::uint32_t(i)));
  std::vector<std::uint32_t> order;
  TriangleRasterizer::depthOrder(keys, order);
  return order;
}

std::vector<std::uint32_t> stableOrderOf(const std::vector<float>& depths) {
  std::vector<std::uint32_t> order(depths.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return depths[a] < depths[b]; });
  return order;
}

TEST(TriangleRasterizerTest, SortIsBackToFrontAndKeepsTheOrderOfEqualDepths) {
  // -0 sorts before +0 by its bits; both are "equal" for the frame, which only needs a fixed order.
  EXPECT_EQ(depthOrderOf({0.5f, -1.0f, 0.5f, 2.0f, -1.0f, 0.0f, -0.0f}),
            (std::vector<std::uint32_t>{1, 4, 6, 5, 0, 2, 3}));
}

TEST(TriangleRasterizerTest, SortEqualsAStableSortForListsOfEverySize) {
  // Depths over the whole float range, many repeated, so every digit of the key and the ties count;
  // a longer list after a shorter one and back, as frames of different meshes come.
  std::mt19937 random(41);
  for (const std::size_t size : {std::size_t(3000), std::size_t(12000), std::size_t(500), std::size_t(0)}) {
    std::vector<float> depths;
    for (std::size_t i = 0; i < size; ++i) {
      const int pick = int(random() % 4);
      depths.push_back(pick == 0   ? float(int(random() % 9) - 4) * 0.25f
                       : pick == 1 ? std::ldexp(float(random() % 1000) - 500, int(random() % 60) - 30)
                                   : float(std::uniform_real_distribution<double>(-2, 2)(random)));
    }
    ASSERT_EQ(depthOrderOf(depths), stableOrderOf(depths)) << "size " << size;
  }
}

// Depths whose keys share one digit or more, as the figure's do: the shared digits' passes are
// left out, and the order is still a stable sort's.
TEST(TriangleRasterizerTest, SortEqualsAStableSortWhenKeysShareDigits) {
  std::mt19937 random(11);
  auto uniform = [&](double low, double high) { return float(std::uniform_real_distribution<double>(low, high)(random)); };
  const struct {
    const char* name;
    std::size_t size;
    std::function<float()> depth;
  } cases[] = {
      {"one exponent, top digit shared", 2500, [&] { return uniform(76, 84); }},
      {"a few hundred steps apart, top two digits shared", 2500,
       [&] { return 80.0f + float(random() % 300) * 0x1p-17f; }},
      {"whole numbers, lowest digit shared", 2500, [&] { return float(int(random() % 2000) - 1000); }},
      {"many exponents, middle digit shared", 2500,
       [&] { return std::ldexp(1.0f + float(random() % 2048) * 0x1p-23f, int(random() % 8) - 4); }},
      {"all equal, no digit differs", 2500, [] { return 80.5f; }},
      {"one key", 1, [] { return -3.0f; }},
  };
  for (const auto& c : cases) {
    std::vector<float> depths;
    for (std::size_t i = 0; i < c.size; ++i) depths.push_back(c.depth());
    ASSERT_EQ(depthOrderOf(depths), stableOrderOf(depths)) << c.name;
  }
}

// Frame after frame through the sort's kept buffers, ties included: whether the depths barely
// move, tie, jump about or the list changes length, the result is a fresh stable sort's.
TEST(TriangleRasterizerTest, SortEqualsAStableSortFrameAfterFrame) {
  std::mt19937 random(7);
  std::vector<float> depths(4000);
  // Depths on a grid tie often.
  auto anyDepth = [&] { return float(int(random() % 1024) - 512) / 256; };
  for (float& d : depths) d = anyDepth();
  for (int frame = 0; frame < 12; ++frame) {
    if (frame == 6) {
      std::shuffle(depths.begin(), depths.end(), random);
    } else if (frame == 9) {
      depths.resize(3990);
    } else {
      // Some depths step to the next grid point, onto others or off them; a few jump across.
      for (float& d : depths) d += float(int(random() % 16 == 0) - int(random() % 16 == 0)) / 256;
      for (int k = 0; k < 5; ++k) depths[random() % depths.size()] = anyDepth();
    }
    ASSERT_EQ(depthOrderOf(depths), stableOrderOf(depths)) << "frame " << frame;
  }
}

}  // namespace
