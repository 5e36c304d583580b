#pragma once
// The group and eye studio's fields and the rules over them: loading a group, preparing a new
// one, the values a save sends, and the studio's fixed tables. Pure.
#include <QList>
#include <QString>
#include <optional>

#include "core/json.h"
#include "services/assistant/ixa_agent_service.h"

struct StudioFields {
  qint64 groupId = 0;
  QString name;
  QString description;
  QString title;
  QString persona = QStringLiteral("chief");
  QString iconEmoji = QStringLiteral("🌿");
  QString nameStyle = QStringLiteral("neon");
  QString eyeHex = QStringLiteral("#00F2FE");
  double eyeGlow = 1.15;
  QString eyeExpression = QStringLiteral("bean");
  bool autoEnabled = false;
  QString schedule;
  QString prompt;
  bool isCompanyPrimary = false;

  bool operator==(const StudioFields&) const = default;
};

namespace StudioDesign {

inline constexpr int kStepCount = 4;

StudioFields loadGroup(const Json& group);
StudioFields newGroup(const QString& companyName, const QString& persona, const QString& eyeHex, double eyeGlow,
                      const QString& eyeExpression);
// Picking a persona sets its eye colour and expression and keeps the glow.
void choosePersona(StudioFields& fields, const QString& persona);

// "sales", "purchases", "collections" or "custom".
QString groupTypeForPersona(const QString& persona);
// The design a save sends; none while the trimmed name is empty.
std::optional<IxaAgentService::TeamGroupDesign> designToSave(const StudioFields& fields);
QString missingNameWarning();
QString savedFallbackMessage(const QString& name, const QString& companyName);

QString displayName(const StudioFields& fields, const QString& companyName);
QString displayTitle(const StudioFields& fields, const QString& companyName);
// The workspace header's assistant title while the studio is open: the title, else "IXA · " and
// the name.
QString headerAssistantTitle(const StudioFields& fields);
QString summaryLine(const StudioFields& fields, const QString& companyName);
int glowPercent(double glow);
QString expressionLabelForKey(const QString& key);

struct Choice {
  QString key;
  QString label;
  QString detail;
};
const QStringList& groupIcons();
const QList<Choice>& pillStyles();
const QList<Choice>& eyeExpressions();
// key: hex text, label: colour name.
const QList<Choice>& eyePalette();
struct GlowPreset {
  QString label;
  double value;
};
const QList<GlowPreset>& glowPresets();
bool isGlowPresetSelected(double glow, double preset);
const QStringList& scheduleSuggestions();

}  // namespace StudioDesign
