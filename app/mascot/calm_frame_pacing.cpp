#include "mascot/calm_frame_pacing.h"

#include "mascot/mascot_pose.h"

namespace {

double eyeOpenAt(MascotState state, double time) {
  MascotPainterFields fields;
  fields.state = state;
  fields.time = time;
  return computeMascotFramePose(fields).eyeOpen;
}

}  // namespace

bool CalmFramePacing::drawsCalmFrame(MascotState state, bool localActionPending, double time) {
  // Never two in a row, so the figure still steps about ten times a second.
  const bool atRest = state == MascotState::idle || state == MascotState::hiding;
  const bool mayLeaveOut = !_leftOut && _drawnTime && atRest && !localActionPending &&
                           eyeOpenAt(state, time) == eyeOpenAt(state, *_drawnTime);
  _leftOut = mayLeaveOut;
  return !mayLeaveOut;
}

void CalmFramePacing::drew(double time) {
  _drawnTime = time;
  _leftOut = false;
}
