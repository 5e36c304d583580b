#pragma once
// The body pose of a frame and the one projection every mascot drawing uses.
// Model space: x to the viewer's right, y up, z toward the viewer; the figure stands from y = 0
// to y = 2 and pivots about height 0.95; the camera aims at height 1.08.
#include <QSizeF>

struct Pose3D {
  double tx = 0, ty = 0, tz = 0;
  double rx = 0, ry = 0, rz = 0;
  double sx = 1, sy = 1, sz = 1;
};

struct ProjectedPt {
  double x = 0;
  double y = 0;
  // Toward the viewer; larger is nearer.
  double depth = 0;
  // Canvas pixels per model unit at that depth.
  double scale = 0;
};

struct MascotCamera {
  double yaw = 0;
  double pitch = 0;
};

ProjectedPt projectPt2D(const Pose3D& pose, const MascotCamera& camera, QSizeF size, double x, double y,
                        double z);
