#pragma once
// A series longer than a chart is wide, cut down to what the chart can show: per pixel column, its
// lowest and its highest point, in their order. Drawing and grouping then cost what the width
// costs, not what the server sent, and the line keeps every peak.
#include <QList>
#include <QStringList>

namespace ChartColumns {

// The widest chart the panel draws, in pixels: the panel is at most 430 wide, its chart less its frame.
constexpr int kWidest = 400;

struct Series {
  QStringList labels;
  QList<double> points;
};

// `points` with their `labels` (empty, or one a point) whole when they are at most two a column,
// else the lowest and the highest of each of `columns` equal runs.
Series reduced(const QStringList& labels, const QList<double>& points, int columns = kWidest);

}  // namespace ChartColumns
