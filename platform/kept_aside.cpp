#include "platform/kept_aside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace KeptAside {

std::optional<QString> move(const QString& path) {
  const QString base = path + QStringLiteral(".damaged");
  for (int copy = 1; copy <= 100; ++copy) {
    const QString aside = copy == 1 ? base : base + QStringLiteral("-%1").arg(copy);
    if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink()) continue;
    // A rename never replaces an existing file, and keeps the owner-only permissions.
    if (QFile::rename(path, aside)) return aside;
    return std::nullopt;
  }
  return std::nullopt;
}

QString folderPath(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absolutePath()); }

}  // namespace KeptAside
