/*
 * Resolves a key to its column once and keeps the pointer, null for an unknown key, so later rows
 * skip the string conversion.
 */
#include "core/cell_numbers.h"

#include <cmath>

std::optional<double> CellNumbers::at(const std::string& key, qsizetype row) {
  if (_numbers.isEmpty()) return std::nullopt;
  auto found = _columns.find(key);
  if (found == _columns.end()) {
    const auto kept = _numbers.constFind(QString::fromStdString(key));
    found = _columns.emplace(key, kept == _numbers.constEnd() ? nullptr : &*kept).first;
  }
  const QList<double>* column = found->second;
  // NaN marks a cell without a number.
  if (!column || row >= column->size() || std::isnan(column->at(row))) return std::nullopt;
  return column->at(row);
}
