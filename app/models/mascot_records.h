#pragma once
// Small shared records around the mascot, the question catalogue, team alerts and speech output.
#include <QList>
#include <QString>
#include <optional>

// The order is part of the type: tables elsewhere are kept in it and compare by index.
enum class MascotState {
  idle, hiding, peeking, writing, scan360, turbo360, reading, coding, sleeping, searching,
  idea, charging, shield, analyzing, downloading, listening, thinking, speaking, warning, success,
  soccer, machupicchu, amazonas, butterfly, music, gardening, stargazing, meditating, photography, rain,
  halloween, christmas, newyear, fiestaspatrias, valentine, birthday, greeting, celebrating, alert, shock,
};

inline constexpr int kMascotStateCount = 40;

// The value's name as written in code ("scan360"), which is also its text form.
QString mascotStateName(MascotState state);
// The value whose name equals `name` exactly, or nullopt.
std::optional<MascotState> mascotStateFromName(const QString& name);

struct MascotBrandBadge {
  QString id{};
  QString label{};
  QString shortText{};
  quint32 primaryArgb = 0;
  quint32 secondaryArgb = 0;

  bool operator==(const MascotBrandBadge& other) const = default;
};

struct PredefinedQuestionItem {
  QString id{};
  QString category{};
  QString question{};
  QString badge{};
};

struct IxaTeamIncomingAlert {
  qint64 groupId = 0;
  QString groupName{};
  QString iconEmoji{};
  QString lastSender{};
  // "user" for a person, "ixa" for the assistant.
  QString lastSenderType{};
  QString body{};

  bool isFromIxa() const;
};

// A closed set of four constants.
struct IxaVoiceProfile {
  QString id{};
  double pitch = 0;
  // Pitch for a male profile when no male voice is found.
  double fallbackPitch = 0;
  double speechRate = 0;
  bool isMale = false;

  static const IxaVoiceProfile& ejecutivo();
  static const IxaVoiceProfile& copiloto();
  static const IxaVoiceProfile& openaiHd();
  static const IxaVoiceProfile& clara();
  // The four profiles in their fixed order.
  static const QList<IxaVoiceProfile>& values();
  // The first profile whose id equals `id` exactly, else ejecutivo.
  static const IxaVoiceProfile& fromId(const QString& id);

  bool operator==(const IxaVoiceProfile&) const = default;
};
