#include "mascot/leaf_grain.h"

#include <gtest/gtest.h>

namespace {

constexpr LeafGrain::Box kSmallBox{-2, -3, -1, 4, 5, 3};
constexpr LeafGrain::Box kNoBox{0, 0, 0, 0, 0, 0};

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
TEST(LeafGrainTest, GrainFromRememberedHashesEqualsGrainFromFreshOnes) {
  LeafGrain remembering(kSmallBox), fresh(kNoBox);
  for (int pass = 0; pass < 2; ++pass) {
    for (double x = -0.41; x < 0.35; x += 0.0137) {
      for (double y = -0.33; y < 0.36; y += 0.0191) {
        for (double z = -0.29; z < 0.31; z += 0.0223) {
          ASSERT_EQ(remembering.at(x, y, z), fresh.at(x, y, z)) << x << ' ' << y << ' ' << z;
        }
      }
    }
  }
}

}  // namespace
