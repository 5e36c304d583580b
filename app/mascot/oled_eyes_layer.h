#pragma once
// The flat glowing glyph eyes drawn over the face like a small display: half-moons, slanted
// eyes, spirals, crosses or happy arches, clipped to the leaf's opening.
#include "mascot/mascot_frame.h"

class OledEyesLayer : public MascotFrameLayer {
 public:
  void paint(QPainter& painter, const MascotFrame& frame) const override;

 private:
  void drawSingleOledEye(QPainter& painter, const MascotFrame& frame, int side, QPointF at, double scale) const;
};
