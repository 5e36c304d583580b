#pragma once
// The props of the assistant-status states and the speaking and listening marks that overlay any
// state.
#include "mascot/props/prop_kit.h"

namespace StatusProps {

void equaliser(PropKit::PropCanvas& c);
void speakingMark(PropKit::PropCanvas& c);
void voiceWaves(PropKit::PropCanvas& c);
void listeningMark(PropKit::PropCanvas& c);
void networkNodes(PropKit::PropCanvas& c);
void lightBulb(PropKit::PropCanvas& c);
void warningTriangle(PropKit::PropCanvas& c);
void trophy(PropKit::PropCanvas& c);
void sleepingLetters(PropKit::PropCanvas& c);
void shieldHexagon(PropKit::PropCanvas& c);
void scanRings(PropKit::PropCanvas& c);
void dataCloud(PropKit::PropCanvas& c);

}  // namespace StatusProps
