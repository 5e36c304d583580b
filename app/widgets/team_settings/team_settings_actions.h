#pragma once
// The team operations the settings sheets and the studio start, with their adoption of the reply.
// No widget here: the sheets call these after they closed or while they show their spinner.
#include <QCoro/QCoroTask>
#include <optional>

#include "widgets/team_settings/group_access_draft.h"
#include "widgets/team_settings/routine_cards.h"
#include "widgets/team_settings/studio_design.h"
#include "widgets/team_settings/team_settings_host.h"

namespace TeamSettingsActions {

// Clears the chat of, or deletes, exactly the group named; when the overview no longer holds it,
// nothing is sent and the user is told why. True when the operation ran.
QCoro::Task<bool> clearOrDeleteGroup(TeamSettingsHost host, qint64 groupId, bool deleting, bool includeFiles);

QCoro::Task<void> saveGroupPermissions(TeamSettingsHost host, qint64 groupId, GroupAccessDraft draft);

// The studio's save: nothing without a name (a warning instead). Gives the group id the reply
// names, so a new group becomes the group just created.
struct StudioSaveOutcome {
  bool sent = false;
  std::optional<qint64> groupId;
};
QCoro::Task<StudioSaveOutcome> saveStudioGroup(TeamSettingsHost host, StudioFields fields);

// Automatic sends: each reply's overview is adopted, else the overview is loaded again.
QCoro::Task<void> saveRoutine(TeamSettingsHost host, IxaAgentService::TeamRoutineDraft draft);
QCoro::Task<void> toggleRoutine(TeamSettingsHost host, qint64 routineId, bool isActive, bool deleting);
QCoro::Task<void> runRoutineNow(TeamSettingsHost host, RoutineCards::Card card);

}  // namespace TeamSettingsActions
