#pragma once
// The numbers a card's table cells were written from (its tableNumbers), read by a row's keys: the
// rows of a table repeat their keys, so each key is looked up once, not once per cell.
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <string>
#include <unordered_map>

class CellNumbers {
 public:
  explicit CellNumbers(const QHash<QString, QList<double>>& numbers) : _numbers(numbers) {}

  // The number the cell under `key` of row `row` was written from; none when it was not written
  // from one.
  std::optional<double> at(const std::string& key, qsizetype row);

 private:
  const QHash<QString, QList<double>>& _numbers;
  std::unordered_map<std::string, const QList<double>*> _columns;
};
