#pragma once
// The small rules every view of the team workspace reads a TeamOverview by: persona looks, a
// group's eye theme, the active group, capabilities, reactions and the texts built from messages.
// Pure; every call returns fresh values.
#include <QColor>
#include <QList>
#include <QString>
#include <optional>

#include "core/json.h"

namespace TeamWorkspaceRules {

// The persona's eye colour and resting expression; unknown personas look like "chief".
QColor eyeColorForPersona(const QString& persona);
QString defaultExpressionForPersona(const QString& persona);

struct GroupEyeTheme {
  QString persona;
  QString colorHex;
  double glow = 1.15;
  QString expression;  // empty when the group names none
};
GroupEyeTheme groupEyeTheme(const Json& group);
// The theme's colour text parsed, the persona's colour when it does not parse.
QColor groupColor(const GroupEyeTheme& theme);

// The overview shown while none was adopted: four groups, five personas, nothing else.
Json defaultOverview();

// The `name` of the overview's persona with that key, else of its first persona; "IXA · Director
// General" without personas or name.
QString personaName(const Json& overview, const QString& persona);

qint64 activeGroupId(const Json& overview);
// The object entries of `groups`, in the overview, which must outlive the list.
QList<const Json*> groupsOf(const Json& overview);
// The object entries of `messages` where they are in the overview, which must outlive the list.
QList<const Json*> messagesOf(const Json& overview);
// The group of that id, else the first group, else none.
std::optional<Json> findGroup(const Json& overview, qint64 groupId);
std::optional<Json> activeGroup(const Json& overview);
// True without a group; otherwise false only when the normalised capabilities switch the key off.
bool groupHasCap(const std::optional<Json>& group, const QString& key);
// `open_total`, else `open`, of `tasks_summary`; 0 without either.
qint64 openTaskCount(const Json& overview);
qint64 lastMessageId(const Json& overview);
// Routines switched on (true, 1 or "1"), all groups together.
int activeRoutineCount(const Json& overview);
bool isFlagOn(const Json& record, const char* key);
bool isLocked(const Json& group);

// Every "**" and backtick removed.
QString withoutMarks(QString text);
// The first line of the message without marks, cut to 95 UTF-16 units; empty when there is none.
QString taskTitleFromMessage(const Json& message);

// "u" and the overview's user id (1 when missing or below 1).
QString myReactionKey(const Json& overview);
// The first emoji (in order) whose people include `key`.
std::optional<QString> reactionOf(const Json& reactions, const QString& key);
// My reaction moved to `emoji`, or removed when it already was `emoji`; emojis left empty go.
Json toggledReactions(const Json& reactions, const QString& key, const QString& name, const QString& emoji);

// A message's text as its bubble shows it: an assistant's reply as its mark-up reads without the
// bold the chat does not draw, a person's without its "**" marks; cut at `limit` UTF-16 units (one
// fewer where the cut would split a surrogate pair), and how many units the cut leaves out. A text
// of megabytes is decoded a piece at a time, never held whole (a reply's line is).
struct ShownText {
  QString shown;
  qsizetype rest = 0;
};
ShownText shownMessageText(const Json& message, qsizetype limit);

// "0:07", "1:02".
QString elapsedLabel(int seconds);

// The purchase form's entries checked; either the problem to show or the message and its data.
struct PurchaseRequest {
  QString error;
  QString text;
  Json purchaseData;
};
PurchaseRequest purchaseRequest(const QString& supplier, const QString& number, const QString& totalText,
                                const QString& description);

}  // namespace TeamWorkspaceRules
