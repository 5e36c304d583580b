#include "mascot/mesh_shading.h"

#include "mascot/wide_lanes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <tuple>
#include <type_traits>

namespace MeshShading {

namespace {

constexpr Vec3 kKey{-0.376, 0.568, 0.732};
constexpr Vec3 kFill{0.68, 0.397, 0.616};
constexpr Vec3 kHighlight{-0.205, 0.31, 0.928};

using namespace Lanes;

// The vertex loops run on floats: four lanes on every processor here, eight where it has AVX2.
// Both widths take each value through the same operations in the same order, so they give the
// same bits.
template <class V>
constexpr int kWidth = int(sizeof(V) / sizeof(float));
// Ints and doubles as many as the floats of V.
template <class V>
struct Alike {
  static constexpr bool wide = kWidth<V> == 8;
  using Ints = std::conditional_t<wide, Int8, Int4>;
  using UInts = std::conditional_t<wide, UInt8, UInt4>;
  using Doubles = std::conditional_t<wide, Double8, Double4>;
};

// The lane helpers are forced inline so that each width's loops are compiled for its own
// instruction set.
#define IXA_LANES [[gnu::always_inline]] inline

// v in every lane.
template <class V>
IXA_LANES V every(double v) {
  return V{} + float(v);
}

template <class V>
struct Vec3Lanes {
  V x, y, z;
};

template <class V>
IXA_LANES V dot(const Vec3Lanes<V>& a, const Vec3& b) {
  return a.x * float(b.x) + a.y * float(b.y) + a.z * float(b.z);
}

// std::max(v, 0.0) and std::clamp(v, 0.0, 1.0) lane by lane.
template <class V>
IXA_LANES V atLeastZero(V v) {
  return v < 0.0f ? V{} : v;
}
template <class V>
IXA_LANES V clampUnit(V v) {
  return v < 0.0f ? V{} : (1.0f < v ? every<V>(1) : v);
}

template <class V>
IXA_LANES V pow28(V v) {
  const V v2 = v * v, v4 = v2 * v2, v8 = v4 * v4, v16 = v8 * v8;
  return v16 * v8 * v4;
}

// IEEE square roots, the same in every lane and width.
IXA_LANES Float4 sqrtLanes(Float4 v) { return __builtin_ia32_sqrtps(v); }
[[gnu::target("avx2")]] inline Float8 sqrtLanes(Float8 v) { return _mm256_sqrt_ps(v); }

// x^2.8 on 0..1 from a table: a per-vertex pow is most of the leaf's shading cost, and the
// colour is quantised to 8 bits anyway.
constexpr int kPow28Steps = 1024;
const float* pow28Table() {
  static const std::vector<float> table = [] {
    std::vector<float> values(kPow28Steps + 2);
    for (int i = 0; i <= kPow28Steps + 1; ++i) {
      values[std::size_t(i)] = float(std::pow(std::min(double(i) / kPow28Steps, 1.0), 2.8));
    }
    return values;
  }();
  return table.data();
}

// The table's entries at each lane's index; the eight-lane form is one AVX2 gather.
IXA_LANES Float4 gatherLanes(const float* table, Int4 index) {
  return Float4{table[index[0]], table[index[1]], table[index[2]], table[index[3]]};
}
[[gnu::target("avx2")]] inline Float8 gatherLanes(const float* table, Int8 index) {
  return Float8(_mm256_i32gather_ps(table, __m256i(index), sizeof(float)));
}

template <class V>
IXA_LANES V pow28Tenths(V x, const float* table) {
  const V u = clampUnit(x) * float(kPow28Steps);
  using Ints = typename Alike<V>::Ints;
  const Ints i = __builtin_convertvector(u, Ints);
  const V at = gatherLanes(table, i), next = gatherLanes(table + 1, i);
  return at + (next - at) * (u - __builtin_convertvector(i, V));
}

// Clamped, scaled to 0..255 and rounded half away from zero, without the library call: adding
// a half may round up in the last bit, which the comparison takes back.
template <class V>
IXA_LANES auto channelLanes(V v) {
  using Ints = typename Alike<V>::Ints;
  const V scaled = clampUnit(v) * 255.0f;
  const V rounded = __builtin_convertvector(__builtin_convertvector(scaled + 0.5f, Ints), V);
  return typename Alike<V>::UInts(__builtin_convertvector(scaled < rounded - 0.5f ? rounded - 1.0f : rounded, Ints));
}

// Opaque ARGB of each lane's colour, written to out[0 .. lanes).
template <class V>
IXA_LANES void packArgbLanes(V r, V g, V b, quint32* out) {
  const auto argb = 0xFF000000 | channelLanes(r) << 16 | channelLanes(g) << 8 | channelLanes(b);
  std::memcpy(out, &argb, sizeof argb);
}

struct Rgb {
  double r, g, b;
};

Rgb unpack(quint32 argb) {
  return {((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0};
}

// The frame's rotations as sines and cosines, applied to points and normals alike.
struct Rotation {
  double cx, sx, cy, sy, cz, sz, cyaw, syaw, cp, sp;
  explicit Rotation(Vec3 r, const MascotCamera& camera)
      : cx(std::cos(r.x)), sx(std::sin(r.x)), cy(std::cos(r.y)), sy(std::sin(r.y)), cz(std::cos(r.z)),
        sz(std::sin(r.z)), cyaw(std::cos(camera.yaw)), syaw(std::sin(camera.yaw)), cp(std::cos(camera.pitch)),
        sp(std::sin(camera.pitch)) {}
};

// What a frame's vertex and quad loops read and write. The per-vertex outputs and `shown` have
// room for whole groups of eight and a row's overrun, the per-quad ones for a row's overrun;
// `shown` is null when every vertex is shaded.
struct VertexJob {
  MeshKind kind;
  const GridMesh& mesh;
  const float* ao;
  const float* extra;
  Vec3 scale, offset;
  Rotation rot;
  double w, h, aspect;
  Rgb eye;
  double br, glowGain;
  const float* pow28;
  std::int32_t* away;  // per quad, all bits set when it faces away
  // Per quad: the bits of its depth key ordered as depthKey orders them, and all bits set when
  // its second triangle lies behind its first.
  std::uint32_t* depthBits;
  std::int32_t* secondBehind;
  std::uint8_t* shown;
  float *sx, *sy, *sd;
  // The corners, in device pixels when `mapped`.
  std::uint64_t* xy;
  quint32* colour;
  bool mapped;
  DeviceScale device;
  // When given, receives the box of every corner written, all vertices alike.
  CornerBox* vertexBox;
};

// The job's settings in every lane, made once per mesh: a scalar operand would be broadcast
// again at each use inside the loops. The device mapping stays in double, as the rasterizer maps.
template <class V>
struct FrameLanes {
  using Doubles = typename Alike<V>::Doubles;
  struct {
    V cx, sx, cy, sy, cz, sz, cyaw, syaw, cp, sp;
  } rot;
  Vec3Lanes<V> scale, offset;
  struct {
    V r, g, b;
  } eye;
  // The lift after the nod, and the projection: x = halfW + xc * xScale / dist,
  // y = yTop - yc * yScale / dist.
  V lift, halfW, xScale, yTop, yScale;
  V br, glowGain;
  struct {
    Doubles scaleX, scaleY, shiftX, shiftY;
  } device;

  explicit FrameLanes(const VertexJob& job)
      : rot{every<V>(job.rot.cx),   every<V>(job.rot.sx), every<V>(job.rot.cy),   every<V>(job.rot.sy),
            every<V>(job.rot.cz),   every<V>(job.rot.sz), every<V>(job.rot.cyaw), every<V>(job.rot.syaw),
            every<V>(job.rot.cp),   every<V>(job.rot.sp)},
        scale{every<V>(job.scale.x), every<V>(job.scale.y), every<V>(job.scale.z)},
        offset{every<V>(job.offset.x), every<V>(job.offset.y), every<V>(job.offset.z)},
        eye{every<V>(job.eye.r), every<V>(job.eye.g), every<V>(job.eye.b)},
        lift(every<V>(0.95 + job.offset.y - 1.08)),
        halfW(every<V>(0.5 * job.w)),
        xScale(every<V>(1.26 * job.w / job.aspect)),
        yTop(every<V>(0.525 * job.h)),
        yScale(every<V>(1.26 * job.h)),
        br(every<V>(job.br)),
        glowGain(every<V>(job.glowGain)),
        device{Doubles{} + job.device.scaleX, Doubles{} + job.device.scaleY, Doubles{} + job.device.shiftX,
               Doubles{} + job.device.shiftY} {}
};

// One lane per vertex from i on; a last, short group repeats the last vertex.
template <class V, bool tail>
IXA_LANES V floatLanes(const float* values, int i, int count) {
  if constexpr (tail) {
    V v;
    for (int lane = 0; lane < kWidth<V>; ++lane) v[lane] = values[std::min(i + lane, count - 1)];
    return v;
  } else {
    return loadLanes<V>(values + i);
  }
}

template <class V>
IXA_LANES V axisLanes(const GridMesh& mesh, int axis, int i) {
  return __builtin_convertvector(loadLanes<typename Alike<V>::Doubles>(mesh.axes[std::size_t(axis)].data() + i), V);
}

// The box of the corners placed, lane by lane; a lane that is no number is passed over, and clears
// `within`, as does one beyond 1e30.
template <class V>
struct VertexBox {
  using Ints = typename Alike<V>::Ints;
  V minX = every<V>(1e9), minY = every<V>(1e9), maxX = every<V>(-1e9), maxY = every<V>(-1e9);
  Ints within = ~Ints{};

  IXA_LANES void widen(V x, V y) {
    minX = x < minX ? x : minX, minY = y < minY ? y : minY;
    maxX = maxX < x ? x : maxX, maxY = maxY < y ? y : maxY;
    within &= (V(Ints(x) & 0x7FFFFFFF) < 1e30f) & (V(Ints(y) & 0x7FFFFFFF) < 1e30f);
  }
  CornerBox reduced() const {
    CornerBox box{minX[0], minY[0], maxX[0], maxY[0], true};
    for (int lane = 0; lane < kWidth<V>; ++lane) {
      box.minX = std::min(box.minX, minX[lane]), box.minY = std::min(box.minY, minY[lane]);
      box.maxX = std::max(box.maxX, maxX[lane]), box.maxY = std::max(box.maxY, maxY[lane]);
      box.withinRange = box.withinRange && within[lane] != 0;
    }
    return box;
  }
};

template <class V>
IXA_LANES void placeGroup(const VertexJob& job, const FrameLanes<V>& frame, int i, VertexBox<V>& box) {
  const auto &rot = frame.rot;
  const auto &scale = frame.scale, &offset = frame.offset;
  const V px = axisLanes<V>(job.mesh, 0, i), py = axisLanes<V>(job.mesh, 1, i), pz = axisLanes<V>(job.mesh, 2, i);
  // Position: lean, nod, turn about the pivot; the offset comes after the rotations.
  const V x1 = px * scale.x, y1 = (py - 0.95f) * scale.y, z1 = pz * scale.z;
  const V x2 = x1 * rot.cz - y1 * rot.sz, y2 = x1 * rot.sz + y1 * rot.cz;
  const V y3 = y2 * rot.cx - z1 * rot.sx + frame.lift;
  const V z3 = y2 * rot.sx + z1 * rot.cx;
  const V x4 = x2 * rot.cy + z3 * rot.sy + offset.x;
  const V z4 = -x2 * rot.sy + z3 * rot.cy + offset.z;
  const V zc = -x4 * rot.syaw + z4 * rot.cyaw;
  const V xc = x4 * rot.cyaw + z4 * rot.syaw;
  const V depth = y3 * rot.sp + zc * rot.cp;
  const V yc = y3 * rot.cp - zc * rot.sp;
  const V near = 3.68f - depth;
  const V dist = near < 0.15f ? every<V>(0.15) : near;
  const V x = frame.halfW + xc * frame.xScale / dist;
  const V y = frame.yTop - yc * frame.yScale / dist;
  storeLanes(x, job.sx + i);
  storeLanes(y, job.sy + i);
  storeLanes(depth, job.sd + i);
  // The corners, interleaved, one 64-bit word per point; in device pixels as the rasterizer maps
  // a point: from the float, in double.
  V cx = x, cy = y;
  if (job.mapped) {
    using Doubles = typename Alike<V>::Doubles;
    const auto& device = frame.device;
    cx = __builtin_convertvector(__builtin_convertvector(x, Doubles) * device.scaleX + device.shiftX, V);
    cy = __builtin_convertvector(__builtin_convertvector(y, Doubles) * device.scaleY + device.shiftY, V);
  }
  box.widen(cx, cy);
  if constexpr (kWidth<V> == 8) {
    storeLanes(__builtin_shufflevector(cx, cy, 0, 8, 1, 9, 2, 10, 3, 11), job.xy + i);
    storeLanes(__builtin_shufflevector(cx, cy, 4, 12, 5, 13, 6, 14, 7, 15), job.xy + i + 4);
  } else {
    storeLanes(__builtin_shufflevector(cx, cy, 0, 4, 1, 5), job.xy + i);
    storeLanes(__builtin_shufflevector(cx, cy, 2, 6, 3, 7), job.xy + i + 2);
  }
}

template <class V>
IXA_LANES V eyeChannel(V e, V lit, V shine) {
  return clampUnit(e + (1.0f - e) * lit + shine);
}

template <class V, bool tail>
IXA_LANES void shadeGroup(const VertexJob& job, const FrameLanes<V>& frame, int i, int count) {
  const auto& rot = frame.rot;
  const auto& scale = frame.scale;
  // Normal: inverse scale, the same rotations and camera, without pivots or offsets.
  const V nx1 = axisLanes<V>(job.mesh, 3, i) / scale.x, ny1 = axisLanes<V>(job.mesh, 4, i) / scale.y,
          nz1 = axisLanes<V>(job.mesh, 5, i) / scale.z;
  const V nx2 = nx1 * rot.cz - ny1 * rot.sz, ny2 = nx1 * rot.sz + ny1 * rot.cz;
  const V ny3 = ny2 * rot.cx - nz1 * rot.sx, nz3 = ny2 * rot.sx + nz1 * rot.cx;
  const V nx4 = nx2 * rot.cy + nz3 * rot.sy, nz4 = -nx2 * rot.sy + nz3 * rot.cy;
  const V nzc = -nx4 * rot.syaw + nz4 * rot.cyaw;
  Vec3Lanes<V> n{nx4 * rot.cyaw + nz4 * rot.syaw, ny3 * rot.cp - nzc * rot.sp, ny3 * rot.sp + nzc * rot.cp};
  const V len = sqrtLanes(n.x * n.x + n.y * n.y + n.z * n.z);
  const auto unit = len > 1e-6f;
  n = {unit ? n.x / len : n.x, unit ? n.y / len : n.y, unit ? n.z / len : n.z};

  const V L = job.ao ? floatLanes<V, tail>(job.ao, i, count) : every<V>(1);
  const V extraAt = job.extra ? floatLanes<V, tail>(job.extra, i, count) : V{};
  const auto& eye = frame.eye;
  V r{}, g{}, b{};
  switch (job.kind) {
    case MeshKind::leaf: {
      // The leaf's normals point into the shell.
      const Vec3Lanes<V> m{-n.x, -n.y, -n.z};
      const V wrap = atLeastZero((dot(m, kKey) + 0.38f) / 1.38f);
      const V back = atLeastZero(dot(m, kFill));
      const V rimL = pow28Tenths(1.0f - atLeastZero(m.z), job.pow28);
      const V specL = pow28(atLeastZero(dot(m, kHighlight))) * 0.028f * L;
      const V grain = extraAt;
      const V diff = (0.36f + 0.42f * wrap + 0.1f * back) * L;
      r = (0.165f - 0.07f * grain) * diff + 0.042f * rimL * L + specL;
      g = (0.616f - 0.186f * grain) * diff * 0.97f + 0.08f * rimL * L + specL;
      b = (0.361f - 0.126f * grain) * diff * 0.93f + 0.052f * rimL * L + specL;
      break;
    }
    case MeshKind::core: {
      const V facing = atLeastZero(n.z);
      const V rimBase = 1.0f - facing;
      const V rim = rimBase * rimBase * sqrtLanes(rimBase);
      const V hl = atLeastZero(dot(n, kHighlight));
      const V diff = (0.5f + 0.42f * atLeastZero(dot(n, kKey)) + 0.12f * atLeastZero(dot(n, kFill))) * L;
      const V spec = 0.012f * pow28(hl) * L;
      const V glow = extraAt * frame.glowGain;
      r = 0.042f * diff + 0.012f * rim * L + spec + eye.r * glow;
      g = 0.045f * diff + 0.018f * rim * L + spec + eye.g * glow;
      b = 0.05f * diff + 0.022f * rim * L + spec + eye.b * glow;
      break;
    }
    case MeshKind::eye: {
      const V facing = atLeastZero(n.z);
      const V hl = atLeastZero(dot(n, kHighlight));
      const V lit = facing * sqrtLanes(facing) * 0.65f * frame.br * 0.78f;
      const V h4 = hl * hl * hl * hl;
      const V shine = pow28(hl) * h4 * h4 * 0.55f * frame.br;
      r = eyeChannel(eye.r, lit, shine);
      g = eyeChannel(eye.g, lit, shine);
      b = eyeChannel(eye.b, lit, shine);
      break;
    }
  }
  packArgbLanes(r, g, b, job.colour + i);
}

// Added to every depth key: the keys of any depth within +-16 then lie in one range of floats
// of one exponent, whose top bits they share, which spares the sort a digit.
constexpr double kDepthKeyOffset = 80;

// The depth keys of a quad's two triangles from its corners' summed depths.
template <class V>
IXA_LANES V depthKeys(V summed, V bias) {
  return __builtin_convertvector(
             __builtin_convertvector(summed, typename Alike<V>::Doubles) * 0.333333 + kDepthKeyOffset, V) +
         bias;
}

// Which quads face away, and the depth keys of their triangles, a row of quads at a time; a
// row's last group runs into the next row, which then overwrites it. Core and eye quads facing
// away are dropped, so only the corners of the others are shaded.
template <class V>
IXA_LANES void faceQuads(const VertexJob& job) {
  constexpr int lanes = kWidth<V>;
  using Floats = V;
  using Ints = typename Alike<V>::Ints;
  const float *sx = job.sx, *sy = job.sy, *sd = job.sd;
  const int rows = job.mesh.rows, cols = job.mesh.cols, stride = cols + 1;
  Ints laneColumn;
  for (int lane = 0; lane < lanes; ++lane) laneColumn[lane] = lane;
  const Floats fixedBias = Floats{} + (job.kind == MeshKind::core ? -0.12f : 0.015f);
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; col += lanes) {
      const int a = row * stride + col, c = a + stride + 1;
      const auto q = std::size_t(row * cols + col);
      const Floats ax = loadLanes<Floats>(sx + a), ay = loadLanes<Floats>(sy + a);
      const Floats bx = loadLanes<Floats>(sx + a + 1), by = loadLanes<Floats>(sy + a + 1);
      const Floats cx = loadLanes<Floats>(sx + c), cy = loadLanes<Floats>(sy + c);
      const Ints away = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax) > 0;
      Floats bias = fixedBias;
      if (job.kind == MeshKind::leaf) {
        // The outer face of each flap over the core, the right flap over the left; the inner
        // face seen through the opening behind the core.
        const Ints leftFlap = laneColumn + col < cols / 2;
        bias = away ? (leftFlap ? Floats{} + 0.115f : Floats{} + 0.175f) : Floats{} - 0.25f;
      }
      const Floats ad = loadLanes<Floats>(sd + a), cd = loadLanes<Floats>(sd + c);
      const Floats upper = depthKeys<V>(ad + loadLanes<Floats>(sd + a + 1) + cd, bias);
      const Floats lower = depthKeys<V>(ad + cd + loadLanes<Floats>(sd + c - 1), bias);
      // The mean of the two, its bits flipped as depthKey flips them.
      const Ints bits = Ints(0.5f * (upper + lower));
      storeLanes((bits >> 31 | std::int32_t(0x80000000)) ^ bits, job.depthBits + q);
      // Equal depths keep the first behind, as listed.
      storeLanes(Ints(lower < upper), job.secondBehind + q);
      storeLanes(away, job.away + q);
    }
  }
  if (!job.shown) return;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      if (job.away[std::size_t(row * cols + col)]) continue;
      const int a = row * stride + col;
      for (int corner : {a, a + 1, a + stride, a + stride + 1}) job.shown[std::size_t(corner)] = 1;
    }
  }
}

template <int lanes>
bool anyShown(const std::uint8_t* shown) {
  using Flags = std::conditional_t<lanes == 8, std::uint64_t, std::uint32_t>;
  Flags flags;
  std::memcpy(&flags, shown, sizeof flags);
  return flags != 0;
}

template <class V>
IXA_LANES void runVertexLoops(const VertexJob& shared) {
  // A copy no store can alias, so that its fields stay in registers across the loops' stores.
  const VertexJob job = shared;
  constexpr int lanes = kWidth<V>;
  const int count = job.mesh.vertexCount();
  const int whole = count / lanes * lanes;
  const FrameLanes<V> frame(job);
  VertexBox<V> box;
  for (int i = 0; i < count; i += lanes) placeGroup<V>(job, frame, i, box);
  if (job.vertexBox) *job.vertexBox = box.reduced();
  faceQuads<V>(job);
  for (int i = 0; i < whole; i += lanes) {
    if (!job.shown || anyShown<lanes>(job.shown + i)) shadeGroup<V, false>(job, frame, i, count);
  }
  if (whole < count && (!job.shown || anyShown<lanes>(job.shown + whole))) shadeGroup<V, true>(job, frame, whole, count);
}

void runPlainLanes(const VertexJob& job) { runVertexLoops<Float4>(job); }
[[gnu::target("avx2")]] void runWideLanes(const VertexJob& job) { runVertexLoops<Float8>(job); }

#undef IXA_LANES

// Grows a buffer kept between calls to at least `size` elements; never shrinks it, so that
// meshes of different sizes in turn do not reinitialise it on every call.
template <class T>
T* roomFor(std::vector<T>& buffer, std::size_t size) {
  if (buffer.size() < size) buffer.resize(size);
  return buffer.data();
}

// The points and colours of the leaf opening's rims, the first and last column of its rows.
void collectRims(const VertexJob& job, LeafRims& rims) {
  const float *sx = job.sx, *sy = job.sy;
  const int stride = job.mesh.cols + 1;
  for (int row = 9; row <= 61; ++row) {
    const std::size_t left = std::size_t(stride * row), right = left + std::size_t(job.mesh.cols);
    if (sx[left] < sx[right] - 1.5f) {
      rims.leftPts.append(QPointF(sx[left], sy[left]));
      rims.leftCols.append(job.colour[left]);
    }
    rims.rightPts.append(QPointF(sx[right], sy[right]));
    rims.rightCols.append(job.colour[right]);
  }
}

static_assert(offsetof(GouraudQuad, y3) == offsetof(GouraudQuad, x0) + 7 * sizeof(float) &&
              offsetof(GouraudQuad, c3) == offsetof(GouraudQuad, c0) + 3 * sizeof(quint32));

// The quads from index `at` of `quads` and `keys` on, every one for the leaf, the others without
// those facing away; returns the index after the last. `box`, when given, is widened by the
// corners written; the leaf's corners are all its vertices, whose box the vertex loops keep.
// Everything is read into locals first, as the quads' stores might otherwise alias it.
template <bool allQuads>
std::size_t emitQuads(const VertexJob& job, GouraudQuad* quads, std::uint64_t* keys, std::size_t at, CornerBox* box) {
  // Two corners, x y x y, at a time.
  using Floats = float __attribute__((vector_size(16)));
  using Ints = std::int32_t __attribute__((vector_size(16)));
  const std::uint64_t* xy = job.xy;
  const quint32* colour = job.colour;
  const std::uint32_t* depthBits = job.depthBits;
  const std::int32_t* secondBehind = job.secondBehind;
  const std::int32_t* away = job.away;
  const int rows = job.mesh.rows, cols = job.mesh.cols;
  const auto stride = std::size_t(cols + 1);
  const CornerBox start = box ? *box : CornerBox{};
  Floats low{start.minX, start.minY, start.minX, start.minY}, high{start.maxX, start.maxY, start.maxX, start.maxY};
  Ints within = Ints{} - std::int32_t(start.withinRange);
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      const auto q = std::size_t(row * cols + col);
      if (!allQuads && away[q]) continue;
      // Corners a and b lie side by side, and so do d and c, the row below.
      const auto a = std::size_t(row) * stride + std::size_t(col), d = a + stride;
      Floats ab, dc;
      std::memcpy(&ab, xy + a, sizeof ab);
      std::memcpy(&dc, xy + d, sizeof dc);
      const Floats cd = __builtin_shufflevector(dc, dc, 2, 3, 0, 1);
      quint32 colours[4];
      std::memcpy(colours, colour + a, 2 * sizeof(quint32));
      colours[2] = colour[d + 1], colours[3] = colour[d];
      GouraudQuad& quad = quads[at];
      std::memcpy(&quad.x0, &ab, sizeof ab);
      std::memcpy(&quad.x2, &cd, sizeof cd);
      std::memcpy(&quad.c0, colours, sizeof colours);
      quad.secondBehind = secondBehind[q] != 0;
      keys[at] = std::uint64_t(depthBits[q]) << 32 | at;
      ++at;
      if constexpr (!allQuads) {
        low = ab < low ? ab : low, low = cd < low ? cd : low;
        high = high < ab ? ab : high, high = high < cd ? cd : high;
        // Each corner itself: the bounds pass over a corner that is no number.
        within &= (Floats(Ints(ab) & 0x7FFFFFFF) < 1e30f) & (Floats(Ints(cd) & 0x7FFFFFFF) < 1e30f);
      }
    }
  }
  if (!allQuads && box) {
    *box = {std::min(low[0], low[2]), std::min(low[1], low[3]), std::max(high[0], high[2]),
            std::max(high[1], high[3]), (within[0] & within[1] & within[2] & within[3]) != 0};
  }
  return at;
}

}  // namespace

quint32 packArgb(double r, double g, double b) {
  quint32 argb[4];
  packArgbLanes(every<Float4>(float(r)), every<Float4>(float(g)), every<Float4>(float(b)), argb);
  return argb[0];
}

std::size_t writeMeshQuads(MeshKind kind, const GridMesh& mesh, const float* ao, const float* extra,
                           Vec3 rotation, Vec3 scale, Vec3 offset, const MeshShadingContext& context,
                           std::vector<GouraudQuad>& out, std::vector<std::uint64_t>& keys, std::size_t at,
                           LeafRims* rims, CornerBox* box) {
  Q_ASSERT(mesh.axes[0].size() >= std::size_t((mesh.vertexCount() + 7) / 8 * 8));
  // Room for whole groups of eight vertices or quads and a row's overrun; kept between frames: a
  // frame allocates nothing here.
  const auto roomTotal = std::size_t(mesh.vertexCount() + 8);
  const auto quadCount = std::size_t(mesh.rows * mesh.cols);
  thread_local std::vector<float> sx, sy, sd;
  thread_local std::vector<std::uint32_t> depthBits;
  thread_local std::vector<std::int32_t> secondBehind;
  thread_local std::vector<std::uint64_t> xy;
  thread_local std::vector<quint32> colour;
  thread_local std::vector<std::uint8_t> shown;
  thread_local std::vector<std::int32_t> away;
  // Every leaf vertex is shaded: both faces of the leaf are drawn.
  std::uint8_t* shownFlags = nullptr;
  if (kind != MeshKind::leaf) {
    shownFlags = roomFor(shown, roomTotal);
    std::fill_n(shownFlags, roomTotal, 0);
  }

  CornerBox vertices;
  const double w = context.size.width(), h = context.size.height();
  const double br = std::clamp(context.eyeBrightness, 0.4, 2.2);
  const VertexJob job{kind,
                      mesh,
                      ao,
                      extra,
                      scale,
                      offset,
                      Rotation(rotation, context.camera),
                      w,
                      h,
                      w / std::max(h, 1.0),
                      unpack(context.eyeColor.value_or(0xFF00E5FF)),
                      br,
                      0.12 * br * (1 - context.leafClosing),
                      pow28Table(),
                      roomFor(away, quadCount + 8),
                      roomFor(depthBits, quadCount + 8),
                      roomFor(secondBehind, quadCount + 8),
                      shownFlags,
                      roomFor(sx, roomTotal),
                      roomFor(sy, roomTotal),
                      roomFor(sd, roomTotal),
                      roomFor(xy, roomTotal),
                      roomFor(colour, roomTotal),
                      context.toDevice.has_value(),
                      context.toDevice.value_or(DeviceScale{}),
                      box && kind == MeshKind::leaf ? &vertices : nullptr};
  if (wideLanesAvailable() && !context.plainLanesOnly) {
    runWideLanes(job);
  } else {
    runPlainLanes(job);
  }

  if (kind == MeshKind::leaf && rims) collectRims(job, *rims);

  if (out.size() < at + quadCount) out.resize(at + quadCount);
  if (keys.size() < out.size()) keys.resize(out.size());
  if (kind != MeshKind::leaf) return emitQuads<false>(job, out.data(), keys.data(), at, box);
  if (box) {
    *box = {std::min(box->minX, vertices.minX), std::min(box->minY, vertices.minY), std::max(box->maxX, vertices.maxX),
            std::max(box->maxY, vertices.maxY), box->withinRange && vertices.withinRange};
  }
  return emitQuads<true>(job, out.data(), keys.data(), at, nullptr);
}

}  // namespace MeshShading
