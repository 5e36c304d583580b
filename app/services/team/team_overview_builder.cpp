/*
 * Assembles the team overview as one JSON record from lists the caller holds. The steps of build
 * depend on each other: groups are normalised, then filtered by what the user may open, the active
 * group is picked from those, and messages are filtered by that group. The inspector reads the
 * filtered messages, while the library reads the full message and group lists. No state is kept
 * here, but the caller's groups and active group id are written through the references in Input.
 * The task counts are also used by the outbox overlay, which recounts after merging waiting work.
 */
#include "services/team/team_overview_builder.h"

#include "core/amount_value.h"
#include "models/user_profile.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/team/team_catalogues.h"
#include "services/team/team_outbox.h"

namespace TeamOverviewBuilder {
namespace {

// The cap counts items made, not messages read, so messages that give no item do not use it up.
constexpr qsizetype kMaxLibraryItems = 25;

using TeamCatalogues::idOf;

bool flagged(const Json& message, const char* key) { return JsonValues::isTrue(message, key); }

// A key that is present but holds an empty text gets the fallback too, so a title is not left
// blank.
QString textOr(const Json& object, std::initializer_list<const char*> keys, const char* fallback) {
  const QString value = JsonValues::text(object, keys);
  return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

// A number, or the text a machine writes for one; 0.00 for anything else.
QString moneyOf(const Json& object, const char* key) { return IxaAgentService::formatCurrency(AmountValue::at(object, {key}, 0.0)); }

// The one library item a message gives, without its common keys; null when it gives none.
Json libraryEntry(const Json& payload, qint64 messageId, const QString& groupName) {
  // The message id with a prefix for each type makes the item id: a report in message 12 becomes
  // "doc_12". As a message gives at most one item, two items share an id only if their messages
  // do.
  const QString id = QString::number(messageId);
  // The order of these checks decides which item wins. A payload with both a report and an
  // attachment is listed as the report alone.
  if (const Json* doc = JsonValues::objectAt(payload, "report_doc")) {
    return {{"type", "report_pdf"},
            {"id", ("doc_" + id).toStdString()},
            {"icon", "📄"},
            {"title", textOr(*doc, {"title"}, "Reporte Ejecutivo PDF").toStdString()},
            {"subtitle", JsonValues::text(*doc, {"subtitle"}, groupName).toStdString()},
            {"url", JsonValues::text(*doc, {"pdf_url"}).toStdString()},
            {"csv_url", JsonValues::text(*doc, {"csv_url"}).toStdString()}};
  }
  // A voucher that was not emitted does not end the search: the same payload can still be listed
  // for its draft or its attachment.
  const Json* voucher = JsonValues::objectAt(payload, "voucher");
  if (voucher && JsonValues::isTrue(*voucher, "emitted")) {
    const QString number = textOr(*voucher, {"emitted_number", "document_number"}, "Comprobante");
    return {{"type", "sunat_voucher"},
            {"id", ("vch_" + id).toStdString()},
            {"icon", "🧾"},
            {"title", (number + QStringLiteral(" · ") + textOr(*voucher, {"customer_name"}, "Cliente")).toStdString()},
            {"subtitle", ("SUNAT OK · S/ " + moneyOf(*voucher, "total")).toStdString()},
            {"url", JsonValues::text(*voucher, {"pdf_url"}).toStdString()}};
  }
  // A draft counts only when the payload's card type says it is a draft card; otherwise the
  // attachment is tried next.
  const Json* draft = JsonValues::objectAt(payload, "draft");
  if (draft && JsonValues::text(payload, {"card_type"}) == QStringLiteral("draft_card")) {
    return {{"type", "collection_draft"},
            {"id", ("drf_" + id).toStdString()},
            {"icon", "✉️"},
            {"title", ("Borrador Cobranza · " + textOr(*draft, {"customer_name"}, "Cliente")).toStdString()},
            {"subtitle", ("Saldo: S/ " + moneyOf(*draft, "total_debt")).toStdString()},
            {"url", JsonValues::text(*draft, {"whatsapp_url"}).toStdString()},
            {"text_preview", JsonValues::text(*draft, {"body"}).toStdString()}};
  }
  if (const Json* attachment = JsonValues::objectAt(payload, "attachment")) {
    return {{"type", "attachment"},
            {"id", ("att_" + id).toStdString()},
            {"icon", "🖼️"},
            {"title", textOr(*attachment, {"name", "filename"}, "Archivo compartido").toStdString()},
            {"subtitle", groupName.toStdString()},
            {"url", JsonValues::text(*attachment, {"url"}).toStdString()}};
  }
  // Becomes a JSON null, which libraryItems tests for before it reads any key of the entry.
  return nullptr;
}

}  // namespace

// Has to run before visibleGroups, which compares the access mode and the allowed ids in the form
// written here. Each group must be a JSON object, since value() throws on anything else.
void normalizeGroups(QList<Json>& groups) {
  for (Json& group : groups) {
    const Json* mode = JsonValues::firstPresent(group, {"access_mode"});
    // Settled before the writes below, because `mode` points into the group being changed. A
    // missing mode, or any text but exactly "selected", ends up as "all".
    const bool selected = mode && JsonValues::textForm(*mode) == QStringLiteral("selected");
    Json allowed = Json::array();
    if (const Json* ids = JsonValues::arrayAt(group, "allowed_user_ids")) {
      for (const Json& id : *ids) {
        // Ids may be numbers or texts. What does not parse becomes 0 and is dropped with the ids
        // below 1, so ["7", 0, "x", 3] becomes [7, 3]. Duplicates stay, as the list is only
        // searched.
        const qint64 value = JsonValues::parseInteger(JsonValues::textForm(id)).value_or(0);
        if (value > 0) allowed.push_back(value);
      }
    }
    const Json capabilities = TeamCatalogues::normalizeCapabilities(group.value("capabilities", Json()));
    group["access_mode"] = selected ? "selected" : "all";
    group["allowed_user_ids"] = std::move(allowed);
    group["capabilities"] = capabilities;
  }
}

// Keeps the order of `groups`, which matters because activeGroupFor falls back to the first
// visible one.
QList<Json> visibleGroups(const QList<Json>& groups, bool isAdmin, qint64 userId) {
  if (isAdmin) return groups;
  QList<Json> visible;
  for (const Json& group : groups) {
    const bool open = JsonValues::text(group, {"access_mode"}) != QStringLiteral("selected");
    const Json* allowed = JsonValues::arrayAt(group, "allowed_user_ids");
    const bool listed = allowed && std::any_of(allowed->begin(), allowed->end(), [&](const Json& id) {
                          return JsonValues::truncatedInteger(id) == userId;
                        });
    if (open || listed) visible.append(group);
  }
  // A user with no open group and on no list still gets the first group: with groups 4 and 5 both
  // "selected" and neither listing user 2, the result is group 4. Only an empty input gives an
  // empty result.
  if (visible.isEmpty() && !groups.isEmpty()) visible.append(groups.first());
  return visible;
}

// With groups 3 and 5 visible and 5 current, a request for 9 is ignored and 5 stays; were 8
// current, the result would be 3. When nothing is visible the current id is returned unchanged, so
// first() is not called on an empty list.
qint64 activeGroupFor(const QList<Json>& visible, std::optional<qint64> requested, qint64 current) {
  if (requested && *requested >= 1 && TeamCatalogues::indexOfId(visible, *requested) >= 0) return *requested;
  if (TeamCatalogues::indexOfId(visible, current) >= 0 || visible.isEmpty()) return current;
  return idOf(visible.first(), "id", 1);
}

QList<Json> visibleMessages(const QList<Json>& messages, qint64 activeGroupId) {
  // One marked message in the active group is enough to stop messages of other groups from showing
  // there. The marked messages themselves are left out below, whatever their group.
  const bool cleared = std::any_of(messages.begin(), messages.end(), [&](const Json& message) {
    return idOf(message, "group_id") == activeGroupId && flagged(message, "is_chat_cleared");
  });
  // Counts the whole list, with other groups and cleared messages included. Two messages of group
  // 1 also show in group 4, but a third message in any group ends that.
  const bool fewMessages = messages.size() < 3;
  QList<Json> visible;
  for (const Json& message : messages) {
    if (flagged(message, "is_chat_cleared")) continue;
    // The welcome shows in every group until the chat fills; what waits to be sent, only in its group.
    const bool everyGroup = !cleared && fewMessages && !flagged(message, TeamOutbox::kLocalOnly);
    if (idOf(message, "group_id") == activeGroupId || everyGroup) visible.append(message);
  }
  return visible;
}

Json inspector(const QList<Json>& visible) {
  // Walks from the back, as the newest message is last in the list.
  for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
    const Json* payload = JsonValues::objectAt(*it, "payload");
    if (!payload) continue;
    // A key the message lacks comes out as null, so the record has the same four keys whichever
    // message it came from.
    return {{"message_id", it->value("id", Json())},
            {"action_type", it->value("action_type", Json())},
            {"agent_persona", it->value("agent_persona", Json())},
            {"payload", *payload}};
  }
  return nullptr;
}

Json teamMembers(const UserProfile& profile) {
  // A role of spaces alone counts as missing, but a real one is passed on untrimmed.
  const QString role = profile.role.trimmed().isEmpty() ? QStringLiteral("Administrador") : profile.role;
  const QString friendly = profile.friendlyUserName();
  const QString initials = friendly.isEmpty() ? QStringLiteral("A") : friendly.left(1).toUpper();
  const auto member = [](qint64 id, const QString& name, const QString& memberRole, bool admin,
                         const QString& memberInitials, const char* color) {
    return Json{{"id", id},
                {"name", name.toStdString()},
                {"role", memberRole.toStdString()},
                {"is_admin", admin},
                {"initials", memberInitials.toStdString()},
                {"color_hex", color},
                {"is_online", true}};
  };
  return Json::array({
      member(1, profile.userName, role, true, initials, "#2563EB"),
      member(2, QStringLiteral("Zoila Saavedra"), QStringLiteral("Cajera Principal"), false, QStringLiteral("ZS"),
             "#059669"),
      member(3, QStringLiteral("Renato Cornejo"), QStringLiteral("Ventas y Almacén"), false, QStringLiteral("RC"),
             "#D97706"),
  });
}

Json libraryItems(const QList<Json>& messages, const QList<Json>& groups) {
  Json items = Json::array();
  for (auto it = messages.rbegin(); it != messages.rend() && items.size() < kMaxLibraryItems; ++it) {
    const Json& message = *it;
    const Json* payload = JsonValues::objectAt(message, "payload");
    if (flagged(message, "is_files_deleted") || !payload) continue;
    const qint64 groupId = idOf(message, "group_id", 1);
    // A message can outlive its group. When the group is not in the list, the name saved on the
    // message is used, then a general label.
    const qsizetype groupAt = TeamCatalogues::indexOfId(groups, groupId);
    const QString groupName = groupAt >= 0 ? textOr(groups.at(groupAt), {"name"}, "General")
                                           : textOr(message, {"deleted_group_name"}, "Archivo de Grupo");
    const qint64 messageId = idOf(message, "id");
    const Json entry = libraryEntry(*payload, messageId, groupName);
    if (entry.is_null()) continue;
    Json item = Json::object();
    item["id"] = entry["id"];
    item["message_id"] = messageId;
    item["group_id"] = groupId;
    item["group_name"] = groupName.toStdString();
    // Only some item types carry the last two keys. The entry is const, and reading a missing key
    // of a const JSON object with [] is undefined, so each key is checked first and left out when
    // absent.
    for (const char* key : {"type", "icon", "title", "subtitle", "url", "csv_url", "text_preview"}) {
      if (entry.contains(key)) item[key] = entry[key];
    }
    item["time"] = JsonValues::text(message, {"time"}).toStdString();
    items.push_back(std::move(item));
  }
  return items;
}

// A missing or unknown status counts as working. Tasks marked done, needs_input and "paused" give
// working 1, needs_input 1, done 1, open_total 2 and total 3. Tasks skipped below are missing from
// the total as well.
template <typename Tasks>
Json tasksSummary(const Tasks& tasks) {
  qint64 working = 0, needsInput = 0, done = 0;
  for (const Json& task : tasks) {
    // A task made here that the server refused is nobody's to do.
    if (JsonValues::isTrue(task, TeamOutbox::kLocalOnly) && JsonValues::firstPresent(task, {TeamOutbox::kNotSent})) continue;
    const QString status = JsonValues::text(task, {"status"}, QStringLiteral("working"));
    if (status == QStringLiteral("done")) {
      ++done;
    } else if (status == QStringLiteral("needs_input")) {
      ++needsInput;
    } else {
      ++working;
    }
  }
  return {{"working", working},
          {"needs_input", needsInput},
          {"done", done},
          {"open_total", working + needsInput},
          {"total", working + needsInput + done}};
}

// The template's body is in this source file, so other files can link only to the list types
// instantiated here; a new one needs its own line.
template Json tasksSummary(const QList<Json>& tasks);
template Json tasksSummary(const Json& tasks);

Json build(Input input) {
  const UserProfile& profile = input.profile;
  const bool isAdmin = TeamCatalogues::isTeamRoleAdmin(profile.role);
  // This id is what allowed_user_ids is matched against. It comes from the role alone, so everyone
  // who is not an administrator is matched as user 2.
  const qint64 userId = isAdmin ? 1 : 2;
  normalizeGroups(input.groups);
  const QList<Json> visible = visibleGroups(input.groups, isAdmin, userId);
  // Writes the chosen group back to the caller's variable, since the member is a reference
  // although Input is passed by value. The message filter below needs the new id, not the old one.
  input.activeGroupId = activeGroupFor(visible, input.requestedGroupId, input.activeGroupId);
  const QList<Json> messages = visibleMessages(input.messages, input.activeGroupId);

  Json overview = Json::object();
  overview["status"] = "ok";
  overview["company_id"] = profile.company.id;
  overview["establishment_id"] = profile.currentEstablishmentId();
  overview["establishment_name"] = JsonValues::fromQString(profile.currentEstablishment);
  overview["current_user_id"] = userId;
  overview["is_team_admin"] = isAdmin;
  overview["active_group_id"] = input.activeGroupId;
  overview["company_ixa_config"] = input.config;
  overview["capabilities_catalog"] = TeamCatalogues::capabilitiesCatalog();
  overview["role_presets"] = TeamCatalogues::rolePresets();
  overview["ixa_personas"] = TeamCatalogues::personas();
  overview["team_members"] = teamMembers(profile);
  overview["groups"] = TeamCatalogues::arrayOf(visible);
  overview["messages"] = TeamCatalogues::arrayOf(messages);
  // Given the filtered messages, so it cannot show the payload of a message the timeline hides.
  overview["inspector_screen"] = inspector(messages);
  overview["routines"] = TeamCatalogues::arrayOf(input.routines);
  overview["tasks"] = TeamCatalogues::arrayOf(input.tasks);
  overview["tasks_summary"] = tasksSummary(input.tasks);
  overview["memories"] = TeamCatalogues::arrayOf(input.memories);
  // Given the unfiltered lists, so files shared in other groups are listed too, each with its
  // group's name.
  overview["library_items"] = libraryItems(input.messages, input.groups);
  overview["event_catalog"] = TeamCatalogues::eventCatalog();
  return overview;
}

}  // namespace TeamOverviewBuilder
