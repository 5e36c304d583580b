#include "platform/app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace AppPaths {
QString configDir() {
  QString dir = qEnvironmentVariable("IXA_CONFIG_DIR");
  if (dir.isEmpty())
    dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/korvalis-ixa");
  QDir().mkpath(dir);
  return dir;
}
}  // namespace AppPaths
