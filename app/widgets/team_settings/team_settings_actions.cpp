#include "widgets/team_settings/team_settings_actions.h"

#include "services/session/profile_service.h"
#include "services/team/team_local_work.h"
#include "widgets/mascot/ixa_mascot_widget.h"

namespace TeamSettingsActions {
namespace {

// A refusal changed nothing: it is told, and the caller leaves the view as it is.
bool toldRefusal(const TeamSettingsHost& host, const Json& reply) {
  if (!TeamSettingsDecisions::isRefusal(reply)) return false;
  host.notify(TeamSettingsDecisions::noticeForReply(reply, {}));
  return true;
}

void adoptOrRefetch(const TeamSettingsHost& host, const Json& reply) {
  if (!host.shown() || toldRefusal(host, reply)) return;
  if (!host.adoptFrom(reply) && host.refetchOverview) host.refetchOverview(0);
}

}  // namespace

QCoro::Task<bool> clearOrDeleteGroup(TeamSettingsHost host, qint64 groupId, bool deleting, bool includeFiles) {
  const std::optional<Json> group = TeamSettingsDecisions::findGroup(*host.currentOverview(), groupId);
  if (!group) {
    host.notify(TeamSettingsDecisions::missingGroupNotice(groupId));
    co_return false;
  }
  auto& agent = IxaAgentService::instance();
  // Two statements: g++ 12 miscompiles co_await inside a conditional expression.
  Json reply;
  if (deleting) {
    reply = co_await agent.deleteTeamGroup(includeFiles, groupId);
  } else {
    reply = co_await agent.clearTeamGroupChat(includeFiles, groupId);
  }
  if (!host.shown()) co_return true;
  host.adoptFrom(reply);
  if (deleting && !TeamSettingsDecisions::isRefusal(reply) && host.groupDeleted) host.groupDeleted();
  if (host.syncWithOverview) host.syncWithOverview();
  const auto texts = TeamSettingsDecisions::clearOrDeleteTexts(QString(), deleting);
  host.notify(TeamSettingsDecisions::noticeForReply(reply, texts.doneFallback));
  co_return true;
}

QCoro::Task<void> saveGroupPermissions(TeamSettingsHost host, qint64 groupId, GroupAccessDraft draft) {
  const Json reply = co_await IxaAgentService::instance().saveTeamGroupPermissions(
      draft.accessMode(), draft.selectedIds(), draft.capabilities(), groupId);
  if (!host.shown()) co_return;
  host.adoptFrom(reply);
  host.notify(TeamSettingsDecisions::noticeForReply(reply, QStringLiteral("Accesos y funciones actualizados.")));
}

QCoro::Task<StudioSaveOutcome> saveStudioGroup(TeamSettingsHost host, StudioFields fields) {
  const auto design = StudioDesign::designToSave(fields);
  if (!design) {
    host.notify({StudioDesign::missingNameWarning(), TeamNotice::warning()});
    co_return StudioSaveOutcome{};
  }
  const Json reply = co_await IxaAgentService::instance().saveTeamGroup(*design);
  StudioSaveOutcome outcome;
  outcome.sent = true;
  // Nothing was saved: the studio's look is not put on the mascot or the header.
  if (!host.shown() || toldRefusal(host, reply)) co_return StudioSaveOutcome{};
  host.adoptFrom(reply);
  if (const auto id = reply.find("group_id"); id != reply.end() && id->is_number()) {
    outcome.groupId = JsonValues::truncatedInteger(*id);
  }
  IxaMascotWidget::setAgentEyeTheme(IxaAgentService::parseHexColor(fields.eyeHex).rgba(), fields.eyeGlow, fields.eyeExpression);
  const QString company = ProfileService::instance().profile().company.name;
  host.notify(TeamSettingsDecisions::noticeForReply(reply, StudioDesign::savedFallbackMessage(design->name, company)));
  co_return outcome;
}

QCoro::Task<void> saveRoutine(TeamSettingsHost host, IxaAgentService::TeamRoutineDraft draft) {
  const Json reply = co_await IxaAgentService::instance().saveTeamRoutine(std::move(draft));
  adoptOrRefetch(host, reply);
}

QCoro::Task<void> toggleRoutine(TeamSettingsHost host, qint64 routineId, bool isActive, bool deleting) {
  const Json reply = co_await IxaAgentService::instance().toggleTeamRoutine(routineId, deleting, isActive);
  adoptOrRefetch(host, reply);
}

QCoro::Task<void> runRoutineNow(TeamSettingsHost host, RoutineCards::Card card) {
  const Json reply = co_await IxaAgentService::instance().runTeamRoutineNow(
      card.eventKey, card.group.id, card.instruction, card.id, card.isEvent ? QStringLiteral("event") : QStringLiteral("time"));
  if (!host.shown()) co_return;
  // A run that may have run waits in its group's chat until the server shows it or the user lets it
  // go: shown there, and told until dismissed.
  if (JsonValues::isTrue(reply, "uncertain")) {
    if (host.showChat) host.showChat();
    if (host.refetchOverview) host.refetchOverview(card.group.id);
    host.notify({JsonValues::text(reply, {"message"}), TeamNotice::warning(), 0});
    co_return;
  }
  if (toldRefusal(host, reply)) co_return;
  if (JsonValues::arrayAt(reply, "groups") || JsonValues::arrayAt(reply, "messages")) {
    if (host.adoptOverview) host.adoptOverview(reply);
  }
  if (host.showChat) host.showChat();
  if (host.refetchOverview) host.refetchOverview(card.group.id);
  // The server refused the run and it was answered here: what that answer did, so a second press
  // is a choice.
  if (std::optional<TeamLocalWork::Told> told = TeamLocalWork::toldOf(reply))
    host.notify({told->notice, TeamNotice::warning(), 0});
}

}  // namespace TeamSettingsActions
