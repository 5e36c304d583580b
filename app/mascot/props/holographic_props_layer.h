#pragma once
// The last pass of a mascot frame: the state's prop, the speaking and listening marks over any
// state, then the brand badges.
#include "mascot/brand_badges_layer.h"
#include "mascot/mascot_frame.h"
#include "mascot/props/prop_kit.h"
#include "mascot/props/prop_sprites.h"

class HolographicPropsLayer : public MascotFrameLayer {
 public:
  HolographicPropsLayer() = default;
  HolographicPropsLayer(const HolographicPropsLayer&) = delete;
  HolographicPropsLayer& operator=(const HolographicPropsLayer&) = delete;
  void paint(QPainter& painter, const MascotFrame& frame) const override;
  // The prop in two passes, together the state's prop as paint() draws it: first what moves no
  // faster than the figure, then, last, the pieces that move faster, which can be drawn again
  // alone over a picture of the rest. The still pass, drawn on every frame that draws the figure,
  // drops the images no pass asked for since the last one.
  void paintStill(QPainter& painter, const MascotFrame& frame) const;
  void paintMoving(QPainter& painter, const MascotFrame& frame) const;
  // The same passes' shapes drawn where they stand, without kept images: for measuring where they land.
  static void paintStillShapes(QPainter& painter, const MascotFrame& frame);
  static void paintMovingShapes(QPainter& painter, const MascotFrame& frame);
  // Whether a frame with these fields draws anything of the prop with the figure: the prop's
  // still pass, or all of it where its moving pieces cannot be drawn alone.
  static bool drawsWithFigure(const MascotPainterFields& fields);
  // Whether a frame with these fields draws nothing over the prop's moving pieces, so they can be
  // drawn alone over the rest.
  static bool movesAlone(const MascotPainterFields& fields);
  // How fast the fastest piece of the state's prop moves, in canvas heights per second of the
  // figure's time; 0 with no prop.
  static double fastestPieceSpeed(MascotState state);
  // The still pass as a layer of the frame, for a frame that draws the moving pieces apart.
  const MascotFrameLayer& stillPass() const { return _stillPass; }
  // The images the last frame's props keep.
  const PropSprites& sprites() const { return _sprites; }

 private:
  static void draw(QPainter& painter, const MascotFrame& frame, void (*part)(PropKit::PropCanvas&), PropSprites* sprites);

  class StillPass : public MascotFrameLayer {
   public:
    explicit StillPass(const HolographicPropsLayer& props) : _props(props) {}
    void paint(QPainter& painter, const MascotFrame& frame) const override { _props.paintStill(painter, frame); }

   private:
    const HolographicPropsLayer& _props;
  };

  BrandBadgesLayer _badges;
  mutable PropSprites _sprites;
  StillPass _stillPass{*this};
};
