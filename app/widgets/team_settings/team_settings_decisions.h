#pragma once
// The decisions of the group settings sheets, kept apart from their widgets: which tiles a user
// is offered, which group a clear or delete acts on, and how a reply is announced.
#include <QColor>
#include <QList>
#include <QString>
#include <optional>

#include "core/json.h"
#include "widgets/team/team_notice.h"


namespace TeamSettingsDecisions {

// A reply that says ok false is a refusal: red, with its own message. Anything else is green,
// with its message or `fallback`.
TeamNotice noticeForReply(const Json& reply, const QString& fallback);
bool isRefusal(const Json& reply);

// The overview's group with exactly that id; never another group.
std::optional<Json> findGroup(const Json& overview, qint64 groupId);
// What the user is told when a clear or delete names a group the overview no longer holds.
TeamNotice missingGroupNotice(qint64 groupId);

// The group options sheet's tiles, in order.
enum class OptionsTile { OpenChat, SharedFiles, TasksAndNotes, AlertsSwitch, Permissions, Customize, ClearChat, DeleteGroup };
struct OptionsContext {
  bool isAdmin = false;
  // The group is the workspace's active group and the chat view is on screen.
  bool isActiveGroupInChat = false;
  int groupCount = 1;
  bool hasFiles = true;
  bool hasTasks = true;
};
QList<OptionsTile> optionsTiles(const OptionsContext& context);

struct ClearOrDeleteTexts {
  QString title;
  QString explanation;
  QString confirm;
  QString doneFallback;
  QColor accent;
};
ClearOrDeleteTexts clearOrDeleteTexts(const QString& groupName, bool deleting);

}  // namespace TeamSettingsDecisions
