#pragma once
// What the team workspace lends the group settings sheets, the studio and the automatic sends:
// its overview, the adoption of a reply's overview, its notice bar and its navigation. The
// workspace fills what it has; an empty hook is skipped.
#include <QString>
#include <functional>
#include <memory>

#include "core/json.h"
#include "widgets/team_settings/team_settings_decisions.h"

struct TeamSettingsHost {
  // The overview on screen, shared: it may hold tens of thousands of messages, so a reader takes
  // no copy of it.
  std::function<std::shared_ptr<const Json>()> overview;
  // Makes a reply's overview the workspace's own (its caller's onOverviewUpdated included).
  std::function<void(const Json& overview)> adoptOverview;
  // Loads the overview again, for replies that carry none; with a group id for that group.
  std::function<void(qint64 groupId)> refetchOverview;
  std::function<void(const TeamNotice& notice)> showNotice;
  // False once the workspace is closed: late replies are then left alone.
  std::function<bool()> isShown;
  bool isTeamAdmin = false;

  // Navigation of the group options sheet.
  std::function<void(const Json& group)> openChat;
  // tab: "library" or "tasks".
  std::function<void(const Json& group, const QString& tab)> openBoard;
  std::function<void(const Json& group)> openStudio;
  // A group was deleted: a workspace showing the studio returns to the chat.
  std::function<void()> groupDeleted;
  // After a clear or delete: the header takes the active group's persona and eyes from the overview
  // on screen, and the notification service learns which channel is open.
  std::function<void()> syncWithOverview;
  // The chat view shows after a test send of an automatic send.
  std::function<void()> showChat;

  bool shown() const { return !isShown || isShown(); }
  std::shared_ptr<const Json> currentOverview() const {
    std::shared_ptr<const Json> shown = overview ? overview() : nullptr;
    return shown ? shown : std::make_shared<const Json>(Json::object());
  }
  void notify(const TeamNotice& notice) const {
    if (showNotice) showNotice(notice);
  }
  // Adopts the reply's overview when it carries one; true when it did.
  bool adoptFrom(const Json& reply) const {
    const auto it = reply.find("overview");
    if (it == reply.end() || !it->is_object()) return false;
    if (adoptOverview) adoptOverview(*it);
    return true;
  }
};
