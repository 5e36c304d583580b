#include "mascot/triangle_rasterizer.h"

#include "mascot/writable_image.h"

#include "mascot/wide_lanes.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>
#include <type_traits>
#include <utility>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define IXA_WIDE_LANES 1
#endif

void TriangleRasterizer::depthOrder(const std::vector<std::uint64_t>& keys, std::vector<std::uint32_t>& order) {
  // An LSD radix sort of the keys on their depth bits, which leaves equal depths in the order of
  // their indices: three digits, all counted in one pass, and a digit every key shares left out.
  // Only the keys move, never a triangle.
  const auto n = std::uint32_t(keys.size());
  constexpr int kDigitBits = 11;
  constexpr std::uint32_t kDigitMask = (1u << kDigitBits) - 1;
  // Kept between frames: a frame allocates nothing here.
  struct Scratch {
    std::vector<std::uint64_t> first, second;
    std::array<std::array<std::uint32_t, kDigitMask + 1>, 3> offsets;
  };
  thread_local Scratch scratch;
  Scratch& s = scratch;
  if (s.first.size() < n) s.first.resize(n), s.second.resize(n);
  order.resize(n);
  const std::uint64_t* key = keys.data();
  std::uint64_t* const buffers[2] = {s.first.data(), s.second.data()};
  std::uint32_t* out = order.data();
  // Reached once: a thread-local can cost a lookup on every use.
  std::array<std::uint32_t, kDigitMask + 1>* const offsets = s.offsets.data();
  for (int digit = 0; digit < 3; ++digit) offsets[digit].fill(0);
  for (std::uint32_t i = 0; i < n; ++i) {
    const auto bits = std::uint32_t(key[i] >> 32);
    for (int digit = 0; digit < 3; ++digit) ++offsets[digit][(bits >> (digit * kDigitBits)) & kDigitMask];
  }
  auto bucket = [offsets](int digit, std::uint64_t k) -> std::uint32_t& {
    return offsets[digit][(k >> (32 + digit * kDigitBits)) & kDigitMask];
  };
  int passes[3], count = 0;
  for (int digit = 0; digit < 3; ++digit) {
    if (n == 0 || bucket(digit, key[0]) == n) continue;
    passes[count++] = digit;
    std::uint32_t total = 0;
    for (std::uint32_t& c : offsets[digit]) total += std::exchange(c, total);
  }
  // The keys as they are when no digit tells them apart.
  if (count == 0) {
    for (std::uint32_t i = 0; i < n; ++i) out[i] = std::uint32_t(key[i]);
    return;
  }
  const std::uint64_t* from = key;
  for (int pass = 0; pass + 1 < count; ++pass) {
    std::uint64_t* to = buffers[pass % 2];
    for (std::uint32_t i = 0; i < n; ++i) to[bucket(passes[pass], from[i])++] = from[i];
    from = to;
  }
  const int last = passes[count - 1];
  for (std::uint32_t i = 0; i < n; ++i) out[bucket(last, from[i])++] = std::uint32_t(from[i]);
}

namespace {

// Filled words are read and written byte by byte, in memory order.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "filled bits' bytes in column order");

// A word after the filled bits' last row, which the small triangles' eight-byte reads may reach.
constexpr std::size_t kFilledPadding = 1;

// The filled bits of the 64 columns from the byte at `from` on, read whatever its alignment.
quint64 eightBytesAt(const unsigned char* from) {
  quint64 bits;
  std::memcpy(&bits, from, sizeof bits);
  return bits;
}

constexpr int kSubBits = 8;
constexpr std::int64_t kOne = std::int64_t(1) << kSubBits;
// Corners spread less than this: edge functions over the box and thirty-two columns stay far
// within 32 bits (|d| < 2^13, so each product stays below 2^27).
constexpr std::int64_t kSmallReach = std::int64_t(32) << kSubBits;

// Lanes operated on one by one, in the order a single value would take.
using Long4 = std::int64_t __attribute__((vector_size(32)));
using Lanes::Double2, Lanes::Double4, Lanes::Float2, Lanes::Float4, Lanes::Int2, Lanes::Int4, Lanes::Mask4;

// Red, green, blue and alpha in 16.16 fixed point, added with wrap-around; a pixel takes each
// channel's integer part clamped to 0..255.
#if defined(__SSE2__) || defined(_M_X64)
class Channels {
 public:
  Channels() : _v(_mm_setzero_si128()) {}
  Channels(std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t a) : _v(_mm_set_epi32(a, r, g, b)) {}
  // Blue, green, red and alpha in lanes 0 to 3, a pixel's byte order.
  static Channels ofLanes(Int4 v) { return Channels(__m128i(v)); }

  Channels operator+(Channels other) const { return Channels(_mm_add_epi32(_v, other._v)); }
  Channels times(std::int32_t n) const {
    const __m128i factor = _mm_set1_epi32(n);
    const __m128i even = _mm_mul_epu32(_v, factor), odd = _mm_mul_epu32(_mm_srli_epi64(_v, 32), factor);
    return Channels(_mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                       _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0))));
  }
  // The saturating packs are the clamps.
  quint32 pixel() const {
    const __m128i whole = _mm_srai_epi32(_v, 16);
    const __m128i shorts = _mm_packs_epi32(whole, whole);
    return quint32(_mm_cvtsi128_si32(_mm_packus_epi16(shorts, shorts)));
  }
  // This pixel at `to`, `next` after it.
  void storeTwo(Channels next, quint32* to) const {
    const __m128i shorts = _mm_packs_epi32(_mm_srai_epi32(_v, 16), _mm_srai_epi32(next._v, 16));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(shorts, shorts));
  }
  __m128i lanes() const { return _v; }

 private:
  explicit Channels(__m128i v) : _v(v) {}
  __m128i _v;
};
#else
class Channels {
 public:
  Channels() : Channels(0, 0, 0, 0) {}
  Channels(std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t a)
      : _v{quint32(r), quint32(g), quint32(b), quint32(a)} {}
  static Channels ofLanes(Int4 v) { return Channels(quint32(v[2]), quint32(v[1]), quint32(v[0]), quint32(v[3])); }

  Channels operator+(Channels o) const {
    return Channels(_v[0] + o._v[0], _v[1] + o._v[1], _v[2] + o._v[2], _v[3] + o._v[3]);
  }
  Channels times(std::int32_t n) const {
    const quint32 f = quint32(n);
    return Channels(_v[0] * f, _v[1] * f, _v[2] * f, _v[3] * f);
  }
  quint32 pixel() const {
    auto channel = [](quint32 v) { return quint32(std::clamp(std::int32_t(v) >> 16, 0, 255)); };
    return channel(_v[3]) << 24 | channel(_v[0]) << 16 | channel(_v[1]) << 8 | channel(_v[2]);
  }
  void storeTwo(Channels next, quint32* to) const { to[0] = pixel(), to[1] = next.pixel(); }

 private:
  Channels(quint32 r, quint32 g, quint32 b, quint32 a) : _v{r, g, b, a} {}
  quint32 _v[4];
};
#endif

// Columns x0..x1 of a row of filled bits, 64 to a word.
class BitSpan {
 public:
  enum Claim { hidden, free, partly };

  BitSpan(int x0, int x1)
      : _first(x0 >> 6),
        _last(x1 >> 6),
        _firstMask(~quint64(0) << (x0 & 63)),
        _lastMask(~quint64(0) >> (63 - (x1 & 63))) {
    if (_first == _last) _firstMask &= _lastMask;
  }

  bool allIn(const quint64* row) const {
    if ((row[_first] & _firstMask) != _firstMask) return false;
    if (_first == _last) return true;
    for (int w = _first + 1; w < _last; ++w) {
      if (row[w] != ~quint64(0)) return false;
    }
    return (row[_last] & _lastMask) == _lastMask;
  }

  // Whether `rows` rows from `row` on, `words` apart, are filled here.
  bool allIn(const quint64* row, qsizetype words, int rows) const {
    for (; rows > 0; --rows, row += words) {
      if (!allIn(row)) return false;
    }
    return true;
  }

  // How many of the columns are filled.
  Claim state(const quint64* row) const {
    if (allIn(row)) return hidden;
    bool any = (row[_first] & _firstMask) != 0;
    if (_first == _last) return any ? partly : free;
    for (int w = _first + 1; w < _last; ++w) any = any || row[w] != 0;
    return any || (row[_last] & _lastMask) ? partly : free;
  }

  // Marks the columns filled.
  void claim(quint64* row) const {
    row[_first] |= _firstMask;
    if (_first == _last) return;
    for (int w = _first + 1; w < _last; ++w) row[w] = ~quint64(0);
    row[_last] |= _lastMask;
  }

 private:
  int _first, _last;
  quint64 _firstMask, _lastMask;
};

// Whether every pixel of the box (left, top, right, bottom) is filled in the bits, `words` to a
// row; an empty box counts as filled. The left and the top must not be negative.
bool allFilled(const quint64* filled, qsizetype words, Int4 box) {
  const int x0 = box[0], y0 = box[1], x1 = box[2], y1 = box[3];
  const auto span = unsigned(x1 - x0);
  if (span >= 56) return BitSpan(x0, x1).allIn(filled + y0 * words, words, y1 - y0 + 1);
  // Most boxes are narrow: each row's columns are read eight bytes at a time from the byte
  // holding the first one.
  const quint64 mask = ((quint64(2) << span) - 1) << (x0 & 7);
  const qsizetype rowBytes = words * qsizetype(sizeof(quint64));
  const auto* at = reinterpret_cast<const unsigned char*>(filled + y0 * words) + (x0 >> 3);
  int rows = y1 - y0 + 1;
  // Four rows at a time, then two: most boxes tested are filled throughout.
  for (; rows > 3; rows -= 4, at += 4 * rowBytes) {
    const quint64 upper = eightBytesAt(at) & eightBytesAt(at + rowBytes);
    if ((upper & eightBytesAt(at + 2 * rowBytes) & eightBytesAt(at + 3 * rowBytes) & mask) != mask) return false;
  }
  if (rows > 1) {
    if ((eightBytesAt(at) & eightBytesAt(at + rowBytes) & mask) != mask) return false;
    rows -= 2, at += 2 * rowBytes;
  }
  return rows < 1 || (eightBytesAt(at) & mask) == mask;
}

// std::clamp lane by lane, for lanes that are numbers.
template <class Vector>
Vector clamped(Vector v, double low, double high) {
  const Vector atLeast = v < low ? Vector{} + low : v;
  return high < atLeast ? Vector{} + high : atLeast;
}

// std::min and std::max lane by lane.
Float4 lesser(Float4 a, Float4 b) { return b < a ? b : a; }
Float4 greater(Float4 a, Float4 b) {
#if defined(__SSE2__) || defined(_M_X64)
  // The same, b where a < b and a otherwise (a no number included), in one instruction.
  return Float4(_mm_max_ps(__m128(b), __m128(a)));
#else
  return a < b ? b : a;
#endif
}
Int4 lesser(Int4 a, Int4 b) { return b < a ? b : a; }
Int4 greater(Int4 a, Int4 b) { return a < b ? b : a; }

// The box (left, top, right, bottom) around two points' lower corners in `low` and their upper
// corners in `high`, each as (x, y, x, y).
Int4 boxOf(Int4 low, Int4 high) {
  return __builtin_shufflevector(lesser(low, __builtin_shufflevector(low, low, 2, 3, 0, 1)),
                                 greater(high, __builtin_shufflevector(high, high, 2, 3, 0, 1)), 0, 1, 4, 5);
}

static_assert(offsetof(GouraudTri, y1) == offsetof(GouraudTri, x0) + 3 * sizeof(float) &&
              offsetof(GouraudTri, x2) == offsetof(GouraudTri, x0) + 4 * sizeof(float) &&
              offsetof(GouraudTri, y2) == offsetof(GouraudTri, x2) + sizeof(float));

// A triangle's corners as (x0, y0, x1, y1) and (x2, y2).
struct CornerLanes {
  Float4 first;
  Float2 last;

  explicit CornerLanes(const GouraudTri& t) {
    std::memcpy(&first, &t.x0, sizeof first);
    std::memcpy(&last, &t.x2, sizeof last);
  }
  void storeTo(GouraudTri& t) const {
    std::memcpy(&t.x0, &first, sizeof first);
    std::memcpy(&t.x2, &last, sizeof last);
  }
  // Every corner moved back by a shift in whole pixels.
  CornerLanes movedBack(QPoint shift) const {
    const Float4 by = __builtin_convertvector((Int4{shift.x(), shift.y(), shift.x(), shift.y()}), Float4);
    CornerLanes moved = *this;
    moved.first -= by;
    moved.last -= __builtin_shufflevector(by, by, 0, 1);
    return moved;
  }
  // The smallest and the largest coordinates in x, y, x, y.
  std::pair<Float4, Float4> bounds() const {
    const Float4 lastTwice = __builtin_shufflevector(last, last, 0, 1, 0, 1);
    return {lesser(first, lastTwice), greater(first, lastTwice)};
  }
};

// The smallest and the largest corner coordinates of a triangle or a quad, in x, y, x, y.
std::pair<Float4, Float4> cornerBounds(const GouraudTri& t) { return CornerLanes(t).bounds(); }
// A quad's corners as (x0, y0, x1, y1) and (x2, y2, x3, y3).
std::pair<Float4, Float4> cornersOf(const GouraudQuad& q) {
  static_assert(offsetof(GouraudQuad, x2) == offsetof(GouraudQuad, x0) + 4 * sizeof(float));
  Float4 first, last;
  std::memcpy(&first, &q.x0, sizeof first);
  std::memcpy(&last, &q.x2, sizeof last);
  return {first, last};
}
// The same moved back by a shift in whole pixels.
std::pair<Float4, Float4> cornersMovedBack(const GouraudQuad& q, QPoint shift) {
  const auto [first, last] = cornersOf(q);
  const Float4 by = __builtin_convertvector((Int4{shift.x(), shift.y(), shift.x(), shift.y()}), Float4);
  return {first - by, last - by};
}
std::pair<Float4, Float4> cornerBounds(const GouraudQuad& q) {
  const auto [first, last] = cornersOf(q);
  return {lesser(first, last), greater(first, last)};
}

// Bit k set when lane k is negative.
unsigned signBits(Int4 v) {
#if defined(__SSE2__) || defined(_M_X64)
  return unsigned(_mm_movemask_ps(_mm_castsi128_ps(__m128i(v))));
#else
  return unsigned(v[0] < 0) | unsigned(v[1] < 0) << 1 | unsigned(v[2] < 0) << 2 | unsigned(v[3] < 0) << 3;
#endif
}

// Coordinates rounded to the sub-pixel grid. From 2^-9 up to 2^15 a coordinate rounds alike in
// float: times 256 is exact, and adding 0.5 to a multiple of an ulp of at most 0.5 can round only
// within the same integer part, so the truncation is the floor the doubles give. They must be finite.
Int4 onSubPixels(Float4 v) {
  constexpr float kLeast = 0x1p-9f, kBound = 0x1p15f;
  if (signBits((v >= kLeast) & (v < kBound)) == 0xF) return __builtin_convertvector(v * float(kOne) + 0.5f, Int4);
  // The offset keeps the truncation a floor for negative values, and what is truncated within 32 bits.
  constexpr double kBias = 1 << 20;
  constexpr std::int32_t kOffset = std::int32_t(kBias) * kOne;
  const Double4 wide = __builtin_convertvector(v, Double4);
  return __builtin_convertvector((clamped(wide, -kBias / 2, kBias / 2) + kBias) * double(kOne) + 0.5, Int4) - kOffset;
}

// The pixels within `clip` whose centres (x + 0.5) can lie in a box on the sub-pixel grid, as
// left, top, right, bottom.
Int4 centresWithin(Int4 box, const QRect& clip) {
  const Int4 centres = (box + Int4{kOne / 2 - 1, kOne / 2 - 1, -kOne / 2, -kOne / 2}) >> kSubBits;
  const Int4 within = {clip.left(), clip.top(), clip.right(), clip.bottom()};
  return __builtin_shufflevector(greater(centres, within), lesser(centres, within), 0, 1, 6, 7);
}

// A triangle's corners on the sub-pixel grid, counter-clockwise, and the box of pixels within
// `clip` whose centres it can cover (empty when it covers none).
struct Placed {
  // Corner k in lane k (lane 3 is zero).
  Int4 xs, ys;
  quint32 colours[3];
  std::int64_t area;
  int px0, py0, px1, py1;
  // The larger of the corners' spreads in x and y.
  std::int64_t reach = 0;

  // The triangle moved by -shift; its corners must be finite.
  Placed(const GouraudTri& tri, QPoint shift, const QRect& clip)
      : Placed(corners(tri, shift), tri.c0, tri.c1, tri.c2, clip) {}

  // Corners 0 and 1 as (x0, y0, x1, y1) in `a`, corner 2 as (x2, y2) in lanes 0 and 1 of `b`, on
  // the sub-pixel grid, each within +-2^27.
  Placed(std::pair<Int4, Int4> ab, quint32 c0, quint32 c1, quint32 c2, const QRect& clip)
      : px0(0), py0(0), px1(-1), py1(-1) {
    const auto [a, b] = ab;
    const Int4 bTwice = __builtin_shufflevector(b, b, 0, 1, 0, 1);
    xs = __builtin_shufflevector(a, bTwice, 0, 2, 4, 7) & Int4{-1, -1, -1, 0};
    ys = __builtin_shufflevector(a, bTwice, 1, 3, 5, 7) & Int4{-1, -1, -1, 0};
    colours[0] = c0, colours[1] = c1, colours[2] = c2;
    // The corners' box as x and y lane by lane, from corners 0 and 1 against corner 2: left, top,
    // right, bottom. The corners lie within +-2^27, so nothing here leaves 32 bits.
    const Int4 box = boxOf(lesser(a, bTwice), greater(a, bTwice));
    const Int4 spread = __builtin_shufflevector(box, box, 2, 3, 2, 3) - box;
    reach = std::max(spread[0], spread[1]);
    if (reach < kSmallReach) {
      // Corners 1 and 2 from corner 0, whose cross products stay below 2^26.
      const Int4 d = __builtin_shufflevector(a, bTwice, 2, 3, 4, 5) - __builtin_shufflevector(a, a, 0, 1, 0, 1);
      const Int4 products = d * __builtin_shufflevector(d, d, 3, 2, 1, 0);
      area = products[0] - products[1];
    } else {
      const std::int64_t x0 = xs[0], y0 = ys[0];
      area = (xs[1] - x0) * (ys[2] - y0) - (ys[1] - y0) * (xs[2] - x0);
    }
    if (area == 0) return;
    if (area < 0) {
      xs = __builtin_shufflevector(xs, xs, 0, 2, 1, 3);
      ys = __builtin_shufflevector(ys, ys, 0, 2, 1, 3);
      std::swap(colours[1], colours[2]);
      area = -area;
    }
    const Int4 clipped = centresWithin(box, clip);
    px0 = clipped[0], py0 = clipped[1], px1 = clipped[2], py1 = clipped[3];
  }

  bool empty() const { return px0 > px1 || py0 > py1; }

 private:
  static std::pair<Int4, Int4> corners(const GouraudTri& tri, QPoint shift) {
    const CornerLanes moved = CornerLanes(tri).movedBack(shift);
    return {onSubPixels(moved.first), onSubPixels(__builtin_shufflevector(moved.last, moved.last, 0, 1, 0, 1))};
  }
};

// The pixel loops four lanes wide, on what every CPU here has.
struct NarrowLanes {
  static constexpr int kWidth = 4;
  using Int = Int4;

  static unsigned signs(Int v) { return signBits(v); }
  // Lane k of `v` in every lane.
  template <int k>
  static Int every(Int4 v) {
    return __builtin_shufflevector(v, v, k, k, k, k);
  }
  static Double4 doubles(Int4 v) { return __builtin_convertvector(v, Double4); }
  // A pixel's bytes, blue to alpha, in lanes 0 to 3.
  static Double4 channels(quint32 argb) {
    return doubles((Int4{} + std::int32_t(argb)) >> Int4{0, 8, 16, 24} & Int4{0xFF, 0xFF, 0xFF, 0xFF});
  }
  // Whether every lane of a comparison of doubles holds.
  static bool all(Mask4 mask) { return signBits(__builtin_convertvector(mask, Int4)) == 0xF; }
  static Channels times(Channels c, std::int32_t n) { return c.times(n); }
  // Colours the columns of `line` whose bits `fresh` sets, column x with first + x steps.
  static void writeColumns(quint32* line, unsigned fresh, Channels first, Channels step) {
    int x = __builtin_ctz(fresh);
    Channels colour = first + step.times(x);
    for (unsigned left = fresh >> x; left != 0; left >>= 1, ++x, colour = colour + step) {
      if (left & 1) line[x] = colour.pixel();
    }
  }
  // A small triangle's colours from row to row.
  struct Pen {
    Channels colour, stepX, stepY;

    void nextRow() { colour = colour + stepY; }
    // `whole` is what the wide pen takes; every column is written alone here.
    void write(quint32* line, unsigned fresh, bool /*whole*/) const { writeColumns(line, fresh, colour, stepX); }
  };
  // Colours columns 0..last of `line` the same way.
  static void writeSpan(quint32* line, int last, Channels first, Channels step) {
    const Channels twoSteps = step + step;
    Channels colour = first, next = first + step;
    int x = 0;
    for (; x < last; x += 2, colour = colour + twoSteps, next = next + twoSteps) colour.storeTwo(next, line + x);
    if (x == last) line[x] = colour.pixel();
  }
};

#ifdef IXA_WIDE_LANES
using Lanes::Int8;

// The same eight lanes wide, for CPUs with AVX2. The channels add up with the same wrap-around in
// any order, so every pixel comes out as the narrow loops make it.
struct WideLanes {
  static constexpr int kWidth = 8;
  using Int = Int8;

  [[gnu::target("avx2")]] static unsigned signs(Int v) {
    return unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(__m256i(v))));
  }
  template <int k>
  [[gnu::target("avx2")]] static Int every(Int4 v) {
    return Int(_mm256_broadcastd_epi32(_mm_shuffle_epi32(__m128i(v), k * 0x55)));
  }
  [[gnu::target("avx2")]] static Double4 doubles(Int4 v) { return Double4(_mm256_cvtepi32_pd(__m128i(v))); }
  [[gnu::target("avx2")]] static Double4 channels(quint32 argb) {
    return doubles(Int4(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(std::int32_t(argb)))));
  }
  [[gnu::target("avx2")]] static bool all(Mask4 mask) { return _mm256_movemask_pd(__m256d(mask)) == 0xF; }
  // The low halves of the products, as the narrow one's.
  [[gnu::target("avx2")]] static Channels times(Channels c, std::int32_t n) {
    return Channels::ofLanes(Int4(_mm_mullo_epi32(c.lanes(), _mm_set1_epi32(n))));
  }
  // Eight columns: `halves` holds the channels of columns 0 and 4, `step` what a column adds. The
  // packs work per half, so columns 0 to 3 come out in the low one and 4 to 7 in the high one.
  [[gnu::target("avx2")]] static __m256i pixels(__m256i halves, __m256i step) {
    const __m256i p1 = _mm256_add_epi32(halves, step), p2 = _mm256_add_epi32(p1, step),
                  p3 = _mm256_add_epi32(p2, step);
    const __m256i low = _mm256_packs_epi32(_mm256_srai_epi32(halves, 16), _mm256_srai_epi32(p1, 16));
    const __m256i high = _mm256_packs_epi32(_mm256_srai_epi32(p2, 16), _mm256_srai_epi32(p3, 16));
    return _mm256_packus_epi16(low, high);
  }
  struct Steps {
    __m256i halves, one, eight;
  };
  [[gnu::target("avx2")]] static Steps steps(Channels first, Channels step) {
    const Channels twoSteps = step + step;
    const __m256i one = _mm256_broadcastsi128_si256(step.lanes());
    const __m256i four = _mm256_broadcastsi128_si256((twoSteps + twoSteps).lanes());
    return {_mm256_set_m128i((first + twoSteps + twoSteps).lanes(), first.lanes()), one,
            _mm256_add_epi32(four, four)};
  }
  // As the narrow one, with what the columns add worked out once per triangle: a row adds its
  // step to both halves.
  struct Pen {
    Steps columns;
    __m256i down;

    [[gnu::target("avx2")]] Pen(Channels first, Channels stepX, Channels stepY)
        : columns(steps(first, stepX)), down(_mm256_broadcastsi128_si256(stepY.lanes())) {}
    [[gnu::target("avx2")]] void nextRow() { columns.halves = _mm256_add_epi32(columns.halves, down); }
    // `whole`: every group of eight columns the fresh ones fall in lies within the row.
    [[gnu::target("avx2")]] void write(quint32* line, unsigned fresh, bool whole) const {
      writeColumns(line, fresh, columns, whole);
    }
  };
  [[gnu::target("avx2")]] static void writeColumns(quint32* line, unsigned fresh, Steps s, bool whole) {
    // Column j's bit shifted to the top of lane j, the bit the masked store and the blend read.
    const __m256i toTop = _mm256_setr_epi32(31, 30, 29, 28, 27, 26, 25, 24);
    for (unsigned left = fresh; left != 0; left >>= 8, line += 8, s.halves = _mm256_add_epi32(s.halves, s.eight)) {
      const __m256i chosen = _mm256_sllv_epi32(_mm256_set1_epi32(int(left)), toTop);
      const __m256i colours = pixels(s.halves, s.one);
      if (!whole) {
        _mm256_maskstore_epi32(reinterpret_cast<int*>(line), chosen, colours);
        continue;
      }
      // A masked store costs many times a plain one on some processors: the columns left out are
      // written back as they were read, which nothing else touches meanwhile.
      auto* group = reinterpret_cast<__m256i*>(line);
      const __m256 kept = _mm256_castsi256_ps(_mm256_loadu_si256(group));
      _mm256_storeu_si256(group, _mm256_castps_si256(_mm256_blendv_ps(kept, _mm256_castsi256_ps(colours),
                                                                      _mm256_castsi256_ps(chosen))));
    }
  }
  [[gnu::target("avx2")]] static void writeSpan(quint32* line, int last, Channels first, Channels step) {
    Steps s = steps(first, step);
    int x = 0;
    for (; x + 7 <= last; x += 8, s.halves = _mm256_add_epi32(s.halves, s.eight)) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + x), pixels(s.halves, s.one));
    }
    if (x > last) return;
    const __m256i within =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(last - x + 1), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    _mm256_maskstore_epi32(reinterpret_cast<int*>(line + x), within, pixels(s.halves, s.one));
  }
};
#endif

// A corner mapped by a painter's transform as one coordinate at a time in double.
struct CornerMap {
  Double2 alongX, alongY, shift;

  explicit CornerMap(const QTransform& t) : alongX{t.m11(), t.m12()}, alongY{t.m21(), t.m22()}, shift{t.dx(), t.dy()} {}
  Float2 operator()(Float2 corner) const {
    const Double2 p = __builtin_convertvector(corner, Double2);
    return __builtin_convertvector(Double2{p[0], p[0]} * alongX + Double2{p[1], p[1]} * alongY + shift, Float2);
  }
  Float4 operator()(Float4 corners) const {
    return __builtin_shufflevector((*this)(__builtin_shufflevector(corners, corners, 0, 1)),
                                   (*this)(__builtin_shufflevector(corners, corners, 2, 3)), 0, 1, 2, 3);
  }
};

// The same without rotation or shear: the terms left out are zeros, and adding a zero changes
// nothing but the sign of a zero result, which no step after tells apart. A corner that is not
// finite still maps to one that is not.
struct ScaleMap {
  Double4 scale, shift;
  Double2 scaleXY, shiftXY;

  explicit ScaleMap(const QTransform& t)
      : scale{t.m11(), t.m22(), t.m11(), t.m22()},
        shift{t.dx(), t.dy(), t.dx(), t.dy()},
        scaleXY{t.m11(), t.m22()},
        shiftXY{t.dx(), t.dy()} {}
  Float2 operator()(Float2 corner) const {
    return __builtin_convertvector(__builtin_convertvector(corner, Double2) * scaleXY + shiftXY, Float2);
  }
  Float4 operator()(Float4 corners) const {
    return __builtin_convertvector(__builtin_convertvector(corners, Double4) * scale + shift, Float4);
  }
};

// Maps the corners by `map` into `to` and widens the box by them; false when a corner lands
// beyond 1e30 or on no number, where sums may not be finite and the caller has to test each
// triangle.
template <class Map>
bool mapWithinRange(const GouraudTri* from, std::size_t count, const Map& map, GouraudTri* to, float& minX,
                    float& minY, float& maxX, float& maxY) {
  using Bits4 = std::uint32_t __attribute__((vector_size(16)));
  auto magnitude = [](Float4 v) { return Float4(Bits4(v) & 0x7FFFFFFFu); };
  constexpr float kRange = 1e30f;
  Float4 low{minX, minY, minX, minY}, high{maxX, maxY, maxX, maxY};
  Int4 within = ~Int4{};
  static_assert(offsetof(GouraudTri, c0) == offsetof(GouraudTri, x0) + 6 * sizeof(float) &&
                sizeof(GouraudTri) == offsetof(GouraudTri, c0) + 3 * sizeof(quint32));
  for (std::size_t i = 0; i < count; ++i) {
    // Colours as they are; the corners are stored mapped.
    std::memcpy(&to[i].c0, &from[i].c0, 3 * sizeof(quint32));
    CornerLanes corners(from[i]);
    corners.first = map(corners.first);
    corners.last = map(corners.last);
    corners.storeTo(to[i]);
    const auto [lo, hi] = corners.bounds();
    low = lesser(low, lo), high = greater(high, hi);
    // Each corner itself: the bounds pass over a corner that is no number.
    within &= (magnitude(corners.first) < kRange) &
              (magnitude(__builtin_shufflevector(corners.last, corners.last, 0, 1, 0, 1)) < kRange);
  }
  minX = std::min(low[0], low[2]), minY = std::min(low[1], low[3]);
  maxX = std::max(high[0], high[2]), maxY = std::max(high[1], high[3]);
  return (within[0] & within[1] & within[2] & within[3]) != 0;
}

#ifdef IXA_WIDE_LANES
// Scaled corners, two at a time in four doubles, for AVX2.
[[gnu::target("avx2"), gnu::flatten]] bool mapScaledWide(const GouraudTri* from, std::size_t count, const ScaleMap& map,
                                                         GouraudTri* to, float& minX, float& minY, float& maxX,
                                                         float& maxY) {
  return mapWithinRange(from, count, map, to, minX, minY, maxX, maxY);
}
#endif

// The edge functions of a placed triangle from the centre (cx, cy) of its box's first pixel on,
// edge k, opposite corner k, in lane k: 32-bit lanes when the triangle is small enough for them.
// Edge a->b: positive inside. A point exactly on an edge belongs to it only for a top or a left
// edge, so a pixel on an edge shared by two triangles is filled by exactly one; the -1 for the
// other edges is folded into the start value.
template <class Lanes>
struct EdgeLanes {
  Lanes stepX, stepY, value;

  // Edge k runs from corner k + 1 to corner k + 2.
  EdgeLanes(const Placed& p, std::int64_t cx, std::int64_t cy)
      : EdgeLanes(__builtin_shufflevector(p.xs, p.xs, 1, 2, 0, 3), __builtin_shufflevector(p.ys, p.ys, 1, 2, 0, 3),
                  __builtin_shufflevector(p.xs, p.xs, 2, 0, 1, 3), __builtin_shufflevector(p.ys, p.ys, 2, 0, 1, 3), cx,
                  cy) {}
  // Edge k from (x, y) in lane k of `fromXs` and `fromYs` to the same lane of `toXs` and `toYs`.
  EdgeLanes(Int4 fromXs, Int4 fromYs, Int4 toXs, Int4 toYs, std::int64_t cx, std::int64_t cy) {
    using Lane = std::remove_reference_t<decltype(stepX[0])>;
    const Lanes fromX = __builtin_convertvector(fromXs, Lanes), fromY = __builtin_convertvector(fromYs, Lanes);
    const Lanes dx = __builtin_convertvector(toXs, Lanes) - fromX, dy = __builtin_convertvector(toYs, Lanes) - fromY;
    // -1 for the edges that are neither top nor left.
    const Lanes notTopLeft = ~((dy < 0) | ((dy == 0) & (dx > 0)));
    stepX = -dy * Lane(kOne);
    stepY = dx * Lane(kOne);
    value = dx * (Lane(cy) - fromY) - dy * (Lane(cx) - fromX) + notTopLeft;
  }
};

// One edge's bound on a row's span: from the left the first column inside the edge, from the
// right the last. Row by row it moves by a fixed quotient plus a carry from the remainder, so
// rows are walked in exact integers.
struct Walk {
  std::int64_t bound, rest, divisor, step, restStep, carry;

  void advance() {
    rest += restStep, bound += step;
    if (rest >= divisor) rest -= divisor, bound += carry;
  }
};

}  // namespace

QRect TriangleRasterizer::reachBox(const GouraudTri& tri, const QRect& within) {
  if (!std::isfinite(tri.x0) || !std::isfinite(tri.y0) || !std::isfinite(tri.x1) || !std::isfinite(tri.y1) ||
      !std::isfinite(tri.x2) || !std::isfinite(tri.y2)) {
    return {};
  }
  const Placed placed(tri, QPoint(), within);
  return placed.empty() ? QRect() : QRect(QPoint(placed.px0, placed.py0), QPoint(placed.px1, placed.py1));
}

TriangleRasterizer::Canvas TriangleRasterizer::scratchCanvas(const QRect& rect) {
  thread_local std::vector<quint32> pixels;
  thread_local std::vector<quint64> filled;
  const qsizetype words = (rect.width() + 63) / 64;
  pixels.assign(std::size_t(rect.width()) * std::size_t(rect.height()), 0);
  filled.assign(std::size_t(words) * std::size_t(rect.height()) + kFilledPadding, 0);
  return Canvas{pixels.data(), rect.width(), filled.data(), words, rect};
}

void TriangleRasterizer::drawFrontToBack(const GouraudTri& tri, const Canvas& canvas) {
  drawFrontToBackWith<NarrowLanes>(tri, QPoint(), canvas);
}


namespace {

// A small convex shape, its corners' spread under kSmallReach: its box of pixels within the clip
// and its edges, edge k in lane k, positive inside, from the centre of the box's first pixel on.
struct SmallShape {
  int px0, py0, px1, py1;
  EdgeLanes<Int4> edges;
};

// Draws a small shape with `kEdges` edges front to back: its edge functions fit 32 bits over
// thirty-two columns from its box's first, so each row tests its columns, a vector's lanes at a
// time, against every edge at once, with no walk to set up. pen(row, edges) gives the colours from
// the first column of the box's row `row` on, or none when the shape is to be drawn some other
// way, which leaves it undrawn and returns false; it is asked once, for the first row with a fresh
// column, before any is marked, and not at all for a shape hidden throughout.
template <class Lanes, int kEdges, int kGroups, class Canvas, class Pen>
bool drawSmallRows(const SmallShape& shape, const Canvas& target, Pen&& penAt) {
  // A copy the pixels' and the bits' stores cannot reach, so nothing of it is read again after them.
  const Canvas canvas = target;
  using Int = typename Lanes::Int;
  constexpr int kWidth = Lanes::kWidth;
  const auto& [px0, py0, px1, py1, edges] = shape;
  const int column0 = px0 - canvas.rect.left();
  // Edge k over the first group of columns of the current row, what a row adds, and what the
  // next group of columns adds.
  Int column;
  for (int j = 0; j < kWidth; ++j) column[j] = j;
  auto every = [](Int4 v, auto k) { return Lanes::template every<decltype(k)::value>(v); };
  Int first[kEdges], down[kEdges], nextGroup[kEdges];
  [&]<int... k>(std::integer_sequence<int, k...>) {
    ((first[k] = every(edges.value, std::integral_constant<int, k>{}) +
                 column * every(edges.stepX, std::integral_constant<int, k>{}),
      down[k] = every(edges.stepY, std::integral_constant<int, k>{}),
      nextGroup[k] = kWidth * every(edges.stepX, std::integral_constant<int, k>{})),
     ...);
  }(std::make_integer_sequence<int, kEdges>{});
  auto outsideAny = [](const Int* inside) {
    Int any = inside[0];
    for (int k = 1; k < kEdges; ++k) any |= inside[k];
    return Lanes::signs(any);
  };
  const unsigned columns = (2u << (px1 - px0)) - 1;
  // The columns' filled bits are read and written eight bytes at a time from the byte holding
  // the first one: all thirty-two columns lie within, whatever bit they start at.
  const int shift = column0 & 7;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(canvas.filled + (py0 - canvas.rect.top()) * canvas.words) +
                         (column0 >> 3);
  const qsizetype rowBytes = canvas.words * qsizetype(sizeof(quint64));
  quint32* line = canvas.pixels + (py0 - canvas.rect.top()) * canvas.stride + column0;
  // Whether the pen's groups of columns end within the canvas's row.
  const bool whole = column0 + ((px1 - px0) / kWidth + 1) * kWidth <= canvas.rect.width();
  // The columns of the current row that the shape covers and no earlier one filled, and the
  // filled bits read around them.
  quint64 had = 0;
  auto freshColumns = [&]() -> unsigned {
    had = eightBytesAt(bytes);
    // A row whose columns are all filled already needs no edge test.
    const unsigned open = columns & ~unsigned(had >> shift);
    if (open == 0) return 0;
    Int inside[kEdges];
    for (int k = 0; k < kEdges; ++k) inside[k] = first[k];
    unsigned outside = outsideAny(inside);
    // Groups past the last open column are not tested.
    for (int g = 1; g < kGroups && (open >> (kWidth * g)) != 0; ++g) {
      for (int k = 0; k < kEdges; ++k) inside[k] += nextGroup[k];
      outside |= outsideAny(inside) << (kWidth * g);
    }
    return ~outside & open;
  };
  // Marks the current row's fresh columns filled.
  auto claim = [&](unsigned fresh) {
    had |= quint64(fresh) << shift;
    std::memcpy(bytes, &had, sizeof had);
  };
  auto nextRow = [&] {
    bytes += rowBytes, line += canvas.stride;
    for (int k = 0; k < kEdges; ++k) first[k] += down[k];
  };
  // Rows before the first with a fresh column need no colours.
  const int lastRow = py1 - py0;
  int row = 0;
  unsigned fresh = 0;
  for (; row <= lastRow && (fresh = freshColumns()) == 0; ++row) nextRow();
  if (row > lastRow) return true;
  const std::optional<typename Lanes::Pen> chosen = penAt(row, edges);
  if (!chosen) return false;
  typename Lanes::Pen pen = *chosen;
  for (;;) {
    if (fresh != 0) claim(fresh), pen.write(line, fresh, whole);
    if (++row > lastRow) break;
    nextRow();
    pen.nextRow();
    fresh = freshColumns();
  }
  return true;
}

// The same for any box at most thirty-two columns wide.
template <class Lanes, int kEdges, class Canvas, class Pen>
bool drawSmall(const SmallShape& shape, const Canvas& canvas, Pen&& penAt) {
  constexpr int kWidth = Lanes::kWidth;
  const int span = shape.px1 - shape.px0;
  if (span < kWidth) return drawSmallRows<Lanes, kEdges, 1>(shape, canvas, penAt);
  if (span < 2 * kWidth) return drawSmallRows<Lanes, kEdges, 2>(shape, canvas, penAt);
  if (span < 4 * kWidth) return drawSmallRows<Lanes, kEdges, 4>(shape, canvas, penAt);
  if constexpr (kWidth < 8) return drawSmallRows<Lanes, kEdges, 32 / kWidth>(shape, canvas, penAt);
  return true;
}

// How far, in levels of 255, a corner's colour may lie off the plane a quad is drawn in.
constexpr double kPlaneSlack = 2.0;

// Most of a mesh's quads are small, convex and coloured nearly as one plane: such a quad is drawn
// front to back in one pass, its four edges in four lanes, in the plane fitted to its corners'
// colours by least squares. Two triangles cover the same pixels, and their colours, which meet its
// plane at the corners, differ from it inside by no more than at a corner. Corners (x, y) in lane k
// of `xs` and `ys` on the sub-pixel grid, moved onto the canvas, which clips. False, drawing
// nothing, for any other quad; the colours are looked at only once a pixel shows.
template <class Lanes, class Canvas>
bool drawFlatQuad(Int4 xs, Int4 ys, const quint32 (&colours)[4], const Canvas& canvas) {
  // Left, top, right, bottom.
  const Int4 corners01 = __builtin_shufflevector(xs, ys, 0, 4, 1, 5);
  const Int4 corners23 = __builtin_shufflevector(xs, ys, 2, 6, 3, 7);
  const Int4 box = boxOf(lesser(corners01, corners23), greater(corners01, corners23));
  if (box[2] - box[0] >= kSmallReach || box[3] - box[1] >= kSmallReach) return false;
  // Convex when every corner turns the same way, by the cross products of the edges meeting there,
  // which stay below 2^26.
  auto next = [](Int4 v) { return __builtin_shufflevector(v, v, 1, 2, 3, 0); };
  const Int4 dx = next(xs) - xs, dy = next(ys) - ys;
  const Int4 turns = dx * next(dy) - dy * next(dx);
  const bool turnsLeft = signBits(turns - 1) == 0, turnsRight = signBits(turns) == 0xF;
  if (!turnsLeft && !turnsRight) return false;

  const Int4 clipped = centresWithin(box, canvas.rect);
  const int px0 = clipped[0], py0 = clipped[1], px1 = clipped[2], py1 = clipped[3];
  if (px0 > px1 || py0 > py1) return true;
  const std::int64_t cx = (std::int64_t(px0) << kSubBits) + kOne / 2;
  const std::int64_t cy = (std::int64_t(py0) << kSubBits) + kOne / 2;
  // Edge k from corner k to the next, the quad turning left, as the triangles' edges run.
  const Int4 fromX = turnsLeft ? xs : __builtin_shufflevector(xs, xs, 0, 3, 2, 1);
  const Int4 fromY = turnsLeft ? ys : __builtin_shufflevector(ys, ys, 0, 3, 2, 1);
  const EdgeLanes<Int4> edges(fromX, fromY, next(fromX), next(fromY), cx, cy);
  return drawSmall<Lanes, 4>({px0, py0, px1, py1, edges}, canvas, [&](int row, const EdgeLanes<Int4>&) {
    // Four corners are bound by one affine relation, its weights the areas of the triangles the
    // other three make, signs alternating: the least-squares plane through the corners' colours
    // misses corner k by weight k times `miss`, the colours' weighted sum over the weights' squares.
    // Turn k is twice the area of corners k, k + 1 and k + 2. Channels in the lanes of
    // Channels::ofLanes; alpha, the same at every corner, is missed by none.
    const Int4 weights = __builtin_shufflevector(turns, turns, 1, 2, 3, 0) * Int4{1, -1, 1, -1};
    const Double4 weight = Lanes::doubles(weights);
    const Double4 channels[4] = {Lanes::channels(colours[0]), Lanes::channels(colours[1]), Lanes::channels(colours[2]),
                                 Lanes::channels(colours[3])};
    const Double4 squares = weight * weight;
    const double norm = (squares[0] + squares[1]) + (squares[2] + squares[3]);
    const Double4 missed =
        channels[0] * weight[0] + channels[1] * weight[1] + channels[2] * weight[2] + channels[3] * weight[3];
    // The farthest corner is missed by the largest weight times `miss`, compared before dividing.
    const Int4 size = weights < 0 ? -weights : weights;
    const Int4 larger = greater(size, __builtin_shufflevector(size, size, 2, 3, 0, 1));
    const Double4 farthest = (missed < 0.0 ? -missed : missed) * double(std::max(larger[0], larger[1]));
    if (!Lanes::all(farthest <= kPlaneSlack * norm)) {
      return std::optional<typename Lanes::Pen>();
    }
    const Double4 miss = missed / norm;
    // The plane through corners 0, 1 and 2, their colours moved onto it, per pixel: corners 1 and
    // 2 from corner 0 as (x1, y1, x2, y2).
    const Double4 at0 = channels[0] - miss * weight[0];
    const Double4 to1 = channels[1] - miss * weight[1] - at0, to2 = channels[2] - miss * weight[2] - at0;
    const Double4 d = Lanes::doubles(__builtin_shufflevector(xs, ys, 1, 5, 2, 6) - __builtin_shufflevector(xs, ys, 0, 4, 0, 4));
    const double perArea = double(kOne) / double(turns[0]);
    const Double4 perX = (to1 * d[3] - to2 * d[1]) * perArea, perY = (to2 * d[0] - to1 * d[2]) * perArea;
    const Double4 value = at0 + 0.5 + (perX * double(cx - xs[0]) + perY * double(cy - ys[0])) * (1.0 / kOne);
    const Int4 at = __builtin_convertvector(clamped(value, -32000.0, 32000.0) * 65536, Int4);
    const Int4 rgb{-1, -1, -1, 0};
    const Channels stepX = Channels::ofLanes(__builtin_convertvector(perX * 65536, Int4) & rgb);
    const Channels stepY = Channels::ofLanes(__builtin_convertvector(perY * 65536, Int4) & rgb);
    const Channels rowColour =
        Channels::ofLanes((at & rgb) | Int4{0, 0, 0, 255 << 16}) + Lanes::times(stepY, std::int32_t(row));
    return std::optional(typename Lanes::Pen{rowColour, stepX, stepY});
  });
}

// Draws a placed triangle front to back onto the canvas, whose rect clipped it.
template <class Lanes, class Canvas>
void drawPlaced(const Placed& placed, const Canvas& target) {
  if (placed.empty()) return;
  // A copy the pixels' and the bits' stores cannot reach, so nothing of it is read again after them.
  const Canvas canvas = target;
  const QRect& clip = canvas.rect;
  const auto& [xs, ys, colours, area, px0, py0, px1, py1, reach] = placed;
  const int column0 = px0 - clip.left();
  quint64* const firstBits = canvas.filled + (py0 - clip.top()) * canvas.words;

  struct Edge {
    std::int64_t stepX, stepY, value;
  };
  const std::int64_t cx = (std::int64_t(px0) << kSubBits) + kOne / 2;
  const std::int64_t cy = (std::int64_t(py0) << kSubBits) + kOne / 2;

  // Colours are planes over the pixel grid, in 16.16 fixed point from the box's corner pixel, set
  // up once a span shows.
  Channels stepX, stepY, rowColour;
  bool shaded = false;
  // Edges 1 and 2 at the box's first pixel, across a column and down a row, each value in every
  // lane.
  struct Weights {
    Double4 value1, value2, across1, across2, down1, down2;
  };
  // From edges 1 and 2, the barycentric weights of corners 1 and 2.
  auto shade = [&](std::int64_t row, const Weights& w) {
    // In the lanes of Channels::ofLanes; what comes of alpha is left out.
    const double inv = 1.0 / double(area);
    const Double4 c0 = Lanes::channels(colours[0]), d1 = Lanes::channels(colours[1]) - c0,
                  d2 = Lanes::channels(colours[2]) - c0;
    const Double4 value = c0 + 0.5 + (w.value1 * d1 + w.value2 * d2) * inv;
    const Int4 at = __builtin_convertvector(clamped(value, -32000.0, 32000.0) * 65536, Int4);
    const Int4 perX = __builtin_convertvector((w.across1 * d1 + w.across2 * d2) * inv * 65536, Int4);
    const Int4 perY = __builtin_convertvector((w.down1 * d1 + w.down2 * d2) * inv * 65536, Int4);
    const Int4 rgb{-1, -1, -1, 0};
    stepX = Channels::ofLanes(perX & rgb);
    stepY = Channels::ofLanes(perY & rgb);
    rowColour = Channels::ofLanes((at & rgb) | Int4{0, 0, 0, 255 << 16}) + Lanes::times(stepY, std::int32_t(row));
    shaded = true;
  };

  if (reach < kSmallReach) {
    auto penAt = [&](int row, const EdgeLanes<Int4>& e) {
      const Double4 value = Lanes::doubles(e.value), across = Lanes::doubles(e.stepX), below = Lanes::doubles(e.stepY);
      auto second = [](Double4 v) { return __builtin_shufflevector(v, v, 1, 1, 1, 1); };
      auto third = [](Double4 v) { return __builtin_shufflevector(v, v, 2, 2, 2, 2); };
      shade(row, {second(value), third(value), second(across), third(across), second(below), third(below)});
      return std::optional(typename Lanes::Pen{rowColour, stepX, stepY});
    };
    drawSmall<Lanes, 3>({px0, py0, px1, py1, EdgeLanes<Int4>(placed, cx, cy)}, canvas, penAt);
    return;
  }

  const EdgeLanes<Long4> lanes(placed, cx, cy);
  Edge edges[3];
  for (int k = 0; k < 3; ++k) edges[k] = {lanes.stepX[k], lanes.stepY[k], lanes.value[k]};

  // Each edge that is not level bounds the rows' spans from one side; a level edge admits whole
  // rows instead.
  auto divide = [](std::int64_t n, std::int64_t d) {  // floor division by d > 0
    std::int64_t q = n / d, r = n % d;
    if (r < 0) --q, r += d;
    return std::pair{q, r};
  };
  std::int64_t firstRow = 0, lastRow = py1 - py0;
  for (const Edge& e : edges) {
    if (e.stepX != 0) continue;
    const std::int64_t q = divide(e.value, std::abs(e.stepY)).first;
    if (e.stepY > 0) {
      firstRow = std::max(firstRow, -q);
    } else {
      lastRow = std::min(lastRow, q);
    }
  }
  if (firstRow > lastRow) return;
  auto walkFrom = [&](const Edge& e, std::int64_t row) {
    const std::int64_t d = std::abs(e.stepX);
    const auto [q, r] = divide(e.value + row * e.stepY, d);
    const auto [stepQ, stepR] = divide(e.stepY, d);
    return e.stepX > 0 ? Walk{-q, r, d, -stepQ, stepR, -1} : Walk{q, r, d, stepQ, stepR, 1};
  };
  // Edge k lies opposite corner k. The long edge, from the top corner to the bottom one, bounds
  // every row on its side; on the other side the upper short edge bounds the rows above the
  // middle corner and the lower one the rest: within the triangle's height the other edge's
  // half-plane holds those rows' spans strictly, but for the middle corner itself, on which both
  // short edges (neither level, one following the other) agree.
  // The area is not zero, so the top and the bottom corner differ.
  int top = 0, bottom = 0;
  for (int k = 1; k < 3; ++k) {
    if (ys[k] < ys[top]) top = k;
    if (ys[k] >= ys[bottom]) bottom = k;
  }
  const int middle = 3 - top - bottom;
  const Edge &longEdge = edges[middle], &upper = edges[bottom], &lower = edges[top];
  const bool longFromLeft = longEdge.stepX > 0;
  Walk along = walkFrom(longEdge, firstRow);
  // Rows from `switchRow` on have their centres at or below the middle corner.
  std::int64_t switchRow = -divide(cy - ys[middle], kOne).first;
  // Beside a level short edge, or when every row lies below the middle corner, one short edge
  // serves all rows.
  const bool lowerOnly = upper.stepX == 0 || (lower.stepX != 0 && switchRow < firstRow);
  if (lowerOnly || lower.stepX == 0) switchRow = std::numeric_limits<std::int64_t>::max();
  Walk across = walkFrom(lowerOnly ? lower : upper, firstRow);

  const std::int64_t width = px1 - px0;
  quint64* bits = firstBits + firstRow * canvas.words;
  quint32* line = canvas.pixels + (py0 - clip.top() + firstRow) * canvas.stride + column0;
  for (std::int64_t row = firstRow; row <= lastRow;
       ++row, bits += canvas.words, line += canvas.stride, rowColour = rowColour + stepY) {
    if (row == switchRow) across = walkFrom(lower, row);
    std::int64_t lo = longFromLeft ? along.bound : across.bound, hi = longFromLeft ? across.bound : along.bound;
    lo = std::max<std::int64_t>(lo, 0), hi = std::min(hi, width);
    along.advance();
    across.advance();
    if (lo > hi) continue;
    const int start = int(lo), end = int(hi);
    const BitSpan span(column0 + start, column0 + end);
    const BitSpan::Claim claim = span.state(bits);
    if (claim == BitSpan::hidden) continue;
    if (!shaded) {
      const Edge &e1 = edges[1], &e2 = edges[2];
      auto all = [](std::int64_t v) { return Double4{} + double(v); };
      shade(row, {all(e1.value), all(e2.value), all(e1.stepX), all(e2.stepX), all(e1.stepY), all(e2.stepY)});
    }
    Channels colour = rowColour + stepX.times(start);
    if (claim == BitSpan::free) {
      Lanes::writeSpan(line + start, end - start, colour, stepX);
    } else {
      // The bits tell the pixels filled: the others may hold what an earlier batch left.
      for (int x = start; x <= end; ++x, colour = colour + stepX) {
        const int at = column0 + x;
        if ((bits[at >> 6] >> (at & 63) & 1) == 0) line[x] = colour.pixel();
      }
    }
    span.claim(bits);
  }
}

}  // namespace

template <class Lanes>
void TriangleRasterizer::drawFrontToBackWith(const GouraudTri& tri, QPoint shift, const Canvas& canvas) {
  drawPlaced<Lanes>(Placed(tri, shift, canvas.rect), canvas);
}

template <class Lanes>
void TriangleRasterizer::drawFrontToBackWith(const GouraudQuad& quad, QPoint shift, const Canvas& canvas) {
  // The four corners rounded once for both triangles, (a, b, c) and (a, c, d), as each would be.
  const auto [first, last] = cornersMovedBack(quad, shift);
  const Int4 ab = onSubPixels(first), cd = onSubPixels(last);
  if (drawFlatQuad<Lanes>(__builtin_shufflevector(ab, cd, 0, 2, 4, 6), __builtin_shufflevector(ab, cd, 1, 3, 5, 7),
                          {quad.c0, quad.c1, quad.c2, quad.c3}, canvas)) {
    return;
  }
  const Placed one({ab, cd}, quad.c0, quad.c1, quad.c2, canvas.rect);
  const Placed two({__builtin_shufflevector(ab, cd, 0, 1, 4, 5), __builtin_shufflevector(cd, cd, 2, 3, 2, 3)},
                   quad.c0, quad.c2, quad.c3, canvas.rect);
  const Placed* const frontFirst[2] = {quad.secondBehind ? &one : &two, quad.secondBehind ? &two : &one};
  for (const Placed* placed : frontFirst) drawPlaced<Lanes>(*placed, canvas);
}

template <class Item>
void TriangleRasterizer::drawAllFrontToBack(const Item* items, const std::uint32_t* order, std::size_t count,
                                            QPoint shift, const Canvas& canvas) {
  drawAllFrontToBackWith<NarrowLanes>(items, order, count, shift, canvas);
}

#ifdef IXA_WIDE_LANES
// Flattened: the loops and their lambdas are compiled into this function, for AVX2 (and BMI2's
// shifts by a register).
template <class Item>
[[gnu::target("avx2,bmi2"), gnu::flatten]] void TriangleRasterizer::drawAllFrontToBackWide(
    const Item* items, const std::uint32_t* order, std::size_t count, QPoint shift, const Canvas& canvas) {
  drawAllFrontToBackWith<WideLanes>(items, order, count, shift, canvas);
}
#endif

template <class Lanes, class Item>
void TriangleRasterizer::drawAllFrontToBackWith(const Item* items, const std::uint32_t* order, std::size_t count,
                                                QPoint shift, const Canvas& target) {
  // A copy the pixels' and the bits' stores cannot reach, so nothing of it is read again after them.
  const Canvas canvas = target;
  // A box around every pixel a triangle or a quad can cover, from its unrounded corners: clamped into the
  // image, which only widens it, and reaching the pixel centres within a margin over the rounding
  // to 1/256 pixel. The right and the bottom are truncated; the left and the top are truncated
  // after adding one less a margin, which leaves them at most one pixel short of rounding up. A
  // box left empty holds no centre the triangle covers.
  constexpr float kMargin = 1 / 64.0f;
  const float lastX = float(canvas.rect.width()) - 0.5f, lastY = float(canvas.rect.height()) - 0.5f;
  const Float4 firstCentre{0.5f, 0.5f, 0.5f, 0.5f}, lastCentre{lastX, lastY, lastX, lastY};
  const Float4 toPixels{0.5f - 2 * kMargin, 0.5f - 2 * kMargin, kMargin - 0.5f, kMargin - 0.5f};
  // Moving the bounds moves every corner alike, to the same floats.
  const Float4 by = __builtin_convertvector((Int4{shift.x(), shift.y(), shift.x(), shift.y()}), Float4);
  // Front to back: the first triangle to reach a pixel keeps it, which is what painting back to
  // front leaves. Most hidden triangles are dropped on their box before any set-up.
  // The order jumps about the list: the items a few steps on are fetched while this one is drawn.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = count; i-- > 0;) {
    if (i >= kAhead) {
      const auto* ahead = reinterpret_cast<const char*>(items + order[i - kAhead]);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + sizeof(Item) - 1);
    }
    // Moved as they are read: the list stays as it was.
    const Item& item = items[order[i]];
    const auto [low, high] = cornerBounds(item);
    const Float4 reach = __builtin_shufflevector(lesser(low, __builtin_shufflevector(low, low, 2, 3, 0, 1)),
                                                 greater(high, __builtin_shufflevector(high, high, 2, 3, 0, 1)), 0,
                                                 1, 4, 5) -
                         by;
    // left, top, right, bottom, none below zero
    const Int4 box = __builtin_convertvector(lesser(greater(reach, firstCentre), lastCentre) + toPixels, Int4);
    if (!allFilled(canvas.filled, canvas.words, box)) drawFrontToBackWith<Lanes>(item, shift, canvas);
  }
}

struct TriangleRasterizer::Kept {
  // Pixels `words` * 64 to a row, and the filled bits of this batch and of the last, `words` to a
  // row, over `rows` and `lastRows` rows.
  std::vector<quint32> pixels;
  std::vector<quint64> filled, lastFilled;
  qsizetype words = 0;
  int rows = 0, lastRows = 0;

  // A canvas over `width` x `height` pixels holding zeros wherever the last batch filled none.
  // Its layout changes, and every pixel is cleared, only when a row grows wider than it holds.
  Canvas canvas(int width, int height) {
    const qsizetype need = (width + 63) / 64;
    if (need > words) {
      words = need;
      pixels.assign(std::size_t(words) * 64 * std::size_t(height), 0);
      lastFilled.clear();
      lastRows = 0;
    }
    // New rows come zeroed.
    const std::size_t size = std::size_t(words) * 64 * std::size_t(height);
    if (pixels.size() < size) pixels.resize(size);
    filled.assign(std::size_t(words) * std::size_t(height) + kFilledPadding, 0);
    rows = height;
    return Canvas{pixels.data(), words * 64, filled.data(), words, QRect(0, 0, width, height)};
  }

  // Zeroes the pixels the last batch filled and this one did not, so that every pixel this one
  // left unfilled is zero, and keeps this batch's bits as the last. Between frames the body
  // barely moves: this writes far less than clearing all that the last batch filled.
  void clearStale() {
    for (int y = 0; y < lastRows; ++y) {
      const quint64* before = lastFilled.data() + y * words;
      const quint64* now = y < rows ? filled.data() + y * words : nullptr;
      quint32* row = pixels.data() + y * words * 64;
      for (qsizetype w = 0; w < words; ++w) {
        quint64 stale = before[w] & ~(now ? now[w] : 0);
        if (stale == ~quint64(0)) {
          std::fill_n(row + w * 64, 64, 0u);
          continue;
        }
        for (; stale != 0; stale &= stale - 1) row[w * 64 + __builtin_ctzll(stale)] = 0;
      }
    }
    std::swap(filled, lastFilled);
    lastRows = rows;
  }
};

TriangleRasterizer::Kept& TriangleRasterizer::batchBuffers() {
  thread_local Kept kept;
  return kept;
}

TriangleRasterizer::Vectors TriangleRasterizer::widestVectors() {
#ifdef IXA_WIDE_LANES
  // The wide pixel loops shift by BMI2 as well, which AVX2 processors have.
  static const bool bmi2 = __builtin_cpu_supports("bmi2");
  if (wideLanesAvailable() && bmi2) return Vectors::avx2;
#endif
  return Vectors::sse2;
}

QImage TriangleRasterizer::rasterize(const std::vector<GouraudTri>& triangles, const QTransform& toDevice,
                                     QPoint& origin, Vectors vectors) {
  return rasterizeOnto(triangles, toDevice, origin, nullptr, vectors);
}

QImage TriangleRasterizer::rasterizeOnto(const std::vector<GouraudTri>& triangles, const QTransform& toDevice,
                                         QPoint& origin, Kept* kept, Vectors vectors) {
  // Painters here only scale and translate; a perspective transform has no use for a batch.
  Q_ASSERT(toDevice.type() <= QTransform::TxShear);
  // The triangles to draw, mapped: one whose corners do not add up to a finite sum is left out.
  thread_local std::vector<GouraudTri> mappedBuffer;
  if (mappedBuffer.size() < triangles.size()) mappedBuffer.resize(triangles.size());
  // Reached once: a thread-local can cost a call on every use.
  GouraudTri* const mapped = mappedBuffer.data();
  const std::size_t total = triangles.size();
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
#ifdef IXA_WIDE_LANES
  const bool wide = vectors == Vectors::avx2 && widestVectors() == Vectors::avx2;
  const auto mapScaled = wide ? &mapScaledWide : &mapWithinRange<ScaleMap>;
#else
  const auto mapScaled = &mapWithinRange<ScaleMap>;
#endif
  // Every corner well within range: no triangle is left out and their sums need no test.
  std::size_t count = total;
  const bool withinRange =
      toDevice.m12() == 0 && toDevice.m21() == 0
          ? mapScaled(triangles.data(), total, ScaleMap(toDevice), mapped, minX, minY, maxX, maxY)
          : mapWithinRange(triangles.data(), total, CornerMap(toDevice), mapped, minX, minY, maxX, maxY);
  if (!withinRange) {
    count = 0;
    minX = minY = 1e9f, maxX = maxY = -1e9f;
    const double m11 = toDevice.m11(), m12 = toDevice.m12(), m21 = toDevice.m21(), m22 = toDevice.m22();
    const double dx = toDevice.dx(), dy = toDevice.dy();
    for (const GouraudTri& t : triangles) {
      GouraudTri& d = mapped[count];
      d = t;
      auto map = [&](float& x, float& y) {
        const double mx = m11 * x + m21 * y + dx;
        const double my = m12 * x + m22 * y + dy;
        x = float(mx);
        y = float(my);
      };
      map(d.x0, d.y0);
      map(d.x1, d.y1);
      map(d.x2, d.y2);
      if (std::isfinite(d.x0 + d.x1 + d.x2 + d.y0 + d.y1 + d.y2)) {
        minX = std::min(minX, std::min(d.x0, std::min(d.x1, d.x2)));
        maxX = std::max(maxX, std::max(d.x0, std::max(d.x1, d.x2)));
        minY = std::min(minY, std::min(d.y0, std::min(d.y1, d.y2)));
        maxY = std::max(maxY, std::max(d.y0, std::max(d.y1, d.y2)));
        ++count;
        continue;
      }
      // Left out, but its finite corners still count for the image's box.
      for (const auto& [x, y] : {std::pair{d.x0, d.y0}, std::pair{d.x1, d.y1}, std::pair{d.x2, d.y2}}) {
        if (std::isfinite(x) && std::isfinite(y)) {
          minX = std::min(minX, x), maxX = std::max(maxX, x);
          minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
      }
    }
  }
  // In list order.
  thread_local std::vector<std::uint32_t> listOrder;
  listOrder.resize(count);
  std::iota(listOrder.begin(), listOrder.end(), 0u);
  return drawMapped(mapped, listOrder.data(), count, {minX, minY, maxX, maxY, true}, origin, kept, vectors);
}

template <class Item>
auto TriangleRasterizer::frontToBackLoop(Vectors vectors) -> DrawAll<Item> {
#ifdef IXA_WIDE_LANES
  const bool wide = vectors == Vectors::avx2 && widestVectors() == Vectors::avx2;
  return wide ? &drawAllFrontToBackWide<Item> : &drawAllFrontToBack<Item>;
#else
  Q_UNUSED(vectors);
  return &drawAllFrontToBack<Item>;
#endif
}

QRect TriangleRasterizer::deviceBox(const CornerBox& box) {
  // A runaway vertex must not ask for an image of any size.
  constexpr double kLimit = 16384;
  const int left = int(std::floor(std::clamp(double(box.minX), -kLimit, kLimit)));
  const int top = int(std::floor(std::clamp(double(box.minY), -kLimit, kLimit)));
  const int right = int(std::ceil(std::clamp(double(box.maxX), -kLimit, kLimit)));
  const int bottom = int(std::ceil(std::clamp(double(box.maxY), -kLimit, kLimit)));
  if (right <= left || bottom <= top) return QRect(QPoint(left, top), QSize(0, 0));
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

template <class Item>
QImage TriangleRasterizer::drawMapped(const Item* items, const std::uint32_t* order, std::size_t count,
                                      const CornerBox& box, QPoint& origin, Kept* kept, Vectors vectors) {
  const QRect pixels = deviceBox(box);
  origin = pixels.topLeft();
  if (pixels.isEmpty()) return {};

  if (kept) {
    const Canvas canvas = kept->canvas(pixels.width(), pixels.height());
    frontToBackLoop<Item>(vectors)(items, order, count, origin, canvas);
    kept->clearStale();
    return QImage(reinterpret_cast<uchar*>(canvas.pixels), pixels.width(), pixels.height(), canvas.stride * 4,
                  QImage::Format_ARGB32_Premultiplied);
  }
  QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  drawInto(image, origin, items, order, count, box, vectors);
  return image;
}

template <class Item>
void TriangleRasterizer::drawInto(QImage& image, QPoint origin, const Item* items, const std::uint32_t* order,
                                  std::size_t count, const CornerBox& box, Vectors vectors) {
  const QRect pixels = deviceBox(box) & QRect(origin, image.size());
  if (pixels.isEmpty()) return;
  const qsizetype words = (pixels.width() + 63) / 64, stride = image.bytesPerLine() / 4;
  thread_local std::vector<quint64> filled;
  filled.assign(std::size_t(words) * std::size_t(pixels.height()) + kFilledPadding, 0);
  quint32* const first = reinterpret_cast<quint32*>(image.bits()) + (pixels.top() - origin.y()) * stride +
                         (pixels.left() - origin.x());
  frontToBackLoop<Item>(vectors)(items, order, count, pixels.topLeft(),
                                 {first, stride, filled.data(), words, QRect(QPoint(0, 0), pixels.size())});
}

void TriangleRasterizer::trianglesInOrder(const std::vector<GouraudQuad>& quads,
                                          const std::vector<std::uint32_t>& order, std::vector<GouraudTri>& out) {
  out.resize(2 * order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    const GouraudQuad& quad = quads[order[i]];
    out[2 * i] = quad.behind();
    out[2 * i + 1] = quad.front();
  }
}

void TriangleRasterizer::drawBatch(QPainter& painter, const std::vector<GouraudTri>& triangles) {
  if (triangles.empty()) return;
  QPoint origin;
  // Device pixels, but without the offset of a child widget inside its window: the painter adds
  // that offset again when it draws the image.
  composite(painter, rasterizeOnto(triangles, painter.combinedTransform(), origin, &batchBuffers(), widestVectors()),
            origin);
}

void TriangleRasterizer::drawDeviceBatch(QPainter& painter, const std::vector<GouraudQuad>& quads,
                                         const std::vector<std::uint32_t>& order, const CornerBox& box,
                                         const std::optional<QRegion>& within) {
  if (order.empty()) return;
  QPoint origin;
  Kept& kept = batchBuffers();
  // The painter draws on its own image, at no offset beyond its transform: the triangles are
  // opaque, so drawn over it they replace what they cover, which their own image composited would too.
  QImage* image = plainlyBlendedImage(painter);
  if (box.withinRange && image && painter.deviceTransform() == painter.combinedTransform()) {
    if (!within) {
      drawInto(*image, QPoint(0, 0), quads.data(), order.data(), order.size(), box, widestVectors());
      return;
    }
    // Part by part, each over the image's own pixels there.
    for (const QRect& part : *within & (deviceBox(box) & image->rect())) {
      QImage pixels(image->bits() + part.top() * image->bytesPerLine() + part.left() * 4, part.width(), part.height(),
                    image->bytesPerLine(), image->format());
      drawInto(pixels, part.topLeft(), quads.data(), order.data(), order.size(), box, widestVectors());
    }
    return;
  }
  if (box.withinRange) {
    composite(painter, drawMapped(quads.data(), order.data(), order.size(), box, origin, &kept, widestVectors()),
              origin);
    return;
  }
  // A corner out of range leaves the triangles, put in order, to the path that tests each; in
  // device pixels already, they map onto themselves.
  thread_local std::vector<GouraudTri> ordered;
  trianglesInOrder(quads, order, ordered);
  composite(painter, rasterizeOnto(ordered, QTransform(), origin, &kept, widestVectors()), origin);
}

void TriangleRasterizer::composite(QPainter& painter, const QImage& image, QPoint origin) {
  if (image.isNull()) return;
  const double dpr = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
  painter.save();
  // Device pixels one to one: undo the device pixel ratio the painter applies on top.
  painter.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
  painter.drawImage(origin, image);
  painter.restore();
}
