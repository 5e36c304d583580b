/*
 * Builds the record for a state: idle has fixed texts, other states use their name with a capital
 * first letter.
 */
#include "widgets/mascot/ixa_action_meta.h"

IxaActionMeta getIxaActionMeta(MascotState state) {
  if (state == MascotState::idle)
    return {MascotState::idle, QStringLiteral("🌿"), QStringLiteral("En Reposo"),
            QStringLiteral("🌿 Ixa en reposo, atento a tu negocio.")};
  QString label = mascotStateName(state);
  if (!label.isEmpty()) label[0] = label[0].toUpper();
  return {state, QStringLiteral("✨"), label, QStringLiteral("✨ ") + label};
}
