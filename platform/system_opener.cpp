#include "platform/system_opener.h"

#include <QDesktopServices>

namespace {

std::shared_ptr<SystemOpener>& installed() {
  static std::shared_ptr<SystemOpener> opener;
  return opener;
}

}  // namespace

SystemOpener& SystemOpener::instance() {
  if (installed()) return *installed();
  static DesktopServicesOpener system;
  return system;
}

void SystemOpener::setInstance(std::shared_ptr<SystemOpener> opener) { installed() = std::move(opener); }

bool SystemOpener::isAllowedLink(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("mailto")) return true;
  return (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !url.host().isEmpty();
}

bool DesktopServicesOpener::openFile(const QString& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopServicesOpener::openUrl(const QUrl& url) {
  return isAllowedLink(url) && QDesktopServices::openUrl(url);
}
