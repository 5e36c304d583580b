#include "mascot/leaf_grain.h"

#include <cmath>
#include <limits>

LeafGrain::LeafGrain(Box box)
    : _box(box),
      _low{double(box.i0), double(box.j0), double(box.k0)},
      _high{double(box.i0 + box.ni), double(box.j0 + box.nj), double(box.k0 + box.nk)},
      _hashes(std::size_t(box.ni) * std::size_t(box.nj) * std::size_t(box.nk),
              std::numeric_limits<double>::quiet_NaN()) {}

double LeafGrain::latticeHash(double i, double j, double k) {
  const double v = std::sin(127.1 * i + 311.7 * j + 74.7 * k) * 43758.5453;
  return v - std::floor(v);
}

inline bool LeafGrain::holds(double x, double y, double z, double reach) const {
  // Compared as doubles: a point far outside (or not a number) never reaches an int.
  return (x >= _low[0]) & (y >= _low[1]) & (z >= _low[2]) & (x + reach < _high[0]) & (y + reach < _high[1]) &
         (z + reach < _high[2]);
}

inline std::size_t LeafGrain::indexOf(int i, int j, int k) const {
  return (std::size_t(k - _box.k0) * std::size_t(_box.nj) + std::size_t(j - _box.j0)) * std::size_t(_box.ni) +
         std::size_t(i - _box.i0);
}

__attribute__((noinline)) double LeafGrain::remember(std::size_t index, double i, double j, double k) {
  return _hashes[index] = latticeHash(i, j, k);
}

inline double LeafGrain::remembered(std::size_t index, double i, double j, double k) {
  const double hash = _hashes[index];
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
    // The cell's eight corners, (i, j, k) first, then one step further along i, j and k in turn.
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
  const double fx = x - i, fy = y - j, fz = z - k;
  const double wx = fx * fx * (3 - 2 * fx), wy = fy * fy * (3 - 2 * fy), wz = fz * fz * (3 - 2 * fz);
  auto lerp = [](double a, double b, double w) { return a + (b - a) * w; };
  const double x00 = lerp(h[0], h[1], wx);
  const double x10 = lerp(h[2], h[3], wx);
  const double x01 = lerp(h[4], h[5], wx);
  const double x11 = lerp(h[6], h[7], wx);
  return lerp(lerp(x00, x10, wy), lerp(x01, x11, wy), wz);
}

double LeafGrain::at(double px, double py, double pz) {
  return (0.65 * smoothNoise(16 * px, 16 * py, 16 * pz) + 0.35 * smoothNoise(34 * px + 7.3, 34 * py, 34 * pz) - 0.5) *
         0.11;
}
