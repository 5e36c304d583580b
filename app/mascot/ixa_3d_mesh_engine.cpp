/*
 * Builds three grid meshes from four smoothed profiles and rebuilds one of them, the leaf, when
 * its closing changes. The constructor fills the profiles first, because the core and the leaf's
 * tables sample them, then works out per row, column and vertex what the closing does not move. A
 * leaf update turns those tables and the closing into flap angles per row, then positions and
 * shading per vertex, and last normals and grain. Positions are held twice with equal values:
 * interleaved floats, and one double array per axis for the vector loops. Those loops are
 * templates over the lane count, so the two-lane and four-lane paths share one source.
 */
#include "mascot/ixa_3d_mesh_engine.h"

#include "mascot/mesh_curves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using MeshCurves::sampleSmoothProfile;
using MeshCurves::smoothstep;
using MeshCurves::smoothstepLanes;
using namespace Lanes;

namespace {

constexpr double kPi = std::numbers::pi;

// exp(-v * v), for each lane of a vector alike.
template <class T>
[[gnu::always_inline]] inline T gauss(T v) {
  return eachLane(-v * v, [](double e) { return std::exp(e); });
}

// The knots are resampled at i / 319, so the last sample falls exactly on 1. The filter is told no
// spacing, so sigma counts samples: 4.5 is about 0.014 of the length.
std::vector<float> profile(const std::vector<double>& xs, const std::vector<double>& ys, double sigma,
                           bool pinLast) {
  std::vector<float> samples(Ixa3DMeshEngine::kProfileSamples);
  for (int i = 0; i < Ixa3DMeshEngine::kProfileSamples; ++i) {
    samples[std::size_t(i)] = float(double(i) / (Ixa3DMeshEngine::kProfileSamples - 1));
  }
  return MeshCurves::gaussianFilter1D(MeshCurves::pchipInterpolate(xs, ys, samples), pinLast, sigma);
}

// Sizes pos and the quads but neither norm nor axes: splitPositions and placeNormals do that once
// positions are written.
void allocate(GridMesh& mesh, int rows, int cols) {
  mesh.rows = rows;
  mesh.cols = cols;
  mesh.pos.assign(std::size_t(mesh.vertexCount()) * 3, 0.0f);
  mesh.quads = Ixa3DMeshEngine::createGridQuads(rows, cols);
}

// The three side veins: start height, slope across the back, and where each ends.
struct SideVein {
  double t0, slope, aEnd;
};
// The longest aEnd has to stay below the 0.34 that buildLeafLayout tests before it looks at the
// veins, or that vein would be cut off short.
constexpr SideVein kSideVeins[] = {{0.23, 0.65, 0.33}, {0.43, 0.59, 0.31}, {0.62, 0.51, 0.25}};

// Each lane's value rounded to a float, as a double.
template <class T>
[[gnu::always_inline]] inline T asFloats(T v) {
  if constexpr (std::is_same_v<T, double>) {
    return double(float(v));
  } else {
    // Down to float and back, as the scalar branch does, so the axis arrays hold exactly the
    // numbers the float arrays hold, whichever width wrote them.
    return __builtin_convertvector(__builtin_convertvector(v, FloatLanes<T>), T);
  }
}

// The normals of consecutive vertices from v on, one or a vector of them: the differences from the
// left to the right neighbour and from the one below to the one above (each given for the first
// vertex), crossed and normalised unless the cross has no length.
template <class T>
[[gnu::always_inline]] inline void placeNormalLanes(GridMesh& mesh, int v, int left, int right, int below, int above) {
  T u[3], w[3];
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const double* p = mesh.axes[axis].data();
    u[axis] = loadLanes<T>(p + right) - loadLanes<T>(p + left);
    w[axis] = loadLanes<T>(p + above) - loadLanes<T>(p + below);
  }
  // Across times up. On the core's front column (k = 25, phi = 0) x grows with the column and y
  // with the row, so the normal points to +z, outward.
  T n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
  const T len = sqrtLanes(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (std::size_t axis = 0; axis < 3; ++axis) {
    // Both sides are worked out in a vector, and a lane divided by a zero length is dropped by the
    // choice. The core's first and last rows shrink to a point, so their normals stay near zero
    // instead of becoming NaN.
    const T normal = asFloats(len > 1e-6 ? n[axis] / len : n[axis]);
    storeLanes(normal, mesh.axes[3 + axis].data() + v);
    for (int lane = 0; lane < kLanes<T>; ++lane) {
      mesh.norm[3 * std::size_t(v + lane) + axis] = float(laneOf(normal, lane));
    }
  }
}

// Row by row: the edge columns one at a time, the columns between them V at a time (the last group
// ending on the last of them, taking some again).
template <class V>
[[gnu::always_inline]] inline void placeNormalRows(GridMesh& mesh) {
  const int cols = mesh.cols, stride = cols + 1;
  constexpr int lanes = kLanes<V>;
  for (int r = 0; r <= mesh.rows; ++r) {
    const int row = r * stride;
    // Offsets from the vertex's own row. On the first and last row the missing neighbour is the
    // vertex itself, which makes the difference one-sided; the edge columns below do the same.
    const int down = std::max(r - 1, 0) * stride - row, up = std::min(r + 1, mesh.rows) * stride - row;
    auto place = [&](auto one, int c, int left, int right) {
      placeNormalLanes<decltype(one)>(mesh, row + c, row + left, row + right, row + c + down, row + c + up);
    };
    for (int c : {0, cols}) place(0.0, c, std::max(c - 1, 0), std::min(c + 1, cols));
    if (cols - 1 < lanes) {
      for (int c = 1; c < cols; ++c) place(0.0, c, c - 1, c + 1);
      continue;
    }
    for (int c = 1; c < cols; c += lanes) {
      // With 68 columns and four lanes the last group would start at 65 and run into the edge
      // column, so it starts at 64 and takes 64 to 67. Doing 64 twice is harmless: normals are
      // computed from the position axes, which this loop does not write.
      const int first = std::min(c, cols - lanes);
      place(V{}, first, first - 1, first + 1);
    }
  }
}

// The row template is force-inlined so that it is compiled with this function's AVX2 target; call
// it only after wideLanesAvailable. The target leaves out FMA: fused multiply-adds could round
// differently from the two-lane path.
[[gnu::target("avx2")]] void placeNormalsFourLanes(GridMesh& mesh) { placeNormalRows<Double4>(mesh); }

// The axes from `first` on filled with the last vertex's value.
void padAxes(GridMesh& mesh, std::size_t first) {
  const auto count = std::size_t(mesh.vertexCount());
  for (std::size_t axis = first; axis < first + 3; ++axis) {
    std::vector<double>& split = mesh.axes[axis];
    std::fill(split.begin() + std::ptrdiff_t(count), split.end(), split[count - 1]);
  }
}

}  // namespace

void GridMesh::splitPositions() {
  const auto count = std::size_t(vertexCount());
  // Rounded up to a multiple of eight: the leaf's 69 x 69 = 4761 vertices get 4768 entries. The
  // normal axes are sized here too, and placeNormals relies on that.
  for (std::size_t axis = 0; axis < 6; ++axis) axes[axis].resize((count + 7) / 8 * 8);
  for (std::size_t v = 0; v < count; ++v) {
    for (std::size_t axis = 0; axis < 3; ++axis) axes[axis][v] = pos[3 * v + axis];
  }
  padAxes(*this, 0);
}

// Needs splitPositions to have run on the mesh, since it reads the first three axes and writes
// into the last three without sizing them.
void GridMesh::placeNormals(bool wideLanes) {
  norm.resize(pos.size());
  if (wideLanes && wideLanesAvailable()) {
    placeNormalsFourLanes(*this);
  } else {
    placeNormalRows<Double2>(*this);
  }
  padAxes(*this, 3);
}

// The order matters: the leaf is allocated before its layout, which writes the heights into it,
// and the layout comes before the first update, which reads its tables and writes straight into
// the axes it sized.
Ixa3DMeshEngine::Ixa3DMeshEngine() {
  buildProfiles();
  buildCoreMesh();
  allocate(_leaf, kLeafRows, kLeafCols);
  _leafAO.assign(std::size_t(_leaf.vertexCount()), 1.0f);
  _leafGrain.assign(std::size_t(_leaf.vertexCount()), 0.0f);
  buildLeafLayout();
  updateLeafGeometry(0);
  buildEyeMesh();
}

// Along the length t from 0 to 1, _rxProf scales x and _ryProf scales z, while _ycProf shifts the
// section in z. _opProf is an angle from the front, in radians: where the open leaf's flaps end.
void Ixa3DMeshEngine::buildProfiles() {
  const std::vector<double> ryT{0, 0.015, 0.04, 0.08, 0.14, 0.22, 0.32, 0.42, 0.52,
                                0.62, 0.72, 0.8, 0.85, 0.89, 0.93, 0.965, 0.99, 1.0};
  _rxProf = profile({0, 0.015, 0.04, 0.08, 0.14, 0.2, 0.28, 0.35, 0.42, 0.5, 0.58, 0.66, 0.73, 0.79, 0.84,
                     0.88, 0.92, 0.96, 0.985, 1.0},
                    {0, 0.115, 0.195, 0.268, 0.318, 0.346, 0.366, 0.372, 0.368, 0.356, 0.34, 0.314, 0.28,
                     0.236, 0.178, 0.105, 0.052, 0.036, 0.02, 0},
                    4.5, true);
  _ryProf = profile(ryT,
                    {0, 0.11, 0.188, 0.254, 0.298, 0.326, 0.336, 0.326, 0.3, 0.266, 0.222, 0.168, 0.118,
                     0.068, 0.044, 0.03, 0.016, 0},
                    4.5, true);
  // Not pinned at the end, unlike the other three, whose last knot is 0; this one ends at 0.102.
  _ycProf = profile(ryT,
                    {0, -0.004, -0.01, -0.02, -0.03, -0.036, -0.036, -0.028, -0.018, -0.01, -0.004, 0.004,
                     0.016, 0.038, 0.064, 0.086, 0.098, 0.102},
                    4.5, false);
  // Zero up to 0.105 and from 0.91 on, so near both ends the flaps meet even when the leaf is
  // open; widest, about 1.025, near t = 0.66.
  _opProf = profile({0, 0.105, 0.122, 0.15, 0.2, 0.26, 0.32, 0.38, 0.44, 0.5, 0.58, 0.66, 0.73, 0.79, 0.84,
                     0.88, 0.91, 1.0},
                    {0, 0, 0.048, 0.075, 0.108, 0.162, 0.262, 0.428, 0.635, 0.815, 0.955, 1.025, 1.0, 0.86,
                     0.56, 0.22, 0, 0},
                    3.5, true);
}

void Ixa3DMeshEngine::buildCoreMesh() {
  allocate(_core, kCoreRows, kCoreCols);
  _coreAO.assign(std::size_t(_core.vertexCount()), 1.0f);
  _coreGlowShape.assign(std::size_t(_core.vertexCount()), 0.0f);
  for (int l = 0; l <= kCoreRows; ++l) {
    const double theta = kPi * l / kCoreRows;
    // Cosine spacing crowds the rows towards the ends, where the shape curves most: the first step
    // in u is about 0.0013, one in the middle about 0.036.
    const double u = (1 - std::cos(theta)) / 2;
    // Runs from 0.04 to 0.895, so the core begins above the leaf's lower end and stops below its
    // upper one.
    const double c = 0.04 + 0.855 * u;
    const double rxP = sampleSmoothProfile(_rxProf, c);
    const double ryP = sampleSmoothProfile(_ryProf, c);
    const double yc = sampleSmoothProfile(_ycProf, c);
    const double op = sampleSmoothProfile(_opProf, c);
    // The profiles are not zero at those two heights, so this factor closes the core to a point at
    // both ends; halfway up it is 0.945 + 0.055 = 1.
    const double taper = smoothstep(0, 0.08, u) * smoothstep(1, 0.88, u) * 0.945 + 0.055 * std::sin(theta);
    const double b = -0.006 * std::sin(theta);
    const double rx = rxP * taper + b;
    const double rz = ryP * taper + b;
    for (int k = 0; k <= kCoreCols; ++k) {
      // From -pi to pi: the first and last columns meet at the back as separate vertices, and the
      // middle one faces front.
      const double phi = 2 * kPi * k / kCoreCols - kPi;
      const std::size_t v = std::size_t(l * (kCoreCols + 1) + k);
      const double x = 2 * rx * std::sin(phi), y = 2 * c, z = 2 * (rz * std::cos(phi) - yc);
      _core.pos[3 * v] = float(x);
      _core.pos[3 * v + 1] = float(y);
      _core.pos[3 * v + 2] = float(z);
      // Darkens a line where the open leaf's edge runs: 0.80 at |phi| = op, about 0.88 at 0.1
      // radian from it, 0.92 well away.
      _coreAO[v] = float(std::clamp(0.92 - 0.12 * gauss((op - std::abs(phi)) / 0.1), 0.78, 1.0));
      const double dL = std::hypot(x + 0.264, y - 1.15, z - 0.54);
      const double dR = std::hypot(x - 0.264, y - 1.15, z - 0.54);
      // The sum of two round falloffs about points mirrored in x; each drops to 0.37 at a distance
      // of 0.2.
      _coreGlowShape[v] = float(gauss(dL / 0.2) + gauss(dR / 0.2));
    }
  }
  _core.splitPositions();
  _core.placeNormals();
}

// A tube of elliptic rings along an arched centre line: rows run along the line, columns go round
// it.
void Ixa3DMeshEngine::buildEyeMesh() {
  allocate(_eye, kEyeRows, kEyeCols);
  for (int j = 0; j <= kEyeRows; ++j) {
    const double a = 1.88 * j / kEyeRows - 0.94;
    // With a kept within 0.94 of zero, q is at least 0.116; the floor takes over only if that
    // range is widened beyond about 0.99.
    const double q = std::max(1 - a * a, 0.02);
    // Half the ring's thickness: 0.031 in the middle, about 0.008 at the two ends, which stay
    // small open rings.
    const double d = 0.031 * std::pow(q, 0.62);
    const double cx = 0.132 * a, cy = 0.95 + 0.074 * (1 - a * a), cz = -0.015 * a * a;
    // The centre line's slope in x and y is (0.132, -0.148 a), with 0.148 twice the arch's 0.074.
    // Turned a quarter it is (0.148 a, 0.132), and g is its length, so each ring stands square to
    // the line. Change these numbers together with cx and cy.
    const double g = std::hypot(0.148 * a, 0.132);
    for (int k = 0; k <= kEyeCols; ++k) {
      const double w = 2 * kPi * k / kEyeCols;
      const std::size_t v = std::size_t(j * (kEyeCols + 1) + k);
      _eye.pos[3 * v] = float(cx + (0.148 * a * d / g) * std::sin(w));
      _eye.pos[3 * v + 1] = float(cy + (0.132 * d / g) * std::sin(w));
      _eye.pos[3 * v + 2] = float(cz + 0.65 * d * std::cos(w));
    }
  }
  _eye.splitPositions();
  _eye.placeNormals();
}

void Ixa3DMeshEngine::buildLeafLayout() {
  static_assert(kLeafCols % 2 == 0, "the middle column is the leaf's axis");
  const auto columns = std::size_t(kLeafCols + 1);
  for (std::vector<double>* terms : {&_leafColumns.a, &_leafColumns.ridgeShape, &_leafColumns.fadeRamp,
                                     &_leafColumns.tipBumpAcross, &_leafColumns.flapRamp, &_leafColumns.sinkRamp,
                                     &_leafColumns.rim}) {
    terms->resize(columns);
  }
  for (std::size_t j = 0; j < columns; ++j) {
    // From -1 to 1 across the leaf; a is the distance from the axis, 0 at column 34 and 1 on both
    // free edges.
    const double u = 2.0 * double(j) / kLeafCols - 1;
    const double a = std::abs(u);
    _leafColumns.a[j] = a;
    _leafColumns.ridgeShape[j] = gauss((1 - a) / 0.18);
    _leafColumns.fadeRamp[j] = smoothstep(0.88, 1.0, a);
    _leafColumns.tipBumpAcross[j] = gauss((1 - a) / 0.15);
    _leafColumns.flapRamp[j] = smoothstep(0.24, 0.78, a);
    _leafColumns.sinkRamp[j] = smoothstep(0.38, 0.92, a);
    // Shades the last 0.14 before the free edge, from 1 at a = 0.86 down to 0.82 at a = 1, without
    // a jump where it starts.
    _leafColumns.rim[j] = a > 0.86 ? 0.82 + 0.18 * std::cos((a - 0.86) / 0.14 * kPi / 2) : 1;
  }
  _leafRows.resize(std::size_t(kLeafRows + 1));
  const auto vertices = std::size_t(_leaf.vertexCount());
  for (std::vector<double>* terms : {&_leafVertices.sideVeins, &_leafVertices.veinLift, &_leafVertices.veinRise,
                                     &_leafVertices.veinShade, &_leafVertices.zBulge}) {
    terms->resize(vertices);
  }
  for (int i = 0; i <= kLeafRows; ++i) {
    const double theta = kPi * i / kLeafRows;
    const double s = std::sin(theta);
    const double t = (1 - std::cos(theta)) / 2;
    const double m = smoothstep(0.26, 0.66, t);
    // Values go by position into LeafRow, all of them doubles, so a swapped pair would still
    // compile. The exponents grow with height, which makes the upper rows lag: at closing 0.5 the
    // right flap has gone 0.5^0.85 = 0.55 of its way low down and 0.5^2.5 = 0.18 high up.
    _leafRows[std::size_t(i)] = {t,
                                 sampleSmoothProfile(_rxProf, t),
                                 sampleSmoothProfile(_ryProf, t),
                                 sampleSmoothProfile(_ycProf, t),
                                 sampleSmoothProfile(_opProf, t),
                                 0.85 + 1.65 * m,
                                 0.85 + 1.9 * m,
                                 smoothstep(0.03, 0.14, t) * smoothstep(0.95, 0.86, t),
                                 smoothstep(0.095, 0.14, t) * smoothstep(0.925, 0.875, t),
                                 gauss((t - 0.875) / 0.045),
                                 0.016 * s,
                                 t > 0.82 ? gauss((t - 0.895) / 0.042) * s : 0};
    const double stemCurve = std::pow(s, 0.56);
    const double w = 0.043 * (1 - 0.28 * smoothstep(0.56, 0.92, t));
    const double veinStrength = smoothstep(0.01, 0.05, t) * stemCurve;
    const double stemT = gauss((t - 0.035) / 0.028);
    const double stemZ = gauss((t - 0.045) / 0.038) * smoothstep(0.14, 0.06, t);

    for (int j = 0; j <= kLeafCols; ++j) {
      const double a = _leafColumns.a[std::size_t(j)];
      const double vc = gauss(a / w);
      const double vg = gauss((a - 1.55 * w) / (0.85 * w));
      // A crest on the axis with a shallow groove either side, deepest near a = 1.55 w: at full
      // strength about 0.0248 on the axis and -0.0032 in the groove.
      const double veinLift = 0.025 * (vc - 0.22 * vg) * veinStrength;
      double aoV = (0.036 * vc - 0.048 * vg) * veinStrength;

      double sum = 0;
      if (a > 0.018 && a < 0.34 && t > 0.16 && t < 0.85) {
        const double q = a - 0.018;
        for (const SideVein& vein : kSideVeins) {
          // Keeps the sine in r positive, as the a > 0.018 test does at the other end; a negative
          // base under the power 1.55 would give NaN. The sine also fades the vein out at both its
          // ends.
          if (a >= vein.aEnd) continue;
          const double r = std::pow(std::sin(kPi * q / (vein.aEnd - 0.018)), 1.55) * s;
          // Height above the vein's own curve. The first vein at a = 0.118 has q = 0.1 and runs at
          // t = 0.23 + 0.065 + 0.0026 = 0.2976. g2 puts a groove 0.0145 below it.
          const double dv = t - (vein.t0 + vein.slope * q + 0.26 * q * q);
          const double g1 = gauss(dv / 0.0155);
          const double g2 = gauss((dv + 0.0145) / 0.0175);
          aoV += (0.032 * g1 - 0.044 * g2) * r;
          sum += 0.0056 * (g1 - 0.28 * g2) * r;
        }
      }

      const double g0 = gauss(a / 0.055);
      const double yLift = -0.026 * g0 * stemT;
      const std::size_t v = std::size_t(i * (kLeafCols + 1) + j);
      _leafVertices.sideVeins[v] = sum;
      _leafVertices.veinLift[v] = veinLift;
      _leafVertices.veinRise[v] = 0.25 * std::max(veinLift, 0.0);
      _leafVertices.veinShade[v] = aoV;
      _leafVertices.zBulge[v] = 0.088 * g0 * stemZ;
      // The height of a vertex does not depend on the closing: written here once.
      _leaf.pos[3 * v + 1] = float(2 * (t + yLift));
    }
  }
  // Sizes the axes and fills the height axis for good; updateLeafGeometry later writes x and z and
  // leaves this one alone.
  _leaf.splitPositions();
}

// What a row of the leaf takes from the closing.
struct Ixa3DMeshEngine::LeafRowPose {
  // A reference into _leafRows, so a pose must not outlive that table or a resize of it.
  const LeafRow& row;
  double closing, edge, phiR, phiL, tipBump, flapLift, overlapShadow, shade0, rightThin, leftSink;
};

// The vertices of a row from `column` on, one or a vector of them, all on one side of the leaf.
template <class T, Ixa3DMeshEngine::LeafSide side>
[[gnu::always_inline]] inline void Ixa3DMeshEngine::placeLeafVertices(const LeafRowPose& pose, int row, int column) {
  const LeafRow& r = pose.row;
  const double cl = pose.closing, band = r.band, phiR = pose.phiR, phiL = pose.phiL;
  auto ofColumns = [column](const std::vector<double>& terms) { return loadLanes<T>(terms.data() + column); };
  const int v = row * (kLeafCols + 1) + column;
  auto ofVertices = [v](const std::vector<double>& terms) { return loadLanes<T>(terms.data() + v); };

  const T a = ofColumns(_leafColumns.a);
  // Angle 0 is the front and pi the back. The left flap goes from -pi at the axis to phiL at its
  // free edge, the right one from pi to phiR; the middle column takes the second form with a = 0
  // and lands on pi.
  const T phi = side == LeafSide::left ? a * (phiL + kPi) - kPi : kPi - a * (kPi - phiR);
  T ov{};
  // How far a left-flap vertex lies under the right flap: 0 until 0.16 before that flap's edge, 1
  // from 0.04 past it.
  if (side == LeafSide::left && cl > 0.01) ov = smoothstepLanes(phiR - 0.16, phiR + 0.04, phi);
  const T ridge = ofColumns(_leafColumns.ridgeShape) * pose.edge * (1 - 0.85 * ov);
  const T fade = ofColumns(_leafColumns.fadeRamp) * pose.edge;
  const double kThin = side == LeafSide::right ? pose.rightThin : 1;
  T off = (1 - 0.25 * fade * kThin) * r.base + 0.009 * ridge * (1 - 0.45 * fade * kThin) +
          ofColumns(_leafColumns.tipBumpAcross) * pose.tipBump;
  // The right flap moves out by up to 0.032 and the left one in by up to 0.028, plus 0.026 under
  // the overlap, which keeps the two layers apart where they cross. The middle column takes the
  // left branch, but its sink ramp and ov are both 0.
  if (cl > 0) {
    if (side == LeafSide::right) {
      off += ofColumns(_leafColumns.flapRamp) * band * pose.flapLift;
    } else {
      off -= ofColumns(_leafColumns.sinkRamp) * band * pose.leftSink + 0.026 * ov * band;
    }
  }
  // The same limit as for tipRise in buildLeafLayout, which is 0 below it: change both together.
  if (r.t > 0.82) {
    const T absPhi = eachLane(phi, [](double p) { return std::abs(p); });
    off += (0.01 * gauss((absPhi - 0.3) / 0.18) - 0.008 * gauss(phi / 0.12)) * r.tipRise;
  }

  // Sine and cosine go through the standard library one lane at a time, so both vector widths get
  // the same results.
  double angles[kLanes<T>], sines[kLanes<T>], cosines[kLanes<T>];
  storeLanes(phi, angles);
  for (int lane = 0; lane < kLanes<T>; ++lane) {
    sines[lane] = std::sin(angles[lane]);
    cosines[lane] = std::cos(angles[lane]);
  }
  const T sinPhi = loadLanes<T>(sines), cosPhi = loadLanes<T>(cosines);
  const T sideVeins = ofVertices(_leafVertices.sideVeins);
  const T x = 2 * (r.R + off + sideVeins + ofVertices(_leafVertices.veinRise)) * sinPhi;
  const T z = 2 * ((r.D + off + sideVeins + ofVertices(_leafVertices.veinLift)) * cosPhi - r.C -
                   ofVertices(_leafVertices.zBulge));
  // Rounded before storing, so the normals and grain are worked out from the very positions in
  // pos.
  const T xAsFloat = asFloats(x), zAsFloat = asFloats(z);
  storeLanes(xAsFloat, _leaf.axes[0].data() + v);
  storeLanes(zAsFloat, _leaf.axes[2].data() + v);
  for (int lane = 0; lane < kLanes<T>; ++lane) {
    _leaf.pos[3 * std::size_t(v + lane)] = float(laneOf(xAsFloat, lane));
    _leaf.pos[3 * std::size_t(v + lane) + 2] = float(laneOf(zAsFloat, lane));
  }

  T shadow{};
  // Falls on the left flap just outside the right flap's edge, and only once the flaps really
  // cross.
  if (side == LeafSide::left && cl > 0.05 && phiL > phiR) {
    shadow = gauss((phi - (phiR - 0.035)) / 0.085) * pose.overlapShadow;
  }
  T rim = ofColumns(_leafColumns.rim);
  // Takes the edge shading back where the edge is covered: a rim of 0.82 with ov 0.5 becomes 1 -
  // 0.18 * 0.5 = 0.91.
  if (side == LeafSide::left) rim = 1 - (1 - rim) * (1 - ov);
  storeFloats(clampLanes(rim * pose.shade0 - shadow + ofVertices(_leafVertices.veinShade), 0.45, 1.04),
              _leafAO.data() + v);
}

// Row by row: the columns of each flap V at a time (the last group of a flap ending on its last
// column, taking some again), the middle column alone.
template <class V>
[[gnu::always_inline]] inline void Ixa3DMeshEngine::placeLeafRows(double cl) {
  // Groups stop short of the middle column because the side is fixed at compile time. With four
  // lanes the left flap's last group is 30 to 33 and the right one's 65 to 68; columns taken twice
  // come out the same, since nothing written here is read back.
  constexpr int lanes = kLanes<V>, middle = kLeafCols / 2;
  static_assert(middle >= lanes);
  for (int i = 0; i <= kLeafRows; ++i) {
    const LeafRow& row = _leafRows[std::size_t(i)];
    const double band = row.band;
    // 0 when open and 1 when closed in all rows, whatever the exponent; between those the rows and
    // the two flaps move at their own pace.
    const double kA = std::pow(cl, row.exponentA);
    const double kB = std::pow(cl, row.exponentB);
    // Nonzero towards the ends, where row.P nears 0: the edges then sit at about -0.008 and 0.008,
    // slightly crossed, so no slit is left.
    const double gap = 0.008 * (1 - row.e0);
    // Given in LeafRowPose's field order. Fully closed with band and e0 at 1, phiR is -0.48 and
    // phiL 0.26, an overlap of 0.74 radian.
    const LeafRowPose pose{row,
                           cl,
                           std::max(row.e0, cl * band),
                           row.P * (1 - kA) - gap - 0.48 * band * kA,
                           -row.P * (1 - kB) + gap + 0.26 * band * kB,
                           0.013 * (1 - 0.5 * cl) * row.tipBumpAlong,
                           0.032 * std::sin(kA * kPi / 2),
                           0.18 * kA * band,
                           1 - 0.1 * kA,
                           1 - 0.65 * kA,
                           0.028 * kB};
    for (int j = 0; j < middle; j += lanes) placeLeafVertices<V, LeafSide::left>(pose, i, std::min(j, middle - lanes));
    placeLeafVertices<double, LeafSide::middle>(pose, i, middle);
    for (int j = middle + 1; j <= kLeafCols; j += lanes) {
      placeLeafVertices<V, LeafSide::right>(pose, i, std::min(j, kLeafCols + 1 - lanes));
    }
  }
}

[[gnu::target("avx2")]] void Ixa3DMeshEngine::placeLeafRowsFourLanes(double closing) {
  placeLeafRows<Double4>(closing);
}

void Ixa3DMeshEngine::updateLeafGeometry(double closing, bool wideLanes) {
  const double cl = std::clamp(closing, 0.0, 1.0);
  _leafClosing = cl;
  const bool wide = wideLanes && wideLanesAvailable();
  if (wide) {
    placeLeafRowsFourLanes(cl);
  } else {
    placeLeafRows<Double2>(cl);
  }
  // Padding, normals and grain follow the rows in this order: the new x and z have made the old
  // padding stale, and the other two depend on the finished positions.
  padAxes(_leaf, 0);
  _leaf.placeNormals(wide);
  _grain.fill(_leaf.axes[0].data(), _leaf.axes[1].data(), _leaf.axes[2].data(), _leafGrain.size(), _leafGrain.data(),
              wide);
}

std::vector<std::int32_t> Ixa3DMeshEngine::createGridQuads(int rows, int cols) {
  std::vector<std::int32_t> quads;
  quads.reserve(std::size_t(rows * cols * 4));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const int v = r * (cols + 1) + c;
      // Goes round the quad, right, up, then back left; rows are cols + 1 vertices apart. With 50
      // columns the first quad is 0, 1, 52, 51.
      quads.insert(quads.end(), {v, v + 1, v + cols + 2, v + cols + 1});
    }
  }
  return quads;
}
