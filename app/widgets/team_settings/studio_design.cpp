/*
 * Holds the rules between a group's JSON, the studio's editable fields and the design a save
 * sends. loadGroup or newGroup fills a StudioFields, choosePersona changes its look, and
 * designToSave trims and checks it at the end. The display functions word the same fields and put
 * placeholders where the name or title is blank, without writing them back. The tables supply the
 * choices and their labels; their keys and values are what the fields store, so they have to agree
 * with the defaults used when loading and with the persona looks.
 */
#include "widgets/team_settings/studio_design.h"

#include <cmath>

#include "services/team/team_catalogues.h"
#include "widgets/team_settings/team_group_look.h"

namespace StudioDesign {
namespace {

// Shared by newGroup and by loadGroup, which uses it when the stored command is missing or empty.
const QString kDefaultPrompt = QStringLiteral("@ixa danos el resumen matutino de caja y ventas de hoy");

// Takes true or a number equal to 1, so 1.0 is on; text is off, even "1".
bool isOnFlag(const Json& group, const char* key) {
  const auto it = group.find(key);
  if (it == group.end()) return false;
  return (it->is_boolean() && it->get<bool>()) || (it->is_number() && it->get<double>() == 1.0);
}

// Any value as the text a field shows; absent or null gives nullopt.
std::optional<QString> fieldText(const Json& group, const char* key) {
  // An empty string is returned as a value, not as nullopt. A plain value_or on the result
  // therefore keeps a stored empty text, and only nonEmpty replaces it.
  const auto it = group.find(key);
  if (it == group.end() || it->is_null()) return std::nullopt;
  return JsonValues::textForm(*it);
}

// Text made only of spaces is not empty here and is kept.
QString nonEmpty(const std::optional<QString>& text, const QString& fallback) {
  return text && !text->isEmpty() ? *text : fallback;
}

}  // namespace

// Persona and name are read early because later defaults build on them: the persona gives the
// colour and expression, the name gives the title. A stored empty name, description or title stays
// empty, while an empty style, icon, schedule or prompt gets its default.
StudioFields loadGroup(const Json& group) {
  StudioFields fields;
  fields.groupId = TeamCatalogues::idOf(group, "id", 1);
  fields.persona = fieldText(group, "agent_persona").value_or(QStringLiteral("chief"));
  fields.name = fieldText(group, "name").value_or(QStringLiteral("Grupo"));
  fields.description = fieldText(group, "description").value_or(QString());
  fields.title = fieldText(group, "ixa_custom_title").value_or(QStringLiteral("IXA · ") + fields.name);
  // color_hex is consulted only when eye_color_hex is missing or null. If the chosen value is an
  // empty text the colour becomes "#00F2FE"; the persona's colour applies only when neither key
  // has a value.
  auto eyeHex = fieldText(group, "eye_color_hex");
  if (!eyeHex) eyeHex = fieldText(group, "color_hex");
  fields.eyeHex = eyeHex ? nonEmpty(eyeHex, QStringLiteral("#00F2FE")) : TeamPersonaLook::eyeHex(fields.persona);
  fields.eyeGlow = 1.15;
  const auto glow = group.find("eye_glow_intensity");
  if (glow != group.end() && !glow->is_null()) {
    fields.eyeGlow = glow->is_number() ? glow->get<double>()
                                       : JsonValues::parseDouble(JsonValues::textForm(*glow)).value_or(1.15);
  }
  // Clamping comes last so that it covers a number, a parsed text and the default alike.
  fields.eyeGlow = TeamCatalogues::clampGlow(fields.eyeGlow);
  // Trimmed and lowercased because expression keys are compared exactly: " Happy " has to become
  // "happy" to find its label. Blank text takes the persona's expression.
  const QString expression = fieldText(group, "eye_expression").value_or(QString()).trimmed().toLower();
  fields.eyeExpression = expression.isEmpty() ? TeamPersonaLook::expression(fields.persona) : expression;
  fields.nameStyle = nonEmpty(fieldText(group, "name_style"), QStringLiteral("neon"));
  fields.iconEmoji = nonEmpty(fieldText(group, "icon_emoji"), QStringLiteral("🌿"));
  fields.autoEnabled = isOnFlag(group, "auto_enabled");
  fields.schedule = nonEmpty(fieldText(group, "auto_schedule_label"), QStringLiteral("Todos los días · 8:00 AM"));
  fields.prompt = nonEmpty(fieldText(group, "auto_prompt_command"), kDefaultPrompt);
  fields.isCompanyPrimary = isOnFlag(group, "is_company_primary");
  return fields;
}

// The name is left empty, so designToSave gives nothing until one is entered. The eye values are
// taken as passed, with no clamp on the glow.
StudioFields newGroup(const QString& companyName, const QString& persona, const QString& eyeHex, double eyeGlow,
                      const QString& eyeExpression) {
  StudioFields fields;
  // Zero marks a group that has not been saved yet.
  fields.groupId = 0;
  fields.description = QStringLiteral("Grupo personalizado de ") + companyName + QStringLiteral(" con @ixa");
  fields.title = QStringLiteral("IXA · Especialista de Grupo");
  fields.persona = persona;
  fields.iconEmoji = QStringLiteral("🚀");
  fields.nameStyle = QStringLiteral("neon");
  fields.eyeHex = eyeHex;
  fields.eyeGlow = eyeGlow;
  fields.eyeExpression = eyeExpression;
  fields.autoEnabled = true;
  fields.schedule = QStringLiteral("Todos los días · 8:30 AM");
  fields.prompt = kDefaultPrompt;
  fields.isCompanyPrimary = true;
  return fields;
}

// Replaces a colour or expression picked by hand: "cashier" sets "#FBBF24" and "focused", whatever
// was there before.
void choosePersona(StudioFields& fields, const QString& persona) {
  fields.persona = persona;
  fields.eyeHex = TeamPersonaLook::eyeHex(persona);
  fields.eyeExpression = TeamPersonaLook::expression(persona);
}

// Personas without a type of their own, such as "chief" and "cashier", give "custom".
QString groupTypeForPersona(const QString& persona) {
  if (persona == QStringLiteral("billing")) return QStringLiteral("sales");
  if (persona == QStringLiteral("purchases")) return QStringLiteral("purchases");
  if (persona == QStringLiteral("collections")) return QStringLiteral("collections");
  return QStringLiteral("custom");
}

// Works on trimmed copies and leaves the fields as typed. A name made only of spaces counts as
// missing, and the caller has to handle the empty result before sending.
std::optional<IxaAgentService::TeamGroupDesign> designToSave(const StudioFields& fields) {
  const QString name = fields.name.trimmed();
  if (name.isEmpty()) return std::nullopt;
  const QString title = fields.title.trimmed();
  IxaAgentService::TeamGroupDesign design;
  design.groupId = fields.groupId;
  design.name = name;
  design.description = fields.description.trimmed();
  design.agentPersona = fields.persona;
  design.groupType = groupTypeForPersona(fields.persona);
  // The group's colour and its eye colour are both taken from the one studio field, so a save
  // keeps them equal.
  design.colorHex = fields.eyeHex;
  design.eyeColorHex = fields.eyeHex;
  design.eyeGlowIntensity = fields.eyeGlow;
  design.eyeExpression = fields.eyeExpression;
  design.nameStyle = fields.nameStyle;
  design.iconEmoji = fields.iconEmoji;
  // A blank title is filled from the trimmed name, so "Caja" is saved with "IXA · Caja".
  design.ixaCustomTitle = title.isEmpty() ? QStringLiteral("IXA · ") + name : title;
  design.autoEnabled = fields.autoEnabled;
  design.autoScheduleLabel = fields.schedule.trimmed();
  design.autoPromptCommand = fields.prompt.trimmed();
  design.isCompanyPrimary = fields.isCompanyPrimary;
  return design;
}

QString missingNameWarning() {
  return QStringLiteral("Escribe un nombre para el grupo (ej. Caja Mayorista, Despacho, Gerencia).");
}

QString savedFallbackMessage(const QString& name, const QString& companyName) {
  return QStringLiteral("Grupo \"") + name + QStringLiteral("\" guardado y aplicado al IXA de ") + companyName +
         QLatin1Char('.');
}

// The placeholder is for display only; a save still needs a real name.
QString displayName(const StudioFields& fields, const QString& companyName) {
  const QString name = fields.name.trimmed();
  return name.isEmpty() ? QStringLiteral("Nuevo Grupo de ") + companyName : name;
}

// Falls back twice: with title and name both blank it reads "IXA · Nuevo Grupo de " and the
// company.
QString displayTitle(const StudioFields& fields, const QString& companyName) {
  const QString title = fields.title.trimmed();
  return title.isEmpty() ? QStringLiteral("IXA · ") + displayName(fields, companyName) : title;
}

// Has no company placeholder, so with title and name both blank only the "IXA · " prefix remains.
QString headerAssistantTitle(const StudioFields& fields) {
  const QString title = fields.title.trimmed();
  return title.isEmpty() ? QStringLiteral("IXA · ") + fields.name.trimmed() : title;
}

// With the default eyes the line starts "Ojos: Atento Ejecutivo · Brillo 115%".
QString summaryLine(const StudioFields& fields, const QString& companyName) {
  return QStringLiteral("Ojos: ") + expressionLabelForKey(fields.eyeExpression) + QStringLiteral(" · Brillo ") +
         QString::number(glowPercent(fields.eyeGlow)) + QStringLiteral("% · ") + displayName(fields, companyName);
}

// Rounding matters: 1.15 * 100 comes out just under 115 in floating point, and a plain cast would
// show 114.
int glowPercent(double glow) { return int(std::lround(glow * 100)); }

// An unknown key reads as the first row's label, so "bean", the default expression, should stay
// first in the table.
QString expressionLabelForKey(const QString& key) {
  for (const Choice& expression : eyeExpressions()) {
    if (expression.key == key) return expression.label;
  }
  return eyeExpressions().first().label;
}

// The text is split at single spaces; a doubled or trailing space would add an empty icon to the
// list.
const QStringList& groupIcons() {
  static const QStringList icons = QString::fromUtf8("🌿 🧾 📦 💸 🔒 🚀 ⚡ 👑 🏪 📊 🤝 🎯").split(QLatin1Char(' '));
  return icons;
}

// loadGroup and newGroup name "neon" directly, so renaming that key means changing them too. The
// empty third value leaves the detail blank.
const QList<Choice>& pillStyles() {
  static const QList<Choice> styles = {
      {QStringLiteral("neon"), QStringLiteral("⚡ Neón Cian"), {}},
      {QStringLiteral("gold"), QStringLiteral("👑 Dorado Ejecutivo"), {}},
      {QStringLiteral("glass"), QStringLiteral("💎 Cristal Moderno"), {}},
      {QStringLiteral("cyber"), QStringLiteral("🚀 Cyber Pulso"), {}},
      {QStringLiteral("emerald"), QStringLiteral("🌿 Esmeralda IXA"), {}},
      {QStringLiteral("minimal"), QStringLiteral("✨ Minimal Limpio"), {}},
  };
  return styles;
}

// The keys returned by TeamPersonaLook::expression, "bean", "happy", "calm" and "focused", must
// stay in this table, or those personas would be labelled as the first row.
const QList<Choice>& eyeExpressions() {
  static const QList<Choice> expressions = {
      {QStringLiteral("bean"), QStringLiteral("Atento Ejecutivo"), QStringLiteral("Gota orgánica")},
      {QStringLiteral("calm"), QStringLiteral("Sereno Analítico"), QStringLiteral("Media luna")},
      {QStringLiteral("focused"), QStringLiteral("Guardián Firme"), QStringLiteral("Enfoque \\ /")},
      {QStringLiteral("worried"), QStringLiteral("Alerta Empático"), QStringLiteral("Aviso / \\")},
      {QStringLiteral("dizzy"), QStringLiteral("Calculando IA"), QStringLiteral("Espiral + órbita")},
      {QStringLiteral("error_x"), QStringLiteral("Bloqueo SUNAT"), QStringLiteral("Guardia X_X")},
      {QStringLiteral("happy"), QStringLiteral("Éxito Emitido"), QStringLiteral("Arcos ◠ ◠")},
      {QStringLiteral("wink"), QStringLiteral("Guiño Ejecutivo"), QStringLiteral("Cómplice 😉")},
  };
  return expressions;
}

// Includes the five persona colours, so choosing a persona lands on a colour the palette also
// offers.
const QList<Choice>& eyePalette() {
  static const QList<Choice> palette = {
      {QStringLiteral("#00F2FE"), QStringLiteral("Cian Eléctrico"), {}},
      {QStringLiteral("#A855F7"), QStringLiteral("Violeta Neón"), {}},
      {QStringLiteral("#38BDF8"), QStringLiteral("Azul Cielo"), {}},
      {QStringLiteral("#FB7185"), QStringLiteral("Rosa Coral"), {}},
      {QStringLiteral("#34D399"), QStringLiteral("Esmeralda"), {}},
      {QStringLiteral("#FBBF24"), QStringLiteral("Oro Solar"), {}},
      {QStringLiteral("#F97316"), QStringLiteral("Ámbar Fuego"), {}},
      {QStringLiteral("#22D3EE"), QStringLiteral("Turquesa Láser"), {}},
      {QStringLiteral("#818CF8"), QStringLiteral("Índigo Real"), {}},
      {QStringLiteral("#F43F5E"), QStringLiteral("Rubí Alerta"), {}},
  };
  return palette;
}

// "Normal" equals the 1.15 that loadGroup uses when no glow is stored.
const QList<GlowPreset>& glowPresets() {
  static const QList<GlowPreset> presets = {
      {QStringLiteral("🌙 Suave"), 0.7},
      {QStringLiteral("✨ Normal"), 1.15},
      {QStringLiteral("🔥 Intenso"), 1.65},
      {QStringLiteral("⚡ Ultra"), 2.0},
  };
  return presets;
}

bool isGlowPresetSelected(double glow, double preset) { return std::abs(glow - preset) < 0.08; }

// The first suggestion repeats loadGroup's default schedule text; keep the two the same so that
// the default matches a suggestion.
const QStringList& scheduleSuggestions() {
  static const QStringList suggestions = {QStringLiteral("Todos los días · 8:00 AM"), QStringLiteral("Al abrir turno de caja"),
                                          QStringLiteral("Lunes a Sábado · 6:00 PM"), QStringLiteral("Al cerrar caja")};
  return suggestions;
}

}  // namespace StudioDesign
