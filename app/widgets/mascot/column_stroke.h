#pragma once
// Strokes a polyline whose x only rises in narrow device columns. Qt's antialiasing rasterizer takes
// a long thin outline in many bands and goes over all of it for each band; a column at a time, each
// from the points whose stroke reaches it and clipped to it, costs a fraction and covers every pixel
// as the whole stroke does: what the shorter outline leaves out, and its caps, lie wholly outside the
// column.
#include <QList>
#include <QPointF>
#include <QSize>

class QPainter;

namespace ColumnStroke {

// Device columns a stroke is cut into.
inline constexpr int kColumnWidth = 128;

// Strokes `points` with the painter's pen, antialiased. The painter's transform must be a plain
// scale by `ratio` onto a device `deviceSize` pixels large, so the columns meet exactly.
void strokePolyline(QPainter& painter, const QList<QPointF>& points, double ratio, QSize deviceSize);

}  // namespace ColumnStroke
