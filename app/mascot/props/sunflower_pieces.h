#pragma once
// The sunflower's leaves and petal rings, laid around the flower head the gardening prop placed.
#include "mascot/props/prop_kit.h"

struct SunflowerHead {
  // Scale of the pot anchor; sizes the leaves.
  double potScale = 0;
  QPointF centre;
  // Radius of the dark disc; sizes the petal bases.
  double radius = 0;
};

struct PetalRing {
  int count = 0;
  double tipRadius = 0;
  double width = 0;
  double angleOffset = 0;
  quint32 fillColor = 0;
  quint32 borderColor = 0;
};

namespace SunflowerPieces {

// Each petal is filled and outlined before the next, so later petals cover earlier outlines.
void drawPetalRing(PropKit::PropCanvas& c, const SunflowerHead& head, const PetalRing& ring);
// `side` -1 points to the viewer's left, +1 to the right; `angle` turns the leaf about `base`.
void drawLeaf(PropKit::PropCanvas& c, const SunflowerHead& head, QPointF base, int side, double angle);

}  // namespace SunflowerPieces
