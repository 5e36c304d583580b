#pragma once
// The floating overlay's see-through colour: every pixel of exactly this colour shows the desktop.
#include <QRegion>
#include <QRgb>

class QImage;

namespace ColourKey {

inline constexpr QRgb kOverlayKey = 0xFF010302;

// The part of the image that is not the key colour, in the image's logical pixels; what a window
// drawn as this image keeps when the key colour is cut away.
QRegion visibleRegion(const QImage& image, QRgb key = kOverlayKey);
// The image with every pixel of the key colour made fully transparent and the rest kept.
QImage cutAway(const QImage& image, QRgb key = kOverlayKey);

}  // namespace ColourKey
