/*
 * Turns an update descriptor, a JSON object answered by the server, into an IxaUpdateInfo, and
 * supplies a fixed offer for when there is none. fromJson picks one platform block, fills absent
 * fields with defaults and lets IxaUpdateService compare the version with the running one; the
 * helpers above it read whole numbers and make the block's address absolute. Nothing here touches
 * the network.
 */
#include "services/update/ixa_update_info.h"

#include "core/ecma_pattern.h"
#include "core/text_bound.h"
#include "services/update/ixa_update_service.h"

#include <QRegularExpression>

namespace {

const QString kInstallerName = QStringLiteral("Ixa-Asistente-Korvalis-Setup.exe");
constexpr qint64 kDefaultSize = 21500000;
// What of a text that is no version is shown: it never pushes the dialog or its button wider.
constexpr qsizetype kShownLength = 16;

QString descriptorChangelog() {
  return QStringLiteral(
      "• Sincronización en tiempo real de caja, ventas, deudores y sedes.\n"
      "• Voz de hombre joven con pausas naturales.\n"
      "• Descarga directa de reportes PDF en carpeta Descargas y compartir por WhatsApp.");
}

QString withoutTrailingSlash(QString base) {
  if (base.endsWith(QLatin1Char('/'))) base.chop(1);
  return base;
}

// Any value read through its text form, as a whole number; none when it is no whole number.
std::optional<qint64> wholeNumber(const Json& object, const char* key) {
  return JsonValues::parseInteger(JsonValues::text(object, {key}));
}

QString installerUrl(const Json& block, const QString& base) {
  QString url = JsonValues::text(block, {"url"}, QStringLiteral("storage/updates/") + kInstallerName).trimmed();
  // An Android package address is turned into that of the installer beside it: "ixa.apk" loses its
  // last four characters and becomes "ixa-Setup.exe".
  if (url.endsWith(QLatin1String(".apk"), Qt::CaseInsensitive)) url = url.left(url.size() - 4) + QStringLiteral("-Setup.exe");
  // An address without a web scheme is taken as relative: base "B/" and "/a/x.exe" give
  // "B/a/x.exe". An empty one stays empty, which downloadAndInstall reports as no URL.
  if (!url.isEmpty() && !url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://"))) {
    if (url.startsWith(QLatin1Char('/'))) url.remove(0, 1);
    url = withoutTrailingSlash(base) + QLatin1Char('/') + url;
  }
  return url;
}

}  // namespace

QString IxaUpdateInfo::shownVersion() const {
  static const QRegularExpression versionShape = EcmaPattern::compile(QStringLiteral("^[0-9A-Za-z.+\\-]{1,24}$"));
  return versionShape.match(version).hasMatch() ? version : TextBound::shownStart(version, {.width = double(kShownLength)});
}

std::optional<IxaUpdateInfo> IxaUpdateInfo::fromJson(const Json& descriptor, const QString& base, RunningSystem::Kind system) {
  if (!descriptor.is_object()) return std::nullopt;
  const std::string own = RunningSystem::updatePlatform(system).toStdString();
  Json block = Json::object();
  bool found = false;
  // The first block present wins, in this order, but the loop goes on so that a later one that is
  // no object still rejects the whole descriptor. With none present the block stays empty and the
  // defaults apply.
  for (const std::string& key : {own, std::string("windows"), std::string("android")}) {
    if (!descriptor.contains(key)) continue;
    if (!descriptor[key].is_object()) return std::nullopt;
    if (!found) block = descriptor[key];
    found = true;
  }
  IxaUpdateInfo info;
  info.version = JsonValues::text(descriptor, {"latest_version"}, IxaUpdateService::currentVersion()).trimmed();
  const qint64 code = wholeNumber(descriptor, "version_code").value_or(IxaUpdateService::currentBuild);
  // A higher build of the same version is newer; an older version never is, whatever its build.
  const int order = IxaUpdateService::compareVersions(info.version);
  // With build 68 of 0.9.4 running, 0.9.4 with code 69 is newer, and 0.9.3 with code 99 is not. A
  // missing code counts as 68, so the same version without one is no update.
  info.isNewer = order > 0 || (order == 0 && code > IxaUpdateService::currentBuild);
  info.releaseDate = JsonValues::text(descriptor, {"release_date"}, QStringLiteral("2026-11-13"));
  info.changelog = JsonValues::text(descriptor, {"changelog"}, descriptorChangelog());
  info.downloadUrl = installerUrl(block, base);
  const std::optional<qint64> announced = wholeNumber(block, "size_bytes");
  info.sizeBytes = announced.value_or(kDefaultSize);
  info.sizeAnnounced = announced.has_value();
  return info;
}

IxaUpdateInfo IxaUpdateInfo::builtIn(const QString& base) {
  IxaUpdateInfo info;
  info.version = IxaUpdateService::currentVersion();
  info.releaseDate = QStringLiteral("2026-11-13");
  info.changelog = QStringLiteral(
      "• Sincronización en tiempo real de caja, ventas, deudores y sedes.\n"
      "• Voz de hombre joven (0 tokens) con pausas naturales.\n"
      "• Exportación directa de PDF a carpeta Descargas y compartir archivo por WhatsApp.");
  info.downloadUrl = withoutTrailingSlash(base) + QStringLiteral("/storage/updates/") + kInstallerName;
  info.sizeBytes = kDefaultSize;
  info.isNewer = false;
  return info;
}
