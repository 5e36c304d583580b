#pragma once
// The brand badges that float beside the mascot while it listens, speaks or thinks, and the five
// sparks that circle it in the first brand's colours.
#include "mascot/mascot_frame.h"
#include "mascot/static_layer_cache.h"

#include <QList>

enum class BadgeShape { walletBubble, disc, tag };

namespace BrandBadges {

// At most three badges with distinct short texts (case-insensitive), in list order; a single
// badge that does not read "S/" is joined by its coin badge.
QList<MascotBrandBadge> shownBadges(const QList<MascotBrandBadge>& badges);
// By the lower-cased id's prefix: "yape" a wallet bubble, "plin" a disc, anything else a tag.
BadgeShape shapeFor(const MascotBrandBadge& badge);
// The drawn text: "yape" and "plin" for exactly those ids, else the short text.
QString textFor(const MascotBrandBadge& badge);
// Font size in pixels for a badge of half-size `h`.
double fontSizeFor(const MascotBrandBadge& badge, double h);

}  // namespace BrandBadges

class BrandBadgesLayer : public MascotFrameLayer {
 public:
  void paint(QPainter& painter, const MascotFrame& frame) const override;

 private:
  // White text centred on `centre` at `fontSize` pixels over its blurred shadow.
  void drawBadgeText(QPainter& painter, const QString& text, QPointF centre, double fontSize) const;

  mutable StaticLayerCache _textShadows{12};
};
