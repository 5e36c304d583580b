#pragma once
// The figures every part of the chart block derives from one series: names, colours, total, mean,
// leader, the selected point, shares and the sizes that follow from them. Pure values.
#include "widgets/charts/chart_columns.h"
#include "widgets/charts/comparative_dimensions.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// Amounts as "S/ 250", "S/ 12.50", "S/ 12.5k" or "S/ 2.3M"; unit counts as "13 unid.". Never grouped by thousands.
QString formatMetric(double value, bool units);

// A card about stock counts units rather than soles.
bool isUnitsTitle(const QString& title);

class ChartFigures {
 public:
  ChartFigures() = default;
  // A whole series, painted point by point.
  ChartFigures(const QList<double>& points, const QStringList& labels, int selectedIndex, bool units);
  // The points `painted` out of the longer `series`, each at its index `painted.at` there (empty:
  // the same places): the total and the mean count each point of `series`, a point shows the share
  // `series` gives it, and a point is named and selected by its place in `series`. When `series`
  // ends in the rest of `series.rest` groups ("Otros"), that point takes no rank and the mean counts
  // the groups it stands for.
  ChartFigures(const ChartColumns::Series& painted, const ChartDimension& series, int selectedIndex, bool units);
  static double sum(const QList<double>& points);

  QList<double> points;
  QStringList labels;
  // The series the points were painted from, with its shares.
  ChartDimension whole;
  // Each point's index in the whole series; empty when nothing was cut.
  QList<qsizetype> at;
  bool units = false;
  // One per point, from the shared chart colour rule.
  QList<QColor> colors;
  double total = 0;
  double max = 0;
  // Over every point of the whole series, the groups of its rest point each counted.
  double mean = 0;
  // The largest point other than the rest point.
  int leader = 0;
  // The rest point among the points, else -1.
  int restAt = -1;
  // The selected point when it is among the points, else the leader.
  int sel = 0;

  int count() const { return static_cast<int>(points.size()); }
  // The point's index in the whole series.
  int wholeIndex(int index) const { return at.isEmpty() ? index : static_cast<int>(at[index]); }
  // Selects the point at `selectedIndex` in the whole series when it is among the points, else the leader.
  void select(int selectedIndex);
  // The same points, names and unit, whatever is selected.
  bool sameSeries(const ChartFigures& other) const {
    return points == other.points && labels == other.labels && at == other.at && units == other.units &&
           restAt == other.restAt;
  }
  bool isEmpty() const { return points.isEmpty(); }
  // The label, or "P1", "P2", ... by its place in the whole series for a point without one.
  QString name(int index) const;
  QString metric(double value) const { return formatMetric(value, units); }
  // formatMetric without its " unid." (where the caption already says what is counted).
  QString bareMetric(double value) const;
  // The point's share of the whole series' total in tenths of a percent, as every view shows it.
  qint64 shareTenths(int index) const;
  // Percentage of the total as shown (to a tenth, the whole series' shares adding up to 100); 0
  // when the total is not above 0.
  double share(int index) const;
  // "12.3%".
  QString shareText(int index) const;
  // Bar height as a part of the full bar: 0.15 ... 1 of the maximum, 0.2 when the maximum is not above 0.
  double barFraction(int index) const;
  // Ranking bar: 0.08 ... 1 of the maximum, 0.1 when the maximum is not above 0.
  double rankingFraction(int index) const;
  // Indices by value, largest first, equal values in series order, then the rest point; at most `limit`.
  QList<int> rankingOrder(int limit = ChartColumns::kRanked) const;
  // Proportion strip weights per point: round(share in thousandths) kept in 15 ... 1000, 0 for a
  // point that is not above 0.
  QList<int> stripWeights() const;
  // Strip only with a positive total and two points or more.
  bool showsStrip() const { return total > 0 && count() >= 2; }
  // The plot slot under x for a plot `width` wide cut in equal slots, or -1 with fewer than 2 points.
  int slotAt(double x, double width) const;
};
