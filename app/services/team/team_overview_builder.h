#pragma once
// The pieces of the locally built team overview, as pure functions of the store's lists and the
// run's messages: group access, the active group, the visible timeline, the inspector, the
// members, the shared files and the task counts.
#include <QList>
#include <QString>
#include <optional>

#include "core/json.h"

struct UserProfile;

namespace TeamOverviewBuilder {

// What one overview is built from; `groups` are normalised in place and `activeGroupId` moves to
// the group the overview shows.
struct Input {
  const UserProfile& profile;
  Json config;
  QList<Json>& groups;
  const QList<Json>& routines;
  const QList<Json>& tasks;
  const QList<Json>& memories;
  const QList<Json>& messages;
  qint64& activeGroupId;
  std::optional<qint64> requestedGroupId;
};

// The whole overview record in its key order.
Json build(Input input);

// Gives every group an access mode ("all" or "selected"), its allowed ids above 0 and the eight
// capability flags.
void normalizeGroups(QList<Json>& groups);
// Administrators see every group; others the open ones and those that list them; never none.
QList<Json> visibleGroups(const QList<Json>& groups, bool isAdmin, qint64 userId);
// The requested group when visible, else the current one when visible, else the first.
qint64 activeGroupFor(const QList<Json>& visible, std::optional<qint64> requested, qint64 current);
// The active group's messages that were not cleared; the two seeded messages show everywhere
// until a third message exists.
QList<Json> visibleMessages(const QList<Json>& messages, qint64 activeGroupId);
// The newest visible message with a payload, or null.
Json inspector(const QList<Json>& visible);
Json teamMembers(const UserProfile& profile);
// Newest first, at most 25, one per message.
Json libraryItems(const QList<Json>& messages, const QList<Json>& groups);
// Working, needs_input, done, open and all tasks of a list (the QList or a JSON array of task objects).
template <typename Tasks>
Json tasksSummary(const Tasks& tasks);

}  // namespace TeamOverviewBuilder
