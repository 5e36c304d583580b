#pragma once
// The thin scroll bar of the application's own views: no groove of its own, so the view's ground
// shows through in either theme, and a grey handle that reads on a light and on a dark ground.
class QScrollBar;

namespace QuietScrollBar {

void apply(QScrollBar* bar, int thickness = 6);

}  // namespace QuietScrollBar
