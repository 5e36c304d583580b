/*
 * Saves, switches, deletes and runs a company's team routines, asking the server first and falling
 * back on the local store. Each method loads that store, describes the change as request fields
 * plus the effect it should have, and hands both to a shared write helper. If an answer comes back
 * it is returned as it is. Otherwise saving and switching edit the company's routine list, persist
 * it and reply with an overview built from it, while a run posts a sample notice for an event or
 * sends the routine's command as a chat message.
 */
#include "services/assistant/ixa_agent_service.h"
#include "services/session/profile_service.h"
#include "services/team/team_catalogues.h"
#include "services/team/team_local_work.h"

namespace {

using TeamCatalogues::idOf;

// Case and outer spaces are ignored, so " Event " counts as an event. Anything else, an empty
// string included, means time mode.
bool isEventMode(const QString& triggerMode) { return triggerMode.trimmed().toLower() == QStringLiteral("event"); }

// {"ok": true} followed by every key of an overview.
Json okWithOverview(const Json& overview) {
  Json result = {{"ok", true}};
  // Copied after "ok" is set, so an overview carrying its own "ok" key would replace the true.
  for (auto it = overview.begin(); it != overview.end(); ++it) result[it.key()] = it.value();
  return result;
}

}  // namespace

// An id of 0 or less creates a routine and a positive one edits it. The draft is taken by value,
// so it stays valid across the waits below.
QCoro::Task<Json> IxaAgentService::saveTeamRoutine(TeamRoutineDraft draft) {
  co_await _ensureLocalTeamStoreLoaded();
  const bool eventMode = isEventMode(draft.triggerMode);
  const QString triggerMode = eventMode ? QStringLiteral("event") : QStringLiteral("time");
  // Stays empty in time mode even if the draft carries a key. In event mode a blank key becomes
  // "cash_closed", and the same value goes to the server and to the local record.
  QString eventKey;
  if (eventMode)
    eventKey = draft.eventKey.trimmed().isEmpty() ? QStringLiteral("cash_closed") : draft.eventKey.trimmed();
  Json fields = {{"routine_id", draft.routineId}};
  // Left out of the request unless positive, whereas the local record below stores the draft's
  // group id as it stands.
  if (draft.groupId > 0) fields["group_id"] = draft.groupId;
  fields["title"] = draft.title.toStdString();
  fields["trigger_mode"] = triggerMode.toStdString();
  fields["event_key"] = eventKey.toStdString();
  fields["schedule_freq"] = draft.scheduleFreq.toStdString();
  fields["schedule_time"] = draft.scheduleTime.toStdString();
  fields["schedule_label"] = "";
  fields["prompt_command"] = draft.promptCommand.toStdString();
  fields["agent_persona"] = draft.agentPersona.toStdString();
  fields["is_active"] = draft.isActive ? 1 : 0;
  // A new routine has no id to look for yet, so its effect is described by the ids known before
  // the write together with the title and switch it should have. The list must therefore be read
  // before the request goes out.
  QList<qint64> knownRoutines;
  for (const Json& routine : _ensureCompanyLocalRoutines(_currentCompanyScopeKey())) knownRoutines.append(idOf(routine));
  const Json values = {{"title", draft.title.toStdString()}, {"is_active", draft.isActive}};
  const TeamChangeEffect saved = draft.routineId <= 0
                                     ? TeamChangeEffect::newRecord(QStringLiteral("routines"), knownRoutines, values)
                                     : TeamChangeEffect::record(QStringLiteral("routines"), draft.routineId, values);
  // A value here is the final reply, so the local list is not edited. An empty optional means the
  // change has to be made locally below.
  if (std::optional<Json> answered =
          co_await _teamChangeOrRefuseOffline({QStringLiteral("team_save_routine"), 12000, TeamSuccessRule::Either, {}}, fields,
                               TeamMirror::OverviewElseRoutines, saved)) {
    co_return *answered;
  }

  // Fetched after the wait rather than kept from before it. No wait comes between here and the
  // edit, so the reference and the positions found in the list hold until the change is done.
  QList<Json>& routines = _ensureCompanyLocalRoutines(_currentCompanyScopeKey());
  const Json entry = TeamCatalogues::eventEntry(eventKey);
  const QString badge = JsonValues::text(entry, {"badge"});
  // An event routine is labelled with its badge, or a stock phrase when the catalogue gives none.
  // A time routine joins its two fields: "daily" and "08:00" give "daily · 08:00".
  const QString label = eventMode ? (badge.isEmpty() ? QStringLiteral("Al ocurrir acción") : badge)
                                  : draft.scheduleFreq + QStringLiteral(" · ") + draft.scheduleTime;
  // Shared by creation and edit. It writes into the record in place, so the id and any key not
  // named here survive an edit.
  const auto fill = [&](Json& routine, bool isNew) {
    routine["group_id"] = draft.groupId;
    routine["title"] = draft.title.trimmed().toStdString();
    routine["trigger_mode"] = triggerMode.toStdString();
    routine["event_key"] = eventKey.toStdString();
    if (eventMode) {
      routine["event_icon"] = entry.value("icon", Json());
      routine["event_badge"] = entry.value("badge", Json());
      routine["human_description"] = entry.value("description", "");
    } else if (isNew) {
      routine["human_description"] = "IXA enviará automáticamente este reporte descargable en el grupo elegido.";
    }
    // The local record marks event routines with the frequency "event", while the request above
    // carries the draft's own frequency.
    routine["schedule_freq"] = eventMode ? std::string("event") : draft.scheduleFreq.toStdString();
    routine["schedule_time"] = draft.scheduleTime.toStdString();
    routine["schedule_label"] = label.toStdString();
    routine["prompt_command"] = draft.promptCommand.trimmed().toStdString();
    routine["agent_persona"] = draft.agentPersona.toStdString();
    routine["is_active"] = draft.isActive;
  };
  if (draft.routineId <= 0) {
    // The id is set here because the fill step does not write one. It is worked out before the
    // record joins the list.
    Json routine = {{"id", TeamCatalogues::nextId(routines)}};
    fill(routine, true);
    routines.prepend(routine);
  } else if (const qsizetype at = TeamCatalogues::indexOfId(routines, draft.routineId); at >= 0) {
    fill(routines[at], false);
  }
  co_await _persistLocalTeamStore();
  co_return Json{
      {"ok", true},
      {"message", (QStringLiteral("Automatización \"") + draft.title + QStringLiteral("\" guardada para tu empresa."))
                      .toStdString()},
      {"overview", _buildLocalTeamOverview(draft.groupId)}};
}

// Deletion takes precedence over the switch: with deleteRoutine set, isActive is still sent but
// the expected effect is that the record is gone, and the local branch ignores the switch.
QCoro::Task<Json> IxaAgentService::toggleTeamRoutine(qint64 routineId, bool deleteRoutine, bool isActive) {
  co_await _ensureLocalTeamStoreLoaded();
  Json fields = {{"routine_id", routineId}, {"is_active", isActive ? 1 : 0}};
  if (deleteRoutine) fields["delete"] = 1;
  const TeamChangeEffect switched =
      deleteRoutine ? TeamChangeEffect::recordGone(QStringLiteral("routines"), routineId)
                    : TeamChangeEffect::record(QStringLiteral("routines"), routineId, {{"is_active", isActive}});
  if (std::optional<Json> answered =
          co_await _teamChangeOrRefuseOffline({QStringLiteral("team_toggle_routine"), 12000, TeamSuccessRule::Either, {}}, fields,
                               TeamMirror::OverviewElseRoutines, switched)) {
    co_return *answered;
  }

  QList<Json>& routines = _ensureCompanyLocalRoutines(_currentCompanyScopeKey());
  if (deleteRoutine) {
    // Removes by id and leaves the list as it was when no routine has it, so repeating a local
    // deletion does no harm.
    routines.removeIf([&](const Json& routine) { return idOf(routine) == routineId; });
  } else if (const qsizetype at = TeamCatalogues::indexOfId(routines, routineId); at >= 0) {
    routines[at]["is_active"] = isActive;
  }
  co_await _persistLocalTeamStore();
  co_return Json{{"ok", true}, {"overview", _buildLocalTeamOverview()}};
}

// Unlike saving and switching, a run looks at the outcome of the write itself. Only a write that
// is still waiting goes on to the local part; the other outcomes end with the reply they came
// with.
QCoro::Task<Json> IxaAgentService::runTeamRoutineNow(QString eventKey, qint64 groupId, QString promptCommand,
                                                     qint64 routineId, QString triggerMode) {
  co_await _ensureLocalTeamStoreLoaded();
  const bool eventMode = isEventMode(triggerMode);
  const Json fields = {{"routine_id", routineId},
                       {"group_id", groupId},
                       {"trigger_mode", eventMode ? "event" : "time"},
                       {"event_key", eventKey.toStdString()},
                       {"prompt_command", promptCommand.toStdString()}};
  // A run writes its command in the group while it is out.
  QString command = promptCommand.trimmed();
  // The default command serves the expected effect and the local send. The request fields keep the
  // prompt as it was given, even if blank.
  if (command.isEmpty()) command = QStringLiteral("@ixa danos el resumen matutino de caja y ventas de hoy");
  // The newest message before it, so an earlier run of the same command does not pass for it.
  const std::optional<qint64> seenUpTo =
      _teamSessionMayReachServer() ? co_await _teamMessageBaseline(groupId) : std::nullopt;
  // Needs the baseline read before the write. Taken afterwards, it could already include the
  // message of this very run, which would then look old.
  const TeamChangeEffect ran = TeamChangeEffect::routineRun(groupId, routineId, command, seenUpTo);
  const TeamWriteResult written = co_await _teamWriteWhenReachable(TeamOutboxItem::change(
      {QStringLiteral("team_run_routine_now"), 15000, TeamSuccessRule::Either, {}}, fields, TeamMirror::Nothing, ran));
  // Only an accepted reply is merged into the local data. A refused or uncertain one is returned
  // without touching it.
  if (written.outcome == TeamWriteResult::Outcome::Accepted) _syncLocalFromOverviewPayload(written.reply);
  if (written.outcome != TeamWriteResult::Outcome::Waiting) co_return written.reply;

  // An event routine has no command to send at this point, so a sample of its notice is added to
  // the group. The action type is built from the key: "cash_closed" gives "event_cash_closed".
  if (eventMode) {
    const Json entry = TeamCatalogues::eventEntry(eventKey);
    const QString text = JsonValues::text(entry, {"icon"}) + QStringLiteral(" **Muestra de Aviso Automático · ") +
                         JsonValues::text(entry, {"badge"}) + QStringLiteral("**\n• **Sede:** ") +
                         ProfileService::instance().profile().currentEstablishment +
                         QStringLiteral(
                             "\n• **Estado:** Listo para avisar al equipo apenas ocurra esta acción "
                             "mientras el interruptor esté encendido.");
    // Numbered like every local message: after the largest id in use.
    _appendLocalTeamMessage({{"group_id", groupId},
                             {"sender_type", "ixa"},
                             {"sender_name", "IXA · Aviso en Vivo"},
                             {"sender_role", "Guardián Automático"},
                             {"agent_persona", "chief"},
                             {"message_text", text.toStdString()},
                             {"mentions_ixa", true},
                             {"action_type", ("event_" + eventKey).toStdString()},
                             {"credits_used", 1},
                             {"time", "Ahora"}});
    co_return okWithOverview(_buildLocalTeamOverview(groupId));
  }
  const Json sent = co_await sendTeamMessage(groupId, true, command);
  // A send the server refused is this run's answer: nothing was sent.
  if (sent.is_object() && sent.contains("ok") && sent["ok"] == false) co_return sent;
  // Built after the send, so the overview reflects what the send left in the local store.
  Json result = okWithOverview(_buildLocalTeamOverview(groupId));
  // The key is copied only when there is a real reply, so callers find it absent rather than null.
  if (sent.is_object() && sent.contains("ixa_reply") && !sent["ixa_reply"].is_null())
    result["ixa_reply"] = sent["ixa_reply"];
  TeamLocalWork::carry(sent, result);
  co_return result;
}
