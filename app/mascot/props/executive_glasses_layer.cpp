/*
 * Projects two lens centres through a pose derived from the body's, then draws tint, rings, bridge
 * and glints around them in canvas pixels. The lenses sit at the eyes' spacing and height from
 * OledEyesLayer but further forward, at depth 0.65 against 0.575. Nothing is kept between frames.
 */
#include "mascot/props/executive_glasses_layer.h"

#include "mascot/props/prop_choice.h"
#include "mascot/props/prop_kit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace PropKit;

namespace {

constexpr quint32 kFrame = 0xFF141E1A;
constexpr quint32 kRim = 0xFF00E5FF;

}  // namespace

// The sines and cosine add a small sway of the glasses' own, so they drift even on a still body. A
// boopDisp of 1 narrows them to 0.75, stretches them to 1.28 and lowers them by 0.14.
Pose3D ExecutiveGlassesLayer::glassesPose(const MascotFrame& frame) {
  const Pose3D& body = frame.values.pose;
  const double tau = frame.values.animTime, d = frame.fields.boopDisp;
  Pose3D pose;
  pose.ty = 0.78 * body.ty - 0.14 * d + 0.018 * std::sin(3.8 * tau - 0.55);
  pose.rx = 0.84 * body.rx;
  pose.ry = 0.82 * body.ry - 0.025 * std::sin(2.2 * tau - 0.45);
  pose.rz = 1.18 * body.rz + 0.028 * std::cos(3.1 * tau - 0.5);
  pose.sx = 1 - 0.25 * d;
  pose.sy = 1 + 0.28 * d;
  return pose;
}

void ExecutiveGlassesLayer::paint(QPainter& painter, const MascotFrame& frame) const {
  // Only coding wears them; skip the projection for every other state.
  if (frame.fields.state != MascotState::coding) return;
  const Pose3D pose = glassesPose(frame);
  // One shift moves both lenses, so their spacing holds while they follow the eyes.
  const double e = 0.45 * frame.values.eyeShiftX;
  const ProjectedPt left = frame.project(pose, e - 0.264, 1.155, 0.65);
  if (!PropChoice::executiveGlassesShown(frame.fields, frame.values.pose, left.depth)) return;
  const ProjectedPt right = frame.project(pose, e + 0.264, 1.155, 0.65);
  // Both lenses take the left one's scale, so they stay equal in size when the head turns.
  const double s = left.scale, rho = 0.168 * s;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  PropCanvas c{painter, frame};
  const QPen framePen(QColor::fromRgba(kFrame), std::max(0.026 * s, 2.6));
  const QPen rimPen(withAlpha(kRim, 0.82), std::max(0.012 * s, 1.3));
  for (const ProjectedPt& lens : {left, right}) c.disc(at(lens), rho, withAlpha(kRim, 0.1));
  QPainterPath rings;
  rings.addEllipse(at(left), rho, rho);
  rings.addEllipse(at(right), rho, rho);
  QPainterPath bridge;
  bridge.moveTo(left.x + 0.92 * rho, left.y - 0.08 * rho);
  bridge.quadTo((left.x + right.x) / 2, (left.y + right.y) / 2 - 0.28 * rho, right.x - 0.92 * rho, right.y - 0.08 * rho);
  // The wide dark stroke goes first; in the other order it would cover the thin bright rim on the
  // same path.
  painter.strokePath(rings, framePen);
  painter.strokePath(rings, rimPen);
  painter.strokePath(bridge, framePen);
  painter.strokePath(bridge, rimPen);
  for (const ProjectedPt& lens : {left, right})
    c.arc({lens.x - 0.22 * rho, lens.y - 0.18 * rho}, 0.42 * rho, 0.42 * rho, 1.12 * std::numbers::pi,
          0.45 * std::numbers::pi, withAlpha(kWhite, 0.6), 1.6, Qt::RoundCap);
  painter.restore();
}
