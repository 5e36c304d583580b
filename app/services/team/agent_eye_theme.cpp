/*
 * Stores the shared eye look in static members and counts each set() call, even one that repeats
 * the same values.
 */
#include "services/team/agent_eye_theme.h"

#include <algorithm>

void AgentEyeTheme::set(std::optional<QColor> color, double brightness, const QString& eyeExpression) {
  _color = color;
  _brightness = std::clamp(brightness, 0.5, 2.0);
  // Trimmed and lower-cased, so " Bean " is stored as "bean".
  const QString expression = eyeExpression.trimmed().toLower();
  if (!expression.isEmpty()) _expression = expression;
  ++_revision;
}

void AgentEyeTheme::resetForTests() {
  _color.reset();
  _brightness = 1.0;
  _expression = QStringLiteral("bean");
  _revision = 0;
}
