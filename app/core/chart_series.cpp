#include "core/chart_series.h"

#include <algorithm>
#include <numeric>

namespace ChartSeries {

QString pointName(const QString& label, qsizetype index) {
  return label.isEmpty() ? QString::fromUtf8("Ítem ") + QString::number(index + 1) : label;
}

QList<qsizetype> ranking(const QList<double>& points, qsizetype limit) {
  QList<qsizetype> order(points.size());
  std::iota(order.begin(), order.end(), qsizetype(0));
  const qsizetype kept = std::clamp(limit, qsizetype(0), points.size());
  // Only the kept places are sorted: a series of 100,000 points ranks its first few.
  std::partial_sort(order.begin(), order.begin() + kept, order.end(), [&](qsizetype a, qsizetype b) {
    return points[a] > points[b] || (!(points[b] > points[a]) && a < b);
  });
  order.resize(kept);
  return order;
}

}  // namespace ChartSeries
