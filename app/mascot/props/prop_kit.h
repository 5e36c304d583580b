#pragma once
// Small drawing vocabulary shared by every mascot prop: anchors in the three prop poses, cycles,
// fades, colours at an alpha and the compact overlay rule.
#include "mascot/mascot_frame.h"
#include "mascot/props/prop_sprites.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <QPointF>
#include <functional>

namespace PropKit {

inline constexpr quint32 kCyan = 0xFF00E5FF;
inline constexpr quint32 kGreen = 0xFF2A9D5C;
inline constexpr quint32 kInk = 0xFF222222;
inline constexpr quint32 kWhite = 0xFFFFFFFF;

// v - floor(v), in [0, 1).
double frac(double v);
// clamp(sin(pi u), 0, 1).
double fade(double u);
// The colour with its alpha replaced by `alpha` (0..1).
QColor withAlpha(quint32 argb, double alpha);

QPointF at(const ProjectedPt& p);

// `value` rounded to a whole number of `step`s.
double inSteps(double value, double step);

// The painter and the frame one prop draws with.
struct PropCanvas {
  QPainter& painter;
  const MascotFrame& frame;
  // Where the layer keeps the images of costly pieces; without it they are drawn directly.
  PropSprites* sprites = nullptr;

  double tau() const { return frame.values.animTime; }
  bool compact() const { return frame.fields.compact; }
  const Pose3D& body() const { return frame.values.pose; }
  // Fixed in the scene; rises and falls with the figure but never tilts.
  static Pose3D neutral() { return {}; }
  Pose3D lifted() const;

  ProjectedPt inBody(double x, double y, double z) const { return frame.project(body(), x, y, z); }
  ProjectedPt inNeutral(double x, double y, double z) const { return frame.project(neutral(), x, y, z); }
  ProjectedPt inLifted(double x, double y, double z) const { return frame.project(lifted(), x, y, z); }

  // Device pixels per painter pixel.
  double deviceScale() const;
  // The step of a factor that moves a point `reach` times it from the origin by one device pixel:
  // rounded to such steps, a size or a pose is off by half a device pixel at most, looks the same
  // and lets a piece be kept as an image.
  double pixelStep(double reach) const { return 1 / (std::max(reach, 1e-9) * deviceScale()); }
  // Draws `paint`, which draws around the origin within `bounds`, with the origin at `anchor`:
  // from the image kept under `key` (every value the drawing depends on) in the cache of `piece`,
  // placed on the nearest of `stepsPerPixel` places per device pixel, or directly where the layer
  // keeps no images. On a measuring device (PaintedPieces) without kept images it draws `bounds`.
  void sprite(const char* piece, int capacity, QPointF anchor, const QRectF& bounds, const QString& key,
              const std::function<void(PropCanvas&)>& paint, int stepsPerPixel = 1);

  // `argb` at `alpha`, or opaque in the compact form.
  QColor fading(quint32 argb, double alpha) const { return compact() ? QColor::fromRgba(argb) : withAlpha(argb, alpha); }

  void fill(const QPainterPath& path, const QColor& colour);
  void stroke(const QPainterPath& path, const QColor& colour, double width, Qt::PenCapStyle cap = Qt::FlatCap);
  void fillAndStroke(const QPainterPath& path, const QColor& fillColour, const QColor& line, double width);
  void disc(QPointF centre, double radius, const QColor& colour);
  // Filled ellipse of full `width` and `height`.
  void ellipse(QPointF centre, double width, double height, const QColor& colour);
  void ring(QPointF centre, double radius, const QColor& colour, double width);
  void line(QPointF a, QPointF b, const QColor& colour, double width, Qt::PenCapStyle cap = Qt::FlatCap);
  // Arc on the circle around `centre`; angles in radians, clockwise on screen.
  void arc(QPointF centre, double rx, double ry, double start, double sweep, const QColor& colour, double width,
           Qt::PenCapStyle cap = Qt::FlatCap);
  // Text in weight 900 with its top-left corner (or centre) at `point`.
  void text(const QString& text, QPointF point, double pixelSize, const QColor& colour, bool centred = false,
            double letterSpacing = 0);
};

// Arc as a path segment (for closed shapes built from arcs).
void arcTo(QPainterPath& path, QPointF centre, double rx, double ry, double start, double sweep);

}  // namespace PropKit
