/*
 * Turns a mascot state into what a frame shows, keeping nothing between calls. statePropFor is the
 * root of the choice: the costume pieces and the speaking and listening marks are derived from the
 * prop it returns, so remapping a state there changes those as well. The executive glasses are
 * decided apart, from the pose and the painter's fields.
 */
#include "mascot/props/prop_choice.h"

#include <cmath>

namespace PropChoice {

StateProp statePropFor(MascotState state) {
  using S = MascotState;
  switch (state) {
    case S::reading: return StateProp::glassesAndBook;
    case S::writing: return StateProp::writingSlate;
    case S::searching: return StateProp::magnifier;
    case S::idea:
    case S::shock: return StateProp::lightBulb;
    case S::sleeping: return StateProp::sleepingLetters;
    case S::analyzing: return StateProp::barChart;
    case S::listening: return StateProp::voiceWaves;
    case S::thinking: return StateProp::networkNodes;
    case S::speaking: return StateProp::equaliser;
    case S::charging: return StateProp::coffeeCup;
    case S::shield: return StateProp::shieldHexagon;
    case S::downloading: return StateProp::dataCloud;
    case S::coding: return StateProp::codeScreens;
    case S::scan360:
    case S::turbo360: return StateProp::scanRings;
    case S::warning:
    case S::alert: return StateProp::warningTriangle;
    case S::success:
    case S::celebrating: return StateProp::trophy;
    case S::soccer: return StateProp::soccerBall;
    case S::amazonas: return StateProp::canoe;
    case S::butterfly: return StateProp::butterfly;
    case S::music: return StateProp::panFlute;
    case S::gardening: return StateProp::sunflower;
    case S::stargazing: return StateProp::telescope;
    case S::photography: return StateProp::viewfinder;
    case S::rain: return StateProp::leafUmbrella;
    case S::halloween: return StateProp::halloweenSet;
    case S::christmas: return StateProp::christmasSet;
    case S::newyear: return StateProp::newYearSet;
    case S::fiestaspatrias: return StateProp::fiestasPatriasSet;
    case S::valentine: return StateProp::valentineSet;
    case S::birthday: return StateProp::birthdaySet;
    // A state without a case, and so a newly added one, ends here with no prop and therefore no
    // costume.
    default: return StateProp::none;
  }
}

std::vector<CostumePiece> costumeSetFor(MascotState state) {
  switch (statePropFor(state)) {
    case StateProp::christmasSet: return {CostumePiece::santaHatAndBeard};
    case StateProp::halloweenSet:
      // The bat is listed twice for two bats, so the list must not be reduced to distinct values.
      return {CostumePiece::witchHat, CostumePiece::jackOLantern, CostumePiece::bat, CostumePiece::bat};
    default: return {};
  }
}

PropOverlays overlaysFor(const MascotPainterFields& fields) {
  const StateProp prop = statePropFor(fields.state);
  // A prop that already stands for the sound replaces its mark: speaking in the music state adds
  // the mark, speaking beside the equaliser does not. The values fill PropOverlays by position and
  // must keep its field order.
  return {fields.isSpeaking && prop != StateProp::equaliser, fields.isListening && prop != StateProp::voiceWaves,
          !fields.badges.isEmpty()};
}

bool executiveGlassesShown(const MascotPainterFields& fields, const Pose3D& body, double leftLensDepth) {
  if (fields.leafClosing > 0.42) return false;
  // Pose and yaw are added in radians before the cosine, so whole turns cancel out. The limit 0.58
  // hides the glasses from about 54.5 degrees to either side, the 0.45 below from about 63 degrees
  // of pitch.
  if (std::cos(body.ry + fields.yaw) <= 0.58) return false;
  if (std::cos(body.rx + fields.pitch) <= 0.45 || fields.state != MascotState::coding) return false;
  return leftLensDepth > 0.2;
}

}  // namespace PropChoice
