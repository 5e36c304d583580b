/*
 * Answers the team chat's operations from one set of groups, routines, tasks, notes and messages
 * held in memory. serve makes a single Team, shares it among the registered handlers, and for each
 * request checks the sign-in and stores the member before the operation runs. Operations change
 * the shared state first and then build the overview they return from it, so the reply shows the
 * change. A message that calls on ixa goes through TeamLocalAssistant, whose chosen route may run
 * the Team's own operations before the answer is written to the same chat.
 */
#include "stand_in_team.h"

#include "stand_in_delay.h"

#include <QTimer>
#include <memory>

#include "core/clock.h"
#include "models/user_profile.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/context/business_context_service.h"
#include "services/team/team_catalogues.h"
#include "services/team/team_local_assistant.h"
#include "services/team/team_overview_builder.h"

namespace {

using TeamCatalogues::idOf;

const QString kBusiness = QStringLiteral("businessapi");

// Everything the operations share. Order in the lists matters: messages and groups grow at the
// end, while new tasks, notes and routines go to the front.
struct TeamState {
  QList<Json> groups = TeamCatalogues::defaultGroups();
  // Built from groups, so it must stay declared after it; members are initialised in declaration
  // order.
  QList<Json> routines = TeamCatalogues::defaultRoutines(groups);
  QList<Json> tasks;
  QList<Json> memories;
  QList<Json> messages = {Json{{"id", 1},
                               {"group_id", 1},
                               {"sender_type", "user"},
                               {"sender_user_id", 2},
                               {"sender_name", "Zoila Saavedra"},
                               {"sender_role", "Cajera Principal"},
                               {"agent_persona", "chief"},
                               {"message_text", "Equipo, ya abrí el turno de la mañana en caja principal."},
                               {"mentions_ixa", false},
                               {"action_type", "team_chat"},
                               {"credits_used", 0},
                               {"time", "08:35"}}};
  // The group used when a message names none, and the one the overview after a change is built
  // for. Sending, saving a group and deleting a group move it; merely reading an overview does
  // not.
  qint64 activeGroupId = 1;
  // Handed to the overview builder as it is; no operation here writes to it.
  Json config = {{"company_id", 1},
                 {"ixa_display_name", "IXA · Director General"},
                 {"primary_eye_color_hex", "#00F2FE"},
                 {"primary_eye_glow", 1.15},
                 {"primary_eye_glow_label", "Normal"},
                 {"primary_eye_expression", "auto"},
                 {"default_name_style", "neon"},
                 {"auto_sync_to_company_ixa", true}};
};

// The sample company as the signed-in user, `name`, sees it, at the establishment the request names.
UserProfile sampleProfile(const Json& body, const QString& name) {
  CompanyInfo company;
  company.id = 1;
  company.name = QStringLiteral("Minimarket Los Andes S.A.C.");
  company.establishments = {QStringLiteral("Sede Principal"), QStringLiteral("Sucursal Norte")};
  company.establishmentIds.insert(QStringLiteral("Sede Principal"), 1);
  company.establishmentIds.insert(QStringLiteral("Sucursal Norte"), 2);
  // Only establishment_id 2 selects index 1, Sucursal Norte; a missing id or any other one gives
  // Sede Principal. What isn't set here stays as in the default profile.
  return UserProfile::defaultProfile().copyWith({
      .userName = name,
      .company = company,
      .currentEstablishment =
          company.establishments.value(JsonValues::integer(body, {"establishment_id"}, 1) == 2 ? 1 : 0),
  });
}

// Operations read the requesting member from _member instead of receiving it, so one request must
// be finished before answerAs is called for the next.
class Team {
 public:
  void answerAs(const StandInTeam::Member& member) { _member = member; }

  FakeReply overview(const FakeRequest& request) {
    const Json body = request.json();
    // A missing, zero or negative id becomes nullopt, which leaves the choice of group to the
    // builder.
    const qint64 groupId = JsonValues::integer(body, {"group_id"}, 0);
    return FakeReply::json(overviewFor(body, groupId > 0 ? std::optional(groupId) : std::nullopt));
  }

  // Gives one entry per group with its newest message. A group without messages has only its id,
  // name and emoji, so the last_ fields may be absent.
  FakeReply poll(const FakeRequest& request) {
    Json meta = Json::array();
    for (const Json& group : _state.groups) {
      Json entry = {{"id", group["id"]}, {"name", group["name"]}, {"icon_emoji", group["icon_emoji"]}};
      // Messages are appended in order, so walking from the end makes the first hit the newest
      // one, and the break stops older messages from overwriting it.
      for (auto it = _state.messages.rbegin(); it != _state.messages.rend(); ++it) {
        if (idOf(*it, "group_id") != idOf(group)) continue;
        const QString text = JsonValues::text(*it, {"message_text"});
        entry["last_msg_id"] = (*it)["id"];
        entry["last_sender_type"] = (*it)["sender_type"];
        // Only a person's message carries a user id; other senders give 0, so their messages
        // aren't taken for a member's own.
        entry["last_user_id"] = JsonValues::text(*it, {"sender_type"}) == QStringLiteral("user")
                                    ? JsonValues::integer(*it, {"sender_user_id"}, 0)
                                    : 0;
        entry["last_sender"] = (*it)["sender_name"];
        entry["last_sender_role"] = (*it)["sender_role"];
        // The notice text is cut to 120 characters, while last_message keeps the whole text.
        entry["last_notif_body"] = text.left(120).toStdString();
        entry["last_message"] = text.toStdString();
        entry["last_time"] = (*it)["time"];
        break;
      }
      meta.push_back(std::move(entry));
    }
    return FakeReply::json({{"ok", true},
                            {"status", "ok"},
                            {"establishment_id", JsonValues::integer(request.json(), {"establishment_id"}, 1)},
                            {"current_user_id", _member.uid},
                            {"groups_meta", std::move(meta)}});
  }

  // Records the user's message first, then, if ixa is called on, works out the answer and records
  // that too. The reply carries the answer and an overview containing both.
  FakeReply send(const FakeRequest& request) {
    const Json body = request.json();
    const qint64 groupId = JsonValues::integer(body, {"group_id"}, _state.activeGroupId);
    // An id below 1 leaves the active group alone, and the message then goes there.
    if (groupId >= 1) _state.activeGroupId = groupId;
    const QString text = JsonValues::text(body, {"message"});
    const Json* purchase = JsonValues::objectAt(body, "purchase_data");
    // Three things call on ixa: the flag, attached purchase data, or @ixa in the text in any case.
    // Without one of them the message is only stored.
    const bool mentions = JsonValues::isTrue(body, "invoke_ixa") || purchase ||
                          text.contains(QStringLiteral("@ixa"), Qt::CaseInsensitive);
    // Read once, so the message and its answer show the same minute.
    const QString time = Clock::instance().nowLocal().toString(QStringLiteral("HH:mm"));
    Json written = {{"group_id", _state.activeGroupId},
                    {"sender_type", "user"},
                    {"sender_user_id", _member.uid},
                    {"sender_name", body.value("sender_name", "Equipo")},
                    {"sender_role", body.value("sender_role", "")},
                    {"agent_persona", "chief"},
                    {"message_text", text.toStdString()},
                    {"mentions_ixa", mentions},
                    {"action_type", "team_chat"},
                    {"credits_used", 0},
                    {"time", time.toStdString()}};
    // A routine's run is written under the routine, for whoever ran it.
    if (body.contains("routine_id")) written["routine_id"] = body.at("routine_id");
    // The stored copy is needed for its new id, which ties the answer to this message below.
    const Json user = append(std::move(written));
    // Stays null when ixa isn't called on, so ixa_reply is present either way.
    Json reply = nullptr;
    if (mentions) {
      TeamLocalAssistant::Request ask;
      ask.text = text;
      if (purchase) ask.purchaseData = *purchase;
      const qsizetype at = TeamCatalogues::indexOfId(_state.groups, _state.activeGroupId);
      // An unknown active id falls back to the first group, so the assistant still has a group to
      // answer for.
      ask.group = _state.groups.value(at >= 0 ? at : 0);
      ask.notes = _state.memories;
      // This already includes the message just written, because append ran before.
      ask.messages = _state.messages;
      ask.business = sampleBusiness(sampleProfile(body, _member.name));
      TeamLocalAssistant::Outcome outcome = TeamLocalAssistant::answer(ask);
      // The assistant only names what should be done; the writing happens here. Each route other
      // than Reply replaces the outcome with one built from the result, so what is said in the
      // chat follows what was recorded.
      switch (outcome.route) {
        case TeamLocalAssistant::Route::Reply:
          break;
        case TeamLocalAssistant::Route::SaveNote:
          // Goes through saveMemory, so the trimming, the duplicate check and the refusal of blank
          // text apply here as well.
          outcome = TeamLocalAssistant::noteSaved(
              outcome.argument, call(&Team::saveMemory, {{"memory_text", outcome.argument.toStdString()}}));
          break;
        case TeamLocalAssistant::Route::ListNotes:
          outcome = TeamLocalAssistant::notesListed(_state.memories, ask.business.establishment);
          break;
        case TeamLocalAssistant::Route::CompleteTask:
          outcome = TeamLocalAssistant::taskCompleted(
              outcome.number, call(&Team::updateTask, {{"task_id", outcome.number}, {"status", "done"}}));
          break;
        case TeamLocalAssistant::Route::CreateTask: {
          const QString persona = outcome.persona;
          // The task lands in the active group. If the title is blank, saveTask refuses and
          // taskCreated receives that refusal instead of a task.
          outcome = TeamLocalAssistant::taskCreated(
              persona, call(&Team::saveTask, {{"group_id", _state.activeGroupId},
                                              {"title", outcome.argument.toStdString()},
                                              {"assignee_persona", persona.toStdString()}}));
          break;
        }
        case TeamLocalAssistant::Route::ListTasks:
          outcome = TeamLocalAssistant::tasksListed(_state.tasks);
          break;
      }
      // Stands after the switch so that outcomes rebuilt by a route are covered too. One that
      // already has a work_trace, or was blocked by a capability, is left as it is.
      if (!outcome.payload.contains("work_trace") && !outcome.capabilityBlocked)
        TeamLocalAssistant::finish(outcome, ask);
      // Tests whether a value is there, not whether it is true, so a closing is passed on as well
      // as an opening. It goes to the BusinessContextService singleton, outside TeamState, which
      // sampleBusiness reads on later mentions.
      if (outcome.cashOpenAfter) BusinessContextService::instance().setCashOpenState(*outcome.cashOpenAfter);
      reply = append(TeamLocalAssistant::replyMessage(outcome, _state.activeGroupId, idOf(user), time));
    }
    return FakeReply::json({{"status", "ok"},
                            {"ok", true},
                            {"mentions_ixa", mentions},
                            {"ixa_reply", reply},
                            {"overview", overviewFor(body, _state.activeGroupId)}});
  }

  FakeReply saveTask(const FakeRequest& request) {
    const Json body = request.json();
    const QString title = JsonValues::text(body, {"title"}).trimmed();
    // Checked before anything is stored, so a title of blanks leaves the list as it was.
    if (title.isEmpty()) return refusal("Escribe el título de la tarea.");
    const qint64 groupId = JsonValues::integer(body, {"group_id"}, 1);
    const qsizetype at = TeamCatalogues::indexOfId(_state.groups, groupId);
    // at() needs a valid index, so an id with no group takes its name and emoji from the first
    // one.
    const Json& group = _state.groups.at(at >= 0 ? at : 0);
    const QString persona = JsonValues::text(body, {"assignee_persona"});
    const Json task = {
        {"id", TeamCatalogues::nextId(_state.tasks)},
        {"group_id", groupId},
        {"group_name", group["name"]},
        {"group_emoji", group["icon_emoji"]},
        {"title", title.toStdString()},
        {"description", ""},
        {"status", "working"},
        {"priority", "normal"},
        {"assignee_persona", persona.toStdString()},
        {"assignee_name", TeamCatalogues::personaTitle(persona).toStdString()},
        {"source_message_id", JsonValues::integer(body, {"source_message_id"}, 0)},
        {"created_by", body.value("sender_name", "Equipo")},
        {"updated_at", Clock::instance().nowLocal().toString(QStringLiteral("dd/MM HH:mm")).toStdString()}};
    // Newest first, as the list is shown in the order it is held.
    _state.tasks.prepend(task);
    return ok(body, {{"task", task}, {"tasks", TeamCatalogues::arrayOf(_state.tasks)}});
  }

  // Deletes a task or changes its status. An id no task has changes nothing, and the reply is
  // still ok with the current list.
  FakeReply updateTask(const FakeRequest& request) {
    const Json body = request.json();
    const qint64 id = JsonValues::integer(body, {"task_id"}, 0);
    const QString status = JsonValues::text(body, {"status"});
    // Both spellings remove the task; they must be caught before the status check below, which
    // would turn them into working.
    if (status == QStringLiteral("delete") || status == QStringLiteral("deleted")) {
      _state.tasks.removeIf([&](const Json& task) { return idOf(task) == id; });
    } else if (const qsizetype at = TeamCatalogues::indexOfId(_state.tasks, id); at >= 0) {
      const bool known = QStringList{"working", "needs_input", "done"}.contains(status);
      // A status outside the three known ones is stored as working: "paused" becomes "working".
      _state.tasks[at]["status"] = known ? status.toStdString() : std::string("working");
      _state.tasks[at]["updated_at"] = Clock::instance().nowLocal().toString(QStringLiteral("dd/MM HH:mm")).toStdString();
    }
    return ok(body, {{"tasks", TeamCatalogues::arrayOf(_state.tasks)}});
  }

  FakeReply saveMemory(const FakeRequest& request) {
    const Json body = request.json();
    const QString text = JsonValues::text(body, {"memory_text"}).trimmed();
    if (text.isEmpty()) return refusal("Escribe el dato o regla que @ixa debe recordar.");
    // Built before the old copy is removed, so nextId still counts that copy when it picks the id.
    const Json memory = {
        {"id", TeamCatalogues::nextId(_state.memories)},
        {"category", "general"},
        {"memory_text", text.toStdString()},
        {"customer_hint", ""},
        {"created_by", body.value("sender_name", "Equipo")},
        {"created_at", Clock::instance().localDate().toString(QStringLiteral("dd/MM/yyyy")).toStdString()}};
    // The same text, ignoring case and outer blanks, replaces the earlier note: "Cerrar a las 9"
    // drops "cerrar a las 9". The note then stands at the front with a new id.
    _state.memories.removeIf([&](const Json& note) {
      return JsonValues::text(note, {"memory_text"}).trimmed().toLower() == text.toLower();
    });
    _state.memories.prepend(memory);
    return ok(body, {{"memory", memory}, {"memories", TeamCatalogues::arrayOf(_state.memories)}});
  }

  FakeReply deleteMemory(const FakeRequest& request) {
    const Json body = request.json();
    const qint64 id = JsonValues::integer(body, {"memory_id"}, 0);
    // An id that no note has removes nothing; the reply is ok either way.
    _state.memories.removeIf([&](const Json& note) { return idOf(note) == id; });
    return ok(body, {{"memories", TeamCatalogues::arrayOf(_state.memories)}});
  }

  FakeReply saveGroup(const FakeRequest& request) {
    const Json body = request.json();
    qint64 id = JsonValues::integer(body, {"group_id"}, 0);
    qsizetype at = TeamCatalogues::indexOfId(_state.groups, id);
    // An unknown id is treated like none: a new group gets its own number, so the caller must read
    // group_id from the reply. The slug follows that number, grupo_7 for id 7.
    if (id < 1 || at < 0) {
      id = TeamCatalogues::nextId(_state.groups);
      _state.groups.append(Json{{"id", id}, {"slug", ("grupo_" + QString::number(id)).toStdString()}});
      at = _state.groups.size() - 1;
    }
    // Taken only after the append, which may move the list's items and leave an earlier reference
    // dangling.
    Json& group = _state.groups[at];
    for (const char* key : {"name", "description", "agent_persona", "group_type", "color_hex", "eye_color_hex",
                            "eye_glow_intensity", "eye_expression", "name_style", "icon_emoji", "ixa_custom_title",
                            "auto_enabled", "auto_schedule_label", "auto_prompt_command", "is_company_primary"}) {
      // Copies just the keys that were sent, so a partial edit keeps the other settings.
      if (body.contains(key)) group[key] = body[key];
    }
    // Worked out from the stored glow, not the request, so the label matches even when the edit
    // didn't mention it; 1.15 stands in when the group has none.
    group["eye_glow_label"] =
        TeamCatalogues::glowLabel(JsonValues::number(group, {"eye_glow_intensity"}, 1.15)).toStdString();
    // Set before ok runs, so the overview returned is already that of the saved group.
    _state.activeGroupId = id;
    return ok(body, {{"group_id", id},
                     {"message", QStringLiteral("Grupo \"%1\" diseñado y guardado con éxito.")
                                     .arg(JsonValues::text(group, {"name"}))
                                     .toStdString()}});
  }

  FakeReply savePermissions(const FakeRequest& request) {
    const Json body = request.json();
    if (const qsizetype at = TeamCatalogues::indexOfId(_state.groups, JsonValues::integer(body, {"group_id"}, 0));
        at >= 0) {
      // Unlike saveGroup, this replaces all three settings: one left out of the request is stored
      // as null, not kept.
      for (const char* key : {"access_mode", "allowed_user_ids", "capabilities"})
        _state.groups[at][key] = body.value(key, Json());
    }
    return ok(body, {{"message", "Accesos y funciones del grupo actualizados correctamente."}});
  }

  FakeReply deleteGroup(const FakeRequest& request) {
    const Json body = request.json();
    // Keeps a group in the list, which first() below relies on, since it may not be called on an
    // empty list.
    if (_state.groups.size() < 2) return refusal("Debe quedar al menos un grupo activo en tu sede.");
    const qint64 id = JsonValues::integer(body, {"group_id"}, 0);
    _state.groups.removeIf([&](const Json& group) { return idOf(group) == id; });
    // Routines and messages go with their group. Tasks stay; they hold their own copy of the
    // group's name and emoji.
    _state.routines.removeIf([&](const Json& routine) { return idOf(routine, "group_id") == id; });
    _state.messages.removeIf([&](const Json& message) { return idOf(message, "group_id") == id; });
    // The first remaining group becomes active, whichever group was active before.
    _state.activeGroupId = idOf(_state.groups.first(), "id", 1);
    return ok(body, {{"credits_used", 0}, {"credits_untouched", true}});
  }

  FakeReply clearChat(const FakeRequest& request) {
    const Json body = request.json();
    const qint64 id = JsonValues::integer(body, {"group_id"}, 0);
    // Taken before the removal so the difference gives the count: 12 messages before and 9 after
    // means 3 cleared. The group itself stays.
    const qsizetype before = _state.messages.size();
    _state.messages.removeIf([&](const Json& message) { return idOf(message, "group_id") == id; });
    return ok(body, {{"group_id", id},
                     {"cleared_messages", before - _state.messages.size()},
                     {"credits_used", 0},
                     {"credits_untouched", true}});
  }

  // Works as a switch with one reaction per person: a new emoji replaces the earlier one, and the
  // same emoji again takes it back.
  FakeReply react(const FakeRequest& request) {
    const Json body = request.json();
    const qsizetype at = TeamCatalogues::indexOfId(_state.messages, JsonValues::integer(body, {"message_id"}, 0));
    if (at < 0) return refusal("Ese mensaje ya no existe.");
    Json& message = _state.messages[at];
    const std::string emoji = JsonValues::text(body, {"emoji"}, QStringLiteral("✅")).toStdString();
    Json reactions =
        IxaAgentService::normalizeTeamReactions(message.value("payload", Json::object()).value("reactions", Json()));
    // People are keyed by u and their id, so member 7 is u7 under each emoji.
    const std::string mine = (QStringLiteral("u") + QString::number(_member.uid)).toStdString();
    // Must be read before the loop below erases the member everywhere, or a repeated emoji would
    // be added again instead of taken back.
    const bool had = reactions.contains(emoji) && reactions[emoji].contains(mine);
    for (auto& [key, people] : reactions.items()) people.erase(mine);
    // Emojis nobody holds any more are left out. If u7 alone had 👍 and now sends ✅, 👍 disappears
    // and only ✅ is kept.
    Json kept = Json::object();
    for (auto it = reactions.begin(); it != reactions.end(); ++it) {
      if (!it.value().empty()) kept[it.key()] = it.value();
    }
    if (!had) kept[emoji][mine] = _member.name.section(QLatin1Char(' '), 0, 0).toStdString();
    // A message may have no payload, or one that isn't an object; the writes below need an object.
    if (!message.contains("payload") || !message["payload"].is_object()) message["payload"] = Json::object();
    if (kept.empty()) {
      // With no reactions left the key is removed, so the message doesn't keep an empty map.
      message["payload"].erase("reactions");
    } else {
      message["payload"]["reactions"] = kept;
    }
    return FakeReply::json({{"ok", true},
                            {"message_id", message["id"]},
                            {"my_emoji", had ? Json(nullptr) : Json(emoji)},
                            {"reactions", kept}});
  }

  FakeReply saveRoutine(const FakeRequest& request) {
    const Json body = request.json();
    const qint64 id = JsonValues::integer(body, {"routine_id"}, 0);
    qsizetype at = TeamCatalogues::indexOfId(_state.routines, id);
    // A missing or unknown id makes a new routine at the front, which is why the index becomes 0.
    // The reference below is taken after this insertion, because it can move the items.
    if (id < 1 || at < 0) {
      _state.routines.prepend(Json{{"id", TeamCatalogues::nextId(_state.routines)}});
      at = 0;
    }
    Json& routine = _state.routines[at];
    for (const char* key : {"group_id", "title", "trigger_mode", "event_key", "schedule_freq", "schedule_time",
                            "prompt_command", "agent_persona"}) {
      if (body.contains(key)) routine[key] = body[key];
    }
    // Set on every save, unlike the copied fields: a request without is_active switches the
    // routine off.
    routine["is_active"] = JsonValues::integer(body, {"is_active"}, 0) == 1;
    return ok(body, {{"message", (QStringLiteral("Automatización \"") + JsonValues::text(body, {"title"}) +
                                  QStringLiteral("\" guardada para tu empresa."))
                                     .toStdString()}});
  }

  FakeReply toggleRoutine(const FakeRequest& request) {
    const Json body = request.json();
    const qint64 id = JsonValues::integer(body, {"routine_id"}, 0);
    // Deletion takes precedence, so is_active is ignored when delete is 1.
    if (JsonValues::integer(body, {"delete"}, 0) == 1) {
      _state.routines.removeIf([&](const Json& routine) { return idOf(routine) == id; });
    } else if (const qsizetype at = TeamCatalogues::indexOfId(_state.routines, id); at >= 0) {
      _state.routines[at]["is_active"] = JsonValues::integer(body, {"is_active"}, 0) == 1;
    }
    return ok(body, {});
  }

  // Runs a routine by sending its command as a chat message, so it is recorded and answered just
  // like one a person writes. send's own reply is dropped and a fresh overview of the requested
  // group is returned.
  FakeReply runRoutineNow(const FakeRequest& request) {
    const Json body = request.json();
    const QString command = JsonValues::text(body, {"prompt_command"}).trimmed();
    // A copy with only the body replaced; the original body is still needed for the overview.
    FakeRequest asSend = request;
    // invoke_ixa forces an answer even when the command doesn't mention @ixa, and routine_id makes
    // send mark the message as the routine's. A blank command becomes the morning summary.
    Json sendBody = {{"action_type", "team_send_message"},
                     {"establishment_id", body.value("establishment_id", 1)},
                     {"group_id", body.value("group_id", 1)},
                     {"message", command.isEmpty() ? "@ixa danos el resumen matutino de caja y ventas de hoy"
                                                   : command.toStdString()},
                     {"sender_name", "IXA · Aviso en Vivo"},
                     {"invoke_ixa", true},
                     {"routine_id", body.value("routine_id", 0)}};
    asSend.body = JsonValues::dumpUtf8(sendBody);
    send(asSend);
    return FakeReply::json(overviewFor(body, JsonValues::integer(body, {"group_id"}, 1)));
  }

  // The sample server issues a preview with a sample series number, or discards it.
  FakeReply confirmPreview(const FakeRequest& request) {
    const Json body = request.json();
    const qint64 messageId = JsonValues::integer(body, {"message_id"}, 0);
    const qint64 previewId = JsonValues::integer(body, {"sale_prev_id"}, 0);
    // Finds the first message whose voucher fits by message id or by pre-sale number. Messages
    // without a payload or voucher are skipped, so the voucher can be read directly afterwards.
    const auto found = std::find_if(_state.messages.begin(), _state.messages.end(), [&](const Json& message) {
      const Json* payload = JsonValues::objectAt(message, "payload");
      const Json* voucher = payload ? JsonValues::objectAt(*payload, "voucher") : nullptr;
      return voucher && (idOf(message) == messageId || idOf(*voucher, "sale_prev_id") == previewId);
    });
    if (found == _state.messages.end()) return refusal("No encontré esa Preventa en el grupo.");
    // A reference into the stored message, so the changes below show up in the overview that ok
    // builds.
    Json& voucher = (*found)["payload"]["voucher"];
    // A preview is settled once; repeating the request, or cancelling after issuing, changes
    // nothing and is refused.
    if (JsonValues::isTrue(voucher, "emitted") || JsonValues::isTrue(voucher, "cancelled")) {
      return refusal("Esa Preventa ya fue atendida.");
    }
    // Both outcomes end the preview, so this comes before they part.
    voucher["is_preview"] = false;
    // Returns before a number is made: a cancelled preview gets none and costs 0 credits, while
    // issuing reports 2.
    if (JsonValues::text(body, {"sub_action"}) == QStringLiteral("cancel")) {
      voucher["cancelled"] = true;
      voucher["cancelled_by"] = body.value("sender_name", "Equipo");
      return ok(body, {{"cancelled", true}, {"credits_used", 0}});
    }
    const QString series = JsonValues::text(voucher, {"doc_type"}) == QStringLiteral("boleta") ? "B001-" : "F001-";
    // The pre-sale number is reused, padded to eight digits: a boleta with sale_prev_id 141
    // becomes B001-00000141. Any other document type takes the F001 series.
    const QString number = series + QString::number(idOf(voucher, "sale_prev_id")).rightJustified(8, QLatin1Char('0'));
    voucher["emitted"] = true;
    voucher["emitted_number"] = number.toStdString();
    voucher["document_number"] = number.toStdString();
    voucher["confirmed_by"] = body.value("sender_name", "Equipo");
    return ok(body, {{"emitted", true}, {"emitted_number", number.toStdString()}, {"credits_used", 2}});
  }

 private:
  // One of this team's own operations, answered as a map.
  Json call(FakeReply (Team::*operation)(const FakeRequest&), const Json& body) {
    // Runs inside the request being answered, so _member is still that request's member and no
    // second sign-in check takes place. A body that can't be parsed gives an empty object.
    FakeRequest request;
    request.body = JsonValues::dumpUtf8(body);
    return JsonValues::parseObject((this->*operation)(request).body).value_or(Json::object());
  }

  // The stand-in answers as the server: what it records is recorded, its previews are its own.
  static TeamLocalAssistant::Business sampleBusiness(const UserProfile& profile) {
    const BusinessContextService& context = BusinessContextService::instance();
    // The values are matched to Business's fields by position, so their order must follow its
    // declaration. The cash and sales figures come from the application's own context, not from
    // TeamState.
    return {profile.currentEstablishment,      profile.company.name,
            profile.friendlyUserName(),        context.isCashOpen(),
            context.expectedCashNetInDrawer(), context.initialCashFund(),
            context.totalExpensesToday(),      context.todayTotalSales(),
            context.todayTicketsCount(),       context.activeCashSessionId(),
            context.debtorCustomers(),         context.yapePayments(),
            false};
  }

  // A colleague writes in the second group, so the application's notices can be seen without a
  // second session.
 public:
  // Appends straight to the second group without passing through send, so ixa doesn't answer and
  // the active group stays the same. The next poll shows it as that group's last message.
  void teammateWrites() {
    append({{"group_id", 2},
            {"sender_type", "user"},
            {"sender_user_id", 2},
            {"sender_name", "Luis Paredes"},
            {"sender_role", "Cajero"},
            {"agent_persona", "chief"},
            {"message_text", "¿Alguien puede revisar el arqueo de la caja 2? Me falta un billete de S/ 20."},
            {"mentions_ixa", false},
            {"action_type", "team_chat"},
            {"credits_used", 0},
            {"time", Clock::instance().nowLocal().toString(QStringLiteral("HH:mm")).toStdString()}});
  }

 private:
  // Numbers a message and stores it at the end, which poll relies on to find the newest. The
  // fields are copied after the id is set, so an id already in the message would replace the new
  // one. The result is a copy; changing it doesn't alter the stored message.
  Json append(Json message) {
    Json numbered = {{"id", TeamCatalogues::nextId(_state.messages)}};
    for (auto it = message.begin(); it != message.end(); ++it) numbered[it.key()] = it.value();
    _state.messages.append(numbered);
    return numbered;
  }

  // Built anew from the whole state on each call, with the establishment taken from the request
  // and the name from the current member.
  Json overviewFor(const Json& body, std::optional<qint64> groupId) {
    const UserProfile profile = sampleProfile(body, _member.name);
    Json overview = TeamOverviewBuilder::build({profile, _state.config, _state.groups, _state.routines, _state.tasks,
                                                _state.memories, _state.messages, _state.activeGroupId, groupId});
    // The server names the signed-in user by their own id.
    overview["current_user_id"] = _member.uid;
    // The first entry of the member list is taken as the signed-in user, so it must carry the same
    // id as current_user_id.
    overview["team_members"][0]["id"] = _member.uid;
    return overview;
  }

  // Call this after the state has changed, because the overview is built here. It is written after
  // the extra fields, so it would replace one of the same name.
  FakeReply ok(const Json& body, Json extra) {
    Json reply = {{"ok", true}};
    for (auto it = extra.begin(); it != extra.end(); ++it) reply[it.key()] = it.value();
    reply["overview"] = overviewFor(body, _state.activeGroupId);
    return FakeReply::json(reply);
  }

  // A refusal is still HTTP 200, so the caller has to look at ok to tell it from success.
  static FakeReply refusal(const char* message) { return FakeReply::json({{"ok", false}, {"message", message}}, 200); }

  TeamState _state;
  // Who the request being answered comes from.
  StandInTeam::Member _member;
};

}  // namespace

namespace StandInTeam {

void serve(FakeBackend& backend, std::function<std::optional<Member>(const FakeRequest&)> signedIn) {
  // The handlers and the timer each hold a share, so the Team outlives this call and they all work
  // on the same state.
  const auto team = std::make_shared<Team>();
  const std::pair<const char*, FakeReply (Team::*)(const FakeRequest&)> operations[] = {
      {"team_overview", &Team::overview},
      {"team_poll", &Team::poll},
      {"team_send_message", &Team::send},
      {"team_save_task", &Team::saveTask},
      {"team_update_task", &Team::updateTask},
      {"team_save_memory", &Team::saveMemory},
      {"team_delete_memory", &Team::deleteMemory},
      {"team_save_group", &Team::saveGroup},
      {"team_save_group_permissions", &Team::savePermissions},
      {"team_delete_group", &Team::deleteGroup},
      {"team_clear_group_chat", &Team::clearChat},
      {"team_react_message", &Team::react},
      {"team_save_routine", &Team::saveRoutine},
      {"team_toggle_routine", &Team::toggleRoutine},
      {"team_run_routine_now", &Team::runRoutineNow},
      {"team_confirm_preview", &Team::confirmPreview},
  };
  // Without a delay no timer is set and the colleague never writes; otherwise it happens once.
  if (const auto delay = scriptedEventDelay("IXA_STAND_IN_TEAMMATE_AFTER")) {
    // With the backend as context object, Qt drops the call if the backend is destroyed before the
    // time is up.
    QTimer::singleShot(*delay, &backend, [team] { team->teammateWrites(); });
  }
  for (const auto& [actionType, handler] : operations) {
    backend.on(kBusiness, QString::fromUtf8(actionType), [team, handler, signedIn](const FakeRequest& request) {
      // Asked again for each request, so a session that has ended is turned away with 401 before
      // any state is touched.
      const std::optional<Member> member = signedIn(request);
      if (!member) return FakeReply::json({{"status", "error"}, {"message", "Sesión no válida o vencida."}}, 401);
      // Must come before the handler, which would otherwise act under the member of the previous
      // request.
      team->answerAs(*member);
      return ((*team).*handler)(request);
    });
  }
}

}  // namespace StandInTeam
