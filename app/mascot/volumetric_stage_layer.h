#pragma once
// The lit floor the mascot stands on: a halo behind the figure in dark mode, a floor glow, one or
// two perspective rings with slowly turning ornaments, ten drifting motes and a soft contact
// shadow. Its look follows the stage theme key; "auto" lets the shown state choose.
#include "mascot/upright_ellipse.h"
#include "mascot/mascot_frame.h"
#include "mascot/repeat_drawing_cache.h"
#include "mascot/static_layer_cache.h"

#include <QColor>
#include <QPolygonF>
#include <QRectF>
#include <vector>

namespace MascotStage {

// The theme in force: the key unchanged unless it is exactly "auto", which the state resolves.
QString resolveActivePortalTheme(const QString& key, MascotState state);

struct Palette {
  quint32 glowInner;
  quint32 glowMiddle;
  quint32 moteEven;
  quint32 moteOdd;
};

// Keys without a look of their own (any case but the exact names) take the default holo ring.
Palette paletteFor(const QString& theme);

}  // namespace MascotStage

class VolumetricStageLayer : public MascotFrameLayer {
 public:
  void paint(QPainter& painter, const MascotFrame& frame) const override;
  // The same in three passes: what lies under the moving pieces (the halo, the floor glow and the
  // rings), the moving pieces (the ornaments and the motes), and the contact shadow over them.
  void paintUnder(QPainter& painter, const MascotFrame& frame) const;
  void paintMoving(QPainter& painter, const MascotFrame& frame) const;
  void paintOver(QPainter& painter, const MascotFrame& frame) const;
  // The boxes the moving pieces cover, painter pixels, without the antialiased edge.
  static std::vector<QRectF> movingPiecesBounds(const MascotFrame& frame);
  // The shadow pass as a layer of the frame, for a frame that draws the other passes apart.
  const MascotFrameLayer& overPass() const { return _overPass; }
  // Whether a frame with these fields draws a stage with moving pieces.
  static bool hasMovingPieces(const MascotPainterFields& fields);
  // How fast the stage's fastest moving piece moves, in canvas heights per second of the figure's
  // time; 0 with no stage.
  static double fastestPieceSpeed(const MascotPainterFields& fields);
  // Lets go of the pictures kept between frames, for a view that is hidden; drawn again when needed.
  void dropKept() const;
  // How many floors (glow and rings) were drawn rather than copied.
  int floorsDrawn() const { return _floor.renders(); }

  // For a view that keeps the dark-mode halo under its frames while it holds: what it is drawn
  // from (empty when the frame has none), the halo alone, and whether paint() leaves it out.
  static QByteArray haloInputs(const MascotFrame& frame);
  void paintHalo(QPainter& painter, const MascotFrame& frame) const;
  void setHaloKeptBelow(bool kept) { _haloKeptBelow = kept; }

 private:
  // The halo behind the figure in dark mode, from the theme, the size and the camera; no inputs
  // where there is none.
  struct HaloShape {
    QString theme;
    QPointF centre;
    double radius = 0;
    QRectF rect;
    QByteArray inputs;
  };
  // The glow's and the rings' places and the floor cache's key: they follow only the theme, the
  // darkness, the camera, the size and the lift in its steps, so they are kept while those hold.
  struct FloorShape {
    QByteArray key;
    double glowRadius = 0;
    UprightEllipse outerRing, innerRing;
    QPolygonF outerFill;
    QRectF bounds;
  };
  // The contact shadow at the lift in its steps: its size and where it reaches, blurred.
  struct ShadowShape {
    double lift = 1, width = 0, height = 0;
    QRectF bounds;
  };

  const FloorShape& floorShape(QPainter& painter, const MascotFrame& frame, const QString& theme, QPointF floor,
                               double floorScale) const;
  static ShadowShape shadowShape(const MascotFrame& frame, QPointF floor);
  static HaloShape haloShape(const MascotFrame& frame);
  // The halo holds still; the glow and the rings move only with the figure's lift.
  void paintHalo(QPainter& painter, const HaloShape& halo) const;
  void paintFloor(QPainter& painter, const FloorShape& shape, const QString& theme,
                  const MascotStage::Palette& palette, QPointF floor) const;
  void paintContactShadow(QPainter& painter, const ShadowShape& shadow, QPointF floor) const;

  // The blurred shadow changes only with the size and the lift, the halo with the theme, the size
  // and the camera. A bouncing figure passes a few dozen lifts (christmas some 35, new year some
  // 50): fewer kept floors would draw each again on every bounce.
  static constexpr int kFloorLifts = 48;
  mutable StaticLayerCache _shadow{16};
  mutable StaticLayerCache _halo;
  // The halo, copied while it holds; the floor (glow and rings) at the lifts of a bob.
  mutable RepeatDrawingCache _haloCopy;
  mutable StaticLayerCache _floor{kFloorLifts};
  mutable FloorShape _floorShape;
  // The floor as the last frame left it over what lay under it.
  mutable RepeatDrawingCache _floorCopy;
  bool _haloKeptBelow = false;

  class OverPass : public MascotFrameLayer {
   public:
    explicit OverPass(const VolumetricStageLayer& stage) : _stage(stage) {}
    void paint(QPainter& painter, const MascotFrame& frame) const override { _stage.paintOver(painter, frame); }

   private:
    const VolumetricStageLayer& _stage;
  };
  OverPass _overPass{*this};
};
