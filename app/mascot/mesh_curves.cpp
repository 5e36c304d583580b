/*
 * Builds smooth profiles from a few control points and reads them back. Interpolation yields a
 * table of floats, the filter softens such a table, and the sampler reads one between its entries.
 * All three are pure functions and expect non-empty input.
 */
#include "mascot/mesh_curves.h"

#include <algorithm>
#include <cmath>

namespace MeshCurves {

// Needs at least two control points, as the end slopes come from the first and last interval.
// Samples may come in any order.
std::vector<float> pchipInterpolate(const std::vector<double>& xs, const std::vector<double>& ys,
                                    const std::vector<float>& samples) {
  const std::size_t n = xs.size();
  std::vector<double> h(n - 1), d(n - 1), m(n);
  for (std::size_t k = 0; k + 1 < n; ++k) {
    h[k] = xs[k + 1] - xs[k];
    d[k] = (ys[k + 1] - ys[k]) / h[k];
  }
  m[0] = d[0];
  m[n - 1] = d[n - 2];
  for (std::size_t k = 1; k + 1 < n; ++k) {
    if (d[k - 1] * d[k] > 0) {
      const double w1 = 2 * h[k] + h[k - 1];
      const double w2 = h[k] + 2 * h[k - 1];
      // A weighted harmonic mean leans towards the flatter side, which prevents overshoot: for
      // points (0,0), (1,1), (2,4) the slopes 1 and 3 give 1.5, and x = 0.5 then yields 0.4375.
      m[k] = (w1 + w2) / (w1 / d[k - 1] + w2 / d[k]);
    } else {
      // At a peak, valley or flat stretch a level tangent keeps the curve from passing the control
      // value.
      m[k] = 0;
    }
  }
  std::vector<float> out(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double x = samples[i];
    if (x <= xs[0]) {
      out[i] = float(ys[0]);
      continue;
    }
    if (x >= xs[n - 1]) {
      out[i] = float(ys[n - 1]);
      continue;
    }
    std::size_t k = 0;
    for (std::size_t j = 0; j + 1 < n; ++j) {
      if (xs[j] <= x && x <= xs[j + 1]) {
        k = j;
        break;
      }
    }
    const double s = (x - xs[k]) / h[k];
    const double s2 = s * s, s3 = s2 * s;
    out[i] = float((2 * s3 - 3 * s2 + 1) * ys[k] + (s3 - 2 * s2 + s) * h[k] * m[k] +
                   (-2 * s3 + 3 * s2) * ys[k + 1] + (s3 - s2) * h[k] * m[k + 1]);
  }
  return out;
}

// Sigma must be above zero, or the centre weight becomes 0 / 0. Sigma 1 gives a radius of 3 and
// seven weights.
std::vector<float> gaussianFilter1D(const std::vector<float>& input, bool pinLast, double sigma) {
  const int n = int(input.size());
  const int r = int(std::ceil(3 * sigma));
  std::vector<double> weights(std::size_t(2 * r + 1));
  double total = 0;
  for (int j = -r; j <= r; ++j) {
    weights[std::size_t(j + r)] = std::exp(-0.5 * j * j / (sigma * sigma));
    total += weights[std::size_t(j + r)];
  }
  std::vector<float> out(input.size());
  for (int i = 0; i < n; ++i) {
    double sum = 0;
    for (int j = -r; j <= r; ++j) {
      const int at = std::clamp(i + j, 0, n - 1);
      sum += weights[std::size_t(j + r)] * input[std::size_t(at)];
    }
    out[std::size_t(i)] = float(sum / total);
  }
  // Averaging would pull a zero end towards its neighbours and open the shape there.
  out.front() = input.front();
  if (pinLast) out.back() = input.back();
  return out;
}

double sampleSmoothProfile(const std::vector<float>& profile, double t) {
  const int last = int(profile.size()) - 1;
  const double u = std::clamp(t, 0.0, 1.0) * last;
  const int i = int(std::floor(u));
  const double f = u - i;
  // With five entries, t = 0.6 gives u = 2.4, so 0.6 of entry 2 plus 0.4 of entry 3. At t = 1 the
  // min stops a read past the end.
  return profile[std::size_t(i)] * (1 - f) + profile[std::size_t(std::min(i + 1, last))] * f;
}

}  // namespace MeshCurves
