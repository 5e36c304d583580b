#include "widgets/charts/chart_columns.h"

#include <algorithm>

namespace ChartColumns {

Series reduced(const QStringList& labels, const QList<double>& points, int columns) {
  const qsizetype count = points.size();
  if (columns <= 0 || count <= 2 * qsizetype(columns)) return {labels, points};
  const bool labelled = labels.size() == count;
  Series kept;
  kept.points.reserve(2 * columns);
  if (labelled) kept.labels.reserve(2 * columns);
  const auto keep = [&](qsizetype at) {
    kept.points.append(points.at(at));
    if (labelled) kept.labels.append(labels.at(at));
  };
  for (qsizetype column = 0; column < columns; ++column) {
    const qsizetype first = count * column / columns;
    const qsizetype end = count * (column + 1) / columns;
    qsizetype low = first;
    qsizetype high = first;
    for (qsizetype at = first + 1; at < end; ++at) {
      if (points.at(at) < points.at(low)) low = at;
      if (points.at(at) > points.at(high)) high = at;
    }
    keep(std::min(low, high));
    if (low != high) keep(std::max(low, high));
  }
  return kept;
}

}  // namespace ChartColumns
