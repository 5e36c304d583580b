#pragma once
// The mascot's vector loops: the lane types they are written in, and whether this processor runs
// their AVX2 forms.
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <type_traits>

// Asked once. The plain loops give the same bits, so the answer changes only the speed.
inline bool wideLanesAvailable() {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
#else
  return false;
#endif
}

// The four-lane forms are only ever inlined into code built for AVX2, so the calling convention
// the compiler warns about never applies.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace Lanes {

// Doubles in one register, operated on lane by lane: several values go through the same
// operations one would, in the same order, so the results are the same to the bit whatever the
// width. The plain build has two lanes; four run where the processor has them.
using Double2 = double __attribute__((vector_size(16)));
using Double4 = double __attribute__((vector_size(32)));
using Float2 = float __attribute__((vector_size(8)));
using Float4 = float __attribute__((vector_size(16)));
using Int2 = int __attribute__((vector_size(8)));
using Int4 = int __attribute__((vector_size(16)));
using UInt4 = unsigned __attribute__((vector_size(16)));
// Eight floats or ints, and as many doubles, for the loops that run on floats.
using Float8 = float __attribute__((vector_size(32)));
using Int8 = int __attribute__((vector_size(32)));
using UInt8 = unsigned __attribute__((vector_size(32)));
using Double8 = double __attribute__((vector_size(64)));

template <class V>
constexpr int kLanes = int(sizeof(V) / sizeof(double));

// Single-precision and integer vectors with as many lanes as V.
template <class V>
using FloatLanes = std::conditional_t<kLanes<V> == 4, Float4, Float2>;
template <class V>
using IntLanes = std::conditional_t<kLanes<V> == 4, Int4, Int2>;

// The helpers are forced inline so that each width's loops are compiled for its own instruction set.
template <class Vector, class Value>
[[gnu::always_inline]] inline Vector loadLanes(const Value* values) {
  Vector v;
  std::memcpy(&v, values, sizeof v);
  return v;
}
template <class Vector, class Value>
[[gnu::always_inline]] inline void storeLanes(Vector v, Value* out) {
  std::memcpy(out, &v, sizeof v);
}

// Below, T is one of the vectors above or a plain double, which has one lane.

// v in every lane.
template <class T>
[[gnu::always_inline]] inline T splat(double v) {
  if constexpr (std::is_same_v<T, double>) {
    return v;
  } else {
    T lanes;
    for (int lane = 0; lane < kLanes<T>; ++lane) lanes[lane] = v;
    return lanes;
  }
}

template <class T>
[[gnu::always_inline]] inline double laneOf(T v, int lane) {
  if constexpr (std::is_same_v<T, double>) {
    return v;
  } else {
    return v[lane];
  }
}

// A function of one double applied to each lane.
template <class T, class F>
[[gnu::always_inline]] inline T eachLane(T v, F f) {
  if constexpr (std::is_same_v<T, double>) {
    return f(v);
  } else {
    for (int lane = 0; lane < kLanes<T>; ++lane) v[lane] = f(v[lane]);
    return v;
  }
}

// Each lane rounded to a float, and those floats written out.
template <class T>
[[gnu::always_inline]] inline void storeFloats(T v, float* out) {
  if constexpr (std::is_same_v<T, double>) {
    *out = float(v);
  } else {
    storeLanes(__builtin_convertvector(v, FloatLanes<T>), out);
  }
}

// std::clamp lane by lane: the larger of v and lo, then the smaller of that and hi.
template <class T>
[[gnu::always_inline]] inline T clampLanes(T v, double lo, double hi) {
  const T atLeastLo = v < lo ? splat<T>(lo) : v;
  return hi < atLeastLo ? splat<T>(hi) : atLeastLo;
}

// IEEE square roots, the same as std::sqrt per lane; the four-lane form is compiled for AVX2 only,
// and reached only from code that is.
inline double sqrtLanes(double v) { return std::sqrt(v); }
[[gnu::always_inline]] inline Double2 sqrtLanes(Double2 v) { return __builtin_ia32_sqrtpd(v); }
[[gnu::target("avx2")]] inline Double4 sqrtLanes(Double4 v) { return _mm256_sqrt_pd(v); }

// Whether a comparison of doubles holds in any lane, in every lane.
using Mask2 = decltype(Double2{} < Double2{});
using Mask4 = decltype(Double4{} < Double4{});
[[gnu::always_inline]] inline bool any(Mask2 mask) { return _mm_movemask_pd(Double2(mask)) != 0; }
[[gnu::target("avx2")]] inline bool any(Mask4 mask) { return _mm256_movemask_pd(Double4(mask)) != 0; }
[[gnu::always_inline]] inline bool all(Mask2 mask) { return _mm_movemask_pd(Double2(mask)) == 0b11; }
[[gnu::target("avx2")]] inline bool all(Mask4 mask) { return _mm256_movemask_pd(Double4(mask)) == 0b1111; }

}  // namespace Lanes
