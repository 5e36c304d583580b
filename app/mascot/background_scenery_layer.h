#pragma once
// The scenes two themed states carry behind the figure: a lotus seat with an aura and rising
// sparks (meditating) and an Andean landscape with sun, peaks, terraces, a house, a stepped
// platform and a gliding condor (machupicchu). Every other state draws nothing.
#include "mascot/mascot_frame.h"
#include "mascot/static_layer_cache.h"

class BackgroundSceneryLayer : public MascotFrameLayer {
 public:
  // Whether a frame of this state carries a scene.
  static bool hasScene(MascotState state);
  // How fast the scene's fastest piece (a spark, the condor) moves, in canvas heights per second of
  // the figure's time; 0 without a scene.
  static double fastestPieceSpeed(MascotState state);
  void paint(QPainter& painter, const MascotFrame& frame) const override;
  // Lets go of the landscape kept between frames, for a view that is hidden or a frame with no scene.
  void dropKept() const { _landscape.clear(); }
  // Whether a landscape is kept now.
  bool keepsLandscape() const { return _landscape.size() > 0; }

 private:
  void drawLotusSeat(QPainter& painter, const MascotFrame& frame) const;
  void drawAndeanScene(QPainter& painter, const MascotFrame& frame) const;

  // Peaks, terraces, house and platform move only with the camera.
  mutable StaticLayerCache _landscape;
  mutable QString _restingCameraKey;
};
