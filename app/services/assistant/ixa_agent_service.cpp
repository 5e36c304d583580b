/*
 * Holds the assistant's conversation state and its single shared instance. Each answered question
 * is appended to a bounded history as a user entry followed by an assistant entry, the long answer
 * cut first. The offline team chat starts from two seeded messages, and clearing the conversation
 * puts them back while keeping messages that still wait for the server.
 */
#include "services/assistant/ixa_agent_service.h"

#include "core/text_bound.h"

namespace {

// Turns go in as pairs, so the even cap keeps whole turns: a full list of 14 grows to 16, the two
// oldest entries leave, and it still opens with a question.
constexpr qsizetype kMaxHistoryEntries = 14;

Json teamMessage(int id, const char* senderType, const char* senderName, const char* senderRole,
                 const char* text, bool mentionsIxa, const char* actionType, const char* time) {
  Json message = Json::object();
  message["id"] = id;
  message["group_id"] = 1;
  message["sender_type"] = senderType;
  message["sender_name"] = senderName;
  message["sender_role"] = senderRole;
  message["agent_persona"] = "chief";
  message["message_text"] = text;
  message["mentions_ixa"] = mentionsIxa;
  message["action_type"] = actionType;
  message["credits_used"] = 0;
  message["time"] = time;
  return message;
}

}  // namespace

IxaAgentService& IxaAgentService::instance() {
  // Allocated once and never deleted, so no destructor runs at exit while other code may still
  // hold the reference.
  static IxaAgentService* service = new IxaAgentService();
  return *service;
}

IxaAgentService::IxaAgentService() : localTeamMessages(seededTeamMessages()) {}

QList<Json> IxaAgentService::seededTeamMessages() {
  return {
      teamMessage(1, "user", "Zoila Saavedra", "Cajera Principal",
                  "Equipo, ya abrí el turno de la mañana en caja principal.", false, "team_chat", "08:35"),
      teamMessage(2, "ixa", "IXA · Director General", "Coordinador IA (@ixa)",
                  "¡Buenos días equipo! 🌿 Aquí pueden conversar gratis entre todos los usuarios del sistema "
                  "(0 créditos) o llamarme con **@ixa** para consultas (**1 crédito**) y acciones como "
                  "duplicar facturas o procesar compras (**2 créditos**).",
                  true, "welcome", "08:36"),
  };
}

void IxaAgentService::clearHistory() {
  history.clear();
  lastDataCard.reset();
  // Group 1 is also the group the seeded messages belong to.
  _localActiveGroupId = 1;
  // Messages still waiting for the server are work, not conversation: they stay.
  QList<Json> pending = localTeamMessages;
  // Seeded messages carry no "pending" field, so the old ones drop out here and are not doubled
  // when fresh ones are put in front.
  pending.removeIf([](const Json& message) { return !JsonValues::isTrue(message, "pending"); });
  localTeamMessages = seededTeamMessages() + pending;
}

Json IxaAgentService::historyAnswerText(const QString& answer) {
  // The cut comes before the conversion, so only the kept part of a very long answer is converted.
  return JsonValues::fromQString(answer.left(TextBound::partEnd(answer, 0, kHistoryAnswerLength)));
}

void IxaAgentService::_appendHistoryTurn(const QString& question, const QString& answer) {
  _appendHistoryTurnText(question, historyAnswerText(answer));
}

// Nothing is shortened here: the caller passes text already cut by historyAnswerText.
void IxaAgentService::_appendHistoryTurnText(const QString& question, Json answerText) {
  Json user = Json::object();
  user["role"] = "user";
  user["text"] = JsonValues::fromQString(question);
  Json assistant = Json::object();
  assistant["role"] = "assistant";
  assistant["text"] = std::move(answerText);
  // Moved in: a reply text may be megabytes.
  history.append(std::move(user));
  history.append(std::move(assistant));
  while (history.size() > kMaxHistoryEntries) history.removeFirst();
}

void IxaAgentService::resetForTests() {
  clearHistory();
  sessionToken.clear();
  sessionEstablishmentId = 0;
  sessionEstablishmentName.clear();
  lastUserMessage.clear();
  knownDocuments.clear();
  teamStoreLoaded = false;
  teamConfigs.clear();
  teamGroups.clear();
  teamRoutines.clear();
  teamTasks.clear();
  teamMemories.clear();
  // clearHistory kept the pending messages, so the list is replaced outright, in step with the
  // outbox emptied next.
  localTeamMessages = seededTeamMessages();
  teamOutbox.clear();
  _teamStoreNotice.reset();
  _teamStoreRefusing = false;
  _lastTeamOverviewMayBeStale = false;
  _sendingPendingTeamWork = false;
  _teamRoundDone.reset();
  _teamRoundBlocked = false;
  _awaitedTeamWrites.clear();
  _teamWriteResults.clear();
  _lastTeamOverview.reset();
  teamNewestSeenMessages.clear();
}
