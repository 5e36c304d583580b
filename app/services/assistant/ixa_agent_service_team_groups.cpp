/*
 * Saves a group's design and permissions and deletes groups. Each operation cleans its input,
 * describes the expected result as a TeamChangeEffect and hands both to
 * _teamChangeOrRefuseOffline. An answer from there ends the call; without one, the session may not
 * use the server and the same change is made in the company's local lists, persisted and returned
 * with a rebuilt overview. A local design save can reach beyond its group, to the company's
 * routines, its configuration and the theme, and a deletion reaches the group's messages and
 * routines.
 */
#include <algorithm>

#include "services/assistant/ixa_agent_service.h"
#include "services/session/profile_service.h"
#include "services/team/agent_eye_theme.h"
#include "services/team/team_catalogues.h"

namespace {

using TeamCatalogues::idOf;

// A blank custom title falls back on the group's name: " Ventas " gives "IXA · Ventas".
QString assistantTitle(const IxaAgentService::TeamGroupDesign& design) {
  const QString title = design.ixaCustomTitle.trimmed();
  return title.isEmpty() ? QStringLiteral("IXA · ") + design.name.trimmed() : title;
}

// The design's values over a group record, in the record's key order for a new group.
void applyDesign(Json& group, const IxaAgentService::TeamGroupDesign& design, double glow, const QString& expression,
                 const QString& description) {
  // Only design keys are written, so for an existing group the id, slug, access settings and last
  // message stay as they were.
  group["name"] = design.name.trimmed().toStdString();
  group["group_type"] = design.groupType.toStdString();
  group["agent_persona"] = design.agentPersona.toStdString();
  group["description"] = description.toStdString();
  group["color_hex"] = design.colorHex.toStdString();
  group["eye_color_hex"] = design.eyeColorHex.toStdString();
  group["eye_glow_intensity"] = glow;
  group["eye_glow_label"] = TeamCatalogues::glowLabel(glow).toStdString();
  group["eye_expression"] = expression.toStdString();
  group["name_style"] = design.nameStyle.toStdString();
  group["icon_emoji"] = design.iconEmoji.toStdString();
  group["ixa_custom_title"] = assistantTitle(design).toStdString();
  group["auto_enabled"] = design.autoEnabled;
  group["auto_schedule_label"] = design.autoScheduleLabel.trimmed().toStdString();
  group["auto_prompt_command"] = design.autoPromptCommand.trimmed().toStdString();
  group["is_company_primary"] = design.isCompanyPrimary;
}

// What the group `groupId` of `groups` (as last read from the server) held for each key of
// `values`; empty when it is unknown or lacks one of them.
Json heldBefore(const QList<Json>& groups, qint64 groupId, const Json& values) {
  const qsizetype at = TeamCatalogues::indexOfId(groups, groupId);
  if (at < 0) return Json::object();
  Json before = Json::object();
  for (auto it = values.begin(); it != values.end(); ++it) {
    const Json* held = JsonValues::firstPresent(groups.at(at), {it.key().c_str()});
    // One missing key empties the whole result, so a caller gets either a value for every key or
    // none at all, not a partial earlier state.
    if (!held) return Json::object();
    before[it.key()] = *held;
  }
  return before;
}

}  // namespace

QCoro::Task<Json> IxaAgentService::saveTeamGroup(TeamGroupDesign design) {
  co_await _ensureLocalTeamStoreLoaded();
  // Replaces a NaN or infinite glow with 1.15 before clamping, since comparisons with NaN are
  // false and a clamp cannot be relied on to bring it into range.
  const double glow =
      TeamCatalogues::clampGlow(std::isfinite(design.eyeGlowIntensity) ? design.eyeGlowIntensity : 1.15);
  QString expression = design.eyeExpression.trimmed().toLower();
  if (expression.isEmpty()) expression = QStringLiteral("bean");
  const Json fields = {{"group_id", design.groupId},
                       {"name", design.name.toStdString()},
                       {"description", design.description.toStdString()},
                       {"agent_persona", design.agentPersona.toStdString()},
                       {"group_type", design.groupType.toStdString()},
                       {"color_hex", design.colorHex.toStdString()},
                       {"eye_color_hex", design.eyeColorHex.toStdString()},
                       {"eye_glow_intensity", glow},
                       {"eye_expression", expression.toStdString()},
                       {"name_style", design.nameStyle.toStdString()},
                       {"icon_emoji", design.iconEmoji.toStdString()},
                       {"ixa_custom_title", design.ixaCustomTitle.toStdString()},
                       {"auto_enabled", design.autoEnabled},
                       {"auto_schedule_label", design.autoScheduleLabel.toStdString()},
                       {"auto_prompt_command", design.autoPromptCommand.toStdString()},
                       {"is_company_primary", design.isCompanyPrimary}};
  // A new group is one the company did not have before; a saved one holds what was saved.
  QList<qint64> knownGroups;
  // The ids have to be collected before the change is sent. Read afterwards, the list could
  // already hold the new group, and it would no longer count as new.
  for (const Json& group : _ensureCompanyLocalGroups(_currentCompanyScopeKey())) knownGroups.append(idOf(group));
  // Found by every field the save sets.
  Json designed = fields;
  // The id goes to the effect on its own and is below 1 for a new group, so it is no value to find
  // the record by.
  designed.erase("group_id");
  // An id below 1 asks for a new group, recognised by its fields and by an id not known before. An
  // existing group is checked by id, with its earlier values beside the wanted ones.
  const TeamChangeEffect saved = design.groupId < 1
                                     ? TeamChangeEffect::newRecord(QStringLiteral("groups"), knownGroups, designed)
                                     : TeamChangeEffect::record(QStringLiteral("groups"), design.groupId, designed,
                                                                heldBefore(_ensureCompanyLocalGroups(_currentCompanyScopeKey()),
                                                                           design.groupId, designed));
  if (std::optional<Json> answered = co_await _teamChangeOrRefuseOffline(
          {QStringLiteral("team_save_group"), 12000, TeamSuccessRule::Either, QStringLiteral("saveTeamGroup")}, fields,
          TeamMirror::Overview, saved)) {
    // The new look shows at once on the mascot, only when the server took it.
    const bool saved = TeamExchange::isSuccess(*answered, TeamSuccessRule::Either);
    // The answer may be a refusal, so success is tested first. The group also has to be the
    // company's primary one for its eyes to become the app's theme.
    if (saved && design.isCompanyPrimary) AgentEyeTheme::set(parseHexColor(design.eyeColorHex), glow, expression);
    co_return *answered;
  }

  const qint64 scope = _currentCompanyScopeKey();
  const QString name = design.name.trimmed();
  const QString companyName = ProfileService::instance().profile().company.name;
  // Fetched after the await, so the reference is to the list as it stands now.
  QList<Json>& groups = _ensureCompanyLocalGroups(scope);
  if (design.isCompanyPrimary) {
    // At most one group may be primary. The mark is taken from all of them here, and applyDesign
    // sets it on the group being saved.
    for (Json& group : groups) group["is_company_primary"] = false;
  }
  qint64 savedId = design.groupId;
  const QString command = design.autoPromptCommand.trimmed();
  const QString label = design.autoScheduleLabel.trimmed();
  if (design.groupId < 1) {
    // The first group gets id 1, later ones the next free id. The slug follows the id, so group 5
    // becomes grupo_5.
    savedId = groups.isEmpty() ? 1 : TeamCatalogues::nextId(groups);
    QString description = design.description.trimmed();
    // Only a new group gets this default text; on an existing group a blank description is stored
    // as blank.
    if (description.isEmpty()) description = QStringLiteral("Grupo personalizado de %1 con @ixa.").arg(companyName);
    Json group = {{"id", savedId}, {"slug", ("grupo_" + QString::number(savedId)).toStdString()}};
    applyDesign(group, design, glow, expression, description);
    // A new group starts open to everybody, with an empty list of chosen users and the
    // capabilities that a null input normalizes to.
    group["access_mode"] = "all";
    group["allowed_user_ids"] = Json::array();
    group["capabilities"] = normalizeGroupCapabilities(Json());
    // With automation on and a command present, the preview shows both: label "Diario" and command
    // "resumen" give "⚡ Auto (Diario): resumen".
    group["last_message"] =
        (design.autoEnabled && !command.isEmpty() ? QStringLiteral("⚡ Auto (%1): %2").arg(label, command)
                                                  : QStringLiteral("Grupo listo para coordinar con @ixa"))
            .toStdString();
    group["last_time"] = "Ahora";
    groups.append(group);
  } else if (const qsizetype at = TeamCatalogues::indexOfId(groups, design.groupId); at >= 0) {
    applyDesign(groups[at], design, glow, expression, design.description.trimmed());
  }

  // An automatic group needs a routine to run its command; with a blank command none is written.
  if (design.autoEnabled && !command.isEmpty()) {
    QList<Json>& routines = _ensureCompanyLocalRoutines(scope);
    const QString title = QStringLiteral("Auto [%1]").arg(name);
    // The title is the key here: saving "Ventas" again finds "Auto [Ventas]" and replaces that
    // routine instead of adding a second one.
    const auto existing = std::find_if(routines.begin(), routines.end(), [&](const Json& routine) {
      return JsonValues::text(routine, {"title"}) == title;
    });
    // Built in full before the list is touched, because the id is read through the iterator, which
    // prepend would invalidate. A replaced routine keeps its id.
    const Json routine = {
        {"id", existing != routines.end() ? idOf(*existing) : TeamCatalogues::nextId(routines)},
        {"group_id", savedId},
        {"title", title.toStdString()},
        {"trigger_mode", "time"},
        {"event_key", ""},
        {"schedule_freq", "daily"},
        {"schedule_time", "08:30"},
        {"schedule_label", (label.isEmpty() ? QStringLiteral("Automático diario · 8:30 AM") : label).toStdString()},
        {"prompt_command", command.toStdString()},
        {"agent_persona", design.agentPersona.toStdString()},
        {"is_active", true}};
    if (existing != routines.end()) {
      *existing = routine;
    } else {
      routines.prepend(routine);
    }
  }

  if (design.isCompanyPrimary) {
    // Starts from the stored configuration, or the default one, so settings that the design does
    // not cover survive the save.
    Json config = teamConfigs.value(scope, _defaultCompanyIxaConfigFor(scope));
    config["ixa_display_name"] = assistantTitle(design).toStdString();
    config["primary_eye_color_hex"] = design.eyeColorHex.toStdString();
    config["primary_eye_glow"] = glow;
    config["primary_eye_glow_label"] = TeamCatalogues::glowLabel(glow).toStdString();
    config["primary_eye_expression"] = expression.toStdString();
    config["default_name_style"] = design.nameStyle.toStdString();
    config["auto_sync_to_company_ixa"] = true;
    teamConfigs.insert(scope, config);
    // Without a server answer the branch above that sets the theme did not run, so the new look is
    // applied from the configuration here.
    applyCompanyIxaThemeFromMap(config);
  }
  // The saved group becomes the active one before the store is persisted, so one write comes after
  // all the changes above.
  _localActiveGroupId = savedId;
  co_await _persistLocalTeamStore();
  const QString message = design.isCompanyPrimary
                              ? QStringLiteral("Grupo \"%1\" guardado y aplicado al IXA principal de toda tu empresa.")
                              : QStringLiteral("Grupo \"%1\" diseñado y guardado con éxito.");
  co_return Json{{"ok", true},
                 {"group_id", savedId},
                 {"message", message.arg(name).toStdString()},
                 {"overview", _buildLocalTeamOverview(savedId)}};
}

QCoro::Task<Json> IxaAgentService::saveTeamGroupPermissions(QString accessMode, QList<qint64> allowedUserIds,
                                                            Json capabilities, qint64 groupId) {
  co_await _ensureLocalTeamStoreLoaded();
  // Any text other than "selected", whatever its case or outer spaces, means "all".
  const QString mode =
      accessMode.trimmed().toLower() == QStringLiteral("selected") ? QStringLiteral("selected") : QStringLiteral("all");
  QList<qint64> ids;
  for (qint64 id : allowedUserIds) {
    // Drops non-positive and repeated ids, and the sort below fixes the order: 7, 3, 7, 0 becomes
    // 3, 7. Request, effect, local record and reply all use this one list, so equal choices
    // compare equal.
    if (id > 0 && !ids.contains(id)) ids.append(id);
  }
  std::sort(ids.begin(), ids.end());
  Json allowed = Json::array();
  for (qint64 id : ids) allowed.push_back(id);
  const Json flags = normalizeGroupCapabilities(capabilities);
  const Json fields = {{"group_id", groupId},
                       {"access_mode", mode.toStdString()},
                       {"allowed_user_ids", allowed},
                       {"capabilities", flags}};
  // The same values as the request but without group_id, which the effect takes separately as the
  // record to look in.
  const Json opening = {{"access_mode", mode.toStdString()}, {"allowed_user_ids", allowed}, {"capabilities", flags}};
  const TeamChangeEffect opened = TeamChangeEffect::record(
      QStringLiteral("groups"), groupId, opening,
      heldBefore(_ensureCompanyLocalGroups(_currentCompanyScopeKey()), groupId, opening));
  if (std::optional<Json> answered =
          co_await _teamChangeOrRefuseOffline({QStringLiteral("team_save_group_permissions"), 12000, TeamSuccessRule::Either,
                                QStringLiteral("saveTeamGroupPermissions")},
                               fields, TeamMirror::Overview, opened)) {
    co_return *answered;
  }

  QList<Json>& groups = _ensureCompanyLocalGroups(_currentCompanyScopeKey());
  if (const qsizetype at = TeamCatalogues::indexOfId(groups, groupId); at >= 0) {
    groups[at]["access_mode"] = mode.toStdString();
    groups[at]["allowed_user_ids"] = allowed;
    groups[at]["capabilities"] = flags;
  }
  co_await _persistLocalTeamStore();
  co_return Json{{"ok", true},
                 {"group_id", groupId},
                 {"access_mode", mode.toStdString()},
                 {"allowed_user_ids", allowed},
                 {"capabilities", flags},
                 {"message", "Accesos y funciones del grupo actualizados correctamente."},
                 {"overview", _buildLocalTeamOverview(groupId)}};
}

// Removes the group but keeps its message records, which are only marked as cleared.
QCoro::Task<Json> IxaAgentService::deleteTeamGroup(bool deleteFiles, qint64 groupId) {
  co_await _ensureLocalTeamStoreLoaded();
  const Json fields = {{"group_id", groupId}, {"delete_files", deleteFiles}};
  const TeamChangeEffect deleted = TeamChangeEffect::recordGone(QStringLiteral("groups"), groupId);
  if (std::optional<Json> answered = co_await _teamChangeOrRefuseOffline(
          {QStringLiteral("team_delete_group"), 12000, TeamSuccessRule::Either, {}}, fields, TeamMirror::Overview, deleted)) {
    co_return *answered;
  }

  const qint64 scope = _currentCompanyScopeKey();
  QList<Json>& groups = _ensureCompanyLocalGroups(scope);
  // This limit is tested only for a local deletion and before anything is changed, so the refusal
  // leaves the store as it was.
  if (groups.size() < 2) {
    co_return Json{{"ok", false},
                   {"message", "Debe quedar al menos un grupo activo en tu sede."},
                   {"overview", _buildLocalTeamOverview(_localActiveGroupId)}};
  }
  QString name = QStringLiteral("Grupo");
  if (const qsizetype at = TeamCatalogues::indexOfId(groups, groupId); at >= 0) {
    // The name is read before the record goes, as the kept messages and the reply still need it.
    name = JsonValues::text(groups.at(at), {"name"}, name);
    groups.removeAt(at);
  }
  for (Json& message : localTeamMessages) {
    if (idOf(message, "group_id") != groupId) continue;
    message["is_chat_cleared"] = true;
    if (deleteFiles) {
      TeamCatalogues::dropMessageFiles(message, false);
    } else {
      // With files kept, each message carries the group's name, since the group record that held
      // it is gone.
      message["deleted_group_name"] = name.toStdString();
    }
  }
  // Routines point to their group by id, so those of the deleted group go with it.
  _ensureCompanyLocalRoutines(scope).removeIf(
      [&](const Json& routine) { return idOf(routine, "group_id") == groupId; });
  // At least two groups were present and at most one was removed, so first() has an element. The
  // first one left becomes active, whichever group was active before.
  _localActiveGroupId = idOf(groups.first(), "id", 1);
  co_await _persistLocalTeamStore();
  const QString message =
      deleteFiles
          ? QStringLiteral("Grupo \"%1\" y sus archivos eliminados (tu control de créditos sigue intacto).")
          : QStringLiteral("Grupo \"%1\" eliminado conservando archivos (tu control de créditos sigue intacto).");
  co_return Json{{"ok", true},
                 {"delete_files", deleteFiles},
                 {"credits_used", 0},
                 {"credits_untouched", true},
                 {"message", message.arg(name).toStdString()},
                 {"overview", _buildLocalTeamOverview(_localActiveGroupId)}};
}
