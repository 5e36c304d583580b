#include "mascot/ixa_3d_mesh_engine.h"
#include "mascot/leaf_grain.h"
#include "mascot/mesh_curves.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(MeshCurvesTest, PchipPassesThroughItsControlPointsAndHoldsTheEnds) {
  const std::vector<double> xs{0, 0.2, 0.5, 0.7, 1.0};
  const std::vector<double> ys{0, 0.3, 0.25, 0.6, 0};
  std::vector<float> at(xs.begin(), xs.end());
  at.push_back(-0.5f);
  at.push_back(1.5f);
  const std::vector<float> values = MeshCurves::pchipInterpolate(xs, ys, at);
  for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_FLOAT_EQ(values[i], float(ys[i])) << "control " << i;
  EXPECT_FLOAT_EQ(values[5], 0.0f);
  EXPECT_FLOAT_EQ(values[6], 0.0f);
}

TEST(MeshCurvesTest, PchipDoesNotOvershootBetweenMonotoneControlPoints) {
  const std::vector<double> xs{0, 0.1, 0.5, 1.0};
  const std::vector<double> ys{0, 0.9, 0.95, 1.0};
  std::vector<float> samples;
  for (int i = 0; i <= 100; ++i) samples.push_back(float(i) / 100);
  const std::vector<float> values = MeshCurves::pchipInterpolate(xs, ys, samples);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  EXPECT_LE(values.back(), 1.0f);
}

TEST(MeshEngineTest, CoreEndRowsCollapseToSinglePoints) {
  const Ixa3DMeshEngine engine;
  const GridMesh& core = engine.core();
  const int stride = core.cols + 1;
  for (int row : {0, core.rows}) {
    const float y = core.pos[std::size_t(3 * row * stride + 1)];
    for (int c = 0; c <= core.cols; ++c) {
      const std::size_t v = std::size_t(row * stride + c);
      EXPECT_NEAR(core.pos[3 * v], 0.0f, 1e-6f);
      EXPECT_NEAR(core.pos[3 * v + 1], y, 1e-6f);
    }
    EXPECT_NEAR(y, row == 0 ? 0.08 : 1.79, 1e-5);
  }
}

TEST(MeshEngineTest, ClosingIsClampedAndOcclusionStaysInItsRange) {
  Ixa3DMeshEngine engine;
  for (double closing : {0.0, 0.3, 0.65, 1.0}) {
    engine.updateLeafGeometry(closing);
    const auto [lo, hi] = std::minmax_element(engine.leafAO().begin(), engine.leafAO().end());
    EXPECT_GE(*lo, 0.45f) << closing;
    EXPECT_LE(*hi, 1.04f) << closing;
  }
  const auto [lo, hi] = std::minmax_element(engine.coreAO().begin(), engine.coreAO().end());
  EXPECT_GE(*lo, 0.78f);
  EXPECT_LE(*hi, 1.0f);

  for (auto [outside, inside] : {std::pair{-0.5, 0.0}, std::pair{1.7, 1.0}}) {
    engine.updateLeafGeometry(outside);
    const std::vector<float> clamped = engine.leaf().pos;
    engine.updateLeafGeometry(inside);
    EXPECT_EQ(clamped, engine.leaf().pos) << outside;
  }
}

TEST(MeshEngineTest, ClosedLeafCrossesItsRimsAtMidHeight) {
  Ixa3DMeshEngine engine;
  const GridMesh& leaf = engine.leaf();
  const int row = leaf.rows / 2, stride = leaf.cols + 1;
  auto rimX = [&](int column) { return leaf.pos[std::size_t(3 * (row * stride + column))]; };
  EXPECT_LT(rimX(0), 0.0f);  // open: left rim on the left
  EXPECT_GT(rimX(leaf.cols), 0.0f);
  engine.updateLeafGeometry(1);
  EXPECT_GT(rimX(0), 0.0f);  // closed: the flaps have passed each other
  EXPECT_LT(rimX(leaf.cols), 0.0f);
}

TEST(MeshEngineTest, BuildingTwiceGivesIdenticalMeshes) {
  const Ixa3DMeshEngine a, b;
  EXPECT_EQ(a.core().pos, b.core().pos);
  EXPECT_EQ(a.core().norm, b.core().norm);
  EXPECT_EQ(a.leaf().pos, b.leaf().pos);
  EXPECT_EQ(a.leafAO(), b.leafAO());
  EXPECT_EQ(a.eye().pos, b.eye().pos);
}

// Normals are placed several vertices at a time, the last group of a row overlapping the one
// before: the plain lanes and the wide ones must give the same normals for every mesh.
TEST(MeshEngineTest, PlainAndWideLanesPlaceTheSameNormals) {
  if (!wideLanesAvailable()) GTEST_SKIP() << "no wide lanes on this processor";
  Ixa3DMeshEngine engine;
  engine.updateLeafGeometry(0.57);
  for (const GridMesh* mesh : {&engine.core(), &engine.leaf(), &engine.eye()}) {
    GridMesh plain = *mesh, wide = *mesh;
    plain.placeNormals(false);
    wide.placeNormals(true);
    EXPECT_EQ(plain.norm, wide.norm) << mesh->cols;
    EXPECT_EQ(plain.axes, wide.axes) << mesh->cols;
  }
}

// The engine keeps what it worked out for earlier closings: a leaf rebuilt after others must equal,
// value for value, one built by an engine that saw no other closing (in the plain lanes, where the
// rebuilt one takes the wide ones if the processor has them), and its grain one computed with
// nothing remembered.
TEST(MeshEngineTest, RebuiltLeafEqualsAFreshOne) {
  Ixa3DMeshEngine rebuilt;
  for (double closing : {0.93, 0.08, 1.0, 0.41}) rebuilt.updateLeafGeometry(closing);
  for (double closing : {0.41, 0.0, 0.27, 0.66, 1.0}) {
    rebuilt.updateLeafGeometry(closing);
    Ixa3DMeshEngine fresh;
    fresh.updateLeafGeometry(closing, false);
    EXPECT_EQ(rebuilt.leaf().pos, fresh.leaf().pos) << closing;
    EXPECT_EQ(rebuilt.leaf().norm, fresh.leaf().norm) << closing;
    EXPECT_EQ(rebuilt.leaf().axes, fresh.leaf().axes) << closing;
    EXPECT_EQ(rebuilt.leafAO(), fresh.leafAO()) << closing;
    EXPECT_EQ(rebuilt.leafGrain(), fresh.leafGrain()) << closing;
    LeafGrain nothingRemembered({0, 0, 0, 0, 0, 0});
    const std::vector<float>& pos = rebuilt.leaf().pos;
    for (std::size_t v = 0; v < rebuilt.leafGrain().size(); ++v) {
      ASSERT_EQ(rebuilt.leafGrain()[v], float(nothingRemembered.at(pos[3 * v], pos[3 * v + 1], pos[3 * v + 2])))
          << closing << ' ' << v;
    }
  }
}

}  // namespace
