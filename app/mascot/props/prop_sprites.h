#pragma once
// The images a prop keeps of its costly pieces at device pixels, one cache per piece, so a piece
// is drawn again only when its size, the pixel ratio or its pose moves to another step.
#include "mascot/static_layer_cache.h"

#include <list>

class PropSprites {
 public:
  // The cache of the piece named `name`, with room for `capacity` images.
  StaticLayerCache& cache(const char* name, int capacity);
  // Drops the caches of the pieces no prop asked for since the last call: a prop that is no longer
  // shown keeps no images.
  void dropUnused();

  int pieces() const { return int(_pieces.size()); }
  // How often the piece named `name` was drawn into a new image since it was kept.
  int renders(const char* name) const;

 private:
  struct Piece {
    const char* name;
    StaticLayerCache cache;
    bool used = true;
  };
  std::list<Piece> _pieces;
};
