#pragma once
// Renders single mascot frames to images, for the render tool, the benchmark and the tests.
#include "mascot/background_scenery_layer.h"
#include "mascot/ixa_3d_mesh_engine.h"
#include "mascot/kept_picture.h"
#include "mascot/mascot_frame.h"
#include "mascot/mascot_painter_fields.h"
#include "mascot/oled_eyes_layer.h"
#include "mascot/volumetric_stage_layer.h"
#include "mascot/props/executive_glasses_layer.h"
#include "mascot/props/holographic_props_layer.h"

#include <QImage>
#include <QSizeF>

// The canvas a mascot of nominal `size` draws on, in logical pixels.
QSizeF mascotCanvasSize(double size, bool compact);
// The view's box, in logical pixels: the canvas centred across it at its top, with room below for
// the front of the stage's floor rings and glow, which the projection puts a few hundredths of the
// canvas's height past its bottom edge (the compact form has no stage).
QSizeF mascotBoxSize(double size, bool compact);

struct MascotRenderFlags {
  bool compact = false;
  bool speaking = false;
  bool listening = false;
  QString eyeExpression = QStringLiteral("bean");
  QList<MascotBrandBadge> badges{};
  // Stage theme key; empty draws no stage.
  QString portalBg{};
  bool darkMode = false;
};

class MascotRenderer {
 public:
  MascotRenderer() = default;

  // A transparent image of the canvas and the room below it at the device pixel ratio, the leaf
  // rebuilt when its closing amount changed since the last frame.
  QImage render(const MascotPainterFields& fields, double size, double dpr, MascotFrameLayers layers = {});
  // The state's own frame at `timeSec` with the given flags, its leaf closed as far as the
  // state's action row says, with the stage, scenery, flat eyes, accessories, props and badges the view draws.
  QImage render(MascotState state, double timeSec, double size, double dpr, MascotRenderFlags flags = {});

  Ixa3DMeshEngine& meshEngine() { return _engine; }

 private:
  Ixa3DMeshEngine _engine;
  VolumetricStageLayer _stage;
  BackgroundSceneryLayer _scenery;
  OledEyesLayer _eyes;
  ExecutiveGlassesLayer _glasses;
  HolographicPropsLayer _props;
  // The stage's halo alone in dark mode.
  KeptPicture _haloCanvas;
};
