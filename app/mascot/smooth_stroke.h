#pragma once
// Antialiased strokes of polylines with round joins and caps, and discs, written straight into the painter's
// image: each pixel is covered by how far its centre lies from the line. Qt's stroker outlines the
// pen, flattens the outline and sorts its cells row by row, which for the figure's thin rim and
// floor rings costs several times more. Where the painter does not plainly blend onto its own
// image at a scale without turns, the same stroke is drawn by Qt.
#include <QColor>
#include <QList>
#include <QPointF>
#include <QPolygonF>

class QPainter;

namespace SmoothStroke {

// A colour, or colours spread evenly along a line from `from` to `to` (painter coordinates),
// constant across it and beyond its ends.
struct Colours {
  QList<QColor> stops;
  QPointF from{}, to{};
};

// Strokes the polyline through `points` (closed back to the first when `closed`) with a pen of
// `width` in painter coordinates.
void strokePolyline(QPainter& painter, const QPolygonF& points, double width, const Colours& colours,
                    bool closed = false);

// The polyline of a smooth line through the middles of `points`: it starts at the first, bends
// towards each point in between on a quadratic curve ending halfway to the next, and ends at the
// last; each curve is cut into `piecesPerCurve` straight pieces.
QPolygonF midpointCurve(const QList<QPointF>& points, int piecesPerCurve);

}  // namespace SmoothStroke
