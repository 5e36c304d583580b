#pragma once
// Which of the clock's calm frames a figure at rest draws. Idling (bob, sway, breathing) or hidden
// in its leaf, the figure moves by about half a pixel from one calm frame to the next, so every
// other one is enough, except while its eyes open or close. Every other state keeps every calm
// frame: their props and larger moves would lose half their steps.
#include "models/mascot_records.h"

#include <optional>

class CalmFramePacing {
 public:
  // For a calm frame of a figure at rest, at animation time `time`: whether it is drawn.
  bool drawsCalmFrame(MascotState state, bool localActionPending, double time);
  // A frame was asked for at `time`, calm or not.
  void drew(double time);

 private:
  // When the last frame was asked for; none before the first.
  std::optional<double> _drawnTime;
  bool _leftOut = false;
};
