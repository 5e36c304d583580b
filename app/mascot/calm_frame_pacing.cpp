#include "mascot/calm_frame_pacing.h"

#include "mascot/mascot_pose.h"

namespace {

double eyeOpenAt(double time) {
  MascotPainterFields fields;
  fields.time = time;
  return computeMascotFramePose(fields).eyeOpen;
}

}  // namespace

bool CalmFramePacing::drawsCalmFrame(MascotState state, bool localActionPending, double time) {
  // Never two in a row, so the figure still steps about ten times a second.
  const bool mayLeaveOut = !_leftOut && _drawnAny && state == MascotState::idle && !localActionPending &&
                           eyeOpenAt(time) == eyeOpenAt(_drawnTime);
  _leftOut = mayLeaveOut;
  return !mayLeaveOut;
}

void CalmFramePacing::drew(double time) {
  _drawnTime = time;
  _drawnAny = true;
  _leftOut = false;
}
