/*
 * Looks up the state's prop as a still and a moving drawing function and runs them through one
 * helper, either together in paint() or in separate passes. The separate passes let the moving
 * pieces be redrawn over a kept picture of the figure. Drawing passes share one sprite store,
 * while the measuring passes hand over none. The queries at the end tell a caller whether that
 * split is possible for a frame and how fast the moving part goes.
 */
#include "mascot/props/holographic_props_layer.h"

#include "mascot/props/leisure_props.h"
#include "mascot/props/prop_choice.h"
#include "mascot/props/seasonal_props.h"
#include "mascot/props/status_props.h"
#include "mascot/props/work_tool_props.h"

#include <QPainter>

namespace {

using DrawProp = void (*)(PropKit::PropCanvas&);

// A prop in two parts: what moves no faster than the figure, and over it, drawn last, the pieces
// that move faster (the whole prop where it is not split).
struct PropDrawing {
  // Null where the whole prop belongs to the moving pass; a non-null value also makes
  // drawsWithFigure() true.
  DrawProp still = nullptr;
  DrawProp moving = nullptr;
};

// The single table behind painting, measuring and the queries, so moving a function between the
// two slots changes which pass draws it everywhere at once. There is no default case, which lets a
// compiler's switch warning point to a StateProp left out.
PropDrawing drawingFor(StateProp prop) {
  switch (prop) {
    case StateProp::none: return {};
    case StateProp::glassesAndBook: return {WorkToolProps::glassesAndBook, nullptr};
    case StateProp::writingSlate: return {nullptr, WorkToolProps::writingSlate};
    case StateProp::magnifier: return {nullptr, WorkToolProps::magnifier};
    case StateProp::lightBulb: return {nullptr, StatusProps::lightBulb};
    case StateProp::sleepingLetters: return {nullptr, StatusProps::sleepingLetters};
    case StateProp::barChart: return {nullptr, WorkToolProps::barChart};
    case StateProp::voiceWaves: return {nullptr, StatusProps::voiceWaves};
    case StateProp::networkNodes: return {nullptr, StatusProps::networkNodes};
    case StateProp::equaliser: return {nullptr, StatusProps::equaliser};
    case StateProp::coffeeCup: return {nullptr, WorkToolProps::coffeeCup};
    case StateProp::shieldHexagon: return {StatusProps::shieldHexagon, nullptr};
    case StateProp::dataCloud: return {nullptr, StatusProps::dataCloud};
    case StateProp::codeScreens: return {nullptr, WorkToolProps::codeScreens};
    case StateProp::scanRings: return {StatusProps::scanRings, nullptr};
    case StateProp::warningTriangle: return {nullptr, StatusProps::warningTriangle};
    case StateProp::trophy: return {nullptr, StatusProps::trophy};
    case StateProp::soccerBall: return {nullptr, LeisureProps::soccerBall};
    case StateProp::canoe: return {LeisureProps::canoe, LeisureProps::paddleAndWaves};
    case StateProp::butterfly: return {nullptr, LeisureProps::butterfly};
    case StateProp::panFlute: return {LeisureProps::panFlute, LeisureProps::musicNotes};
    case StateProp::sunflower: return {LeisureProps::sunflower, LeisureProps::bee};
    case StateProp::telescope: return {LeisureProps::telescope, nullptr};
    case StateProp::viewfinder: return {nullptr, LeisureProps::viewfinder};
    case StateProp::leafUmbrella: return {LeisureProps::leafUmbrella, LeisureProps::rainDrops};
    case StateProp::halloweenSet: return {SeasonalProps::halloween, SeasonalProps::batsAndEmbers};
    case StateProp::christmasSet: return {SeasonalProps::christmas, SeasonalProps::snowfall};
    case StateProp::newYearSet: return {SeasonalProps::newYearCrown, SeasonalProps::toastAndFireworks};
    case StateProp::fiestasPatriasSet: return {SeasonalProps::fiestasPatrias, SeasonalProps::flagAndConfetti};
    case StateProp::valentineSet: return {SeasonalProps::valentine, SeasonalProps::risingHearts};
    case StateProp::birthdaySet: return {nullptr, SeasonalProps::birthday};
  }
  // Reached for a value outside the cases; two null parts draw nothing.
  return {};
}

}  // namespace

// The order is the stacking: still part, moving part, marks, badges. Unused sprites are dropped
// only after the marks have drawn, so the images the marks asked for count as used.
void HolographicPropsLayer::paint(QPainter& painter, const MascotFrame& frame) const {
  const PropDrawing prop = drawingFor(PropChoice::statePropFor(frame.fields.state));
  draw(painter, frame, prop.still, &_sprites);
  draw(painter, frame, prop.moving, &_sprites);
  const PropOverlays overlays = PropChoice::overlaysFor(frame.fields);
  if (overlays.speakingMark) draw(painter, frame, StatusProps::speakingMark, &_sprites);
  if (overlays.listeningMark) draw(painter, frame, StatusProps::listeningMark, &_sprites);
  _sprites.dropUnused();
  if (overlays.badges) _badges.paint(painter, frame);
}

// Cleaning up here rather than in paintMoving() matters: the moving pass may run many times
// between two still passes, and dropping there would discard the still part's images.
void HolographicPropsLayer::paintStill(QPainter& painter, const MascotFrame& frame) const {
  draw(painter, frame, drawingFor(PropChoice::statePropFor(frame.fields.state)).still, &_sprites);
  _sprites.dropUnused();
}

void HolographicPropsLayer::paintMoving(QPainter& painter, const MascotFrame& frame) const {
  draw(painter, frame, drawingFor(PropChoice::statePropFor(frame.fields.state)).moving, &_sprites);
}

// The null store is what separates this from paintStill(): measuring leaves the kept images and
// their use marks untouched, so it can be static.
void HolographicPropsLayer::paintStillShapes(QPainter& painter, const MascotFrame& frame) {
  draw(painter, frame, drawingFor(PropChoice::statePropFor(frame.fields.state)).still, nullptr);
}

void HolographicPropsLayer::paintMovingShapes(QPainter& painter, const MascotFrame& frame) {
  draw(painter, frame, drawingFor(PropChoice::statePropFor(frame.fields.state)).moving, nullptr);
}

// The check for none comes first because movesAlone() is false without a prop, which would
// otherwise count as drawing. A soccer ball alone gives false; with a speaking mark over it the
// ball must be drawn with the figure, giving true. A canoe gives true either way through its still
// hull.
bool HolographicPropsLayer::drawsWithFigure(const MascotPainterFields& fields) {
  const StateProp prop = PropChoice::statePropFor(fields.state);
  return prop != StateProp::none && (drawingFor(prop).still || !movesAlone(fields));
}

void HolographicPropsLayer::draw(QPainter& painter, const MascotFrame& frame, void (*part)(PropKit::PropCanvas&),
                                 PropSprites* sprites) {
  // Callers pass table entries unchecked, so a null part has to end here, before the painter is
  // touched.
  if (!part) return;
  // Pens, brushes and transforms set by a part end at the restore, so the next part starts from
  // the caller's painter state.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  PropKit::PropCanvas canvas{painter, frame, sprites};
  part(canvas);
  painter.restore();
}

// A mark or badge is painted over the prop, so redrawing the prop later would put it on top of
// them.
bool HolographicPropsLayer::movesAlone(const MascotPainterFields& fields) {
  const PropOverlays overlays = PropChoice::overlaysFor(fields);
  return !overlays.speakingMark && !overlays.listeningMark && !overlays.badges &&
         PropChoice::statePropFor(fields.state) != StateProp::none;
}

double HolographicPropsLayer::fastestPieceSpeed(MascotState state) {
  // Measured from the moving pass at the view's sizes, each with a tenth to spare; what changes at
  // once (a code line, a flicker) does not count. A prop drawn whole with the figure has none.
  using S = MascotState;
  // Keyed by state, not by prop, and measured by hand: a change to a prop's motion needs its
  // number measured again. At 0.25, the fastest piece on a canvas 400 pixels high covers 100
  // pixels in a second of the figure's time.
  switch (state) {
    case S::rain: return 1.0;
    case S::soccer: return 0.75;
    case S::butterfly: return 0.6;
    case S::music:
    case S::fiestaspatrias: return 0.34;
    case S::newyear: return 0.33;
    case S::warning:
    case S::alert:
    case S::christmas: return 0.3;
    case S::thinking:
    case S::gardening:
    case S::birthday: return 0.27;
    case S::idea:
    case S::shock:
    case S::halloween: return 0.26;
    case S::searching: return 0.25;
    case S::valentine: return 0.24;
    case S::charging: return 0.2;
    case S::coding: return 0.17;
    case S::success:
    case S::celebrating: return 0.135;
    case S::downloading: return 0.127;
    case S::amazonas: return 0.112;
    case S::sleeping:
    case S::analyzing: return 0.106;
    case S::listening: return 0.098;
    case S::writing:
    case S::photography: return 0.082;
    case S::speaking: return 0.074;
    // A new state with moving pieces needs its own case, or it reports 0 as if nothing moved.
    default: return 0;
  }
}
