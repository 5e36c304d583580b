/*
 * Works out mascot answers from a JSON configuration and a date, keeping nothing between calls.
 * Whether a state is on is settled in layers: the first layer with an answer decides, and the
 * seasonal windows come last. The featured choice puts each candidate through that same check, so
 * a state that is off on the given day is not featured.
 */
#include "services/session/mascot_configuration.h"

#include "models/mascot_records.h"

#include <algorithm>

namespace {

struct SeasonWindow {
  MascotState state;
  const char* firstDay;
  const char* lastDay;
};

// "MM-dd", both ends included; a window that starts later than it ends runs over the new year.
constexpr SeasonWindow kSeasonWindows[] = {
    {MascotState::halloween, "10-20", "11-02"},
    {MascotState::christmas, "12-01", "12-26"},
    {MascotState::newyear, "12-27", "01-06"},
    {MascotState::fiestaspatrias, "07-01", "07-31"},
    {MascotState::valentine, "02-01", "02-16"},
};

// Tried in this order, first enabled wins. The built-in windows do not overlap, so the order
// matters once the configuration enables states outside them.
constexpr MascotState kAutoFeaturedOrder[] = {
    MascotState::christmas, MascotState::newyear, MascotState::fiestaspatrias,
    MascotState::halloween, MascotState::valentine, MascotState::birthday,
};

const SeasonWindow* windowFor(const QString& stateName) {
  for (const SeasonWindow& window : kSeasonWindows) {
    if (mascotStateName(window.state) == stateName) return &window;
  }
  return nullptr;
}

QString birthdayName() { return mascotStateName(MascotState::birthday); }

// Names in the configuration's arrays are compared lower-cased.
bool listsState(const Json& config, const char* key, const QString& stateName) {
  const Json* names = JsonValues::arrayAt(config, key);
  if (!names) return false;
  for (const Json& name : *names) {
    // Only the array's entry is lower-cased here, so callers pass stateName already lowered.
    if (JsonValues::textForm(name).toLower() == stateName) return true;
  }
  return false;
}

QString loweredText(const Json& config, std::initializer_list<const char*> keys, const QString& fallback = {}) {
  return JsonValues::text(config, keys, fallback).trimmed().toLower();
}

bool isNoFeature(const QString& name) { return name == QLatin1String("none") || name == QLatin1String("idle"); }

// A seasonal state inside its window on `today`.
bool isInSeason(const SeasonWindow& window, const QDate& today) {
  // Zero padding makes text order match calendar order: unpadded, "2-5" would sort after "12-01".
  const QString day = QStringLiteral("%1-%2").arg(today.month(), 2, 10, QLatin1Char('0')).arg(today.day(), 2, 10, QLatin1Char('0'));
  const QString first = QString::fromLatin1(window.firstDay);
  const QString last = QString::fromLatin1(window.lastDay);
  // For "12-27" to "01-06", 12-30 passes the first test and 01-03 the second, while 07-10 fails
  // both.
  if (first > last) return day >= first || day <= last;
  return day >= first && day <= last;
}

}  // namespace

bool MascotConfiguration::isStateEnabled(const Json& config, const QString& stateName, const QDate& today) {
  const QString name = stateName.trimmed().toLower();
  if (listsState(config, "force_disabled", name)) return false;
  if (listsState(config, "force_enabled", name)) return true;
  const Json* effective = JsonValues::arrayAt(config, "effective_enabled_states");
  // A non-empty list is final: a state missing from it is off, whatever enabled_map says. An empty
  // one counts as absent.
  if (effective && !effective->empty()) return listsState(config, "effective_enabled_states", name);
  if (const Json* enabledMap = JsonValues::objectAt(config, "enabled_map")) {
    auto it = enabledMap->find(name.toStdString());
    // An entry that is not a boolean turns the state off.
    if (it != enabledMap->end()) return it->is_boolean() && it->get<bool>();
  }
  // Birthday has no window, so the last line would otherwise leave it on all year.
  if (name == birthdayName()) return false;
  const SeasonWindow* window = windowFor(name);
  return !window || isInSeason(*window, today);
}

QString MascotConfiguration::effectiveFeaturedState(const Json& config, const QDate& today) {
  if (!config.is_object() || config.empty()) return {};
  const QString first = loweredText(config, {"featured_first", "featured_state", "effective_featured"});
  if (isNoFeature(first)) return {};
  const QString resolved = loweredText(config, {"effective_featured"});
  if (isNoFeature(resolved)) return {};
  const QString autoName = QStringLiteral("auto");
  if (!resolved.isEmpty() && resolved != autoName && isStateEnabled(config, resolved, today)) return resolved;
  if (!first.isEmpty() && first != autoName && isStateEnabled(config, first, today)) return first;
  // A named state that is off gives no feature; only "auto" goes on to the list. On 07-10 under
  // the built-in windows, "halloween" yields nothing and "auto" yields fiestaspatrias.
  if (first != autoName) return {};
  for (MascotState state : kAutoFeaturedOrder) {
    const QString name = mascotStateName(state);
    if (isStateEnabled(config, name, today)) return name;
  }
  return {};
}

int MascotConfiguration::featuredWeight(const Json& config) {
  // Clamped as 64-bit before narrowing, so 4294967297 gives 10 instead of wrapping to 1.
  return static_cast<int>(std::clamp<qint64>(JsonValues::integer(config, {"featured_weight"}, 4), 1, 10));
}

QString MascotConfiguration::effectivePortalBg(const Json& config, const QString& userOverride) {
  // The user's choice is returned as it stands, without the lower-casing and renaming below.
  if (!userOverride.isEmpty()) return userOverride;
  const QString value = loweredText(config, {"default_portal_bg", "portal_bg"}, QStringLiteral("auto"));
  if (value == QLatin1String("aura")) return QStringLiteral("holo_ring");
  if (value == QLatin1String("fiestas")) return QStringLiteral("festive");
  // Trimming can leave a blank value empty after the fallback was considered.
  if (value.isEmpty()) return QStringLiteral("auto");
  return value;
}
