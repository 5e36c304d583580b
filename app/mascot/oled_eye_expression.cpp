/*
 * Picks the expression name for a frame by priority: an active boop first, then the eye setting,
 * then a name chosen from the mascot's state.
 */
#include "mascot/oled_eye_expression.h"

QString resolvedOledExpression(const MascotPainterFields& f) {
  using S = MascotState;
  // A boop outranks even an explicit setting, except while sleeping or hiding.
  if (f.boopTimer > 0.05 && f.state != S::sleeping && f.state != S::hiding) return QStringLiteral("happy");
  const QString setting = f.eyeExpression.trimmed().toLower();
  // The name is returned without a check against known ones: " Calm " gives "calm", while blank or
  // "Auto" falls through to the state.
  if (!setting.isEmpty() && setting != QLatin1String("auto")) return setting;
  switch (f.state) {
    case S::writing:
    case S::coding:
    case S::searching:
    case S::shield:
    case S::analyzing:
    case S::halloween:
      return QStringLiteral("focused");
    case S::turbo360:
    case S::thinking:
    case S::stargazing:
      return QStringLiteral("dizzy");
    case S::reading:
    case S::sleeping:
    case S::meditating:
      return QStringLiteral("calm");
    case S::idea:
    case S::photography:
      return QStringLiteral("wink");
    case S::success:
    case S::christmas:
    case S::newyear:
    case S::fiestaspatrias:
    case S::valentine:
    case S::birthday:
      return QStringLiteral("happy");
    case S::warning:
      return QStringLiteral("worried");
    default:
      return QStringLiteral("bean");
  }
}
