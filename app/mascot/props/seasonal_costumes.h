#pragma once
// What the seasonal states dress the figure in: the Santa hat and beard, the witch hat, the
// jack-o'-lantern and the bats.
#include "mascot/props/prop_kit.h"

namespace SeasonalCostumes {

// Anchored on the head in the body pose, so they bob, lean and squash with the figure.
void santaHatAndBeard(PropKit::PropCanvas& c);
void witchHat(PropKit::PropCanvas& c);
// Centred on `centre`, `k` pixels in size.
void jackOLantern(PropKit::PropCanvas& c, QPointF centre, double k);
// `piece` names the images this bat keeps, one name per bat on the stage.
void bat(PropKit::PropCanvas& c, QPointF centre, double k, double flapPhase, double tilt, const char* piece);

}  // namespace SeasonalCostumes
