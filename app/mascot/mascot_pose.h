#pragma once
// The per-state body pose of one frame with its time-based motion, blink and overlays.
#include "mascot/mascot_painter_fields.h"
#include "mascot/pose_3d.h"

struct MascotFramePose {
  Pose3D pose{};
  // 0.65 x the painter's time: the phase every mascot drawing runs on.
  double animTime = 0;
  // Horizontal shift of the eyes on the face, model units.
  double eyeShiftX = 0;
  // 1 open; small in a blink; negative in sleeping and meditating (mirrors the mesh eyes).
  double eyeOpen = 1;
  double stageLift = 1;
};

MascotFramePose computeMascotFramePose(const MascotPainterFields& fields);
