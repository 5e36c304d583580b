#pragma once
// Whether a card's rows can be charted (CardPredicates::rowsHaveChartableNumbers), kept for the
// rows last asked about: the panel asks it of one card several times per reply, and a card may
// hold a hundred thousand rows. The rows are held, so no other rows can take their place in
// memory and pass for them.
#include "core/json.h"

#include <QList>

class ChartableRowsCache {
 public:
  bool chartable(const QList<Json>& rows);

 private:
  QList<Json> _rows;
  bool _chartable = false;
};
