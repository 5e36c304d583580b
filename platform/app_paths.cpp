#include "platform/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace AppPaths {
QString configDir() {
  QString dir = qEnvironmentVariable("IXA_CONFIG_DIR");
  if (dir.isEmpty())
    dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/korvalis-ixa");
  // Made for its owner alone: it holds the protection key and the preferences.
  if (!QFileInfo::exists(dir) && QDir().mkpath(QFileInfo(dir).absolutePath()))
    QDir().mkdir(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return dir;
}
}  // namespace AppPaths
