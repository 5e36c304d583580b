#pragma once
// A frame of a figure held still while the pieces around it move, put together from pictures kept
// of the last frame drawn anew: what lies under the moving pieces (the whole frame without them,
// or the backdrop with the still stage when the stage's pieces move under the figure) and, for
// the stage's pieces, what lies over them on clear pixels (the contact shadow, the scene, the
// figure and what it wears). Within any region the result is the whole frame's there, so a frame
// where only the pieces move puts together only where they were and are, and a piece behind the
// figure stays hidden behind it.
#include <QImage>
#include <QRegion>
#include <functional>

namespace HeldFigureFrame {

// Puts `region` of the frame (device pixels) into `target`, which is as large as `under`: `under`
// there, then what `drawUnderOver` draws into `target` (touching only `region`), then `over` there
// when it is not null. `drawUnderOver` runs only with an `over` picture.
void compose(QImage& target, const QRegion& region, const QImage& under, const QImage& over,
             const std::function<void(QImage&)>& drawUnderOver);

}  // namespace HeldFigureFrame
