#pragma once
// The props of the leisure scenes: soccer, amazonas, butterfly, music, gardening, stargazing,
// photography and rain. The rain, which falls much faster than the figure moves, is drawn apart
// from the umbrella, last.
#include "mascot/props/prop_kit.h"

namespace LeisureProps {

void soccerBall(PropKit::PropCanvas& c);
void canoe(PropKit::PropCanvas& c);
void butterfly(PropKit::PropCanvas& c);
void panFlute(PropKit::PropCanvas& c);
void sunflower(PropKit::PropCanvas& c);
void telescope(PropKit::PropCanvas& c);
void viewfinder(PropKit::PropCanvas& c);
void leafUmbrella(PropKit::PropCanvas& c);
void rainDrops(PropKit::PropCanvas& c);

}  // namespace LeisureProps
