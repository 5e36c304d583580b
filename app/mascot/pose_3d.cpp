/*
 * Scales a model point, rolls, nods and turns it about height 0.95, swings it into the camera's
 * view, then divides by its distance; swapping the rotations would move posed points.
 */
#include "mascot/pose_3d.h"

#include <algorithm>
#include <cmath>

ProjectedPt projectPt2D(const Pose3D& pose, const MascotCamera& camera, QSizeF size, double x, double y,
                        double z) {
  const double x1 = x * pose.sx;
  const double y1 = (y - 0.95) * pose.sy + 0.95 + pose.ty;
  const double z1 = z * pose.sz;
  const double x2 = x1 * std::cos(pose.rz) - (y1 - 0.95) * std::sin(pose.rz);
  const double y2 = x1 * std::sin(pose.rz) + (y1 - 0.95) * std::cos(pose.rz) + 0.95;
  const double y3 = (y2 - 0.95) * std::cos(pose.rx) - z1 * std::sin(pose.rx) + 0.95;
  const double z3 = (y2 - 0.95) * std::sin(pose.rx) + z1 * std::cos(pose.rx);
  const double x4 = x2 * std::cos(pose.ry) + z3 * std::sin(pose.ry);
  const double z4 = -x2 * std::sin(pose.ry) + z3 * std::cos(pose.ry);
  const double v = y3 - 1.08;
  const double zc = -x4 * std::sin(camera.yaw) + z4 * std::cos(camera.yaw);
  const double xc = x4 * std::cos(camera.yaw) + z4 * std::sin(camera.yaw);
  const double depth = v * std::sin(camera.pitch) + zc * std::cos(camera.pitch);
  const double yc = v * std::cos(camera.pitch) - zc * std::sin(camera.pitch);
  // The floor of 0.2 keeps points at or behind the camera from dividing by zero or flipping over.
  const double dist = std::max(3.68 - depth, 0.2);
  const double w = size.width(), h = size.height();
  // From one pixel of height up, the aspect ratio cancels, so x and y share the scale 1.26 * h /
  // dist. Unposed, (0, 1.08, 0) lands at 0.5w, 0.525h.
  const double hc = std::max(h, 1.0);
  return ProjectedPt{(xc * 2.52 / (w / hc) / dist * 0.5 + 0.5) * w,
                     (0.5 - (2.52 * yc - 0.05 * dist) / dist * 0.5) * h, depth, 1.26 * h / dist};
}
