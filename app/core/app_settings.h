#pragma once
// Settings that never live in the preferences store: the server's base URL, the token signing key
// and a scale for every network deadline (tests shorten deadlines with it, never by waiting).
// Each comes from the environment (IXA_BASE_URL, IXA_TOKEN_SIGNING_KEY, IXA_TIMEOUT_SCALE,
// IXA_UPDATE_PUBLIC_KEY) or from the config file ixa.conf in the config folder (keys base_url,
// token_signing_key, timeout_scale, update_public_key). The signing key is taken out of the
// environment when the settings are first used, so no program the application starts (the
// installer, the program a file or link opens in) inherits it.
#include <QString>
#include <optional>

class AppSettings {
 public:
  static AppSettings& instance();

  // Without a trailing slash; empty when unset or not allowed (only https, or http on loopback).
  QString baseUrl() const;
  // Empty when unset; never logged or shown.
  QByteArray tokenSigningKey() const;
  // The platform's public web address printed on sale documents (IXA_PUBLIC_WEB_URL, key
  // public_web_url); empty when unset.
  QString publicWebUrl() const;
  // The key that signs published installers (base64 of the raw Ed25519 key, or PEM); empty when unset.
  QByteArray updatePublicKey() const;
  // A deadline in ms after the scale.
  int deadlineMs(int designMs) const;

  static bool isAllowedBaseUrl(const QString& url);

  // Moves the secrets the environment holds now into these settings and out of the environment;
  // a variable set, even empty, replaces what was taken before.
  void takeSecretsFromEnvironment();

  // Tests set values directly; std::nullopt returns to the environment and file.
  void overrideBaseUrl(std::optional<QString> url) { _baseUrl = std::move(url); }
  void overrideSigningKey(std::optional<QByteArray> key) { _signingKey = std::move(key); }
  void overrideTimeoutScale(std::optional<double> scale) { _timeoutScale = scale; }
  void overrideUpdatePublicKey(std::optional<QByteArray> key) { _updatePublicKey = std::move(key); }

 private:
  QString fromEnvOrFile(const char* envName, const QString& fileKey) const;
  std::optional<QString> _baseUrl;
  std::optional<QByteArray> _signingKey;
  QByteArray _environmentSigningKey;
  std::optional<double> _timeoutScale;
  std::optional<QByteArray> _updatePublicKey;
};
