#pragma once
// Lighting of the mascot's meshes and their conversion into depth-keyed screen triangles.
#include "mascot/ixa_3d_mesh_engine.h"
#include "mascot/pose_3d.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

// One screen triangle with opaque ARGB corner colours.
struct GouraudTri {
  float x0, y0, x1, y1, x2, y2;
  quint32 c0, c1, c2;
};

// One quad of a mesh's grid as its two triangles, (a, b, c) and (a, c, d), corners a, b, c, d
// with opaque ARGB colours; where the two overlap (a quad folded over) the one in front covers
// the other.
struct GouraudQuad {
  float x0, y0, x1, y1, x2, y2, x3, y3;
  quint32 c0, c1, c2, c3;
  bool secondBehind;

  GouraudTri first() const { return {x0, y0, x1, y1, x2, y2, c0, c1, c2}; }
  GouraudTri second() const { return {x0, y0, x2, y2, x3, y3, c0, c2, c3}; }
  GouraudTri front() const { return secondBehind ? first() : second(); }
  GouraudTri behind() const { return secondBehind ? second() : first(); }
};

// Where a triangle or a quad goes in the back-to-front order: the bits of its depth, ordered as the floats
// are (-0 before +0), over its index in the list, so that equal depths keep the list's order.
inline std::uint64_t depthKey(float depth, std::uint32_t index) {
  std::uint32_t bits;
  std::memcpy(&bits, &depth, sizeof bits);
  // Negative depths flip every bit, others only the sign.
  bits ^= std::uint32_t(std::int32_t(bits) >> 31) | 0x80000000u;
  return std::uint64_t(bits) << 32 | index;
}

enum class MeshKind { leaf = 0, core = 1, eye = 2 };

// Screen points and colours of the leaf opening's two inner rims, stem to tip.
struct LeafRims {
  QList<QPointF> leftPts;
  QList<quint32> leftCols;
  QList<QPointF> rightPts;
  QList<quint32> rightCols;

  // Empties the lists, keeping their storage.
  void clear() {
    leftPts.clear();
    leftCols.clear();
    rightPts.clear();
    rightCols.clear();
  }
};

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

// A painter's transform that only scales and translates: x * scaleX + shiftX, in double, for
// corners written straight in device pixels.
struct DeviceScale {
  double scaleX = 1, scaleY = 1, shiftX = 0, shiftY = 0;
};

// The box of the corners written, widened mesh by mesh; `withinRange` false once a corner lands
// beyond 1e30 or on no number.
struct CornerBox {
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  bool withinRange = true;
};

// What the shading reads of the frame besides the mesh and its placement.
struct MeshShadingContext {
  MascotCamera camera{};
  QSizeF size{};
  std::optional<quint32> eyeColor{};
  double eyeBrightness = 1;
  double leafClosing = 0;
  // Keeps the vertex loops to the plain build's four float lanes where eight would run; both give
  // the same bits.
  bool plainLanesOnly = false;
  // Corners are written mapped by this; culling, depth keys and rims stay in the frame's pixels.
  std::optional<DeviceScale> toDevice{};
};

namespace MeshShading {

// Each channel clamped to 0..1, scaled to 0..255 and rounded half away from zero; opaque. Worked
// out in floats, as the vertex loops colour the frames.
quint32 packArgb(double r, double g, double b);

// Shades `mesh` placed by rotation, scale and offset, and writes each visible quad (core and eye
// quads facing away are dropped; leaf quads never) into `out` from index `at` on, and its
// depthKey, from the mean of its triangles' depths plus a constant, into `keys` at the same index, growing either
// only when it is too short for every quad; returns the index after the last quad written. Later elements are left as
// they were, so a caller reusing both between frames pays for no reinitialisation and cuts them
// to size once. `ao` and `extra` hold one value per vertex or are null: `extra` is the leaf grain
// for the leaf and the eye-glow shape for the core. Rims are collected only for the leaf when
// `rims` is given; `box`, when given, is widened by the corners written. The mesh's quads are its
// grid's and its axes are filled (GridMesh::splitPositions, GridMesh::placeNormals).
std::size_t writeMeshQuads(MeshKind kind, const GridMesh& mesh, const float* ao, const float* extra,
                           Vec3 rotation, Vec3 scale, Vec3 offset, const MeshShadingContext& context,
                           std::vector<GouraudQuad>& out, std::vector<std::uint64_t>& keys, std::size_t at,
                           LeafRims* rims = nullptr, CornerBox* box = nullptr);

}  // namespace MeshShading
