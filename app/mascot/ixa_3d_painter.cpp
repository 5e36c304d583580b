/*
 * Draws one frame of the mascot in layers, from the stage up to the props. paint() works out pose
 * and expression once into a MascotFrame that the layers share, and collectBodyQuads() gathers
 * core, mesh eyes and leaf into one depth-sorted list. The leaf pass also fills the frame's rims,
 * so the body has to be collected before drawSmoothInnerLeafRim() runs. Eyes come in two forms:
 * meshes sorted with the body, or a flat layer painted over it.
 */
#include "mascot/ixa_3d_painter.h"

#include "mascot/oled_eye_expression.h"
#include "mascot/smooth_stroke.h"
#include "mascot/triangle_rasterizer.h"

#include <QPainter>
#include <cmath>

// The mesh engine and the fields are kept by reference, so both must outlive the painter.
Ixa3DPainter::Ixa3DPainter(const Ixa3DMeshEngine& meshEngine, const MascotPainterFields& fields,
                           MascotFrameLayers layers)
    : _meshEngine(meshEngine), _fields(fields), _layers(layers) {}

std::vector<GouraudTri> Ixa3DPainter::bodyTriangles(const MascotFrame& frame, LeafRims& rims) const {
  std::vector<GouraudQuad> quads;
  std::vector<std::uint64_t> keys;
  std::vector<std::uint32_t> order;
  collectBodyQuads(frame, rims, quads, keys, order);
  std::vector<GouraudTri> sorted;
  TriangleRasterizer::trianglesInOrder(quads, order, sorted);
  return sorted;
}

void Ixa3DPainter::collectBodyQuads(const MascotFrame& frame, LeafRims& rims, std::vector<GouraudQuad>& quads,
                                    std::vector<std::uint64_t>& keys, std::vector<std::uint32_t>& order,
                                    std::optional<DeviceScale> toDevice, CornerBox* box) const {
  const MascotPainterFields& f = _fields;
  const Pose3D& p = frame.values.pose;
  const MeshShadingContext context{frame.camera(), frame.size, f.eyeColor, f.eyeBrightness, f.leafClosing, false,
                                   toDevice};
  const Vec3 rotation{p.rx, p.ry, p.rz};
  const Vec3 scale{p.sx, p.sy, p.sz};
  // Cosine of the total turn: 1 from the front, 0 from the side, negative from behind. The core is
  // left out beyond about 83 degrees (0.12) and the mesh eyes beyond about 80 (0.18).
  const double facing = std::cos(p.ry + f.yaw);
  // Written over what the last frame left, then cut to size: no element is reinitialised.
  quads.reserve(8000);
  std::size_t used = 0;

  if (facing > 0.12) {
    used = MeshShading::writeMeshQuads(MeshKind::core, _meshEngine.core(), _meshEngine.coreAO().data(),
                                           _meshEngine.coreGlowShape().data(), rotation, scale,
                                           {p.tx, p.ty, -0.06 * f.leafClosing}, context, quads, keys, used, nullptr,
                                           box);
  }
  if (facing > 0.18) {
    const double eyeOpen = frame.values.eyeOpen, shift = frame.values.eyeShiftX;
    if (f.state == MascotState::peeking) {
      const double e = shift - 0.025;
      used = MeshShading::writeMeshQuads(
          MeshKind::eye, _meshEngine.eye(), nullptr, nullptr, rotation, {0.78 * p.sx, 0.85 * p.sy * eyeOpen, 0.8 * p.sz},
          {p.tx + e * std::cos(p.ry) + 0.552 * std::sin(p.ry), p.ty + 0.23, -e * std::sin(p.ry) + 0.552 * std::cos(p.ry)},
          context, quads, keys, used, nullptr, box);
    } else if (frame.expression == QLatin1String("bean") || frame.expression == QLatin1String("wink")) {
      for (int side : {-1, 1}) {
        if (side == 1 && frame.expression == QLatin1String("wink")) continue;
        // The closing leaf covers the right eye first.
        if (side == 1 && f.leafClosing > 0.65) continue;
        // The left eye holds out longer: at a closing of 0.7 only it remains, and at 1 neither is
        // written.
        if (side == -1 && f.leafClosing > 0.84) continue;
        // The eye's centre is scaled, turned about z, then x, then y, and only then shifted by the
        // pose. Unscaled, unturned and with no gaze shift, the eye at side 1 starts at (0.264,
        // 0.2, 0.564); a closing of 0.5 pulls it back to z 0.534.
        double X = (0.264 * side + shift) * p.sx, Y = 0.2 * p.sy, Z = (0.564 - 0.06 * f.leafClosing) * p.sz;
        const double x2 = X * std::cos(p.rz) - Y * std::sin(p.rz), y2 = X * std::sin(p.rz) + Y * std::cos(p.rz);
        const double y3 = y2 * std::cos(p.rx) - Z * std::sin(p.rx), z3 = y2 * std::sin(p.rx) + Z * std::cos(p.rx);
        X = x2 * std::cos(p.ry) + z3 * std::sin(p.ry);
        Z = -x2 * std::sin(p.ry) + z3 * std::cos(p.ry);
        Y = y3;
        used = MeshShading::writeMeshQuads(MeshKind::eye, _meshEngine.eye(), nullptr, nullptr, rotation,
                                               {p.sx, p.sy * eyeOpen, p.sz}, {p.tx + X, p.ty + Y, Z}, context,
                                               quads, keys, used, nullptr, box);
      }
    }
  }
  used = MeshShading::writeMeshQuads(MeshKind::leaf, _meshEngine.leaf(), _meshEngine.leafAO().data(),
                                         _meshEngine.leafGrain().data(), rotation, scale, {p.tx, p.ty, 0}, context,
                                         quads, keys, used, &rims, box);
  // Cuts off what a longer earlier frame left beyond `used`. This must come before the sort, which
  // would otherwise order stale keys as well.
  quads.resize(used);
  keys.resize(used);
  TriangleRasterizer::depthOrder(keys, order);
}

void Ixa3DPainter::paint(QPainter& painter, QSizeF size, const std::optional<QRegion>& shown) const {
  MascotFrame frame{_fields, size, computeMascotFramePose(_fields), resolvedOledExpression(_fields)};
  if (!_fields.compact && _layers.stage) _layers.stage->paint(painter, frame);
  if (_layers.scenery) _layers.scenery->paint(painter, frame);

  // Kept between frames: a frame allocates nothing for its quads and rims.
  thread_local std::vector<GouraudQuad> quads;
  thread_local std::vector<std::uint64_t> keys;
  thread_local std::vector<std::uint32_t> order;
  thread_local LeafRims keptRims;
  // Lends the kept rims to this frame; the swap at the end hands them back so that the next frame
  // can reuse their storage.
  std::swap(frame.rims, keptRims);
  frame.rims.clear();
  // A painter that only scales and translates takes the corners in device pixels straight from
  // the shading, with no pass to map them.
  const QTransform toDevice = painter.combinedTransform();
  if (toDevice.m12() == 0 && toDevice.m21() == 0 && toDevice.isAffine()) {
    CornerBox box;
    collectBodyQuads(frame, frame.rims, quads, keys, order,
                     DeviceScale{toDevice.m11(), toDevice.m22(), toDevice.dx(), toDevice.dy()}, &box);
    TriangleRasterizer::drawDeviceBatch(painter, quads, order, box, shown);
  } else {
    thread_local std::vector<GouraudTri> sorted;
    collectBodyQuads(frame, frame.rims, quads, keys, order);
    TriangleRasterizer::trianglesInOrder(quads, order, sorted);
    TriangleRasterizer::drawBatch(painter, sorted);
  }

  const double facing = std::cos(frame.values.pose.ry + _fields.yaw);
  // Bean eyes and the peeking eye are already in the body batch. A wink passes here too, as
  // collectBodyQuads() writes only its left eye. The flat eyes stop at about 76 degrees, sooner
  // than the mesh ones.
  if (_layers.eyes && frame.expression != QLatin1String("bean") && _fields.state != MascotState::peeking &&
      facing > 0.24) {
    _layers.eyes->paint(painter, frame);
  }
  drawSmoothInnerLeafRim(painter, frame);
  if (_layers.accessories) _layers.accessories->paint(painter, frame);
  if (_layers.props) _layers.props->paint(painter, frame);
  std::swap(frame.rims, keptRims);
}

void Ixa3DPainter::drawSmoothInnerLeafRim(QPainter& painter, const MascotFrame& frame) const {
  const LeafRims& rims = frame.rims;
  if (rims.rightPts.size() < 4) return;
  const double cy = std::cos(frame.values.pose.ry + _fields.yaw);
  const double cp = std::cos(frame.values.pose.rx + _fields.pitch);
  if (!(cy > 0.92 && cp > 0.88)) return;
  // Fades the rim in instead of switching it on: for yaw from a cosine of 0.92 to full at 0.98,
  // for pitch from 0.88 to 0.96. With cosines of 0.95 and 0.92 both factors are 0.5, so alpha is
  // 0.25.
  const double ky = std::clamp((cy - 0.92) / 0.06, 0.0, 1.0);
  const double kp = std::clamp((cp - 0.88) / 0.08, 0.0, 1.0);
  const double alpha = std::clamp(ky * kp, 0.0, 1.0);
  if (alpha <= 0.01) return;

  const double width = std::max(0.0065 * frame.size.width(), 1.8);
  auto stroke = [&](const QList<QPointF>& pts, const QList<quint32>& cols) {
    const qsizetype n = pts.size();
    SmoothStroke::Colours colours{{}, pts[0], pts[n - 1]};
    // Samples five colours along the rim, for 40 points at 0, 10, 20, 30 and 39, so `cols` needs
    // an entry for each point.
    for (const qsizetype at : {qsizetype(0), n / 4, n / 2, 3 * n / 4, n - 1}) {
      QColor c = QColor::fromRgb(cols[at]);
      c.setAlphaF(float(alpha));
      colours.stops.append(c);
    }
    // Rim points lie a few pixels apart: two pieces per curve follow it to a small fraction of a pixel.
    SmoothStroke::strokePolyline(painter, SmoothStroke::midpointCurve(pts, 2), width, colours);
  };
  // From a closing of 0.75 the left stroke is dropped. The size check also keeps an empty list
  // from stroke(), which reads pts[0].
  if (_fields.leafClosing < 0.75 && rims.leftPts.size() >= 3) stroke(rims.leftPts, rims.leftCols);
  stroke(rims.rightPts, rims.rightCols);
}
