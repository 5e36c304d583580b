/*
 * Ranks the points of a series and splits its total into tenths of a percent. Views choose
 * positions with listed, while pointTenths rounds over the whole series; listedTenths then joins
 * the two, so choosing fewer points never changes the share of one that is shown. A positive rest
 * means the last point is an aggregate, which the ranking leaves out.
 */
#include "core/chart_series.h"

#include "core/number_text.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace ChartSeries {

QString pointName(const QString& label, qsizetype index) {
  return label.isEmpty() ? QString::fromUtf8("Ítem ") + QString::number(index + 1) : label;
}

// The last point is replaced by the ones it stands for: 8 points with a rest of 5 make 7 + 5 = 12.
qsizetype wholeCount(qsizetype count, qsizetype rest) { return rest > 0 && count > 0 ? count - 1 + rest : count; }

QList<qsizetype> listed(const QList<double>& points, qsizetype rest, qsizetype limit) {
  const bool endsInRest = rest > 0 && !points.isEmpty();
  const qsizetype ranked = endsInRest ? points.size() - 1 : points.size();
  QList<qsizetype> order(ranked);
  std::iota(order.begin(), order.end(), qsizetype(0));
  // One place is held back for the rest point, and the clamp covers a limit of 0 and one above the
  // series length.
  const qsizetype kept = std::clamp(endsInRest ? limit - 1 : limit, qsizetype(0), ranked);
  // Only the kept places are sorted: a series of 100,000 points ranks its first few.
  std::partial_sort(order.begin(), order.begin() + kept, order.end(), [&](qsizetype a, qsizetype b) {
    return points[a] > points[b] || (!(points[b] > points[a]) && a < b);
  });
  order.resize(kept);
  if (endsInRest && limit > 0) order.append(points.size() - 1);
  return order;
}

qsizetype leader(const QList<double>& points, qsizetype rest) {
  const qsizetype ranked = rest > 0 && !points.isEmpty() ? points.size() - 1 : points.size();
  return ranked > 0 ? std::max_element(points.begin(), points.begin() + ranked) - points.begin() : 0;
}

QList<qint64> pointTenths(const QList<double>& points) {
  const qsizetype count = points.size();
  QList<qint64> tenths(count, 0);
  double total = 0;
  double largest = 0;
  for (const double point : points) {
    total += point;
    largest = std::max(largest, std::abs(point));
  }
  // Beyond this a share is no figure a person reads, and its tenths would not fit an integer.
  constexpr double kWidestShare = 1e9;
  // The negated comparisons also reject NaN, and a total that is not positive returns before any
  // division.
  if (!(total > 0) || !std::isfinite(total) || !(largest / total <= kWidestShare)) return tenths;
  std::vector<double> remainders(static_cast<size_t>(count), 0);
  qint64 given = 0;
  for (qsizetype i = 0; i < count; ++i) {
    const double exact = points[i] / total * 1000;
    const double whole = std::floor(exact);
    tenths[i] = qint64(whole);
    remainders[size_t(i)] = exact - whole;
    given += tenths[i];
  }
  // Rounding down leaves some tenths over: points 1, 1, 1 get 333 each, 999 in all, so left is 1
  // and the result is 334, 333, 333. The clamp keeps floating-point error from pushing the count
  // out of range.
  const qsizetype left = std::clamp<qsizetype>(1000 - given, 0, count);
  std::vector<qsizetype> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), qsizetype(0));
  const auto larger = [&](qsizetype a, qsizetype b) {
    return remainders[size_t(a)] > remainders[size_t(b)] || (remainders[size_t(a)] == remainders[size_t(b)] && a < b);
  };
  // Only which points come first matters, not their order among themselves, so a full sort is not
  // needed.
  std::nth_element(order.begin(), order.begin() + left, order.end(), larger);
  for (qsizetype place = 0; place < left; ++place) ++tenths[order[size_t(place)]];
  return tenths;
}

QList<qint64> listedTenths(const QList<qint64>& pointTenths, const QList<qsizetype>& listed) {
  QList<qint64> tenths;
  tenths.reserve(listed.size() + 1);
  qint64 leftOut = std::accumulate(pointTenths.begin(), pointTenths.end(), qint64(0));
  for (const qsizetype i : listed) {
    tenths.append(pointTenths[i]);
    leftOut -= pointTenths[i];
  }
  tenths.append(leftOut);
  return tenths;
}

QList<qint64> shareTenths(const QList<double>& points, const QList<qsizetype>& listed) {
  return listedTenths(pointTenths(points), listed);
}

QString shareText(qint64 tenths) { return NumberText::fixed(double(tenths) / 10, 1) + QLatin1Char('%'); }

}  // namespace ChartSeries
