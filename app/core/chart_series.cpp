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

qsizetype wholeCount(qsizetype count, qsizetype rest) { return rest > 0 && count > 0 ? count - 1 + rest : count; }

QList<qsizetype> listed(const QList<double>& points, qsizetype rest, qsizetype limit) {
  const bool endsInRest = rest > 0 && !points.isEmpty();
  const qsizetype ranked = endsInRest ? points.size() - 1 : points.size();
  QList<qsizetype> order(ranked);
  std::iota(order.begin(), order.end(), qsizetype(0));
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

QList<qint64> shareTenths(const QList<double>& points, const QList<qsizetype>& listed) {
  QList<double> parts;
  parts.reserve(listed.size() + 1);
  std::vector<bool> isListed(size_t(points.size()), false);
  for (const qsizetype i : listed) {
    parts.append(points[i]);
    isListed[size_t(i)] = true;
  }
  double leftOut = 0;
  for (qsizetype i = 0; i < points.size(); ++i) {
    if (!isListed[size_t(i)]) leftOut += points[i];
  }
  parts.append(leftOut);
  QList<qint64> tenths(parts.size(), 0);
  const double total = std::accumulate(points.begin(), points.end(), 0.0);
  if (!(total > 0) || !std::isfinite(total)) return tenths;
  std::vector<double> remainders(size_t(parts.size()), 0);
  qint64 given = 0;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const double exact = parts[i] / total * 1000;
    const double whole = std::floor(exact);
    tenths[i] = qint64(whole);
    remainders[size_t(i)] = exact - whole;
    given += tenths[i];
  }
  const qsizetype left = std::clamp<qsizetype>(1000 - given, 0, parts.size());
  std::vector<qsizetype> order(size_t(parts.size()));
  std::iota(order.begin(), order.end(), qsizetype(0));
  const auto larger = [&](qsizetype a, qsizetype b) {
    return remainders[size_t(a)] > remainders[size_t(b)] || (remainders[size_t(a)] == remainders[size_t(b)] && a < b);
  };
  std::nth_element(order.begin(), order.begin() + left, order.end(), larger);
  for (qsizetype place = 0; place < left; ++place) ++tenths[order[size_t(place)]];
  return tenths;
}

QString shareText(qint64 tenths) { return NumberText::fixed(double(tenths) / 10, 1) + QLatin1Char('%'); }

}  // namespace ChartSeries
