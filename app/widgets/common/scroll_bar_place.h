#pragma once
// Puts a rebuilt view's scroll bar back where the reader left the old one.
class QScrollBar;

namespace ScrollBarPlace {

// Sets `bar` to `value` now, or as soon as its range first reaches it (a new view learns its
// range with its first layout pass). Zero and below leave the bar at its start.
void restore(QScrollBar* bar, int value);

}  // namespace ScrollBarPlace
