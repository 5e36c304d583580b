/*
 * Computes both frames from the work area alone, scaling logical sizes first and placing them
 * afterwards in physical pixels.
 */
#include "host/window_geometry.h"

namespace WindowGeometry {

namespace {
// Truncated toward zero, as the window system's integer sizes are.
int scaled(int logical, double scale) { return int(logical * scale); }
}  // namespace

QRect floatingFrame(const QRect& workArea, double scale, int width, int height) {
  const int margin = scaled(kOverlayMargin, scale);
  const int cx = scaled(width, scale);
  const int cy = scaled(height, scale);
  // Not QRect::right(), which is one less. A 1920 × 1040 area at 0,0, scale 1 and 360 × 540 give
  // the corner 1540,480.
  const int right = workArea.x() + workArea.width();
  const int bottom = workArea.y() + workArea.height();
  return QRect(right - margin - cx, bottom - margin - cy, cx, cy);
}

QRect restoredNormalFrame(const QRect& savedFrame, const QRect& workArea, double scale) {
  // Both sides must be large enough: 1000 × 500 falls back, as 500 is under 550.
  if (savedFrame.width() >= kSmallestRestoredFrame.width() && savedFrame.height() >= kSmallestRestoredFrame.height())
    return savedFrame;
  const int w = scaled(kFallbackFrame.width(), scale);
  const int h = scaled(kFallbackFrame.height(), scale);
  return QRect(workArea.x() + (workArea.width() - w) / 2, workArea.y() + (workArea.height() - h) / 2, w, h);
}

}  // namespace WindowGeometry
