#pragma once
// The flat glowing glyph eyes drawn over the face like a small display: half-moons, slanted
// eyes, spirals, crosses or happy arches, clipped to the leaf's opening.
#include "mascot/mascot_frame.h"

class OledEyesLayer : public MascotFrameLayer {
 public:
  // Where the eyes sit on the open face, model units: each side of the middle, height, depth.
  static constexpr double kEyeX = 0.264, kEyeY = 1.155, kEyeZ = 0.575;
  // An eye's height at full openness, model units, and its glow's height over the eye's.
  static constexpr double kEyeHeight = 0.135, kGlowSpread = 1.55;
  // How open an eye is drawn for the pose's eye openness.
  static double openness(double eyeOpen);

  void paint(QPainter& painter, const MascotFrame& frame) const override;

 private:
  void drawSingleOledEye(QPainter& painter, const MascotFrame& frame, int side, QPointF at, double scale) const;
};
