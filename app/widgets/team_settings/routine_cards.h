#pragma once
// Automatic sends as their cards and the create sheet read them: one routine's values with their
// defaults, the texts the cards show and the draft a save sends. Pure.
#include <QList>
#include <QString>
#include <optional>

#include "core/json.h"
#include "services/assistant/ixa_agent_service.h"

namespace RoutineCards {

struct Frequency {
  QString key;
  QString label;
};
const QList<Frequency>& frequencies();
QString frequencyLabel(const QString& key);

// The overview's event_catalog when it holds entries, else the built-in one.
QList<Json> resolvedEventCatalog(const Json& overview);
// The entry of that key, else the first entry (none when the catalogue is empty).
std::optional<Json> eventEntry(const QList<Json>& catalog, const QString& key);

// The group a routine shows: the one with its id, else the first; its look's values.
struct ShownGroup {
  qint64 id = 1;
  QString name = QStringLiteral("General");
  QString persona = QStringLiteral("chief");
  QString eyeHex;
  QString expression = QStringLiteral("bean");
  double glow = 1.15;
  bool operator==(const ShownGroup&) const = default;
};
ShownGroup shownGroup(const QList<Json>& groups, qint64 groupId);

struct Card {
  qint64 id = 0;
  QString title;
  bool isEvent = false;
  QString eventKey;
  QString frequency;
  QString time;
  QString instruction;
  bool isOn = false;
  qint64 groupId = 1;
  QString humanDescription;
  ShownGroup group;

  static Card of(const Json& routine, const QList<Json>& groups);
  bool operator==(const Card&) const = default;
};

// "08:00" → "08:00 AM", "18:30" → "06:30 PM".
QString formatTime12h(const QString& time);
QString descriptionLine(const Card& card, const QList<Json>& catalog);
QString statusLine(const Card& card, const QList<Json>& catalog);
// "0 encendidos", "● 1 encendido", "● 3 encendidos".
QString onCountPill(int on);

// A card edit: the card's values with the changed ones; empty when nothing changes.
struct Change {
  std::optional<QString> eventKey{};
  std::optional<QString> frequency{};
  std::optional<qint64> groupId{};
  std::optional<QString> time{};
};
std::optional<IxaAgentService::TeamRoutineDraft> editedDraft(const Card& card, const Change& change);

// The create sheet's working values.
struct NewRoutine {
  bool isEvent = false;
  QString eventKey = QStringLiteral("cash_closed");
  QString frequency = QStringLiteral("daily");
  QString time = QStringLiteral("08:00");
  qint64 groupId = 1;
  QString title;
  QString instruction = QStringLiteral("@ixa ");

  static NewRoutine start(bool isEvent, const QList<Json>& catalog, const QList<Json>& groups);
  void switchToTime();
  void switchToEvent(const QList<Json>& catalog, const QList<Json>& groups);
  // Title, instruction and, when a group matches the event's slug, the group.
  void applyEventPreset(const QString& key, const QList<Json>& catalog, const QList<Json>& groups);
  // The draft to store switched on; none while the title or the instruction is missing.
  std::optional<IxaAgentService::TeamRoutineDraft> draft() const;
};

}  // namespace RoutineCards
