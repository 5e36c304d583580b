#pragma once
// The props of the desk-task states: reading, writing, searching, analyzing, coding, charging.
#include "mascot/props/prop_kit.h"

namespace WorkToolProps {

void glassesAndBook(PropKit::PropCanvas& c);
void writingSlate(PropKit::PropCanvas& c);
void magnifier(PropKit::PropCanvas& c);
void barChart(PropKit::PropCanvas& c);
void codeScreens(PropKit::PropCanvas& c);
void coffeeCup(PropKit::PropCanvas& c);

}  // namespace WorkToolProps
