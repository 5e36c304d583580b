/*
 * Keeps the team's data in the preferences and turns a company's settings into the assistant's eye
 * theme. Loading merges the stored text into the service's lists and only then sets
 * teamStoreLoaded; until that, writes do nothing, so unread data is not overwritten. A theme sync
 * loads first, stores a given server configuration under the company scope, writes it and applies
 * it, or applies the defaults when the scope has none.
 */
#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/preferences_store.h"
#include "platform/kept_aside.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/session/profile_service.h"
#include "services/team/agent_eye_theme.h"
#include "services/team/local_team_store.h"
#include "services/team/team_catalogues.h"

namespace {

constexpr double kDefaultGlow = 1.15;

// Loading and saving both go through this one list of members, so what is written is also what is
// read back.
LocalTeamStore storeOf(IxaAgentService& service) {
  return {service.teamConfigs, service.teamGroups,   service.teamRoutines,          service.teamTasks,
          service.teamMemories, service.teamOutbox, service.teamNewestSeenMessages};
}

// The auto-sync switch is off only for the boolean false or the number 0.
bool autoSyncOff(const Json& config) {
  const Json* value = JsonValues::firstPresent(config, {"auto_sync_to_company_ixa"});
  if (!value) return false;
  if (value->is_boolean()) return !value->get<bool>();
  return value->is_number() && value->get<double>() == 0;
}

// Accepts a number or its text; what cannot be parsed or is not finite becomes the default. That
// check comes before the clamp because NaN compares false with any bound.
double glowOf(const Json& config) {
  const Json* value = JsonValues::firstPresent(config, {"primary_eye_glow", "eye_glow_intensity"});
  double glow = kDefaultGlow;
  if (value && value->is_number()) {
    glow = value->get<double>();
  } else if (value) {
    glow = JsonValues::parseDouble(JsonValues::textForm(*value)).value_or(kDefaultGlow);
  }
  return TeamCatalogues::clampGlow(std::isfinite(glow) ? glow : kDefaultGlow);
}

}  // namespace

QCoro::Task<void> IxaAgentService::_ensureLocalTeamStoreLoaded() {
  // Each early return below leaves the flag false, so the next operation tries again.
  if (teamStoreLoaded) co_return;
  // Preferences that cannot be read are read again by the next operation; meanwhile the team
  // works from memory and nothing is written over them.
  PreferencesStore& preferences = PreferencesStore::instance();
  if (!preferences.readable()) co_return;
  const std::optional<QString> stored = preferences.getString(LocalTeamStore::preferenceKey());
  if (stored && !stored->trimmed().isEmpty()) {
    // What could be read is taken (work waiting for the server still goes); the text is kept aside
    // whole, never destroyed, when any of it could not be read.
    const QList<LocalTeamStore::Unreadable> lost = storeOf(*this).merge(*stored);
    if (!lost.isEmpty()) {
      // If the copy cannot be stored, loading stops with the flag still false. The stored text
      // then stays untouched, since _writeLocalTeamStore refuses to write.
      if (!preferences.setString(LocalTeamStore::damagedKey(), *stored)) co_return;
      _teamStoreNotice = LocalTeamStore::unreadableNotice(lost);
    }
  }
  // Must come after the merge: from here on a write replaces the stored text with the lists in
  // memory.
  teamStoreLoaded = true;
  _restoreTeamOutbox();
}

// Awaitable form of the write, which is finished when this returns; code that is not a coroutine
// calls _writeLocalTeamStore directly.
QCoro::Task<void> IxaAgentService::_persistLocalTeamStore() {
  _writeLocalTeamStore();
  co_return;
}

void IxaAgentService::_writeLocalTeamStore() {
  if (!teamStoreLoaded) return;
  const bool kept = PreferencesStore::instance().setString(LocalTeamStore::preferenceKey(), storeOf(*this).encode());
  // Told once per spell of refusals: every later write of the spell fails the same way.
  if (!kept && !_teamStoreRefusing)
    _teamStoreNotice = LocalTeamStore::unkeptNotice(KeptAside::folderPath(PreferencesStore::userStorePath()));
  // A successful write ends the spell, so a later refusal is told again.
  _teamStoreRefusing = !kept;
}

// Falls back from company to establishment to 1, so the key is never below 1: no company and
// establishment 7 give 7.
qint64 IxaAgentService::_currentCompanyScopeKey() const {
  const UserProfile& profile = ProfileService::instance().profile();
  if (profile.company.id > 0) return profile.company.id;
  const qint64 establishmentId = profile.currentEstablishmentId();
  return establishmentId >= 1 ? establishmentId : 1;
}

Json IxaAgentService::_defaultCompanyIxaConfigFor(qint64 scope) const {
  return {{"company_id", scope},
          {"establishment_id", ProfileService::instance().profile().currentEstablishmentId()},
          {"ixa_display_name", "IXA · Director General"},
          {"primary_eye_color_hex", "#00F2FE"},
          {"primary_eye_glow", kDefaultGlow},
          {"primary_eye_glow_label", "Normal"},
          {"primary_eye_expression", "auto"},
          {"default_name_style", "neon"},
          {"auto_sync_to_company_ixa", true}};
}

QCoro::Task<void> IxaAgentService::syncCompanyTeamThemeForActiveCompany(std::optional<Json> serverConfig) {
  co_await _ensureLocalTeamStoreLoaded();
  const qint64 scope = _currentCompanyScopeKey();
  // An empty or malformed server configuration is ignored and the stored one stays in use.
  if (serverConfig && serverConfig->is_object() && !serverConfig->empty()) {
    teamConfigs.insert(scope, *serverConfig);
    co_await _persistLocalTeamStore();
  }
  // The defaults are only applied, not inserted, so they are never saved as if the company had
  // chosen them.
  applyCompanyIxaThemeFromMap(teamConfigs.value(scope, _defaultCompanyIxaConfigFor(scope)));
}

void IxaAgentService::applyCompanyIxaThemeFromMap(const Json& config) {
  // With the switch off, or nothing to read, the current theme stays as it is.
  if (!config.is_object() || config.empty() || autoSyncOff(config)) return;
  const QString colorText =
      JsonValues::text(config, {"primary_eye_color_hex", "eye_color_hex"}, QStringLiteral("#00F2FE")).trimmed();
  QString expression = JsonValues::text(config, {"primary_eye_expression", "eye_expression"}, QStringLiteral("auto"));
  expression = expression.trimmed();
  if (expression.isEmpty()) expression = QStringLiteral("auto");
  AgentEyeTheme::set(parseHexColor(colorText), glowOf(config), expression);
}

// Six digits get an opaque alpha in front, so "#00F2FE" is read as "FF00F2FE"; eight are taken as
// alpha, red, green, blue. Other lengths give the fallback.
QColor IxaAgentService::parseHexColor(const QString& text, QColor fallback) {
  QString digits = text.trimmed();
  if (digits.isEmpty()) return fallback;
  digits.remove(QLatin1Char('#'));
  if (digits.size() == 6) digits.prepend(QStringLiteral("FF"));
  // Checked digit by digit because toUInt in base 16 would also take a "0x" prefix. The limit of
  // 128 keeps isxdigit within the range it is defined for.
  const bool allHex = std::all_of(digits.begin(), digits.end(),
                                  [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); });
  if (digits.size() != 8 || !allHex) return fallback;
  bool ok = false;
  const uint argb = digits.toUInt(&ok, 16);
  if (!ok) return fallback;
  // fromRgba keeps the alpha, which the QColor constructor taking a QRgb ignores.
  return QColor::fromRgba(argb);
}

bool IxaAgentService::isTeamRoleAdmin(const QString& role) { return TeamCatalogues::isTeamRoleAdmin(role); }

bool IxaAgentService::isCurrentUserTeamAdmin() const {
  return isTeamRoleAdmin(ProfileService::instance().profile().role);
}

Json IxaAgentService::normalizeGroupCapabilities(const Json& raw) { return TeamCatalogues::normalizeCapabilities(raw); }
