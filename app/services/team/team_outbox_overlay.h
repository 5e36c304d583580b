#pragma once
// What the work still waiting on this machine changes on a team overview: records made here and
// not taken by the server yet (shown with ids below 0, so no server id is mistaken for one),
// changes of server records still on their way, and the server's words on what it refused. It is
// taken from the service's state on the UI thread (it holds only what was done offline) and
// applied wherever the overview is, so a long overview is shaped off the UI thread, once.
#include <QList>
#include <memory>

#include "core/json.h"
#include "services/team/team_outbox.h"

struct TeamOutboxOverlay {
  // The company's tasks, notes and the signed-in user's messages made here and still waiting.
  QList<Json> tasks;
  QList<Json> notes;
  QList<Json> messages;
  // The company's waiting (or refused) task status changes and note deletions, in order.
  QList<TeamOutboxItem> changes;

  bool operator==(const TeamOutboxOverlay& other) const = default;

  // `overview` as the workspace shows it. `fromServer`: the overview is the server's, which knows
  // none of the records made here, so they are added (messages only to the active group's).
  Json applied(Json overview, bool fromServer) const;
  // The same for a shared server overview: that very overview when nothing in it changes.
  std::shared_ptr<const Json> applied(std::shared_ptr<const Json> overview) const;
};
