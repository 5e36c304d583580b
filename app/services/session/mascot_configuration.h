#pragma once
// Answers from the server's mascot configuration (a JSON object, empty when none was received):
// which states are allowed on a given day, which one is featured and how often, which stage.
// Without a configuration the built-in rule holds: seasonal states only inside their windows,
// the birthday state off, every other state on.
#include "core/json.h"

#include <QDate>
#include <QString>

class MascotConfiguration {
 public:
  static bool isStateEnabled(const Json& config, const QString& stateName, const QDate& today);
  // A lower-case state name, or "" for none.
  static QString effectiveFeaturedState(const Json& config, const QDate& today);
  // 1 to 10; 4 when the configuration gives none.
  static int featuredWeight(const Json& config);
  static QString effectivePortalBg(const Json& config, const QString& userOverride);
};
