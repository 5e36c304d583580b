/*
 * Derives a group's display values from its JSON, with the persona's colour and expression as
 * fallbacks. TeamGroupLook::of reads the persona, then the eyes, access and capabilities, and
 * teamAccessChipText words the access part of the result. The persona functions also serve the
 * studio and the routine cards, so a change to them reaches those defaults too.
 */
#include "widgets/team_settings/team_group_look.h"

#include "services/assistant/ixa_agent_service.h"
#include "services/team/team_catalogues.h"

namespace TeamPersonaLook {

// "chief" and any unknown or empty persona share the last colour, so the result is never empty.
QString eyeHex(const QString& persona) {
  if (persona == QStringLiteral("billing")) return QStringLiteral("#A855F7");
  if (persona == QStringLiteral("purchases")) return QStringLiteral("#FB7185");
  if (persona == QStringLiteral("collections")) return QStringLiteral("#34D399");
  if (persona == QStringLiteral("cashier")) return QStringLiteral("#FBBF24");
  return QStringLiteral("#00F2FE");
}

// Unknown personas get "bean", as "chief" does.
QString expression(const QString& persona) {
  if (persona == QStringLiteral("billing")) return QStringLiteral("happy");
  if (persona == QStringLiteral("purchases")) return QStringLiteral("calm");
  if (persona == QStringLiteral("collections") || persona == QStringLiteral("cashier")) return QStringLiteral("focused");
  return QStringLiteral("bean");
}

}  // namespace TeamPersonaLook

// Only an explicit false counts as off; a missing key or a value that isn't boolean counts as on.
// Keys outside the catalogue are ignored.
int activeCapabilityCount(const Json& normalizedCapabilities) {
  int on = 0;
  for (const QString& key : TeamCatalogues::capabilityKeys()) {
    const auto it = normalizedCapabilities.find(key.toStdString());
    if (it == normalizedCapabilities.end() || !(it->is_boolean() && !it->get<bool>())) ++on;
  }
  return on;
}

TeamGroupLook TeamGroupLook::of(const Json& group) {
  TeamGroupLook look;
  look.id = TeamCatalogues::idOf(group, "id", 1);
  look.name = JsonValues::text(group, {"name"}, QStringLiteral("Grupo"));
  look.iconEmoji = JsonValues::text(group, {"icon_emoji"}, QStringLiteral("🌿"));
  look.persona = JsonValues::text(group, {"agent_persona"}, QStringLiteral("chief"));
  look.eyeHex = JsonValues::text(group, {"eye_color_hex", "color_hex"}, TeamPersonaLook::eyeHex(look.persona));
  // If the stored text is no valid colour, the persona's is the fallback, while eyeHex keeps the
  // stored text.
  look.eyeColor = IxaAgentService::parseHexColor(look.eyeHex, IxaAgentService::parseHexColor(TeamPersonaLook::eyeHex(look.persona)));
  const auto glow = group.find("eye_glow_intensity");
  // Only a number is taken; glow stored as text leaves the field's default.
  if (glow != group.end() && glow->is_number()) look.eyeGlow = TeamCatalogues::clampGlow(glow->get<double>());
  look.eyeExpression = JsonValues::text(group, {"eye_expression"}, TeamPersonaLook::expression(look.persona));
  look.restricted = JsonValues::text(group, {"access_mode"}) == QStringLiteral("selected");
  if (const Json* allowed = JsonValues::arrayAt(group, "allowed_user_ids")) look.allowedCount = int(allowed->size());
  // Normalized before the count, since activeCapabilityCount expects that form.
  look.capabilities = IxaAgentService::normalizeGroupCapabilities(group.value("capabilities", Json()));
  look.activeCapabilities = activeCapabilityCount(look.capabilities);
  return look;
}

QString teamAccessChipText(const TeamGroupLook& look) {
  if (!look.restricted) return QStringLiteral("🌐 Todo el equipo");
  QString text = QStringLiteral("🔒 Solo autorizados");
  // A count of zero is left out; three gives "🔒 Solo autorizados (3)".
  if (look.allowedCount >= 1) text += QStringLiteral(" (") + QString::number(look.allowedCount) + QLatin1Char(')');
  return text;
}
