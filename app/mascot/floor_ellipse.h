#pragma once
// A circle on the mascot's floor as the camera sees it: an upright ellipse. The camera turns about
// the upright axis and tilts about the across one, so a circle round that axis keeps its left and
// right halves mirrored. Its outline is drawn antialiased straight into the painter's image, each
// pixel covered by how far its centre lies from the ellipse: a fraction of what a stroked polygon
// of it costs.
#include <QPointF>

class QColor;
class QPainter;
struct MascotFrame;

struct FloorEllipse {
  QPointF centre;
  // Half its width and half its height, painter pixels.
  double a = 0, b = 0;

  // The circle of `radius` model units round the upright axis at height `y`.
  static FloorEllipse ofCircle(const MascotFrame& frame, double radius, double y);

  // The outline with a pen of `width` painter pixels. Where the painter does not plainly blend
  // onto its own image at a scale without turns, Qt draws it.
  void stroke(QPainter& painter, double width, const QColor& colour) const;
};
