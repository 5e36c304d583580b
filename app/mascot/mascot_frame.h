#pragma once
// What every drawing layer of one mascot frame reads: the painter's fields, the canvas size in
// the canvas's local logical coordinates, the pose and frame values, and the leaf rims.
#include "mascot/mascot_painter_fields.h"
#include "mascot/mascot_pose.h"
#include "mascot/mesh_shading.h"

#include <QSizeF>

class QPainter;

struct MascotFrame {
  const MascotPainterFields& fields;
  QSizeF size;
  MascotFramePose values;
  QString expression;
  LeafRims rims{};

  MascotCamera camera() const { return {fields.yaw, fields.pitch}; }
  ProjectedPt project(const Pose3D& pose, double x, double y, double z) const {
    return projectPt2D(pose, camera(), size, x, y, z);
  }
};

// One drawing pass over a frame (stage, scenery, eyes, accessories, props), in canvas coordinates.
class MascotFrameLayer {
 public:
  virtual ~MascotFrameLayer() = default;
  virtual void paint(QPainter& painter, const MascotFrame& frame) const = 0;
};

// The passes around the body, in frame order; any may be absent.
struct MascotFrameLayers {
  const MascotFrameLayer* stage = nullptr;
  const MascotFrameLayer* scenery = nullptr;
  const MascotFrameLayer* eyes = nullptr;
  const MascotFrameLayer* accessories = nullptr;
  const MascotFrameLayer* props = nullptr;
};
