#pragma once
// The round executive glasses the figure wears over its eyes while coding; they follow the head
// with less nod and turn and squash with the tap spring.
#include "mascot/mascot_frame.h"

class ExecutiveGlassesLayer : public MascotFrameLayer {
 public:
  void paint(QPainter& painter, const MascotFrame& frame) const override;

  // The pose the glasses hang in, from the frame's body pose.
  static Pose3D glassesPose(const MascotFrame& frame);
};
