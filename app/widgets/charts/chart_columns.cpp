/*
 * Picks the indexes to keep in two passes, extremes per column and then the largest points
 * overall, and merges them back into series order before copying values and labels.
 */
#include "widgets/charts/chart_columns.h"

#include <algorithm>
#include <vector>

namespace ChartColumns {

Series reduced(const QStringList& labels, const QList<double>& points, int columns, bool endsInRest) {
  const qsizetype count = points.size();
  // With 400 columns, up to 800 points pass whole, and the empty index list tells the caller so.
  if (columns <= 0 || count <= 2 * qsizetype(columns)) return {labels, points, {}};
  std::vector<qsizetype> kept;
  kept.reserve(2 * columns + kRanked);
  for (qsizetype column = 0; column < columns; ++column) {
    // The integer bounds leave no gap or overlap: for 1000 points in 400 columns, column 1 covers
    // indexes 2 to 4.
    const qsizetype first = count * column / columns;
    const qsizetype end = count * (column + 1) / columns;
    qsizetype low = first;
    qsizetype high = first;
    for (qsizetype at = first + 1; at < end; ++at) {
      if (points.at(at) < points.at(low)) low = at;
      if (points.at(at) > points.at(high)) high = at;
    }
    // Pushed in series order; a flat run has one index for both and is kept once.
    kept.push_back(std::min(low, high));
    if (low != high) kept.push_back(std::max(low, high));
  }
  // The largest points, largest first; an equal one later in the series does not displace one before it.
  std::vector<qsizetype> ranked;
  for (qsizetype at = 0; at < (endsInRest ? count - 1 : count); ++at) {
    if (ranked.size() == size_t(kRanked) && !(points.at(at) > points.at(ranked.back()))) continue;
    auto place = std::find_if(ranked.begin(), ranked.end(), [&](qsizetype other) { return points.at(at) > points.at(other); });
    ranked.insert(place, at);
    if (ranked.size() > size_t(kRanked)) ranked.pop_back();
  }
  kept.insert(kept.end(), ranked.begin(), ranked.end());
  if (endsInRest) kept.push_back(count - 1);
  std::sort(kept.begin(), kept.end());
  // A peak is often both a column's highest and a ranked point, so duplicates go; unique needs the
  // sort before it.
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  // Labels that run out leave the later points unnamed, never named after others.
  const bool labelled = !labels.isEmpty();
  Series cut;
  cut.points.reserve(qsizetype(kept.size()));
  cut.at.reserve(qsizetype(kept.size()));
  if (labelled) cut.labels.reserve(qsizetype(kept.size()));
  for (const qsizetype at : kept) {
    cut.points.append(points.at(at));
    cut.at.append(at);
    if (labelled) cut.labels.append(at < labels.size() ? labels.at(at) : QString());
  }
  return cut;
}

}  // namespace ChartColumns
