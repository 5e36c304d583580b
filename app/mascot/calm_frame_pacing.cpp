#include "mascot/calm_frame_pacing.h"

#include "mascot/mascot_pose.h"

#include <algorithm>
#include <cmath>

namespace {

// The outline's far points (top, bottom, sides, front and back of the leaf) and the eyes, model units.
constexpr double kOutline[][3] = {{0, 1.92, 0},      {0, 0.02, 0},     {-0.62, 0.95, 0}, {0.62, 0.95, 0},
                                  {0, 0.95, 0.6},    {0, 0.95, -0.6},  {-0.264, 1.15, 0.54}, {0.264, 1.15, 0.54}};

}  // namespace

double CalmFramePacing::largestStep(MascotPainterFields fields, QSizeF canvas, double from, double to) {
  const MascotCamera camera{fields.yaw, fields.pitch};
  fields.time = from;
  const Pose3D before = computeMascotFramePose(fields).pose;
  fields.time = to;
  const Pose3D after = computeMascotFramePose(fields).pose;
  double largest = 0;
  for (const auto& p : kOutline) {
    const ProjectedPt a = projectPt2D(before, camera, canvas, p[0], p[1], p[2]);
    const ProjectedPt b = projectPt2D(after, camera, canvas, p[0], p[1], p[2]);
    largest = std::max(largest, std::hypot(b.x - a.x, b.y - a.y));
  }
  return largest;
}

bool CalmFramePacing::drawsCalmFrame(const MascotPainterFields& fields, QSizeF canvas, bool optional) {
  // Never two in a row, so the figure still steps about ten times a second.
  bool mayLeaveOut = optional && !_leftOut && _drawnTime && !fields.localActionPending;
  if (mayLeaveOut) {
    MascotPainterFields drawn = fields;
    drawn.time = *_drawnTime;
    // Left out, this frame's step and the next one's show as one.
    const double next = 2 * fields.time - *_drawnTime;
    mayLeaveOut = computeMascotFramePose(fields).eyeOpen == computeMascotFramePose(drawn).eyeOpen &&
                  largestStep(fields, canvas, *_drawnTime, next) < kMaxStep;
  }
  _leftOut = mayLeaveOut;
  return !mayLeaveOut;
}

void CalmFramePacing::drew(double time) {
  _drawnTime = time;
  _leftOut = false;
}
