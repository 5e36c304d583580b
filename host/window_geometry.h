#pragma once
// Where the main window goes when it floats and when it comes back. Rectangles and results are in
// physical screen pixels; sizes asked for are logical pixels, multiplied by the monitor's scale.
#include <QRect>

namespace WindowGeometry {

inline constexpr int kOverlayMargin = 20;
inline constexpr QSize kSmallestRestoredFrame{800, 550};
inline constexpr QSize kFallbackFrame{1280, 800};
// The frame the normal window has before it ever floated.
inline constexpr QRect kInitialNormalFrame{QPoint(100, 80), QSize(1280, 800)};

// width × height logical pixels, kOverlayMargin logical pixels from the work area's right and
// bottom edges.
QRect floatingFrame(const QRect& workArea, double scale, int width, int height);

// The saved frame, or the fallback frame centred in the work area when the saved one is narrower
// or lower than the smallest frame worth restoring.
QRect restoredNormalFrame(const QRect& savedFrame, const QRect& workArea, double scale);

}  // namespace WindowGeometry
