#pragma once
// An ellipse with upright axes, as a circle on the mascot's floor looks to the camera (which turns
// about the upright axis and tilts about the across one, so a circle round that axis keeps its
// left and right halves mirrored), or a disc. Its outline and its inside are drawn antialiased
// straight into the painter's image, each pixel covered by how far its centre lies from the
// ellipse: a fraction of what Qt's polygons or a stroked polygon of it cost.
#include <QPointF>

class QColor;
class QPainter;
struct MascotFrame;

struct UprightEllipse {
  QPointF centre;
  // Half its width and half its height, painter pixels.
  double a = 0, b = 0;

  // The circle of `radius` model units round the upright axis at height `y`, as the camera sees it.
  static UprightEllipse ofFloorCircle(const MascotFrame& frame, double radius, double y);

  // The outline with a pen of `width` painter pixels, and the inside. Where the painter does not
  // plainly blend onto its own image at a scale without turns, Qt draws them.
  void stroke(QPainter& painter, double width, const QColor& colour) const;
  void fill(QPainter& painter, const QColor& colour) const;
};
