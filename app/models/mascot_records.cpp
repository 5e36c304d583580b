/*
 * Converts mascot states to and from their text names and holds the fixed table of voice profiles.
 * Both rest on position: a state's number is its index in the name table, and each named profile
 * accessor picks a fixed index of the list.
 */
#include "models/mascot_records.h"

#include <array>

namespace {

// Must follow the enum's order entry by entry; two swapped names would still compile and give
// wrong texts in both directions.
constexpr std::array<const char*, kMascotStateCount> kMascotStateNames{
    "idle",      "hiding",      "peeking",   "writing",   "scan360",     "turbo360",   "reading",
    "coding",    "sleeping",    "searching", "idea",      "charging",    "shield",     "analyzing",
    "downloading", "listening", "thinking",  "speaking",  "warning",     "success",    "soccer",
    "machupicchu", "amazonas",  "butterfly", "music",     "gardening",   "stargazing", "meditating",
    "photography", "rain",      "halloween", "christmas", "newyear",     "fiestaspatrias", "valentine",
    "birthday",  "greeting",    "celebrating", "alert",   "shock",
};
// Fails the build when states are added at the end without raising the count. It does not check
// the names: a missing one would leave a null pointer at the end of the table.
static_assert(static_cast<int>(MascotState::shock) + 1 == kMascotStateCount);

}  // namespace

QString mascotStateName(MascotState state) {
  return QString::fromLatin1(kMascotStateNames.at(static_cast<std::size_t>(state)));
}

std::optional<MascotState> mascotStateFromName(const QString& name) {
  for (std::size_t i = 0; i < kMascotStateNames.size(); ++i) {
    if (name == QLatin1String(kMascotStateNames[i])) return static_cast<MascotState>(i);
  }
  return std::nullopt;
}

bool IxaTeamIncomingAlert::isFromIxa() const { return lastSenderType.toLower() == QLatin1String("ixa"); }

// The accessors below use indexes 0 to 3, so reordering these rows changes what they return.
const QList<IxaVoiceProfile>& IxaVoiceProfile::values() {
  static const QList<IxaVoiceProfile> profiles{
      {QStringLiteral("ejecutivo"), 0.84, 0.64, 0.50, true},
      {QStringLiteral("copiloto"), 0.86, 0.66, 0.54, true},
      {QStringLiteral("openai_hd"), 0.78, 0.58, 0.48, true},
      {QStringLiteral("clara"), 1.05, 1.05, 0.50, false},
  };
  return profiles;
}

const IxaVoiceProfile& IxaVoiceProfile::ejecutivo() { return values().at(0); }
const IxaVoiceProfile& IxaVoiceProfile::copiloto() { return values().at(1); }
const IxaVoiceProfile& IxaVoiceProfile::openaiHd() { return values().at(2); }
const IxaVoiceProfile& IxaVoiceProfile::clara() { return values().at(3); }

const IxaVoiceProfile& IxaVoiceProfile::fromId(const QString& id) {
  for (const IxaVoiceProfile& profile : values()) {
    if (profile.id == id) return profile;
  }
  // An unknown or empty id ends here, so callers get a usable profile in either case.
  return ejecutivo();
}
