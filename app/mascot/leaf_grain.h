#pragma once
// The leaf's surface grain: two octaves of value noise over the integer lattice. The leaf is
// rebuilt on every frame while it closes or opens, and its vertices keep to a small box of the
// lattice, so the hash of each lattice point in that box is computed once and remembered. Hashes
// have a float's precision: the grain itself ends as a float, and the table is half the size.
#include "mascot/wide_lanes.h"

#include <cstddef>
#include <vector>

class LeafGrain {
 public:
  // Lattice points i0 .. i0 + ni - 1 and so on along each axis.
  struct Box {
    int i0, j0, k0;
    int ni, nj, nk;
  };
  // What the leaf reaches at any closing, both octaves, with a point to spare on every side.
  static constexpr Box kLeafBox{-21, -2, -25, 58, 73, 56};

  explicit LeafGrain(Box box = kLeafBox);

  // The grain at a model position.
  double at(double px, double py, double pz);
  // The grain at `count` model positions given axis by axis, as floats into out[0 .. count):
  // at() for each, several at a time (four where the processor has wide lanes and they are asked for).
  void fill(const double* xs, const double* ys, const double* zs, std::size_t count, float* out,
            bool wideLanes = wideLanesAvailable());
  // The hash of a lattice point, 0..1: remembered inside the box, computed afresh outside it.
  double hashAt(double i, double j, double k);
  // The hash computed afresh, rounded to a float.
  static double latticeHash(double i, double j, double k);

 private:
  double smoothNoise(double x, double y, double z);
  // fill() and smoothNoise() on vectors of doubles, for points the box holds with a point to spare.
  template <class V>
  void fillLanes(const double* xs, const double* ys, const double* zs, std::size_t count, float* out);
  void fillFourLanes(const double* xs, const double* ys, const double* zs, std::size_t count, float* out);
  struct CellSteps;
  template <class V>
  V noiseLanes(V x, V y, V z, const CellSteps& steps);
  // Whether the box holds the lattice points from the floor of (x, y, z) to `reach` further along
  // each axis (reach 0 or 1); for doubles or for lanes of them.
  template <class T>
  auto holds(T x, T y, T z, double reach) const;
  std::size_t indexOf(int i, int j, int k) const;
  double remembered(std::size_t index, double i, double j, double k);
  double remember(std::size_t index, double i, double j, double k);

  Box _box;
  // The box's first lattice point and the one past its last, along each axis.
  double _low[3], _high[3];
  // The hashes of the box's points. The leaf's own box is shared by every leaf (one table of
  // about a megabyte per process, not per mascot) and computed whole at once; any other box
  // keeps its own, each point NaN until first asked for.
  std::vector<float> _ownHashes;
  bool _sharesLeafBox;
  float* hashes() { return _sharesLeafBox ? sharedLeafHashes() : _ownHashes.data(); }
  static float* sharedLeafHashes();
};
