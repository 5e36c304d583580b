#pragma once
// The mascot's three procedural meshes: the dark core (face and body), the leaf shell that closes
// over it, and the bean-shaped eye. Flat float and int arrays, read directly by the painter.
#include "mascot/leaf_grain.h"
#include "mascot/wide_lanes.h"

#include <array>
#include <cstdint>
#include <vector>

// A grid mesh of `rows` x `cols` quads: (rows + 1) x (cols + 1) vertices, x y z per vertex.
struct GridMesh {
  int rows = 0;
  int cols = 0;
  std::vector<float> pos;
  std::vector<float> norm;
  std::vector<std::int32_t> quads;
  // pos then norm again, one array per axis in double precision, padded to whole groups of eight
  // with the last vertex: what the shading's vector loops load.
  std::array<std::vector<double>, 6> axes;
  int vertexCount() const { return (rows + 1) * (cols + 1); }
  // The first three axes from pos, all six sized to the mesh.
  void splitPositions();
  // From the first three axes: central-difference normals into norm and the last three axes; a
  // zero-length normal keeps its raw value. Four vertices at a time where the processor has wide
  // lanes and they are asked for, else two.
  void placeNormals(bool wideLanes = wideLanesAvailable());
};

class Ixa3DMeshEngine {
 public:
  static constexpr int kProfileSamples = 320;
  static constexpr int kCoreRows = 44, kCoreCols = 50;
  static constexpr int kLeafRows = 68, kLeafCols = 68;
  static constexpr int kEyeRows = 24, kEyeCols = 16;

  Ixa3DMeshEngine();

  // Rebuilds the leaf for a closing amount (0 open, 1 closed; clamped). Four vertices at a time
  // where the processor has wide lanes and they are asked for, else two; the same leaf either way.
  void updateLeafGeometry(double closing, bool wideLanes = wideLanesAvailable());
  double leafClosingBuilt() const { return _leafClosing; }

  const GridMesh& core() const { return _core; }
  const GridMesh& leaf() const { return _leaf; }
  const GridMesh& eye() const { return _eye; }
  const std::vector<float>& coreAO() const { return _coreAO; }
  const std::vector<float>& leafAO() const { return _leafAO; }
  // Per-vertex terms that depend only on the model positions, kept here so a frame does not
  // recompute them: the leaf's surface grain and the core's eye-glow falloff.
  const std::vector<float>& leafGrain() const { return _leafGrain; }
  const std::vector<float>& coreGlowShape() const { return _coreGlowShape; }

  const std::vector<float>& rxProfile() const { return _rxProf; }
  const std::vector<float>& ryProfile() const { return _ryProf; }
  const std::vector<float>& ycProfile() const { return _ycProf; }
  const std::vector<float>& opProfile() const { return _opProf; }

  // Quad indices of a rows x cols grid: v, v + 1, v + cols + 2, v + cols + 1 per quad.
  static std::vector<std::int32_t> createGridQuads(int rows, int cols);

 private:
  void buildProfiles();
  void buildCoreMesh();
  void buildEyeMesh();
  void buildLeafLayout();

  // What the leaf's rows, columns and vertices keep at any closing, worked out once so that a
  // rebuild for a new closing computes only what the closing moves.
  struct LeafRow {
    double t, R, D, C, P;
    // Of the closing, for the right and the left flap.
    double exponentA, exponentB;
    double band, e0, tipBumpAlong, base, tipRise;
  };
  // Columns and vertices one array per term, so that several are loaded at once. The columns left
  // of the middle one (u < 0) belong to the left flap, those right of it to the right flap.
  struct LeafColumns {
    std::vector<double> a, ridgeShape, fadeRamp, tipBumpAcross, flapRamp, sinkRamp, rim;
  };
  struct LeafVertices {
    // veinRise: a quarter of the vein lift where it lifts.
    std::vector<double> sideVeins, veinLift, veinRise, veinShade, zBulge;
  };
  enum class LeafSide { left, middle, right };
  struct LeafRowPose;
  template <class V>
  void placeLeafRows(double closing);
  void placeLeafRowsFourLanes(double closing);
  template <class T, LeafSide side>
  void placeLeafVertices(const LeafRowPose& pose, int row, int column);

  std::vector<float> _rxProf, _ryProf, _ycProf, _opProf;
  GridMesh _core, _leaf, _eye;
  std::vector<float> _coreAO, _leafAO, _leafGrain, _coreGlowShape;
  LeafGrain _grain;
  std::vector<LeafRow> _leafRows;
  LeafColumns _leafColumns;
  LeafVertices _leafVertices;
  double _leafClosing = 0;
};
