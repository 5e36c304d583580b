/*
 * Chooses which opener is in use and passes files and links to QDesktopServices. An opener set
 * with setInstance takes precedence over the system's, which is made on first need and then kept.
 * openUrl asks isAllowedLink first, so a refused link never reaches the desktop.
 */
#include "platform/system_opener.h"

#include <QDesktopServices>
#include <QUrlQuery>
#include <algorithm>

namespace {

// An empty pointer means no opener was set, and current() falls back to the system's.
std::shared_ptr<SystemOpener>& installed() {
  static std::shared_ptr<SystemOpener> opener;
  return opener;
}

}  // namespace

std::shared_ptr<SystemOpener> SystemOpener::current() {
  if (installed()) return installed();
  static const auto system = std::make_shared<DesktopServicesOpener>();
  return system;
}

void SystemOpener::setInstance(std::shared_ptr<SystemOpener> opener) { installed() = std::move(opener); }

bool SystemOpener::isAllowedLink(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("mailto")) {
    // Mail programs honour fields beyond the letter's own ("attach=" a local file): a link from
    // outside text carries only addresses, a subject and a body.
    static const QStringList letterFields{QStringLiteral("to"), QStringLiteral("cc"), QStringLiteral("bcc"),
                                          QStringLiteral("subject"), QStringLiteral("body")};
    const QList<std::pair<QString, QString>> fields = QUrlQuery(url).queryItems();
    // Field names are compared in lower case, so "Subject" passes, while a single other field
    // refuses the link. A mailto without fields passes, as all_of is true for an empty list.
    return std::all_of(fields.cbegin(), fields.cend(),
                       [](const std::pair<QString, QString>& field) { return letterFields.contains(field.first.toLower()); });
  }
  return (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !url.host().isEmpty();
}

bool DesktopServicesOpener::openFile(const QString& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopServicesOpener::openUrl(const QUrl& url) {
  return isAllowedLink(url) && QDesktopServices::openUrl(url);
}
