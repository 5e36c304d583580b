#pragma once
// Whether this processor runs the mascot's AVX2 loops (shading and rasterizing); asked once. Their
// plain loops give the same bits, so the answer changes only the speed.
inline bool wideLanesAvailable() {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
#else
  return false;
#endif
}
