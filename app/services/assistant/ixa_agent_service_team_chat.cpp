/*
 * Sends, reacts to and clears messages of a team group's chat, on the server when the session may
 * use it and otherwise in the local team store. The coroutines load the store first and then offer
 * the work to the server path. For reactions and clearing, an empty answer from that path means
 * the session may not use the server, and the code goes on to edit localTeamMessages, persist it
 * and reply with a rebuilt overview. A sent message also falls back to local processing when its
 * write brings no answer, while sendTeamCommandOnline has no such fallback.
 */
#include "services/assistant/ixa_agent_service.h"
#include "services/session/profile_service.h"
#include "services/team/team_catalogues.h"

namespace {

using TeamCatalogues::idOf;

// The person key of a list-form reaction entry.
QString listEntryKey(const Json& entry) {
  const Json* uid = JsonValues::firstPresent(entry, {"uid"});
  // Either mark is enough for the assistant, the uid text or the flag, and both are tested before
  // the uid is read as a number.
  if ((uid && JsonValues::textForm(*uid) == QStringLiteral("ixa")) || JsonValues::isTrue(entry, "is_ixa")) {
    return QStringLiteral("ixa");
  }
  // A missing, unreadable or non-positive uid counts as person 1: uid 7 gives u7, while "abc" or
  // -3 gives u1.
  const qint64 id = uid ? JsonValues::parseInteger(JsonValues::textForm(*uid)).value_or(1) : 1;
  return QStringLiteral("u") + QString::number(id > 0 ? id : 1);
}

// A missing, null or blank name becomes "Equipo", so a reaction is not left without a name to
// show.
QString displayName(const Json* value) {
  const QString name = value && !value->is_null() ? JsonValues::textForm(*value).trimmed() : QString();
  return name.isEmpty() ? QStringLiteral("Equipo") : name;
}

}  // namespace

// Accepts both stored shapes, a list of entries or a map of person key to name, and returns one
// map of emoji to person key to name. A person keeps one emoji, the last one visited, while the
// key ixa may stay under several. With u7 under 👍 and then under ❤, the first pass records ❤ for
// u7, the second leaves u7 out of 👍, and 👍 goes if nobody else holds it. Input that is not an
// object gives an empty object.
Json IxaAgentService::normalizeTeamReactions(const Json& raw) {
  if (!raw.is_object()) return Json::object();
  Json byEmoji = Json::object();
  QMap<QString, QString> emojiOfPerson;
  for (auto it = raw.begin(); it != raw.end(); ++it) {
    const QString emoji = QString::fromStdString(it.key()).trimmed();
    if (emoji.isEmpty() || it.value().is_null()) continue;
    QList<QPair<QString, QString>> people;
    if (it.value().is_array()) {
      for (const Json& entry : it.value()) {
        if (entry.is_object())
          people.append({listEntryKey(entry), displayName(JsonValues::firstPresent(entry, {"name"}))});
      }
    } else if (it.value().is_object()) {
      for (auto person = it.value().begin(); person != it.value().end(); ++person) {
        const QString key = QString::fromStdString(person.key()).trimmed();
        if (!key.isEmpty()) people.append({key, displayName(&person.value())});
      }
    } else {
      continue;
    }
    Json inner = Json::object();
    for (const auto& [key, name] : people) {
      inner[key.toStdString()] = name.toStdString();
      // Overwriting here is what makes the later emoji win. The key ixa is not recorded, so the
      // second pass has to let it through by name.
      if (key != QStringLiteral("ixa")) emojiOfPerson.insert(key, emoji);
    }
    if (!inner.empty()) byEmoji[emoji.toStdString()] = std::move(inner);
  }
  // The final emoji of a person is known only once the whole input was read, so the filtering
  // needs its own pass.
  Json result = Json::object();
  for (auto it = byEmoji.begin(); it != byEmoji.end(); ++it) {
    const QString emoji = QString::fromStdString(it.key());
    Json inner = Json::object();
    for (auto person = it.value().begin(); person != it.value().end(); ++person) {
      const QString key = QString::fromStdString(person.key());
      if (key == QStringLiteral("ixa") || emojiOfPerson.value(key) == emoji) inner[person.key()] = person.value();
    }
    if (!inner.empty()) result[it.key()] = std::move(inner);
  }
  return result;
}

// Stores the message under a fresh id and returns the stored form; an id already in the message is
// dropped. Only the list in memory changes, so the caller has to persist the store.
Json IxaAgentService::_appendLocalTeamMessage(Json message) {
  // Ids follow the largest in use, so clearing or numbering by time never repeats one.
  Json numbered = Json::object();
  numbered["id"] = TeamCatalogues::nextId(localTeamMessages);
  for (auto it = message.begin(); it != message.end(); ++it) {
    if (it.key() != "id") numbered[it.key()] = it.value();
  }
  localTeamMessages.append(numbered);
  return numbered;
}

QCoro::Task<Json> IxaAgentService::sendTeamMessage(qint64 groupId, bool invokeIxa, QString message,
                                                   std::optional<Json> purchaseData) {
  co_await _ensureLocalTeamStoreLoaded();
  if (!_teamSessionMayReachServer()) co_return co_await _processLocalTeamMessage(groupId, invokeIxa, message, purchaseData);
  // The same test sets liveOnly on the item, so the serial is withheld from local processing for
  // exactly the items marked liveOnly.
  const bool command = _callsTeamAssistant(invokeIxa, message, purchaseData);
  const TeamWriteResult written = co_await _teamWrite(_teamMessageItem(groupId, invokeIxa, message, purchaseData));
  if (std::optional<Json> answered = _serverWordOn(written)) co_return *answered;
  // A command the server did not take is answered only here, and its answer says what it wrote.
  co_return co_await _processLocalTeamMessage(groupId, invokeIxa, message, purchaseData,
                                              command ? std::nullopt : std::optional(written.serial),
                                              written.serverAnswered);
}

// Builds the write from the message's bubble. The keys invoke_ixa and purchase_data are added only
// when they apply, so their absence means no.
TeamOutboxItem IxaAgentService::_teamMessageItem(qint64 groupId, bool invokeIxa, const QString& message,
                                                 const std::optional<Json>& purchaseData) const {
  TeamOutboxItem item;
  item.kind = TeamOutboxItem::Kind::Message;
  item.liveOnly = _callsTeamAssistant(invokeIxa, message, purchaseData);
  item.record = _teamMessageBubble(groupId, message, item.liveOnly);
  if (invokeIxa) item.record["invoke_ixa"] = true;
  if (purchaseData) item.record["purchase_data"] = *purchaseData;
  return item;
}

// Sends the command as one that invokes the assistant. Without an answer from the server it
// returns ok false and does not process the command locally, unlike sendTeamMessage.
QCoro::Task<Json> IxaAgentService::sendTeamCommandOnline(qint64 groupId, QString command) {
  co_await _ensureLocalTeamStoreLoaded();
  const TeamWriteResult written = co_await _teamWrite(_teamMessageItem(groupId, true, command, std::nullopt));
  if (std::optional<Json> answered = _serverWordOn(written)) co_return *answered;
  co_return Json{{"ok", false},
                 {"message", "Sin conexión: la vista previa se confirma cuando vuelva la conexión; no se envió nada."}};
}

QCoro::Task<Json> IxaAgentService::reactTeamMessage(qint64 currentUserId, QString emoji, qint64 groupId,
                                                    qint64 messageId) {
  co_await _ensureLocalTeamStoreLoaded();
  const QString chosen = emoji.trimmed().isEmpty() ? QStringLiteral("✅") : emoji.trimmed();
  const Json fields = {{"group_id", groupId}, {"message_id", messageId}, {"emoji", chosen.toStdString()}};
  // A reaction turns on and off: the one the workspace shows now says which way this press goes.
  const QString person = QStringLiteral("u") + QString::number(currentUserId > 0 ? currentUserId : 1);
  // Wrapped under "messages" to give heldIn the shape of an overview. When heldIn cannot tell, the
  // press counts as turning the reaction on.
  const Json shown = {{"messages", TeamCatalogues::arrayOf(_lastShownTeamMessages(groupId))}};
  const bool had = TeamChangeEffect::reaction(groupId, messageId, chosen, person, true).heldIn(shown).value_or(false);
  const TeamChangeEffect reacted = TeamChangeEffect::reaction(groupId, messageId, chosen, person, !had);
  if (std::optional<Json> answered = co_await _teamChangeOrRefuseOffline(
          {QStringLiteral("team_react_message"), 12000, TeamSuccessRule::Either, {}}, fields, TeamMirror::Nothing,
          reacted)) {
    co_return *answered;
  }

  const std::string userKey =
      (QStringLiteral("u") + QString::number(currentUserId > 0 ? currentUserId : 1)).toStdString();
  const std::string emojiKey = chosen.toStdString();
  const QString name = ProfileService::instance().profile().friendlyUserName().trimmed();
  Json myEmoji = nullptr;
  Json reactions = Json::object();
  // Looked up only after the await above, as the list can change while the coroutine is suspended.
  const qsizetype at = TeamCatalogues::indexOfId(localTeamMessages, messageId);
  if (at >= 0) {
    Json& target = localTeamMessages[at];
    Json payload = target.contains("payload") && target["payload"].is_object() ? target["payload"] : Json::object();
    reactions = normalizeTeamReactions(payload.value("reactions", Json()));
    // True when the press repeats the person's current emoji. The person is then taken out of
    // every emoji and put back only if this is false: u7 on 👍 who presses ❤ moves to ❤, and a
    // second press on ❤ leaves no reaction and a null my_emoji.
    const bool had = reactions.contains(emojiKey) && reactions[emojiKey].contains(userKey);
    Json kept = Json::object();
    for (auto it = reactions.begin(); it != reactions.end(); ++it) {
      Json inner = it.value();
      inner.erase(userKey);
      if (!inner.empty()) kept[it.key()] = std::move(inner);
    }
    reactions = std::move(kept);
    if (!had) {
      // The emoji may be new, or may have gone with its last person just above; indexing creates
      // its map again.
      reactions[emojiKey][userKey] = name.toStdString();
      myEmoji = emojiKey;
    }
    if (reactions.empty()) {
      payload.erase("reactions");
    } else {
      payload["reactions"] = reactions;
    }
    // The payload was edited as a copy, so the message changes only with this assignment.
    target["payload"] = std::move(payload);
    co_await _persistLocalTeamStore();
  }
  co_return Json{{"ok", true},
                 {"message_id", messageId},
                 {"my_emoji", myEmoji},
                 {"reactions", reactions},
                 {"overview", _buildLocalTeamOverview(groupId >= 1 ? std::optional(groupId) : std::nullopt)}};
}

// The local branch hides messages by marking them and keeps their records, so their ids still
// count when the next id is chosen.
QCoro::Task<Json> IxaAgentService::clearTeamGroupChat(bool deleteFiles, qint64 groupId) {
  co_await _ensureLocalTeamStoreLoaded();
  const Json fields = {{"group_id", groupId}, {"delete_files", deleteFiles}};
  // Cleared when none of the messages shown before the press is left on the server.
  QList<qint64> shownIds;
  for (const Json& message : _lastShownTeamMessages(groupId)) shownIds.append(idOf(message));
  TeamChangeEffect emptied = TeamChangeEffect::chatCleared(groupId, shownIds);
  // With nothing shown before, no read tells it; it still shows in the group's chat.
  if (shownIds.isEmpty()) emptied.kind = TeamChangeEffect::Kind::Unreadable;
  if (std::optional<Json> answered =
          co_await _teamChangeOrRefuseOffline({QStringLiteral("team_clear_group_chat"), 12000, TeamSuccessRule::Either,
                                QStringLiteral("clearTeamGroupChat")},
                               fields, TeamMirror::Overview, emptied)) {
    co_return *answered;
  }

  QList<Json>& groups = _ensureCompanyLocalGroups(_currentCompanyScopeKey());
  qint64 cleared = 0;
  for (Json& message : localTeamMessages) {
    if (idOf(message, "group_id") != groupId) continue;
    // Counts only messages this call clears, while files are dropped from earlier cleared ones
    // too. With 5 messages of which 2 were cleared before, the reply says 3, and deleteFiles still
    // reaches all 5.
    if (!JsonValues::isTrue(message, "is_chat_cleared")) ++cleared;
    message["is_chat_cleared"] = true;
    if (deleteFiles) TeamCatalogues::dropMessageFiles(message, true);
  }
  const qsizetype at = TeamCatalogues::indexOfId(groups, groupId);
  if (at >= 0) {
    groups[at]["last_message"] = "🧹 Conversación vaciada";
    groups[at]["last_time"] = "Ahora";
  }
  co_await _persistLocalTeamStore();
  co_return Json{
      {"ok", true},
      {"group_id", groupId},
      {"cleared_messages", cleared},
      {"delete_files", deleteFiles},
      {"credits_used", 0},
      {"credits_untouched", true},
      {"message", deleteFiles
                      ? "Conversación y archivos del grupo eliminados (tu control de créditos sigue intacto)."
                      : "Conversación vaciada conservando los archivos (tu control de créditos sigue intacto)."},
      {"overview", _buildLocalTeamOverview(groupId)}};
}
