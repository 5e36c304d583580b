#pragma once
// Puts a rebuilt view's scroll bar back where the reader left the old one.
#include <functional>

class QObject;
class QScrollBar;

namespace ScrollBarPlace {

// Keeps `bar` at `value`, the place the reader chose, through every change of its range (a
// relayout may shrink the range for a moment, which would otherwise drop the bar back for good),
// as near as the range allows, and calls `onMoved` with each place the reader moves it to while
// `receiver` lives.
void hold(QScrollBar* bar, int value, const QObject* receiver, std::function<void(int)> onMoved);

}  // namespace ScrollBarPlace
