#include "core/clock.h"
#include "core/ecma_pattern.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/context/business_context_service.h"
#include "services/session/acting_order_gate.h"
#include "services/session/profile_service.h"
#include "services/team/team_catalogues.h"
#include "services/team/team_local_assistant.h"
#include "services/team/team_local_work.h"

bool IxaAgentService::_callsTeamAssistant(bool invokeIxa, const QString& text, const std::optional<Json>& purchaseData) {
  // Wider than a mention proper ("@ixa_caja", "@ IXA", a full-width at sign): whatever the server
  // may take for a call to its assistant goes live or not at all, never queued to run later.
  static const QRegularExpression mention =
      EcmaPattern::compile(QStringLiteral("[@\uFF20]\\s*ixa"), EcmaPattern::Flag::IgnoreCase);
  return invokeIxa || purchaseData.has_value() || mention.match(text).hasMatch();
}

Json IxaAgentService::_teamMessageBubble(qint64 groupId, const QString& text, bool mentionsIxa) const {
  const UserProfile& profile = ProfileService::instance().profile();
  return {{"group_id", groupId},
          {"sender_type", "user"},
          {"sender_name", profile.friendlyUserName().toStdString()},
          {"sender_role", profile.role.toStdString()},
          {"agent_persona", "chief"},
          {"message_text", text.toStdString()},
          {"mentions_ixa", mentionsIxa},
          {"action_type", "team_chat"},
          {"credits_used", 0},
          {"time", Clock::instance().nowLocal().toString(QStringLiteral("HH:mm")).toStdString()}};
}

QCoro::Task<Json> IxaAgentService::_processLocalTeamMessage(qint64 groupId, bool invokeIxa, QString text,
                                                            std::optional<Json> purchaseData,
                                                            std::optional<qint64> waitingSerial, bool serverAnswered) {
  if (groupId >= 1) _localActiveGroupId = groupId;
  const UserProfile profile = ProfileService::instance().profile();
  const QString time = Clock::instance().nowLocal().toString(QStringLiteral("HH:mm"));
  const bool mentionsIxa = _callsTeamAssistant(invokeIxa, text, purchaseData);
  Json written = _teamMessageBubble(_localActiveGroupId, text, mentionsIxa);
  // The server could not take it. A plain message goes out when the server answers again; a
  // command was answered here, and what that answer did not do must never happen later by itself.
  // Reachable, the server did not take the command: it and its answer here stay in the server's
  // chat as shown, set aside, until the user lets them go.
  const bool notTaken = _teamSessionMayReachServer() && mentionsIxa;
  if (notTaken) {
    written[TeamOutbox::kNotSent] = serverAnswered ? "El servidor no la tomó" : "Sin conexión";
    written[TeamOutbox::kAnsweredHere] = true;
    _markPendingTeamRecord(written);
  }
  if (waitingSerial) {
    _markPendingTeamRecord(written);
    // Its send failed after it may have left: never shown as merely waiting.
    if (const TeamOutboxItem* item = teamOutbox.bySerial(*waitingSerial); item && item->state == TeamOutboxItem::State::Unsure)
      written[TeamOutbox::kMayHaveArrived] = true;
  }
  const Json userMessage = _appendLocalTeamMessage(std::move(written));
  if (notTaken) {
    TeamOutboxItem aside;
    aside.kind = TeamOutboxItem::Kind::Message;
    aside.liveOnly = true;
    aside.scope = _currentCompanyScopeKey();
    aside.establishmentId = profile.currentEstablishmentId();
    aside.author = _pendingTeamWorkAuthor();
    aside.record = userMessage;
    aside.id = TeamCatalogues::idOf(userMessage);
    aside.seenUpTo = _newestTeamMessageId(_localActiveGroupId);
    const QString why = JsonValues::text(userMessage, {TeamOutbox::kNotSent});
    teamOutbox.setState(teamOutbox.add(std::move(aside)), TeamOutboxItem::State::Refused, why);
  }
  if (!mentionsIxa) {
    if (waitingSerial) {
      if (TeamOutboxItem* item = teamOutbox.bySerial(*waitingSerial)) item->id = TeamCatalogues::idOf(userMessage);
      _writeLocalTeamStore();
    }
    co_return Json{{"ok", true},
                   {"mentions_ixa", false},
                   {"ixa_reply", nullptr},
                   {"overview", _teamChatAfterWaitingWrite(_localActiveGroupId)}};
  }

  const qint64 scope = _currentCompanyScopeKey();
  const QList<Json>& groups = _ensureCompanyLocalGroups(scope);
  const qsizetype groupAt = TeamCatalogues::indexOfId(groups, _localActiveGroupId);
  const Json group = groups.at(groupAt >= 0 ? groupAt : 0);

  const BusinessContextService& context = BusinessContextService::instance();
  TeamLocalAssistant::Request request;
  request.text = text;
  request.purchaseData = purchaseData;
  request.group = group;
  request.notes = _ensureCompanyLocalMemories(scope);
  request.messages = localTeamMessages;
  request.business = {profile.currentEstablishment,      profile.company.name,
                      profile.friendlyUserName(),        context.isCashOpen(),
                      context.expectedCashNetInDrawer(), context.initialCashFund(),
                      context.totalExpensesToday(),      context.todayTotalSales(),
                      context.todayTicketsCount(),       context.activeCashSessionId(),
                      context.debtorCustomers(),         context.yapePayments()};
  request.business.serverDidNotTake = notTaken && serverAnswered;
  TeamLocalAssistant::Outcome outcome = TeamLocalAssistant::answer(request);
  // What this answer wrote or queued, and what it names.
  TeamLocalWork::Effect work = TeamLocalWork::Effect::None;
  QString workDone;
  switch (outcome.route) {
    case TeamLocalAssistant::Route::Reply:
      break;
    case TeamLocalAssistant::Route::SaveNote: {
      const Json saved = co_await saveTeamMemory(outcome.argument);
      work = TeamLocalWork::effectOf(saved);
      workDone = QStringLiteral("la nota «%1»").arg(outcome.argument.trimmed());
      outcome = TeamLocalAssistant::noteSaved(outcome.argument, saved);
      break;
    }
    case TeamLocalAssistant::Route::ListNotes:
      outcome = TeamLocalAssistant::notesListed(_ensureCompanyLocalMemories(scope), profile.currentEstablishment);
      break;
    case TeamLocalAssistant::Route::CompleteTask: {
      const Json updated = co_await updateTeamTask(QStringLiteral("done"), outcome.number);
      work = TeamLocalWork::effectOf(updated);
      workDone = QStringLiteral("el pendiente #%1 marcado como listo").arg(outcome.number);
      outcome = TeamLocalAssistant::taskCompleted(outcome.number, updated);
      break;
    }
    case TeamLocalAssistant::Route::CreateTask: {
      const QString persona = outcome.persona;
      const Json saved = co_await saveTeamTask(persona, _localActiveGroupId, outcome.argument);
      work = TeamLocalWork::effectOf(saved);
      workDone = QStringLiteral("la tarea «%1»").arg(outcome.argument.trimmed());
      outcome = TeamLocalAssistant::taskCreated(persona, saved);
      break;
    }
    case TeamLocalAssistant::Route::ListTasks:
      outcome = TeamLocalAssistant::tasksListed(_ensureCompanyLocalTasks(scope));
      break;
  }
  if (outcome.route == TeamLocalAssistant::Route::Reply && !outcome.payload.contains("work_trace") &&
      !outcome.capabilityBlocked) {
    TeamLocalAssistant::finish(outcome, request);
  }
  if (outcome.cashOpenAfter) BusinessContextService::instance().setCashOpenState(*outcome.cashOpenAfter);

  // Answered here, every figure is a sample and every change a draft: nothing is charged.
  outcome.credits = 0;
  Json answered = TeamLocalAssistant::replyMessage(outcome, _localActiveGroupId, TeamCatalogues::idOf(userMessage), time);
  if (notTaken) {
    answered[TeamOutbox::kAnsweredHere] = true;
    _markPendingTeamRecord(answered);
  }
  Json reply = _appendLocalTeamMessage(std::move(answered));
  co_await _persistLocalTeamStore();
  Json answer = outcome.capabilityBlocked ? Json{{"status", "ok"}, {"ok", true}, {"credits_used", 0}}
                                          : Json{{"ok", true}, {"mentions_ixa", true}};
  answer["ixa_reply"] = reply;
  answer["overview"] = _buildLocalTeamOverview(_localActiveGroupId);
  // Reachable, the server refused this command: what is told of it follows what was done here.
  if (notTaken) TeamLocalWork::record(answer, work, workDone, ActingOrderGate::readsAsQuestion(text));
  co_return answer;
}
