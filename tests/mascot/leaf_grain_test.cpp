#include "mascot/leaf_grain.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

constexpr LeafGrain::Box kSmallBox{-2, -3, -1, 4, 5, 3};
constexpr LeafGrain::Box kNoBox{0, 0, 0, 0, 0, 0};
// Holds both octaves' cells of part of the points below, the small box none.
constexpr LeafGrain::Box kMiddleBox{-4, -3, -4, 17, 13, 8};

// Every lattice point in the box and two steps around it, asked twice: the first asking fills the
// memory, the second reads it.
TEST(LeafGrainTest, RememberedHashesEqualFreshOnesInAndAroundTheBox) {
  for (const LeafGrain::Box& box : {kSmallBox, LeafGrain::kLeafBox}) {
    LeafGrain grain(box);
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = box.i0 - 2; i < box.i0 + box.ni + 2; ++i) {
        for (int j = box.j0 - 2; j < box.j0 + box.nj + 2; ++j) {
          for (int k = box.k0 - 2; k < box.k0 + box.nk + 2; ++k) {
            ASSERT_EQ(grain.hashAt(i, j, k), LeafGrain::latticeHash(i, j, k)) << i << ' ' << j << ' ' << k;
          }
        }
      }
    }
  }
}

// Positions whose lattice cells, in both octaves, lie inside, across and outside the small box.
std::vector<std::array<double, 3>> pointsAroundTheSmallBox() {
  std::vector<std::array<double, 3>> points;
  for (double x = -0.41; x < 0.35; x += 0.0137) {
    for (double y = -0.33; y < 0.36; y += 0.0191) {
      for (double z = -0.29; z < 0.31; z += 0.0223) points.push_back({x, y, z});
    }
  }
  return points;
}

TEST(LeafGrainTest, GrainFromRememberedHashesEqualsGrainFromFreshOnes) {
  LeafGrain remembering(kSmallBox), fresh(kNoBox);
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& [x, y, z] : pointsAroundTheSmallBox()) {
      ASSERT_EQ(remembering.at(x, y, z), fresh.at(x, y, z)) << x << ' ' << y << ' ' << z;
    }
  }
}

// fill() takes the points several at a time, a group with a point outside the box one by one, and
// ends on a short group: each point gets what at() gives it, in the plain lanes and the wide ones,
// filling the memory and reading it.
TEST(LeafGrainTest, FillGivesEveryPointWhatAtGives) {
  std::vector<std::array<double, 3>> points = pointsAroundTheSmallBox();
  points.push_back({0.01, 0.02, 0.03});
  ASSERT_NE(points.size() % 4, 0u);
  std::array<std::vector<double>, 3> axes;
  for (const auto& point : points) {
    for (std::size_t axis = 0; axis < 3; ++axis) axes[axis].push_back(point[axis]);
  }
  LeafGrain fresh(kNoBox);
  for (bool wide : {false, true}) {
    LeafGrain grain(kMiddleBox);
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<float> out(points.size());
      grain.fill(axes[0].data(), axes[1].data(), axes[2].data(), points.size(), out.data(), wide);
      for (std::size_t v = 0; v < points.size(); ++v) {
        const auto& [x, y, z] = points[v];
        ASSERT_EQ(out[v], float(fresh.at(x, y, z))) << wide << ' ' << pass << ' ' << x << ' ' << y << ' ' << z;
      }
    }
  }
}

}  // namespace
