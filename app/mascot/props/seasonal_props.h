#pragma once
// The props of the seasonal states: halloween, christmas, new year, fiestas patrias, valentine
// and birthday. Worn items follow the body; the scenery around the figure stays in the scene. The
// bats and embers, the snow, the toast and fireworks, the waving flag and confetti and the hearts,
// which move much faster than the figure, are drawn apart from the rest, last.
#include "mascot/props/prop_kit.h"

namespace SeasonalProps {

void halloween(PropKit::PropCanvas& c);
void batsAndEmbers(PropKit::PropCanvas& c);
void christmas(PropKit::PropCanvas& c);
void snowfall(PropKit::PropCanvas& c);
void newYearCrown(PropKit::PropCanvas& c);
void toastAndFireworks(PropKit::PropCanvas& c);
void fiestasPatrias(PropKit::PropCanvas& c);
void flagAndConfetti(PropKit::PropCanvas& c);
void valentine(PropKit::PropCanvas& c);
void risingHearts(PropKit::PropCanvas& c);
void birthday(PropKit::PropCanvas& c);

}  // namespace SeasonalProps
