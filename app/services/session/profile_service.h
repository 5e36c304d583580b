#pragma once
// The one holder of the session and of the user's local choices. Members are split by concern
// over profile_service*.cpp files: lifecycle and preferences (profile_service.cpp), login and
// refresh (profile_service_login.cpp), business token (business_token.cpp), and the credits,
// usage statistics, mascot configuration and role members in their own files.
#include "core/json.h"
#include "models/user_profile.h"
#include "services/session/usage_statistics_book.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

class PreferencesStore;

// What the login screen needs to know: success, or a Spanish message to show.
struct LoginResult {
  bool success = false;
  QString message;
};

class ProfileService : public QObject {
  Q_OBJECT

 public:
  static ProfileService& instance();

  // Reserved session tokens: sessions that must never reach the server.
  static QString demoToken() { return QStringLiteral("walk_stamp"); }
  static QString localTestToken() { return QStringLiteral("mock_probe_offline_run1"); }

  // Preference keys.
  static QString profileKey() { return QStringLiteral("ixa_user_profile_v2"); }
  static QString darkModeKey() { return QStringLiteral("ixa_dark_mode_v3"); }
  static QString portalBgKey() { return QStringLiteral("ixa_user_portal_bg_v1"); }
  static QString mascotConfigKey() { return QStringLiteral("ixa_mascot_config_v1"); }
  static QString usageStatsKey() { return QStringLiteral("ixa_usage_stats_v1"); }

  const UserProfile& profile() const { return _profile; }
  bool isLoaded() const { return _isLoaded; }
  bool isDarkMode() const { return _isDarkMode; }
  // No demo flag, a non-empty token that is not the demo token (the local test token counts).
  bool isAuthenticated() const { return isAuthenticated(_profile); }
  static bool isAuthenticated(const UserProfile& profile);

  // Which sessions may reach the server, by operation group (demo and reserved-token sessions
  // never do). The voucher e-mail also needs a sale id above 0, which its caller checks.
  enum class ServerUse { ProfileRefresh, CreditsOverview, CloudFiles, AssistantChat, VoucherEmail, Team };
  bool mayReachServer(ServerUse use) const { return mayReachServer(use, _profile); }
  static bool mayReachServer(ServerUse use, const UserProfile& profile);

  // Loads preferences, validates and refreshes a stored session; never fails.
  QCoro::Task<void> init();
  QCoro::Task<LoginResult> login(QString user, QString password);
  // True when the profile was replaced from the server's reply.
  QCoro::Task<bool> refreshProfileFromServer();
  QCoro::Task<void> logout();
  QCoro::Task<void> setCompany(CompanyInfo company, QString establishment);
  QCoro::Task<void> setUserName(QString name);
  void setDarkMode(bool value);
  void toggleDarkMode() { setDarkMode(!_isDarkMode); }

  // Credits ledger (profile_service_credits.cpp).
  QCoro::Task<void> syncCreditsFromMap(Json credits, std::optional<qint64> fallbackCost = std::nullopt,
                                       QString fallbackLabel = {}, bool notify = true);
  QCoro::Task<bool> refreshCreditsFromServer();
  // The server's "credits" object, merged into the ledger as the refresh does; nothing when it
  // could not be read.
  QCoro::Task<std::optional<Json>> readCreditsFromServer();

  // Mascot configuration (profile_service_mascot.cpp).
  const Json& mascotConfig() const { return _mascotConfig; }
  QString userPortalBgOverride() const { return _userPortalBgOverride; }
  QCoro::Task<void> syncMascotConfig(Json config, bool notify);

  // Business token (business_token.cpp); no state, no network.
  QString _generateBusinessTokenForUid(qint64 uid) const;
  QString _upgradeTokenIfNeeded(const QString& token) const;

  // Tests start from a clean service (the instance is never destroyed otherwise).
  void resetForTests();

  // What the user is told when the session cannot be stored on this computer: nothing stored is
  // left, or an earlier stored session is (the next start opens with it).
  static QString sessionNotKeptTitle() { return QStringLiteral("Sesión no guardada"); }
  static QString sessionNotKeptMessage() {
    return QStringLiteral("No se pudo guardar tu sesión de forma segura en este equipo. Seguirá activa mientras Ixa "
                          "esté abierto, pero al cerrarlo tendrás que ingresar de nuevo.");
  }
  static QString olderSessionKeptMessage() {
    return QStringLiteral("No se pudieron guardar en este equipo los datos actuales de tu sesión. Seguirá activa "
                          "mientras Ixa esté abierto; al volver a abrirlo, Ixa usará la sesión que ya tenía guardada.");
  }
  // The notice about the session not being stored, once, when it is pending; its text is true for
  // the moment it is read.
  std::optional<QString> takeSessionNotKeptMessage();

  // Why the session ended without the user signing in again, for the login screen: the server
  // refused it, or the sign-out could not remove it from this computer. Handed out once.
  static QString sessionRefusedMessage() {
    return QStringLiteral("Tu sesión terminó porque el servidor ya no la acepta; ingresa de nuevo con tu usuario y clave.");
  }
  static QString sessionNotClosedMessage();
  static QString invalidSessionMessage() {
    return QStringLiteral("El servidor de Korvalis no devolvió una sesión válida. Inténtalo nuevamente.");
  }
  std::optional<QString> takeSignedOutNotice() { return std::exchange(_signedOutNotice, std::nullopt); }

 signals:
  // The change notification: listeners re-read what they show.
  void changed();
  // The session could not be stored: the notice is pending (takeSessionNotKeptMessage); once a session.
  void sessionNotKept();

 private:
  ProfileService();

  void notifyListeners() { emit changed(); }
  // How a session that ended left the store.
  enum class Forgotten { removed, recordedEnded, stillOpen };
  // Ends the session in memory at once and forgets the stored one: removed, or, when the store
  // refuses, recorded as ended so that the next start does not open it.
  Forgotten _forgetSession();
  // The server refused the token of `session`: when it is still the current one, it ends.
  void _endRefusedSession(quint64 session);

  // Removes the legacy keys; false when the store failed.
  static bool _sanitizeUrlCache(PreferencesStore& store);
  // False when the profile could not be stored (the user is then told once).
  QCoro::Task<bool> _persist();
  // Reads a stored profile text (protected, or clear from an earlier version, which sets
  // `inClearText`); nullopt when it cannot be read.
  static std::optional<UserProfile> _decodeStoredProfile(const QString& stored, QString* error, bool* inClearText);

  bool _isDarkMode = false;
  Json _mascotConfig = Json::object();
  QString _userPortalBgOverride;
  UserProfile _profile = UserProfile::defaultProfile();
  bool _isLoaded = false;
  // The session (SessionEpoch) whose user was told that it could not be stored: each is told once.
  std::optional<quint64> _toldSessionNotKeptIn;
  bool _sessionNotKeptPending = false;
  // The session whose profile the store holds, when the store holds the current one's.
  std::optional<quint64> _storedSessionIn;
  std::optional<QString> _signedOutNotice;

  // ---- Credits ledger, usage statistics, mascot configuration, role priorities and payment
  // accounts: profile_service_credits.cpp, _usage.cpp, _mascot.cpp and _roles.cpp. ----
 public:
  // A local debit; false (and nothing changes) when the balance does not cover the cost.
  QCoro::Task<bool> consumeCredits(qint64 cost, QString label);

  // Counts a question of the signed-in user under its topic as it is sent; empty and over-long
  // ones are not, nor anything asked while nobody is signed in.
  void recordUserQueryUsage(bool isVoice, const QString& text, const QString& situation);
  // Once the question is answered: it joins his frequent list when the answer was a plain answer,
  // and leaves it when the turn acted.
  void recordAnsweredQuestion(bool isVoice, const QString& text, const QString& situation, bool plainAnswer);
  QList<Json> topVoiceQuestions() const;
  QString profilePrimaryUsageSummary() const;
  QList<Json> frequentVoiceQueries() const { return _usage().voiceQueries; }

  // True when a non-empty configuration arrived and is the newest one received.
  QCoro::Task<bool> fetchMascotConfigFromServer();
  bool isMascotStateEnabled(const QString& stateName) const;
  QString getEffectiveFeaturedState() const;
  int featuredWeight() const;
  QString getEffectivePortalBg() const;
  void setUserPortalBgOverride(const QString& value);

  qint64 getPriorityScoreForCategory(const QString& category) const;
  Json currentEstablishmentPaymentMethods() const;
  QList<Json> currentYapeAccounts() const;
  QList<Json> currentPlinAccounts() const;
  QList<Json> currentBankAccounts() const;

 private:
  // Usage statistics from their stored text; a damaged text leaves them empty.
  void _loadUsageStats(const QString& text);
  // Replaces the configuration when `config` is non-empty and differs; true when it replaced it.
  bool _applyMascotConfig(const Json& config, bool notify);

  // The key the signed-in user's statistics are kept under; empty while nobody is signed in.
  QString _usageOwner() const;
  // The signed-in user's statistics, taken from the book when the user changed.
  const UsageStatistics& _usage() const;
  // Applies `change` to the signed-in user's statistics; when it changed them, stores and announces.
  void _changeUsage(const std::function<bool(UsageStatistics&)>& change);

  UsageStatisticsBook _usageBook;
  mutable std::optional<QString> _usageStatsOwner{};
  mutable UsageStatistics _usageStats;
  // Fetches are numbered so a slow older reply never overwrites a newer configuration.
  quint64 _mascotConfigRequests = 0;
  quint64 _mascotConfigNewest = 0;
};
