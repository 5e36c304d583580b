#pragma once
// What the settings sheets read of one team group, with the defaults every sheet shares.
#include <QColor>
#include <QString>

#include "core/json.h"

struct TeamGroupLook {
  qint64 id = 1;
  QString name;
  QString iconEmoji;
  QString persona;
  QString eyeHex;
  QColor eyeColor;
  double eyeGlow = 1.15;
  QString eyeExpression;
  // access_mode exactly "selected"; any other value lets the whole team in.
  bool restricted = false;
  int allowedCount = 0;
  Json capabilities;
  int activeCapabilities = 8;

  static TeamGroupLook of(const Json& group);
};

namespace TeamPersonaLook {
// The eye colour text and the expression a persona starts with.
QString eyeHex(const QString& persona);
QString expression(const QString& persona);
}  // namespace TeamPersonaLook

// "🔒 Solo autorizados (3)" or "🌐 Todo el equipo".
QString teamAccessChipText(const TeamGroupLook& look);
// Capabilities on after normalisation.
int activeCapabilityCount(const Json& normalizedCapabilities);
