#pragma once
// Antialiased strokes of a line that never runs back to the left (a chart's curve), with round
// joins and caps and colours spread along x, written into the painter's image one device column at
// a time. A column meets only the few pieces that pass near it, and the pixels a piece's pen fully
// covers are filled without measuring their distance: only the few at the pen's edges are. A chart
// line of daily points, nearly vertical between days, costs a fraction of a stroke taken row by
// row. Each pixel is covered as SmoothStroke covers it; where the painter does not plainly blend
// onto its own image at a scale without turns, SmoothStroke draws the line.
#include <QColor>
#include <QList>
#include <QPolygonF>

class QPainter;

namespace TrendLineStroke {

// Strokes the polyline through `points` with a pen of `width` in painter coordinates, in `stops`
// spread evenly from x = `fromX` to x = `toX` and kept beyond them. Points whose x goes back are
// drawn by SmoothStroke.
void stroke(QPainter& painter, const QPolygonF& points, double width, const QList<QColor>& stops, double fromX,
            double toX);

}  // namespace TrendLineStroke
