/*
 * Derives from one series the numbers, names and sizes a chart paints. The constructor works out
 * colours, total, maximum, mean and leader once; select() afterwards changes only the selected
 * point. Two kinds of index run through the code, a place among the painted points and a place in
 * the whole series, joined by wholeIndex(). Values and bar sizes go by the painted place, names,
 * colours and shares by the whole one, so a cut does not alter them.
 */
#include "widgets/charts/chart_figures.h"

#include "core/chart_colors.h"
#include "core/chart_series.h"
#include "core/number_text.h"
#include "core/text_match.h"
#include "core/written_number.h"

#include <algorithm>
#include <cmath>
#include <numeric>

QString formatMetric(double value, bool units) {
  if (units) return NumberText::fixed(value, 0) + QStringLiteral(" unid.");
  // Rounded in hundreds, where S/ 12,450 is an exact tie, not in thousands, where 12.45 is not;
  // what rounds to a thousand thousands is told in millions, rounded in hundred-thousands.
  if (value >= 10000) {
    const double hundreds = std::round(value / 100);
    // 999,950 gives 9999.5 hundreds, rounded to 10,000, so it reads S/ 1.0M and not S/ 1000.0k;
    // 12,450 gives 125 hundreds and S/ 12.5k.
    if (hundreds >= 10000) return QStringLiteral("S/ ") + NumberText::fixed(std::round(value / 100000) / 10, 1) + QLatin1Char('M');
    return QStringLiteral("S/ ") + NumberText::fixed(hundreds / 10, 1) + QLatin1Char('k');
  }
  const bool whole = std::isfinite(value) && value == std::floor(value);
  return QStringLiteral("S/ ") + (whole ? NumberText::fixed(value, 0) : WrittenNumber::plain(value, WrittenNumber::Kind::Amount));
}

bool isUnitsTitle(const QString& title) {
  return TextMatch::containsAny(title.toLower(), {"stock", "inventario", "unidades"});
}

namespace {

ChartDimension wholeSeries(const QList<double>& points, const QStringList& labels) {
  ChartDimension whole;
  whole.points = points;
  whole.labels = labels;
  whole.shareTenths = ChartSeries::pointTenths(points);
  return whole;
}

}  // namespace

ChartFigures::ChartFigures(const QList<double>& points, const QStringList& labels, int selectedIndex, bool units)
    : ChartFigures(ChartColumns::Series{labels, points, {}}, wholeSeries(points, labels), selectedIndex, units) {}

ChartFigures::ChartFigures(const ChartColumns::Series& painted, const ChartDimension& series, int selectedIndex, bool units)
    : points(painted.points), labels(painted.labels), whole(series), at(painted.at), units(units) {
  // An empty series keeps the field defaults; max_element below would have no element to point at.
  if (points.isEmpty()) return;
  colors.reserve(points.size());
  for (int i = 0; i < count(); ++i) {
    colors.append(QColor::fromRgba(ChartColors::resolveVibrantChartColor(name(i), wholeIndex(i))));
  }
  // The rest point ends the whole series, so it is painted only when the last painted point is
  // also the last one there.
  if (whole.rest > 0 && wholeIndex(count() - 1) == whole.points.size() - 1) restAt = count() - 1;
  total = sum(whole.points);
  // The cut keeps the largest points, so the painted leader is the whole series' leader.
  leader = int(ChartSeries::leader(points, restAt >= 0 ? 1 : 0));
  // The maximum counts the rest point, which the leader leaves out, so the leader's bar can be
  // shorter than the full one.
  max = *std::max_element(points.begin(), points.end());
  const qsizetype counted = ChartSeries::wholeCount(whole.points.size(), restAt >= 0 ? whole.rest : 0);
  mean = counted > 0 ? total / double(counted) : 0;
  select(selectedIndex);
}

void ChartFigures::select(int selectedIndex) {
  if (at.isEmpty()) {
    sel = selectedIndex >= 0 && selectedIndex < count() ? selectedIndex : leader;
    return;
  }
  // Needs `at` in ascending order. With at = {0, 4, 9}, index 4 selects painted point 1, while 5
  // lands on 9, differs from it and falls back to the leader.
  const auto found = std::lower_bound(at.begin(), at.end(), qsizetype(selectedIndex));
  sel = found != at.end() && *found == selectedIndex ? static_cast<int>(found - at.begin()) : leader;
}

double ChartFigures::sum(const QList<double>& points) { return std::accumulate(points.begin(), points.end(), 0.0); }

QString ChartFigures::name(int index) const {
  return ChartSeries::pointName(labels.value(index), wholeIndex(index));
}

QString ChartFigures::bareMetric(double value) const {
  QString text = metric(value);
  return text.remove(QStringLiteral(" unid."));
}

qint64 ChartFigures::shareTenths(int index) const { return whole.shareTenths.value(wholeIndex(index)); }

double ChartFigures::share(int index) const { return double(shareTenths(index)) / 10; }

QString ChartFigures::shareText(int index) const { return ChartSeries::shareText(shareTenths(index)); }

double ChartFigures::barFraction(int index) const {
  return max > 0 ? std::clamp(points[index] / max, 0.15, 1.0) : 0.2;
}

double ChartFigures::rankingFraction(int index) const {
  return max > 0 ? std::clamp(points[index] / max, 0.08, 1.0) : 0.1;
}

QList<int> ChartFigures::rankingOrder(int limit) const {
  QList<int> order;
  for (const qsizetype i : ChartSeries::listed(points, restAt >= 0 ? 1 : 0, limit)) order.append(int(i));
  return order;
}

QList<int> ChartFigures::stripWeights() const {
  QList<int> weights;
  weights.reserve(points.size());
  for (double value : points) {
    // Thousandths of the whole total: 3 of 1000 is raised to 15, so the weights need not add up to
    // 1000. Beside negative points a value can exceed the total, hence the upper bound.
    weights.append(value > 0 && total > 0 ? std::clamp(static_cast<int>(std::lround(value / total * 1000)), 15, 1000) : 0);
  }
  return weights;
}

int ChartFigures::slotAt(double x, double width) const {
  if (count() < 2 || width <= 0) return -1;
  // With 6 points over a width of 300 a slot is 50 wide: x = 120 gives 2, and x = 300 gives 6,
  // held to 5. An x outside the plot goes to the nearest end slot.
  return std::clamp(static_cast<int>(std::floor(x / (width / count()))), 0, count() - 1);
}
