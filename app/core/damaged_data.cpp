#include "core/damaged_data.h"

#include <QFile>

DamagedData& DamagedData::instance() {
  static DamagedData* notices = new DamagedData;
  return *notices;
}

std::optional<QString> DamagedData::keepAside(const QString& path) {
  const QString base = path + QStringLiteral(".damaged");
  for (int copy = 1; copy <= 100; ++copy) {
    const QString aside = copy == 1 ? base : base + QStringLiteral("-%1").arg(copy);
    if (QFile::exists(aside)) continue;
    // A rename never replaces an existing file, and keeps the owner-only permissions.
    if (QFile::rename(path, aside)) return aside;
    return std::nullopt;
  }
  return std::nullopt;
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
