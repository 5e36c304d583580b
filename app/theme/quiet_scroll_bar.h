#pragma once
// The thin scroll bar of every view (the application's style gives it to each bar; a view calls it
// only for another thickness): no groove of its own, so the view's ground shows through in either
// theme, and a grey handle that reads on a light and on a dark ground.
class QScrollBar;

namespace QuietScrollBar {

void apply(QScrollBar* bar, int thickness = 6);

}  // namespace QuietScrollBar
