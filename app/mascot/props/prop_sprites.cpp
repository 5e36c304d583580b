/*
 * Finds or creates the image cache of a named piece and discards those that went unrequested
 * between two dropUnused calls.
 */
#include "mascot/props/prop_sprites.h"

#include <cstring>

StaticLayerCache& PropSprites::cache(const char* name, int capacity) {
  for (Piece& piece : _pieces) {
    if (std::strcmp(piece.name, name) == 0) {
      piece.used = true;
      return piece.cache;
    }
  }
  // Capacity counts only here, at creation. The list keeps returned references valid while other
  // pieces come and go.
  _pieces.push_back(Piece{name, StaticLayerCache(capacity)});
  return _pieces.back().cache;
}

int PropSprites::renders(const char* name) const {
  for (const Piece& piece : _pieces) {
    if (std::strcmp(piece.name, name) == 0) return piece.cache.renders();
  }
  return 0;
}

void PropSprites::dropUnused() {
  _pieces.remove_if([](const Piece& piece) { return !piece.used; });
  for (Piece& piece : _pieces) piece.used = false;
}
