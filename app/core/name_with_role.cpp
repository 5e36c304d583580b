/*
 * Joins display text around a role that is trimmed first, so one of only blanks counts as absent;
 * the name and the extra text stay untrimmed.
 */
#include "core/name_with_role.h"

namespace NameWithRole {

QString joined(const QString& name, const QString& role) {
  const QString shownRole = role.trimmed();
  return shownRole.isEmpty() ? name : name + QStringLiteral(" (") + shownRole + QLatin1Char(')');
}

QString line(const QString& role, const QString& extra) {
  const QString shownRole = role.trimmed();
  if (shownRole.isEmpty() || extra.isEmpty()) return shownRole.isEmpty() ? extra : shownRole;
  return shownRole + QStringLiteral(" · ") + extra;
}

}  // namespace NameWithRole
