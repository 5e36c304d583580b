#pragma once
// One frame of the 3D mascot: stage, scenery, the shaded body as one triangle batch, the flat
// eyes, the inner leaf rim, accessories and props. Keeps nothing between frames.
#include "mascot/ixa_3d_mesh_engine.h"
#include "mascot/mascot_frame.h"

#include <QRegion>
#include <optional>
#include <vector>

class Ixa3DPainter {
 public:
  Ixa3DPainter(const Ixa3DMeshEngine& meshEngine, const MascotPainterFields& fields,
               MascotFrameLayers layers = {});

  // `shown`, when given, holds the device pixels of the painter's image where the frame will show
  // (a view covers the rest): the body is drawn only there.
  void paint(QPainter& painter, QSizeF size, const std::optional<QRegion>& shown = std::nullopt) const;

  // The body's triangles of a frame, sorted back to front, with the leaf rims collected.
  std::vector<GouraudTri> bodyTriangles(const MascotFrame& frame, LeafRims& rims) const;

 private:
  // Fills `quads` with the body's quads in the order they are shaded and `keys` with their
  // depthKeys, written over what they held, and `order` with the quads' indices back to front;
  // with `toDevice`, their corners in device pixels, within `box`.
  void collectBodyQuads(const MascotFrame& frame, LeafRims& rims, std::vector<GouraudQuad>& quads,
                        std::vector<std::uint64_t>& keys, std::vector<std::uint32_t>& order,
                        std::optional<DeviceScale> toDevice = {}, CornerBox* box = nullptr) const;
  void drawSmoothInnerLeafRim(QPainter& painter, const MascotFrame& frame) const;

  const Ixa3DMeshEngine& _meshEngine;
  const MascotPainterFields& _fields;
  MascotFrameLayers _layers;
};
