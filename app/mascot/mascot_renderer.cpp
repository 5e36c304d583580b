/*
 * Draws single frames into images without a view. The state overload fills in painter fields and
 * hands them to the fields overload, which brings the leaf mesh up to date, lays down the halo or
 * a clear background, and paints the layers on top. The mesh engine and the kept halo live on
 * between calls, so a renderer reused for similar frames skips that work.
 */
#include "mascot/mascot_renderer.h"

#include "mascot/ixa_3d_painter.h"
#include "mascot/ixa_action_meta.h"

#include <QPainter>
#include <cmath>
#include <cstring>

QSizeF mascotCanvasSize(double size, bool compact) {
  return compact ? QSizeF(size * 1.24, size * 1.26) : QSizeF(size * 1.14, size * 1.12);
}

QSizeF mascotBoxSize(double size, bool compact) {
  if (compact) return mascotCanvasSize(size, compact);
  // The rings' front reaches about 1.05 of the canvas's height at the resting camera, the orbs
  // riding on it a few pixels more, and a little further while the pointer tilts it.
  constexpr double kFloorRoom = 0.075;
  // For size 100 this gives 116 by 120.4, against a canvas of 114 by 112.
  return {size * 1.16, size * 1.12 * (1 + kFloorRoom)};
}

QImage MascotRenderer::render(const MascotPainterFields& fields, double size, double dpr, MascotFrameLayers layers) {
  // Has to precede painting, which draws from this engine's mesh.
  if (std::abs(_engine.leafClosingBuilt() - fields.leafClosing) > 1e-9) _engine.updateLeafGeometry(fields.leafClosing);
  const QSizeF canvas = mascotCanvasSize(size, fields.compact);
  const double height = mascotBoxSize(size, fields.compact).height();
  // As wide as the canvas but as tall as the box; partial pixels round up so no edge is cut.
  QImage image(int(std::ceil(canvas.width() * dpr)), int(std::ceil(height * dpr)), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  // As the view does, the stage's halo is kept drawn under the frames while it holds.
  QByteArray haloInputs;
  const MascotFrame frame{fields, canvas, computeMascotFramePose(fields), {}};
  // A stage supplied by the caller gets no kept halo.
  if (layers.stage == &_stage) {
    haloInputs = VolumetricStageLayer::haloInputs(frame);
    _stage.setHaloKeptBelow(!haloInputs.isEmpty());
  }
  if (haloInputs.isEmpty()) {
    image.fill(Qt::transparent);
  } else {
    // Size and pixel ratio join the key, so a halo drawn for another image size is not reused.
    RepeatDrawingCache::appendValues(haloInputs, {double(image.width()), double(image.height()), dpr});
    const QImage& halo =
        _haloCanvas.drawn(haloInputs, image, nullptr, [&](QPainter& below) { _stage.paintHalo(below, frame); });
    // Overwrites every byte of the still uninitialised image, which is why this branch needs no
    // fill. Both images must agree in format and row length.
    std::memcpy(image.bits(), halo.constBits(), size_t(image.sizeInBytes()));
  }
  QPainter painter(&image);
  Ixa3DPainter(_engine, fields, layers).paint(painter, canvas);
  painter.end();
  return image;
}

QImage MascotRenderer::render(MascotState state, double timeSec, double size, double dpr, MascotRenderFlags flags) {
  MascotPainterFields fields;
  fields.state = normalizeMascotState(state);
  fields.time = timeSec;
  // Looks up the state as given, not the normalised one, so a state shown as another keeps its own
  // leaf.
  fields.leafClosing = getIxaActionMeta(state).leafClosing;
  fields.compact = flags.compact;
  fields.isSpeaking = flags.speaking || fields.state == MascotState::speaking;
  fields.isListening = flags.listening || fields.state == MascotState::listening;
  fields.eyeExpression = flags.eyeExpression;
  fields.badges = flags.badges;
  fields.portalBg = flags.portalBg;
  fields.darkMode = flags.darkMode;
  const MascotFrameLayer* stage = flags.portalBg.isEmpty() ? nullptr : &_stage;
  return render(fields, size, dpr, MascotFrameLayers{stage, &_scenery, &_eyes, &_glasses, &_props});
}
