#pragma once
// The team workspace's fixed tables and the small rules over them: capabilities, role presets,
// assistant personas, business events, the default groups and automatic sends of a new company,
// and the readers every team record goes through. Pure; every call returns fresh values.
#include <QList>
#include <QString>
#include <QStringList>

#include "core/json.h"

namespace TeamCatalogues {

// The eight capability keys in catalogue order; the five after invoke_ixa depend on it.
const QStringList& capabilityKeys();
Json capabilitiesCatalog();
Json rolePresets();
Json personas();
Json eventCatalog();
// The event of that key, else the cash-closed event.
Json eventEntry(const QString& key);

// Four groups and twelve switched-off automatic sends pointed at the groups by topic word.
QList<Json> defaultGroups();
QList<Json> defaultRoutines(const QList<Json>& groups);
// The group whose slug or name contains `word`, else the first group; 1 when it has no id.
qint64 resolveGroupId(const QList<Json>& groups, const QString& word);

// "Suave", "Normal", "Intenso" or "Ultra Neón" for a glow value.
QString glowLabel(double glow);
double clampGlow(double glow);
// All eight keys; a map may switch a key off with false, 0, "0" or "false"; without invoke_ixa
// the five assistant capabilities are off too.
Json normalizeCapabilities(const Json& raw);
// Empty roles and owner, manager and administrator roles.
bool isTeamRoleAdmin(const QString& role);
// The assistant's display name for a persona key ("IXA · Director General" for unknown keys).
QString personaTitle(const QString& persona);

// A record's `id` (or any key) read as an integer, reals truncated toward zero; `fallback` when
// missing or unreadable.
qint64 idOf(const Json& record, const char* key = "id", qint64 fallback = 0);
// One more than the largest id in use (never below 1), so ids stay unique after deletions.
qint64 nextId(const QList<Json>& records);
// Index of the first record whose id equals `id`, -1 when none.
qsizetype indexOfId(const QList<Json>& records, qint64 id, const char* key = "id");
// The object elements of a JSON array, each copied; anything else gives an empty list.
QList<Json> objectsOf(const Json& array);
// Those of the array under `key` of `holder`, read in place.
QList<Json> objectsOf(const Json& holder, const char* key);
Json arrayOf(const QList<Json>& records);
// Marks a message's files as deleted and drops the payload keys that carry them; a clear also
// turns a collection draft back into a plain message.
void dropMessageFiles(Json& message, bool dropDraftCard);

// A message's sender name and role share one line of its bubble: letters past this many can never
// be shown, on any screen.
constexpr qsizetype kShownSenderLetters = 1000;
// Cuts the sender name and role of the messages a reply carries (its own list and its overview's)
// to kShownSenderLetters, so a name of megabytes is not kept, copied and compared at each refresh.
void cutSenderNames(Json& reply);

}  // namespace TeamCatalogues
