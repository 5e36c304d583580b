#include "mascot/leaf_grain.h"

#include <algorithm>
#include <cmath>
#include <immintrin.h>
#include <iterator>
#include <limits>

using namespace Lanes;

namespace {

#define IXA_LANES [[gnu::always_inline]] inline
#define IXA_LANES_LAMBDA __attribute__((always_inline))

// The floor of each lane, for values that fit an int. Two lanes truncate, then take one off where
// that rounded up; four round down in one instruction.
IXA_LANES Double2 floorLanes(Double2 v) {
  const Double2 truncated = __builtin_convertvector(__builtin_convertvector(v, Int2), Double2);
  return truncated > v ? truncated - 1 : truncated;
}
[[gnu::target("avx2")]] inline Double4 floorLanes(Double4 v) { return _mm256_floor_pd(v); }

// The table's floats at each lane's index, as doubles; the four-lane form is one AVX2 gather.
IXA_LANES Double2 gatherFloats(const float* table, Int2 index) { return Double2{table[index[0]], table[index[1]]}; }
[[gnu::target("avx2")]] inline Double4 gatherFloats(const float* table, Int4 index) {
  return _mm256_cvtps_pd(_mm_i32gather_ps(table, __m128i(index), sizeof(float)));
}

// The hashes at a cell's eight corners, (i, j, k) first, then one step further along i, j and k in
// turn, blended smoothly at a point's fraction of the cell; for one value or for lanes alike.
template <class T>
IXA_LANES T blendCorners(const T (&h)[8], T fx, T fy, T fz) {
  const T wx = fx * fx * (3 - 2 * fx), wy = fy * fy * (3 - 2 * fy), wz = fz * fz * (3 - 2 * fz);
  auto lerp = [](T a, T b, T w) IXA_LANES_LAMBDA { return a + (b - a) * w; };
  const T x00 = lerp(h[0], h[1], wx);
  const T x10 = lerp(h[2], h[3], wx);
  const T x01 = lerp(h[4], h[5], wx);
  const T x11 = lerp(h[6], h[7], wx);
  return lerp(lerp(x00, x10, wy), lerp(x01, x11, wy), wz);
}

}  // namespace

LeafGrain::LeafGrain(Box box)
    : _box(box),
      _low{double(box.i0), double(box.j0), double(box.k0)},
      _high{double(box.i0 + box.ni), double(box.j0 + box.nj), double(box.k0 + box.nk)},
      _ownHashes(),
      _sharesLeafBox(box.i0 == kLeafBox.i0 && box.j0 == kLeafBox.j0 && box.k0 == kLeafBox.k0 &&
                     box.ni == kLeafBox.ni && box.nj == kLeafBox.nj && box.nk == kLeafBox.nk) {
  if (!_sharesLeafBox) {
    _ownHashes.assign(std::size_t(box.ni) * std::size_t(box.nj) * std::size_t(box.nk),
                      std::numeric_limits<float>::quiet_NaN());
  }
}

float* LeafGrain::sharedLeafHashes() {
  // Never written after it is made, so leaves on any thread read it alike.
  static std::vector<float> shared = [] {
    const Box& b = kLeafBox;
    std::vector<float> table(std::size_t(b.ni) * std::size_t(b.nj) * std::size_t(b.nk));
    for (int k = 0; k < b.nk; ++k)
      for (int j = 0; j < b.nj; ++j)
        for (int i = 0; i < b.ni; ++i) {
          table[(std::size_t(k) * std::size_t(b.nj) + std::size_t(j)) * std::size_t(b.ni) + std::size_t(i)] =
              float(latticeHash(double(b.i0 + i), double(b.j0 + j), double(b.k0 + k)));
        }
    return table;
  }();
  return shared.data();
}

double LeafGrain::latticeHash(double i, double j, double k) {
  const double v = std::sin(127.1 * i + 311.7 * j + 74.7 * k) * 43758.5453;
  return float(v - std::floor(v));
}

template <class T>
IXA_LANES auto LeafGrain::holds(T x, T y, T z, double reach) const {
  // Compared as doubles: a point far outside (or not a number) never reaches an int.
  return (x >= _low[0]) & (y >= _low[1]) & (z >= _low[2]) & (x + reach < _high[0]) & (y + reach < _high[1]) &
         (z + reach < _high[2]);
}

inline std::size_t LeafGrain::indexOf(int i, int j, int k) const {
  return (std::size_t(k - _box.k0) * std::size_t(_box.nj) + std::size_t(j - _box.j0)) * std::size_t(_box.ni) +
         std::size_t(i - _box.i0);
}

__attribute__((noinline)) double LeafGrain::remember(std::size_t index, double i, double j, double k) {
  // A float already: kept as it is.
  const double hash = latticeHash(i, j, k);
  hashes()[index] = float(hash);
  return hash;
}

inline double LeafGrain::remembered(std::size_t index, double i, double j, double k) {
  const float hash = hashes()[index];
  return std::isnan(hash) ? remember(index, i, j, k) : hash;
}

double LeafGrain::hashAt(double i, double j, double k) {
  return holds(i, j, k, 0) ? remembered(indexOf(int(i), int(j), int(k)), i, j, k) : latticeHash(i, j, k);
}

inline double LeafGrain::smoothNoise(double x, double y, double z) {
  double h[8];
  double i, j, k;
  if (holds(x, y, z, 1)) {
    // In the box the floors fit an int, and truncating is cheaper than std::floor.
    auto floorOf = [](double v) {
      const int truncated = int(v);
      return truncated - int(double(truncated) > v);
    };
    const int fi = floorOf(x), fj = floorOf(y), fk = floorOf(z);
    i = fi, j = fj, k = fk;
    // The cell's eight corners in blendCorners' order.
    const std::size_t dj = std::size_t(_box.ni), dk = dj * std::size_t(_box.nj);
    const std::size_t at = indexOf(fi, fj, fk);
    h[0] = remembered(at, i, j, k);
    h[1] = remembered(at + 1, i + 1, j, k);
    h[2] = remembered(at + dj, i, j + 1, k);
    h[3] = remembered(at + dj + 1, i + 1, j + 1, k);
    h[4] = remembered(at + dk, i, j, k + 1);
    h[5] = remembered(at + dk + 1, i + 1, j, k + 1);
    h[6] = remembered(at + dk + dj, i, j + 1, k + 1);
    h[7] = remembered(at + dk + dj + 1, i + 1, j + 1, k + 1);
  } else {
    i = std::floor(x), j = std::floor(y), k = std::floor(z);
    for (int c = 0; c < 8; ++c) h[c] = latticeHash(i + (c & 1), j + ((c >> 1) & 1), k + (c >> 2));
  }
  return blendCorners(h, x - i, y - j, z - k);
}

// indexOf() taken apart, worked out once for a fill: the index of the lattice origin, the step from
// one point to the next along j and k, and from a cell's first corner to each corner in
// blendCorners' order.
struct LeafGrain::CellSteps {
  int origin, dj, dk;
  std::size_t corner[8];
  explicit CellSteps(const LeafGrain& grain)
      : origin(int(grain.indexOf(0, 0, 0))), dj(grain._box.ni), dk(grain._box.ni * grain._box.nj) {
    const auto j = std::size_t(dj), k = std::size_t(dk);
    const std::size_t corners[8] = {0, 1, j, j + 1, k, k + 1, k + j, k + j + 1};
    std::copy(std::begin(corners), std::end(corners), corner);
  }
};

template <class V>
IXA_LANES V LeafGrain::noiseLanes(V x, V y, V z, const CellSteps& steps) {
  using Ints = IntLanes<V>;
  const V i = floorLanes(x), j = floorLanes(y), k = floorLanes(z);
  const Ints at = steps.origin + __builtin_convertvector(i, Ints) + __builtin_convertvector(j, Ints) * steps.dj +
                  __builtin_convertvector(k, Ints) * steps.dk;
  const std::size_t* step = steps.corner;
  V h[8];
  for (int c = 0; c < 8; ++c) h[c] = gatherFloats(hashes() + step[c], at);
  // A hash not yet remembered is not a number, and so is any sum with it.
  const V sum = h[0] + h[1] + h[2] + h[3] + h[4] + h[5] + h[6] + h[7];
  if (any(sum != sum)) {
    for (int c = 0; c < 8; ++c) {
      for (int lane = 0; lane < kLanes<V>; ++lane) {
        h[c][lane] = remembered(std::size_t(at[lane]) + step[c], i[lane] + (c & 1), j[lane] + ((c >> 1) & 1),
                                k[lane] + (c >> 2));
      }
    }
  }
  return blendCorners(h, x - i, y - j, z - k);
}

template <class V>
IXA_LANES void LeafGrain::fillLanes(const double* xs, const double* ys, const double* zs, std::size_t count,
                                    float* out) {
  constexpr auto lanes = std::size_t(kLanes<V>);
  const CellSteps steps(*this);
  for (std::size_t group = 0; group < count; group += lanes) {
    // The last group ends on the last point, taking some points again: they come out the same.
    const std::size_t first = std::min(group, count - lanes);
    const V x = loadLanes<V>(xs + first), y = loadLanes<V>(ys + first), z = loadLanes<V>(zs + first);
    const V x1 = 16 * x, y1 = 16 * y, z1 = 16 * z;
    const V x2 = 34 * x + 7.3, y2 = 34 * y, z2 = 34 * z;
    if (!all(holds(x1, y1, z1, 1) & holds(x2, y2, z2, 1))) {
      for (std::size_t lane = 0; lane < lanes; ++lane) out[first + lane] = float(at(x[lane], y[lane], z[lane]));
      continue;
    }
    const V grain = (0.65 * noiseLanes(x1, y1, z1, steps) + 0.35 * noiseLanes(x2, y2, z2, steps) - 0.5) * 0.11;
    storeLanes(__builtin_convertvector(grain, FloatLanes<V>), out + first);
  }
}

[[gnu::target("avx2")]] void LeafGrain::fillFourLanes(const double* xs, const double* ys, const double* zs,
                                                      std::size_t count, float* out) {
  fillLanes<Double4>(xs, ys, zs, count, out);
}

void LeafGrain::fill(const double* xs, const double* ys, const double* zs, std::size_t count, float* out,
                     bool wideLanes) {
  if (count < 4) {
    for (std::size_t v = 0; v < count; ++v) out[v] = float(at(xs[v], ys[v], zs[v]));
  } else if (wideLanes && wideLanesAvailable()) {
    fillFourLanes(xs, ys, zs, count, out);
  } else {
    fillLanes<Double2>(xs, ys, zs, count, out);
  }
}

double LeafGrain::at(double px, double py, double pz) {
  return (0.65 * smoothNoise(16 * px, 16 * py, 16 * pz) + 0.35 * smoothNoise(34 * px + 7.3, 34 * py, 34 * pz) - 0.5) *
         0.11;
}
#undef IXA_LANES_LAMBDA
#undef IXA_LANES
