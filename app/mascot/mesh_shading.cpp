#include "mascot/mesh_shading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace MeshShading {

namespace {

constexpr Vec3 kKey{-0.376, 0.568, 0.732};
constexpr Vec3 kFill{0.68, 0.397, 0.616};
constexpr Vec3 kHighlight{-0.205, 0.31, 0.928};

// Two doubles in one register, operated on lane by lane: two vertices go through the same
// operations one would, in the same order, so the results are the same to the bit.
using Double2 = double __attribute__((vector_size(16)));

struct Vec3x2 {
  Double2 x, y, z;
};

Double2 dot(const Vec3x2& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// std::max(v, 0.0) and std::clamp(v, 0.0, 1.0) lane by lane.
Double2 atLeastZero(Double2 v) { return v < 0.0 ? Double2{} : v; }
Double2 clampUnit(Double2 v) { return v < 0.0 ? Double2{} : (1.0 < v ? Double2{1, 1} : v); }

Double2 sqrtLanes(Double2 v) { return Double2{std::sqrt(v[0]), std::sqrt(v[1])}; }

Double2 pow28(Double2 v) {
  const Double2 v2 = v * v, v4 = v2 * v2, v8 = v4 * v4, v16 = v8 * v8;
  return v16 * v8 * v4;
}

// x^2.8 on 0..1 from a table: a per-vertex pow is most of the leaf's shading cost, and the
// colour is quantised to 8 bits anyway.
Double2 pow28Tenths(Double2 x) {
  constexpr int kSteps = 1024;
  static const std::vector<double> table = [] {
    std::vector<double> values(kSteps + 2);
    for (int i = 0; i <= kSteps + 1; ++i) values[std::size_t(i)] = std::pow(std::min(double(i) / kSteps, 1.0), 2.8);
    return values;
  }();
  const Double2 u = clampUnit(x) * kSteps;
  Double2 result;
  for (int lane = 0; lane < 2; ++lane) {
    const int i = int(u[lane]);
    result[lane] = table[std::size_t(i)] + (table[std::size_t(i) + 1] - table[std::size_t(i)]) * (u[lane] - i);
  }
  return result;
}

double latticeHash(double i, double j, double k) {
  const double v = std::sin(127.1 * i + 311.7 * j + 74.7 * k) * 43758.5453;
  return v - std::floor(v);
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

// packArgb for two colours at once.
std::array<quint32, 2> packArgbLanes(Double2 r, Double2 g, Double2 b) {
  using Long2 = long long __attribute__((vector_size(16)));
  // std::round without the library call: adding a half may round up in the last bit, which
  // the comparison takes back.
  auto channel = [](Double2 v) {
    const Double2 scaled = clampUnit(v) * 255;
    const Long2 rounded = __builtin_convertvector(scaled + 0.5, Long2);
    return scaled < __builtin_convertvector(rounded, Double2) - 0.5 ? rounded - 1 : rounded;
  };
  const Long2 argb = 0xFF000000 | channel(r) << 16 | channel(g) << 8 | channel(b);
  return {quint32(argb[0]), quint32(argb[1])};
}

}  // namespace

quint32 packArgb(double r, double g, double b) { return packArgbLanes(Double2{r, r}, Double2{g, g}, Double2{b, b})[0]; }

double smoothNoise(double x, double y, double z) {
  const double i = std::floor(x), j = std::floor(y), k = std::floor(z);
  const double fx = x - i, fy = y - j, fz = z - k;
  const double wx = fx * fx * (3 - 2 * fx), wy = fy * fy * (3 - 2 * fy), wz = fz * fz * (3 - 2 * fz);
  auto lerp = [](double a, double b, double w) { return a + (b - a) * w; };
  const double x00 = lerp(latticeHash(i, j, k), latticeHash(i + 1, j, k), wx);
  const double x10 = lerp(latticeHash(i, j + 1, k), latticeHash(i + 1, j + 1, k), wx);
  const double x01 = lerp(latticeHash(i, j, k + 1), latticeHash(i + 1, j, k + 1), wx);
  const double x11 = lerp(latticeHash(i, j + 1, k + 1), latticeHash(i + 1, j + 1, k + 1), wx);
  return lerp(lerp(x00, x10, wy), lerp(x01, x11, wy), wz);
}

double leafGrain(double px, double py, double pz) {
  return (0.65 * smoothNoise(16 * px, 16 * py, 16 * pz) + 0.35 * smoothNoise(34 * px + 7.3, 34 * py, 34 * pz) -
          0.5) *
         0.11;
}

void appendMeshTriangles(MeshKind kind, const GridMesh& mesh, const float* ao, const float* extra,
                         Vec3 rotation, Vec3 scale, Vec3 offset, const MeshShadingContext& context,
                         std::vector<GouraudTri>& out, LeafRims* rims) {
  const int count = mesh.vertexCount();
  const auto vertexTotal = static_cast<std::size_t>(count);
  // Kept between frames: a frame allocates nothing here.
  thread_local std::vector<float> sx, sy, sd;
  thread_local std::vector<quint32> colour;
  thread_local std::vector<std::uint8_t> shown, away;
  sx.resize(vertexTotal);
  sy.resize(vertexTotal);
  sd.resize(vertexTotal);
  colour.resize(vertexTotal);
  const Rotation rot(rotation, context.camera);
  const double w = context.size.width(), h = context.size.height();
  const double aspect = w / std::max(h, 1.0);
  const Rgb eye = unpack(context.eyeColor.value_or(0xFF00E5FF));
  const double br = std::clamp(context.eyeBrightness, 0.4, 2.2);
  const double glowGain = 0.12 * br * (1 - context.leafClosing);

  // Two vertices at a time, the last one twice when the count is odd.
  for (int i = 0; i < count; i += 2) {
    const int j = std::min(i + 1, count - 1);
    const float* p = &mesh.pos[std::size_t(3 * i)];
    const float* q = &mesh.pos[std::size_t(3 * j)];
    const Double2 px{p[0], q[0]}, py{p[1], q[1]}, pz{p[2], q[2]};
    // Position: lean, nod, turn about the pivot; the offset comes after the rotations.
    const Double2 x1 = px * scale.x, y1 = (py - 0.95) * scale.y, z1 = pz * scale.z;
    const Double2 x2 = x1 * rot.cz - y1 * rot.sz, y2 = x1 * rot.sz + y1 * rot.cz;
    const Double2 y3 = y2 * rot.cx - z1 * rot.sx + 0.95 + offset.y - 1.08;
    const Double2 z3 = y2 * rot.sx + z1 * rot.cx;
    const Double2 x4 = x2 * rot.cy + z3 * rot.sy + offset.x;
    const Double2 z4 = -x2 * rot.sy + z3 * rot.cy + offset.z;
    const Double2 zc = -x4 * rot.syaw + z4 * rot.cyaw;
    const Double2 xc = x4 * rot.cyaw + z4 * rot.syaw;
    const Double2 depth = y3 * rot.sp + zc * rot.cp;
    const Double2 yc = y3 * rot.cp - zc * rot.sp;
    const Double2 near = 3.68 - depth;
    const Double2 dist = near < 0.15 ? Double2{0.15, 0.15} : near;
    const Double2 x = (xc * 2.52 / aspect / dist * 0.5 + 0.5) * w;
    const Double2 y = (0.5 - (2.52 * yc - 0.05 * dist) / dist * 0.5) * h;
    for (int lane = 0; lane < 2; ++lane) {
      const auto v = std::size_t(lane == 0 ? i : j);
      sx[v] = float(x[lane]);
      sy[v] = float(y[lane]);
      sd[v] = float(depth[lane]);
    }
  }

  // Core and eye quads facing away are dropped, so only the corners of the others are shaded.
  const std::size_t quadCount = mesh.quads.size() / 4;
  away.resize(quadCount);
  for (std::size_t q = 0; q < quadCount; ++q) {
    const auto* quad = &mesh.quads[4 * q];
    const std::size_t a = std::size_t(quad[0]), b = std::size_t(quad[1]), c = std::size_t(quad[2]);
    away[q] = (sx[b] - sx[a]) * (sy[c] - sy[a]) - (sy[b] - sy[a]) * (sx[c] - sx[a]) > 0;
  }
  shown.assign(vertexTotal, kind == MeshKind::leaf ? 1 : 0);
  if (kind != MeshKind::leaf) {
    for (std::size_t q = 0; q < quadCount; ++q) {
      if (away[q]) continue;
      const auto* quad = &mesh.quads[4 * q];
      for (int k = 0; k < 4; ++k) shown[std::size_t(quad[k])] = 1;
    }
  }

  // Normals and colours of the shaded vertices, two at a time as the positions.
  for (int i = 0; i < count; i += 2) {
    const int j = std::min(i + 1, count - 1);
    if (!shown[std::size_t(i)] && !shown[std::size_t(j)]) continue;
    const float* p = &mesh.norm[std::size_t(3 * i)];
    const float* q = &mesh.norm[std::size_t(3 * j)];
    // Normal: inverse scale, the same rotations and camera, without pivots or offsets.
    const Double2 nx1 = Double2{p[0], q[0]} / scale.x, ny1 = Double2{p[1], q[1]} / scale.y,
                  nz1 = Double2{p[2], q[2]} / scale.z;
    const Double2 nx2 = nx1 * rot.cz - ny1 * rot.sz, ny2 = nx1 * rot.sz + ny1 * rot.cz;
    const Double2 ny3 = ny2 * rot.cx - nz1 * rot.sx, nz3 = ny2 * rot.sx + nz1 * rot.cx;
    const Double2 nx4 = nx2 * rot.cy + nz3 * rot.sy, nz4 = -nx2 * rot.sy + nz3 * rot.cy;
    const Double2 nzc = -nx4 * rot.syaw + nz4 * rot.cyaw;
    Vec3x2 n{nx4 * rot.cyaw + nz4 * rot.syaw, ny3 * rot.cp - nzc * rot.sp, ny3 * rot.sp + nzc * rot.cp};
    const Double2 len = sqrtLanes(n.x * n.x + n.y * n.y + n.z * n.z);
    const auto unit = len > 1e-6;
    n = {unit ? n.x / len : n.x, unit ? n.y / len : n.y, unit ? n.z / len : n.z};

    const Double2 L = ao ? Double2{ao[i], ao[j]} : Double2{1, 1};
    const Double2 extraAt = extra ? Double2{extra[i], extra[j]} : Double2{};
    Double2 r{}, g{}, b{};
    switch (kind) {
      case MeshKind::leaf: {
        // The leaf's normals point into the shell.
        const Vec3x2 m{-n.x, -n.y, -n.z};
        const Double2 wrap = atLeastZero((dot(m, kKey) + 0.38) / 1.38);
        const Double2 back = atLeastZero(dot(m, kFill));
        const Double2 rimL = pow28Tenths(1 - atLeastZero(m.z));
        const Double2 specL = pow28(atLeastZero(dot(m, kHighlight))) * 0.028 * L;
        const Double2 grain = extraAt;
        const Double2 diff = (0.36 + 0.42 * wrap + 0.1 * back) * L;
        r = (0.165 - 0.07 * grain) * diff + 0.042 * rimL * L + specL;
        g = (0.616 - 0.186 * grain) * diff * 0.97 + 0.08 * rimL * L + specL;
        b = (0.361 - 0.126 * grain) * diff * 0.93 + 0.052 * rimL * L + specL;
        break;
      }
      case MeshKind::core: {
        const Double2 facing = atLeastZero(n.z);
        const Double2 rimBase = 1 - facing;
        const Double2 rim = rimBase * rimBase * sqrtLanes(rimBase);
        const Double2 hl = atLeastZero(dot(n, kHighlight));
        const Double2 diff = (0.5 + 0.42 * atLeastZero(dot(n, kKey)) + 0.12 * atLeastZero(dot(n, kFill))) * L;
        const Double2 spec = 0.012 * pow28(hl) * L;
        const Double2 glow = extraAt * glowGain;
        r = 0.042 * diff + 0.012 * rim * L + spec + eye.r * glow;
        g = 0.045 * diff + 0.018 * rim * L + spec + eye.g * glow;
        b = 0.05 * diff + 0.022 * rim * L + spec + eye.b * glow;
        break;
      }
      case MeshKind::eye: {
        const Double2 facing = atLeastZero(n.z);
        const Double2 hl = atLeastZero(dot(n, kHighlight));
        const Double2 lit = facing * sqrtLanes(facing) * 0.65 * br * 0.78;
        const Double2 h4 = hl * hl * hl * hl;
        const Double2 shine = pow28(hl) * h4 * h4 * 0.55 * br;
        auto ch = [&](double e) { return clampUnit(e + (1 - e) * lit + shine); };
        r = ch(eye.r);
        g = ch(eye.g);
        b = ch(eye.b);
        break;
      }
    }
    const auto packed = packArgbLanes(r, g, b);
    colour[std::size_t(i)] = packed[0];
    colour[std::size_t(j)] = packed[1];
  }

  if (kind == MeshKind::leaf && rims) {
    const int stride = mesh.cols + 1;
    for (int row = 9; row <= 61; ++row) {
      const std::size_t left = std::size_t(stride * row), right = left + std::size_t(mesh.cols);
      if (sx[left] < sx[right] - 1.5f) {
        rims->leftPts.append(QPointF(sx[left], sy[left]));
        rims->leftCols.append(colour[left]);
      }
      rims->rightPts.append(QPointF(sx[right], sy[right]));
      rims->rightCols.append(colour[right]);
    }
  }

  // Written in place: room for every quad, cut back to what was written.
  const std::size_t first = out.size();
  out.resize(first + 2 * quadCount);
  GouraudTri* next = out.data() + first;
  const float coreBias = -0.12f, eyeBias = 0.015f;
  for (std::size_t q = 0; q < quadCount; ++q) {
    const auto* quad = &mesh.quads[4 * q];
    const std::size_t a = std::size_t(quad[0]), b = std::size_t(quad[1]), c = std::size_t(quad[2]),
                      d = std::size_t(quad[3]);
    float bias;
    if (kind == MeshKind::leaf) {
      // The outer face of each flap over the core, the right flap over the left; the inner face
      // seen through the opening behind the core.
      const bool leftFlap = int(q % std::size_t(mesh.cols)) < mesh.cols / 2;
      bias = away[q] ? (leftFlap ? 0.115f : 0.175f) : -0.25f;
    } else {
      if (away[q]) continue;
      bias = kind == MeshKind::core ? coreBias : eyeBias;
    }
    *next++ = GouraudTri{sx[a], sy[a], sx[b], sy[b], sx[c], sy[c], colour[a], colour[b], colour[c],
                         float((sd[a] + sd[b] + sd[c]) * 0.333333) + bias};
    *next++ = GouraudTri{sx[a], sy[a], sx[c], sy[c], sx[d], sy[d], colour[a], colour[c], colour[d],
                         float((sd[a] + sd[c] + sd[d]) * 0.333333) + bias};
  }
  out.resize(std::size_t(next - out.data()));
}

}  // namespace MeshShading
