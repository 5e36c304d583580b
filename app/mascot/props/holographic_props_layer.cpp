#include "mascot/props/holographic_props_layer.h"

#include "mascot/props/leisure_props.h"
#include "mascot/props/prop_choice.h"
#include "mascot/props/seasonal_props.h"
#include "mascot/props/status_props.h"
#include "mascot/props/work_tool_props.h"

#include <QPainter>

namespace {

using DrawProp = void (*)(PropKit::PropCanvas&);

DrawProp drawingFor(StateProp prop) {
  switch (prop) {
    case StateProp::none: return nullptr;
    case StateProp::glassesAndBook: return WorkToolProps::glassesAndBook;
    case StateProp::writingSlate: return WorkToolProps::writingSlate;
    case StateProp::magnifier: return WorkToolProps::magnifier;
    case StateProp::lightBulb: return StatusProps::lightBulb;
    case StateProp::sleepingLetters: return StatusProps::sleepingLetters;
    case StateProp::barChart: return WorkToolProps::barChart;
    case StateProp::voiceWaves: return StatusProps::voiceWaves;
    case StateProp::networkNodes: return StatusProps::networkNodes;
    case StateProp::equaliser: return StatusProps::equaliser;
    case StateProp::coffeeCup: return WorkToolProps::coffeeCup;
    case StateProp::shieldHexagon: return StatusProps::shieldHexagon;
    case StateProp::dataCloud: return StatusProps::dataCloud;
    case StateProp::codeScreens: return WorkToolProps::codeScreens;
    case StateProp::scanRings: return StatusProps::scanRings;
    case StateProp::warningTriangle: return StatusProps::warningTriangle;
    case StateProp::trophy: return StatusProps::trophy;
    case StateProp::soccerBall: return LeisureProps::soccerBall;
    case StateProp::canoe: return LeisureProps::canoe;
    case StateProp::butterfly: return LeisureProps::butterfly;
    case StateProp::panFlute: return LeisureProps::panFlute;
    case StateProp::sunflower: return LeisureProps::sunflower;
    case StateProp::telescope: return LeisureProps::telescope;
    case StateProp::viewfinder: return LeisureProps::viewfinder;
    case StateProp::leafUmbrella: return LeisureProps::leafUmbrella;
    case StateProp::halloweenSet: return SeasonalProps::halloween;
    case StateProp::christmasSet: return SeasonalProps::christmas;
    case StateProp::newYearSet: return SeasonalProps::newYear;
    case StateProp::fiestasPatriasSet: return SeasonalProps::fiestasPatrias;
    case StateProp::valentineSet: return SeasonalProps::valentine;
    case StateProp::birthdaySet: return SeasonalProps::birthday;
  }
  return nullptr;
}

}  // namespace

void HolographicPropsLayer::paint(QPainter& painter, const MascotFrame& frame) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  PropKit::PropCanvas canvas{painter, frame, &_sprites};
  if (const DrawProp draw = drawingFor(PropChoice::statePropFor(frame.fields.state))) draw(canvas);
  const PropOverlays overlays = PropChoice::overlaysFor(frame.fields);
  if (overlays.speakingMark) StatusProps::speakingMark(canvas);
  if (overlays.listeningMark) StatusProps::listeningMark(canvas);
  painter.restore();
  _sprites.dropUnused();
  if (overlays.badges) _badges.paint(painter, frame);
}
