#include "core/clock.h"
#include "core/ecma_pattern.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/context/business_context_service.h"
#include "services/session/profile_service.h"
#include "services/team/team_catalogues.h"
#include "services/team/team_local_assistant.h"

bool IxaAgentService::_callsTeamAssistant(bool invokeIxa, const QString& text, const std::optional<Json>& purchaseData) {
  static const QRegularExpression mention =
      EcmaPattern::compile(QStringLiteral("@ixa\\b"), EcmaPattern::Flag::IgnoreCase);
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
                                                            std::optional<qint64> waitingSerial) {
  if (groupId >= 1) _localActiveGroupId = groupId;
  const UserProfile profile = ProfileService::instance().profile();
  const QString time = Clock::instance().nowLocal().toString(QStringLiteral("HH:mm"));
  const bool mentionsIxa = _callsTeamAssistant(invokeIxa, text, purchaseData);
  Json written = _teamMessageBubble(_localActiveGroupId, text, mentionsIxa);
  // The server could not take it. A plain message goes out when the server answers again; a
  // command was answered here, and what that answer did not do must never happen later by itself.
  if (_teamSessionMayReachServer() && mentionsIxa) written[TeamOutbox::kNotSent] = "Sin conexión";
  if (waitingSerial) {
    _markPendingTeamRecord(written);
    // Its send failed after it may have left: never shown as merely waiting.
    if (const TeamOutboxItem* item = teamOutbox.bySerial(*waitingSerial); item && item->state == TeamOutboxItem::State::Unsure)
      written[TeamOutbox::kMayHaveArrived] = true;
  }
  const Json userMessage = _appendLocalTeamMessage(std::move(written));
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
  TeamLocalAssistant::Outcome outcome = TeamLocalAssistant::answer(request);
  switch (outcome.route) {
    case TeamLocalAssistant::Route::Reply:
      break;
    case TeamLocalAssistant::Route::SaveNote:
      outcome = TeamLocalAssistant::noteSaved(outcome.argument, co_await saveTeamMemory(outcome.argument));
      break;
    case TeamLocalAssistant::Route::ListNotes:
      outcome = TeamLocalAssistant::notesListed(_ensureCompanyLocalMemories(scope), profile.currentEstablishment);
      break;
    case TeamLocalAssistant::Route::CompleteTask:
      outcome = TeamLocalAssistant::taskCompleted(outcome.number,
                                                  co_await updateTeamTask(QStringLiteral("done"), outcome.number));
      break;
    case TeamLocalAssistant::Route::CreateTask: {
      const QString persona = outcome.persona;
      outcome = TeamLocalAssistant::taskCreated(persona,
                                                co_await saveTeamTask(persona, _localActiveGroupId, outcome.argument));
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
  Json reply = _appendLocalTeamMessage(
      TeamLocalAssistant::replyMessage(outcome, _localActiveGroupId, TeamCatalogues::idOf(userMessage), time));
  co_await _persistLocalTeamStore();
  if (outcome.capabilityBlocked) {
    co_return Json{{"status", "ok"},
                   {"ok", true},
                   {"credits_used", 0},
                   {"ixa_reply", reply},
                   {"overview", _buildLocalTeamOverview(_localActiveGroupId)}};
  }
  co_return Json{{"ok", true},
                 {"mentions_ixa", true},
                 {"ixa_reply", reply},
                 {"overview", _buildLocalTeamOverview(_localActiveGroupId)}};
}
