#pragma once
// The curve helpers behind the mascot's meshes: profile splines, their smoothing and sampling.
#include "mascot/wide_lanes.h"

#include <vector>

namespace MeshCurves {

// Monotone piecewise cubic Hermite interpolation through (xs, ys), xs strictly increasing,
// evaluated at every sample position; values outside the control range hold the end values.
std::vector<float> pchipInterpolate(const std::vector<double>& xs, const std::vector<double>& ys,
                                    const std::vector<float>& samples);

// Gaussian smoothing with clamped borders; the first sample always keeps its value and the last
// one too when `pinLast` is set, so the profiles still close at the stem and the tip.
std::vector<float> gaussianFilter1D(const std::vector<float>& input, bool pinLast, double sigma);

// Hermite step from e0 to e1; e1 below e0 gives a falling step. For each lane of a vector alike.
template <class T>
[[gnu::always_inline]] inline T smoothstepLanes(double e0, double e1, T v) {
  const T k = Lanes::clampLanes((v - e0) / (e1 - e0), 0.0, 1.0);
  return k * k * (3 - 2 * k);
}
inline double smoothstep(double e0, double e1, double v) { return smoothstepLanes(e0, e1, v); }

// Linear read of a tabulated profile at t in [0, 1].
double sampleSmoothProfile(const std::vector<float>& profile, double t);

}  // namespace MeshCurves
