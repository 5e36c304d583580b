#include "services/session/profile_service.h"

#include "core/damaged_data.h"
#include "core/debug_log.h"
#include "core/preferences_store.h"
#include "platform/data_protection.h"
#include "platform/kept_aside.h"
#include "services/session/backend_request.h"
#include "services/session/ended_session_record.h"
#include "services/session/session_epoch.h"
#include "services/session/session_refusal.h"
#include "services/speech/audio_service.h"
#include "services/assistant/ixa_agent_service.h"

namespace {
const QString kClass = QStringLiteral("ProfileService");

// A token that could not travel in a header counts as none: the session is signed out.
bool isUsableToken(const std::optional<QString>& token) { return token && BackendRequest::isHeaderSafeToken(*token); }

// Where a stored session that could not be read is kept.
QString unreadableProfileKey() { return ProfileService::profileKey() + QStringLiteral("_unreadable"); }

// Tells the user once a run when the protection key could not be read and was replaced.
void tellOfReplacedKey(const QString& keptAt, bool sessionLost) {
  const QString kept =
      QStringLiteral("Ixa guardó aparte la clave dañada en la carpeta «%1» y creó una nueva.").arg(KeptAside::folderPath(keptAt));
  // One notice a run, whichever of the two moments finds the key replaced.
  DamagedData::instance().report(
      {QStringLiteral("protection.key"), QStringLiteral("Vuelve a ingresar"),
       sessionLost ? QStringLiteral("No se pudo leer la clave con la que Ixa protege tu sesión en este equipo, por eso "
                                    "tendrás que ingresar de nuevo. ") + kept
                   : QStringLiteral("No se pudo leer la clave con la que Ixa protege tu sesión en este equipo. ") + kept});
}

// A stored session that cannot be read is kept under a key of its own, never destroyed, and the
// user learns why the sign-in is asked for again.
void keepUnreadableSessionAside(PreferencesStore& store, const QString& stored) {
  const bool kept = store.setString(unreadableProfileKey(), stored);
  if (kept) store.remove(ProfileService::profileKey());
  // A replaced key is the reason, and told as such.
  if (const std::optional<QString> keyKeptAt = DataProtection::instance().takeReplacedKey()) {
    tellOfReplacedKey(*keyKeptAt, true);
    return;
  }
  DamagedData::instance().report(
      {ProfileService::profileKey(), QStringLiteral("Vuelve a ingresar"),
       QStringLiteral("No se pudo leer la sesión guardada en este equipo, por eso tendrás que ingresar de nuevo.") +
           (kept ? QStringLiteral(" Ixa guardó una copia de lo que había.") : QString())});
}
}  // namespace

ProfileService& ProfileService::instance() {
  static ProfileService* service = new ProfileService();
  return *service;
}

ProfileService::ProfileService() {
  connect(&SessionRefusal::instance(), &SessionRefusal::refused, this, &ProfileService::_endRefusedSession);
}

QString ProfileService::sessionNotClosedMessage() {
  return QStringLiteral("No se pudo cerrar la sesión en este equipo: la sesión guardada no se pudo borrar y Ixa podría "
                        "abrirse con tu cuenta la próxima vez. Revisa que se pueda escribir en la carpeta «%1».")
      .arg(KeptAside::folderPath(PreferencesStore::userStorePath()));
}

bool ProfileService::isAuthenticated(const UserProfile& profile) {
  return !profile.isDemo && isUsableToken(profile.token) && *profile.token != demoToken();
}

bool ProfileService::mayReachServer(ServerUse use, const UserProfile& profile) {
  if (!isUsableToken(profile.token)) return false;
  const QString& token = *profile.token;
  switch (use) {
    case ServerUse::ProfileRefresh:
      return !profile.isDemo;
    case ServerUse::CreditsOverview:
      return isAuthenticated(profile);
    case ServerUse::CloudFiles:
      return isAuthenticated(profile) && token != localTestToken();
    case ServerUse::AssistantChat:
    case ServerUse::VoucherEmail:
      return !profile.isDemo && token != localTestToken();
    case ServerUse::Team:
      return !profile.isDemo && token != demoToken() && token != localTestToken();
  }
  return false;
}

bool ProfileService::_sanitizeUrlCache(PreferencesStore& store) {
  static const char* const kLegacyKeys[] = {"server_url", "api_url",    "custom_server_url",
                                            "base_url",   "ixa_api_url", "ixa_user_profile"};
  bool ok = true;
  for (const char* key : kLegacyKeys) {
    const QString name = QString::fromLatin1(key);
    if (store.contains(name) && !store.remove(name)) ok = false;
  }
  return ok;
}

std::optional<UserProfile> ProfileService::_decodeStoredProfile(const QString& stored, QString* error,
                                                                bool* inClearText) {
  QByteArray bytes = stored.toUtf8();
  // Earlier versions stored clear JSON; it is still read, and protected at once by init.
  *inClearText = !DataProtection::isProtected(bytes);
  if (!*inClearText) {
    auto clear = DataProtection::instance().unprotect(bytes);
    if (!clear) {
      *error = QStringLiteral("the stored profile cannot be unprotected for this user");
      return std::nullopt;
    }
    bytes = *clear;
  }
  const std::optional<Json> parsed = JsonValues::parse(QString::fromUtf8(bytes));
  if (!parsed) {
    *error = QStringLiteral("the stored profile is not valid JSON");
    return std::nullopt;
  }
  try {
    return UserProfile::fromJson(*parsed);
  } catch (const JsonShapeError& failure) {
    *error = QString::fromUtf8(failure.what());
    return std::nullopt;
  }
}

QCoro::Task<void> ProfileService::init() {
  _storedSessionIn.reset();
  SessionEpoch::advance();
  PreferencesStore& store = PreferencesStore::instance();
  _sanitizeUrlCache(store);
  _isDarkMode = store.getBool(darkModeKey()).value_or(false);
  _userPortalBgOverride = store.getString(portalBgKey()).value_or(QString());

  const QString storedConfig = store.getString(mascotConfigKey()).value_or(QString());
  if (!storedConfig.isEmpty()) {
    if (auto config = JsonValues::parseObject(storedConfig)) _mascotConfig = *config;
  }

  const QString storedUsage = store.getString(usageStatsKey()).value_or(QString());
  if (!storedUsage.isEmpty()) _loadUsageStats(storedUsage);

  const QString stored = store.getString(profileKey()).value_or(QString());
  if (stored.isEmpty()) {
    _profile = UserProfile::defaultProfile();
  } else {
    QString error;
    bool inClearText = false;
    const std::optional<UserProfile> restored = _decodeStoredProfile(stored, &error, &inClearText);
    if (!restored) {
      DebugLog::write(kClass, QStringLiteral("Error al inicializar"), error);
      keepUnreadableSessionAside(store, stored);
      _profile = UserProfile::defaultProfile();
    } else if (EndedSessionRecord::instance().ended(stored)) {
      // Signed out while the store could not forget it.
      store.remove(profileKey());
      _profile = UserProfile::defaultProfile();
    } else if (restored->isDemo || !isUsableToken(restored->token) || *restored->token == demoToken() ||
               *restored->token == localTestToken()) {
      store.remove(profileKey());
      _profile = UserProfile::defaultProfile();
    } else if (!EndedSessionRecord::instance().prepare()) {
      // Where its end cannot be recorded (a read-only config folder) a sign-out would not hold:
      // the password is asked for instead.
      _profile = UserProfile::defaultProfile();
    } else {
      _profile = *restored;
      _storedSessionIn = SessionEpoch::current();
      const QString upgraded = _upgradeTokenIfNeeded(*_profile.token);
      const bool upgrade = upgraded != *_profile.token;
      if (upgrade) _profile = _profile.copyWith({.token = upgraded});
      // A clear-text session must not stay on disk, even when the refresh below cannot run.
      if ((upgrade || inClearText) && !co_await _persist() && inClearText) store.remove(profileKey());
      const bool refreshed = co_await refreshProfileFromServer();
      if (!refreshed && (_profile.company.id < 1 || _profile.currentEstablishmentId() < 1)) {
        store.remove(profileKey());
        _profile = UserProfile::defaultProfile();
      }
    }
  }

  _isLoaded = true;
  notifyListeners();
}

QCoro::Task<bool> ProfileService::_persist() {
  const std::optional<QByteArray> protectedText =
      DataProtection::instance().protect(JsonValues::dumpUtf8(_profile.toJson()));
  if (const std::optional<QString> keyKeptAt = DataProtection::instance().takeReplacedKey()) tellOfReplacedKey(*keyKeptAt, false);
  QString failure;
  // Without protection nothing is stored: the token never rests in clear text.
  if (!protectedText) {
    failure = QStringLiteral("protection at rest unavailable");
  } else if (!PreferencesStore::instance().setString(profileKey(), QString::fromLatin1(*protectedText))) {
    failure = QStringLiteral("the preferences store refused the write");
  }
  if (failure.isEmpty()) {
    _storedSessionIn = SessionEpoch::current();
    // While it can be stored, room is made for recording its end should the store refuse then.
    EndedSessionRecord::instance().prepare();
    co_return true;
  }
  DebugLog::write(kClass, QStringLiteral("Error guardando perfil"), failure);
  if (_toldSessionNotKeptIn != SessionEpoch::current()) {
    _toldSessionNotKeptIn = SessionEpoch::current();
    // Kept until the window takes it: at start no window exists yet.
    _sessionNotKeptPending = true;
    emit sessionNotKept();
  }
  co_return false;
}

std::optional<QString> ProfileService::takeSessionNotKeptMessage() {
  if (!std::exchange(_sessionNotKeptPending, false)) return std::nullopt;
  // What the store holds may be another session's, which the next start does not open.
  const bool ownKept = _storedSessionIn == SessionEpoch::current() && PreferencesStore::instance().contains(profileKey());
  return ownKept ? olderSessionKeptMessage() : sessionNotKeptMessage();
}

ProfileService::Forgotten ProfileService::_forgetSession() {
  _profile = UserProfile::defaultProfile();
  _storedSessionIn.reset();
  SessionEpoch::advance();
  PreferencesStore& store = PreferencesStore::instance();
  if (!store.contains(profileKey()) || store.remove(profileKey())) return Forgotten::removed;
  // The stored copy stays: the next start must still find this session ended.
  const std::optional<QString> stored = store.getString(profileKey());
  return stored && EndedSessionRecord::instance().record(*stored) ? Forgotten::recordedEnded : Forgotten::stillOpen;
}

void ProfileService::_endRefusedSession(quint64 session) {
  if (session != SessionEpoch::current() || !isAuthenticated()) return;
  DebugLog::write(kClass, QStringLiteral("Sesión terminada"), QStringLiteral("the server refused the session token"));
  // A refused session that stays stored is refused again at the next start.
  _forgetSession();
  _signedOutNotice = sessionRefusedMessage();
  notifyListeners();
}

QCoro::Task<void> ProfileService::logout() {
  const Forgotten forgotten = _forgetSession();
  const bool sanitized = _sanitizeUrlCache(PreferencesStore::instance());
  if (!sanitized || forgotten != Forgotten::removed) {
    DebugLog::write(kClass, QStringLiteral("Aviso en logout prefs"), QStringLiteral("the preferences store refused a removal"));
  }
  // On a shared computer the next person would find this session open: the user must know.
  _signedOutNotice = forgotten == Forgotten::stillOpen ? std::optional<QString>(sessionNotClosedMessage()) : std::nullopt;
  notifyListeners();
  co_return;
}

QCoro::Task<void> ProfileService::setCompany(CompanyInfo company, QString establishment) {
  _profile = _profile.copyWith({.company = company, .currentEstablishment = establishment});
  co_await _persist();
  IxaAgentService::instance().syncCompanyTeamThemeForActiveCompany();
  notifyListeners();
  refreshCreditsFromServer();
}

QCoro::Task<void> ProfileService::setUserName(QString name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) co_return;
  _profile = _profile.copyWith({.userName = trimmed});
  co_await _persist();
  notifyListeners();
}

void ProfileService::setDarkMode(bool value) {
  _isDarkMode = value;
  notifyListeners();
  // No haptics on a desktop.
  AudioService::instance().playPop();
  PreferencesStore::instance().setBool(darkModeKey(), value);
}

void ProfileService::resetForTests() {
  _isDarkMode = false;
  _mascotConfig = Json::object();
  _userPortalBgOverride.clear();
  _usageBook = UsageStatisticsBook();
  _usageStatsOwner.reset();
  _profile = UserProfile::defaultProfile();
  SessionEpoch::advance();
  _isLoaded = false;
  _toldSessionNotKeptIn.reset();
  _sessionNotKeptPending = false;
  _storedSessionIn.reset();
  _signedOutNotice.reset();
}
