/*
 * Keeps each group's running sum at the index where its name stands in _names, and the rows
 * without a name in a separate sum. Sums are counted in whole millionths beside a plain double,
 * which takes over for good once the count leaves its range. largestWithRest() picks the largest
 * groups and folds the remainder into one last point.
 */
#include "core/group_sums.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Beyond this many millionths a double no longer holds each one.
constexpr double kExactLimit = 9e15;
}  // namespace

void GroupSums::Exact::add(double amount) {
  _plain += amount;
  if (!_exact) return;
  // 0.1 and 0.2 become 100000 and 200000, so their sum is 300000 and reads back as 0.3.
  const double scaled = std::round(amount * 1e6);
  std::int64_t next = 0;
  // The range check comes before the cast, since converting NaN or too large a double to an
  // integer is undefined.
  if (std::abs(scaled) < kExactLimit && !__builtin_add_overflow(_millionths, std::int64_t(scaled), &next) &&
      std::abs(double(next)) < kExactLimit) {
    _millionths = next;
  } else {
    _exact = false;
  }
}

void GroupSums::Exact::add(const Exact& other) {
  _plain += other.value();
  if (!_exact || !other._exact) {
    _exact = false;
    return;
  }
  std::int64_t next = 0;
  if (!__builtin_add_overflow(_millionths, other._millionths, &next) && std::abs(double(next)) < kExactLimit) {
    _millionths = next;
  } else {
    _exact = false;
  }
}

double GroupSums::Exact::value() const { return _exact ? double(_millionths) / 1e6 : _plain; }

void GroupSums::add(const QString& name, double amount) {
  const auto found = _index.constFind(name);
  if (found != _index.constEnd()) {
    _sums[*found].add(amount);
    return;
  }
  // The size before the append is the new name's index, so this must come first.
  _index.insert(name, _names.size());
  _names.append(name);
  _sums.append(Exact());
  _sums.last().add(amount);
}

void GroupSums::addUnnamed(double amount) { _unnamed.add(amount); }

double GroupSums::sum(qsizetype group) const { return _sums[group].value(); }

GroupSums::Shown GroupSums::largestWithRest(qsizetype limit) const {
  std::vector<qsizetype> order;
  for (qsizetype i = 0; i < size(); ++i) {
    if (sum(i) > 0) order.push_back(i);
  }
  if (order.empty()) return {};
  std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return sum(a) > sum(b); });
  const size_t shown = size_t(std::max<qsizetype>(limit, 0));
  std::vector<bool> isShown(size_t(size()), false);
  for (size_t place = 0; place < order.size() && place < shown; ++place) isShown[size_t(order[place])] = true;

  Exact rest = _unnamed;
  qsizetype restGroups = 0;
  qsizetype restGroup = -1;
  for (qsizetype i = 0; i < size(); ++i) {
    // Groups below 0 land in the rest too: 5, 3, 2 and -1 with a limit of 2 give 5, 3 and an
    // "Otros" of 1 with rest 2.
    if (isShown[size_t(i)] || _sums[i].isZero()) continue;
    rest.add(_sums[i]);
    ++restGroups;
    restGroup = i;
  }
  if (order.size() > shown) order.resize(shown);
  Shown result;
  for (const qsizetype i : order) {
    result.labels.append(_names[i]);
    result.points.append(sum(i));
  }
  if (!rest.isZero()) {
    const bool oneGroup = restGroups == 1 && _unnamed.isZero();
    result.labels.append(oneGroup ? _names[restGroup] : QStringLiteral("Otros"));
    result.points.append(rest.value());
    if (!oneGroup) result.rest = restGroups + (_unnamed.isZero() ? 0 : 1);
  }
  return result;
}
