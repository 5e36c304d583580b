/*
 * Queues one notice per store and signals its arrival; takePending empties the queue but keeps the
 * store marked, so later reports of it are dropped.
 */
#include "core/damaged_data.h"

DamagedData& DamagedData::instance() {
  static DamagedData* notices = new DamagedData;
  return *notices;
}

void DamagedData::report(Notice notice) {
  if (_reportedStores.contains(notice.store)) return;
  _reportedStores.append(notice.store);
  _pending.append(std::move(notice));
  emit reported();
}

QList<DamagedData::Notice> DamagedData::takePending() { return std::exchange(_pending, {}); }

void DamagedData::resetForTests() {
  _pending.clear();
  _reportedStores.clear();
}
