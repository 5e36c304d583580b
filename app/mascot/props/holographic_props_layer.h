#pragma once
// The last pass of a mascot frame: the state's prop, the speaking and listening marks over any
// state, then the brand badges.
#include "mascot/brand_badges_layer.h"
#include "mascot/mascot_frame.h"
#include "mascot/props/prop_sprites.h"

class HolographicPropsLayer : public MascotFrameLayer {
 public:
  void paint(QPainter& painter, const MascotFrame& frame) const override;
  // The images the last frame's props keep.
  const PropSprites& sprites() const { return _sprites; }

 private:
  BrandBadgesLayer _badges;
  mutable PropSprites _sprites;
};
