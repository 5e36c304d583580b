/*
 * Rescans rows only when their buffer or size differs from those of the held copy.
 */
#include "widgets/panel/chartable_rows_cache.h"

#include "widgets/panel/card_predicates.h"

bool ChartableRowsCache::chartable(const QList<Json>& rows) {
  if (rows.constData() != _rows.constData() || rows.size() != _rows.size()) {
    _rows = rows;
    _chartable = CardPredicates::rowsHaveChartableNumbers(rows);
  }
  return _chartable;
}
