#pragma once
// Strokes a path a column of the device at a time. Qt's antialiasing rasterizer takes a long outline
// in many bands, going over all of it for each band, and keeps each row's cells in a list it walks
// on every insert: a long flat stroke costs much. Each column stroked from the pieces of the path
// that reach it, clipped to it, costs a fraction and gets every pixel covered as the whole stroke
// covers it: what a piece leaves out of the outline, and the caps at its cut ends, lie wholly
// outside the column.
class QPainter;
class QPainterPath;

namespace ColumnStroke {

// Strokes `path` with the painter's pen (antialiased as the painter is) in device columns
// `columnWidth` pixels wide. Only a solid pen is cut: a gradient is fetched along runs of
// adjacent spans from where each batch of spans starts, and the batches move with the columns, so
// its colours could round differently by a level.
void strokePath(QPainter& painter, const QPainterPath& path, int columnWidth);

}  // namespace ColumnStroke
