#pragma once
// A series longer than a chart is wide, cut down to what the chart can show: per pixel column, its
// lowest and its highest point, and the points the ranking lists, in their order, each with its
// place in the whole series. Drawing then costs what the width costs, not what the server sent,
// the line keeps every peak, and the ranking and the names are those of the whole series.
#include <QList>
#include <QStringList>

namespace ChartColumns {

// The widest chart the panel draws, in pixels: the panel is at most 430 wide, its chart less its frame.
constexpr int kWidest = 400;
// How many points the ranking lists.
constexpr int kRanked = 6;

struct Series {
  QStringList labels;
  QList<double> points;
  // Each kept point's index in the whole series; empty when nothing was cut.
  QList<qsizetype> at;
};

// `points` with their `labels` (empty, or one a point, or fewer: the rest unnamed) whole when they
// are at most two a column, else the lowest and the highest of each of `columns` equal runs, and
// the kRanked largest points (the first of equal ones). A series that `endsInRest` ("Otros") keeps
// its last point, which takes no rank.
Series reduced(const QStringList& labels, const QList<double>& points, int columns = kWidest, bool endsInRest = false);

}  // namespace ChartColumns
