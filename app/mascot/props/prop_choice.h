#pragma once
// Which props and costumes a frame shows: pure functions of the state and the painter's fields,
// so the choice can be checked without painting.
#include "mascot/mascot_painter_fields.h"
#include "mascot/pose_3d.h"

#include <vector>

// The one flat prop a state holds, at most one per frame.
enum class StateProp {
  none,
  glassesAndBook,
  writingSlate,
  magnifier,
  lightBulb,
  sleepingLetters,
  barChart,
  voiceWaves,
  networkNodes,
  equaliser,
  coffeeCup,
  shieldHexagon,
  dataCloud,
  codeScreens,
  scanRings,
  warningTriangle,
  trophy,
  soccerBall,
  canoe,
  butterfly,
  panFlute,
  sunflower,
  telescope,
  viewfinder,
  leafUmbrella,
  halloweenSet,
  christmasSet,
  newYearSet,
  fiestasPatriasSet,
  valentineSet,
  birthdaySet,
};

// The pieces a seasonal state dresses the figure in, in drawing order.
enum class CostumePiece { santaHatAndBeard, witchHat, jackOLantern, bat };

// The marks drawn over any state's prop.
struct PropOverlays {
  bool speakingMark = false;
  bool listeningMark = false;
  bool badges = false;
};

namespace PropChoice {

StateProp statePropFor(MascotState state);
std::vector<CostumePiece> costumeSetFor(MascotState state);
PropOverlays overlaysFor(const MascotPainterFields& fields);

// Whether the executive glasses sit on the face: coding only, the leaf shield open enough, the
// face toward the viewer and the left lens in front.
bool executiveGlassesShown(const MascotPainterFields& fields, const Pose3D& body, double leftLensDepth);

}  // namespace PropChoice
