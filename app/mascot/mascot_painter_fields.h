#pragma once
// Everything one mascot frame is drawn from; the view fills it on every tick.
#include "models/mascot_records.h"

#include <QList>
#include <QString>
#include <optional>

struct MascotPainterFields {
  // Already normalised by the caller (greeting shows as speaking, and so on).
  MascotState state = MascotState::idle;
  // Animation clock, seconds.
  double time = 0;
  // Camera turn and tilt, radians.
  double yaw = 0;
  double pitch = 0.08;
  // 0 open .. 1 closed.
  double leafClosing = 0;
  bool isSpeaking = false;
  bool isListening = false;
  // Microphone level 0..1.
  double audioLevel = 0;
  QList<MascotBrandBadge> badges{};
  // Overlay form: no stage, no soft glows.
  bool compact = false;
  QString portalBg{};
  // Dark theme: the stage adds its halo behind the figure.
  bool darkMode = false;
  // Squash-and-stretch spring displacement, and seconds left of the tap shake.
  double boopDisp = 0;
  double boopTimer = 0;
  double gazeX = 0;
  double gazeY = 0;
  bool localActionPending = false;
  // ARGB; none means the default cyan.
  std::optional<quint32> eyeColor{};
  double eyeBrightness = 1.0;
  QString eyeExpression = QStringLiteral("bean");

  bool operator==(const MascotPainterFields& other) const = default;
};

inline constexpr quint32 kDefaultEyeArgb = 0xFF00E5FF;
