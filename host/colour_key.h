#pragma once
// The floating overlay's see-through colour: every pixel of exactly this colour shows the desktop.
#include <QRect>
#include <QRegion>
#include <QRgb>

class QImage;

namespace ColourKey {

inline constexpr QRgb kOverlayKey = 0xFF010302;

// The pixels of `area` (clipped to the image) that are not the key colour, in the image's pixels.
QRegion visibleRegion(const QImage& image, const QRect& area, QRgb key = kOverlayKey);
// Makes every pixel of `area` in exactly the key colour fully transparent; an image without an
// alpha channel stays as it is.
void cutAway(QImage& image, const QRect& area, QRgb key = kOverlayKey);

}  // namespace ColourKey
