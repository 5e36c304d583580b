/*
 * Holds the mascot configuration, takes new versions from the server or from a login or refresh,
 * and answers questions about it through MascotConfiguration. New versions pass through
 * _applyMascotConfig, which stores them and tells listeners. Two counters, _mascotConfigRequests
 * and _mascotConfigNewest, keep a slow reply from overwriting a newer configuration.
 */
#include "core/clock.h"
#include "core/preferences_store.h"
#include "services/session/backend_request.h"
#include "services/session/mascot_configuration.h"
#include "services/session/profile_service.h"

// False means nothing changed: the input was unusable or equal to what is held, so there is no
// write and no notification.
bool ProfileService::_applyMascotConfig(const Json& config, bool notify) {
  if (!config.is_object() || config.empty() || config == _mascotConfig) return false;
  _mascotConfig = config;
  // A failed write keeps the configuration for this run only.
  PreferencesStore::instance().setString(mascotConfigKey(), QString::fromUtf8(JsonValues::dumpUtf8(_mascotConfig)));
  if (notify) notifyListeners();
  return true;
}

QCoro::Task<void> ProfileService::syncMascotConfig(Json config, bool notify) {
  if (!config.is_object() || config.empty()) co_return;
  // A configuration handed over by a login or refresh is newer than any fetch still in flight.
  _mascotConfigNewest = _mascotConfigRequests;
  _applyMascotConfig(config, notify);
}

QCoro::Task<bool> ProfileService::fetchMascotConfigFromServer() {
  // Numbers the fetches in starting order. With 1 and 2 in flight, reply 2 sets the newest to 2
  // and reply 1 is then dropped, as 1 <= 2. A syncMascotConfig call in between sets the newest to
  // 2 as well and so discards both.
  const quint64 ticket = ++_mascotConfigRequests;
  const BackendReply reply =
      co_await BackendRequest::get(QStringLiteral("businessapi"), QStringLiteral("get_mascot_config"))
          .acceptJson()
          .deadline(6000)
          .logAs(QStringLiteral("ProfileService"), QStringLiteral("fetchMascotConfigFromServer warning"))
          .send();
  if (!reply.okObject()) co_return false;
  const Json* nested = JsonValues::firstPresent(reply.data, {"mascot_config"});
  // A reply without a "mascot_config" member is itself taken as the configuration.
  const Json& config = nested ? *nested : reply.data;
  if (!config.is_object() || config.empty() || ticket <= _mascotConfigNewest) co_return false;
  _mascotConfigNewest = ticket;
  _applyMascotConfig(config, true);
  // True even when the configuration equals the one held, as the result of applying it is not
  // consulted.
  co_return true;
}

bool ProfileService::isMascotStateEnabled(const QString& stateName) const {
  return MascotConfiguration::isStateEnabled(_mascotConfig, stateName, Clock::instance().localDate());
}

QString ProfileService::getEffectiveFeaturedState() const {
  return MascotConfiguration::effectiveFeaturedState(_mascotConfig, Clock::instance().localDate());
}

int ProfileService::featuredWeight() const { return MascotConfiguration::featuredWeight(_mascotConfig); }

QString ProfileService::getEffectivePortalBg() const {
  return MascotConfiguration::effectivePortalBg(_mascotConfig, _userPortalBgOverride);
}

void ProfileService::setUserPortalBgOverride(const QString& value) {
  // A blank value means no override, and removes the stored entry.
  _userPortalBgOverride = value.trimmed();
  PreferencesStore& store = PreferencesStore::instance();
  // Storage failures are ignored: the choice holds for this run.
  if (_userPortalBgOverride.isEmpty()) store.remove(portalBgKey());
  else store.setString(portalBgKey(), _userPortalBgOverride);
  notifyListeners();
}
