#pragma once
// The props of the leisure scenes: soccer, amazonas, butterfly, music, gardening, stargazing,
// photography and rain. The paddle and waves, the notes, the bee and the rain, which move much
// faster than the figure, are drawn apart from the canoe, the flute, the sunflower and the
// umbrella, last.
#include "mascot/props/prop_kit.h"

namespace LeisureProps {

void soccerBall(PropKit::PropCanvas& c);
void canoe(PropKit::PropCanvas& c);
void paddleAndWaves(PropKit::PropCanvas& c);
void butterfly(PropKit::PropCanvas& c);
void panFlute(PropKit::PropCanvas& c);
void musicNotes(PropKit::PropCanvas& c);
void sunflower(PropKit::PropCanvas& c);
void bee(PropKit::PropCanvas& c);
void telescope(PropKit::PropCanvas& c);
void viewfinder(PropKit::PropCanvas& c);
void leafUmbrella(PropKit::PropCanvas& c);
void rainDrops(PropKit::PropCanvas& c);

}  // namespace LeisureProps
