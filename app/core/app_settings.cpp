/*
 * Resolves each setting at the moment it is asked for: an override wins, then a non-empty
 * environment variable, then the ini file. The signing key differs, because the first call to
 * instance moves it out of the environment into a member. Values are checked on reading, so a bad
 * one turns into an empty string or a neutral scale.
 */
#include "core/app_settings.h"

#include "core/app_paths.h"
#include "core/json.h"

#include <QHostAddress>
#include <QSettings>
#include <QUrl>
#include <cmath>

namespace {

const char* const kSigningKeyVariable = "IXA_TOKEN_SIGNING_KEY";

}  // namespace

AppSettings& AppSettings::instance() {
  // Built on first use and never deleted, so it can still be read while other statics are
  // destroyed.
  static AppSettings* settings = [] {
    auto* made = new AppSettings();
    made->takeSecretsFromEnvironment();
    return made;
  }();
  return *settings;
}

void AppSettings::takeSecretsFromEnvironment() {
  if (!qEnvironmentVariableIsSet(kSigningKeyVariable)) return;
  // The copy has to come before the unset, which erases the value.
  _environmentSigningKey = qgetenv(kSigningKeyVariable);
  qunsetenv(kSigningKeyVariable);
}

QString AppSettings::fromEnvOrFile(const char* envName, const QString& fileKey) const {
  const QString fromEnv = qEnvironmentVariable(envName);
  // A variable set to nothing counts as unset, so the file still decides.
  if (!fromEnv.isEmpty()) return fromEnv;
  QSettings file(AppPaths::configDir() + QStringLiteral("/ixa.conf"), QSettings::IniFormat);
  return file.value(fileKey).toString();
}

bool AppSettings::isAllowedBaseUrl(const QString& text) {
  const QUrl url(text);
  if (!url.isValid() || url.host().isEmpty()) return false;
  if (url.scheme() == QLatin1String("https")) return true;
  if (url.scheme() != QLatin1String("http")) return false;
  const QString host = url.host();
  if (host == QLatin1String("localhost")) return true;
  QHostAddress address;
  return address.setAddress(host) && address.isLoopback();
}

QString AppSettings::baseUrl() const {
  QString url = _baseUrl ? *_baseUrl : fromEnvOrFile("IXA_BASE_URL", QStringLiteral("base_url"));
  url = url.trimmed();
  while (url.endsWith(QLatin1Char('/'))) url.chop(1);
  return isAllowedBaseUrl(url) ? url : QString();
}

QString AppSettings::publicWebUrl() const {
  return fromEnvOrFile("IXA_PUBLIC_WEB_URL", QStringLiteral("public_web_url")).trimmed();
}

QByteArray AppSettings::tokenSigningKey() const {
  if (_signingKey) return *_signingKey;
  if (!_environmentSigningKey.isEmpty()) return _environmentSigningKey;
  return fromEnvOrFile(kSigningKeyVariable, QStringLiteral("token_signing_key")).toUtf8();
}

QByteArray AppSettings::updatePublicKey() const {
  if (_updatePublicKey) return *_updatePublicKey;
  return fromEnvOrFile("IXA_UPDATE_PUBLIC_KEY", QStringLiteral("update_public_key")).trimmed().toUtf8();
}

int AppSettings::deadlineMs(int designMs) const {
  double scale = 1.0;
  if (_timeoutScale) {
    scale = *_timeoutScale;
  } else if (auto parsed = JsonValues::parseDouble(fromEnvOrFile("IXA_TIMEOUT_SCALE", QStringLiteral("timeout_scale")))) {
    scale = *parsed;
  }
  // Written as a negation so that NaN, which fails every comparison, also resets the scale to 1.
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0;
  // A design of 3 ms at scale 0.1 rounds to 0 and is raised to 1.
  return std::max(1, static_cast<int>(std::lround(designMs * scale)));
}
