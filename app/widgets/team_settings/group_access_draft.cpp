/*
 * Turns the server's JSON for members and groups into values the permissions sheet can edit, and
 * applies the rules of each edit. GroupAccessDraft::of() fills the draft, the toggles,
 * setCapability() and applyPreset() change it in memory, and selectedIds() and capabilities() give
 * back the result.
 */
#include "widgets/team_settings/group_access_draft.h"

#include <algorithm>

#include "core/name_with_role.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/team/team_catalogues.h"
#include "widgets/team_settings/team_group_look.h"

TeamMemberRow TeamMemberRow::of(const Json& member) {
  TeamMemberRow row;
  row.id = TeamCatalogues::idOf(member);
  row.name = JsonValues::text(member, {"name"}, QStringLiteral("Usuario"));
  row.role = JsonValues::text(member, {"role"}, QStringLiteral("Colaborador"));
  row.initials = JsonValues::text(member, {"initials"}, QStringLiteral("U"));
  row.colorHex = JsonValues::text(member, {"color_hex"}, QStringLiteral("#2563EB"));
  const auto admin = member.find("is_admin");
  // Boolean true or the integer 1 marks an administrator; text such as "1" does not. The role can
  // still make the member one when the flag is absent or false.
  const bool flagged = admin != member.end() && ((admin->is_boolean() && admin->get<bool>()) ||
                                                 (admin->is_number_integer() && admin->get<qint64>() == 1));
  row.isAdmin = flagged || IxaAgentService::isTeamRoleAdmin(row.role);
  return row;
}

QString TeamMemberRow::roleLine() const { return NameWithRole::line(role, isAdmin ? QStringLiteral("Acceso permanente") : QString()); }

GroupAccessDraft GroupAccessDraft::of(const Json& group) {
  GroupAccessDraft draft;
  // Exactly "selected" restricts the group; a missing or different mode means everyone.
  draft._selectedMode = JsonValues::text(group, {"access_mode"}) == QStringLiteral("selected");
  if (const Json* allowed = JsonValues::arrayAt(group, "allowed_user_ids")) {
    for (const Json& entry : *allowed) {
      // An entry that does not parse becomes 0 and is dropped along with negative ids.
      const qint64 id = JsonValues::parseInteger(JsonValues::textForm(entry)).value_or(0);
      if (id > 0) draft._selected.insert(id);
    }
  }
  draft._capabilities = IxaAgentService::normalizeGroupCapabilities(group.value("capabilities", Json()));
  return draft;
}

void GroupAccessDraft::toggleMember(const TeamMemberRow& member) {
  if (member.isAdmin) return;
  if (_selected.contains(member.id)) {
    _selected.remove(member.id);
  } else if (member.id > 0) {
    _selected.insert(member.id);
  }
}

QList<qint64> GroupAccessDraft::selectedIds() const {
  // A QSet has no fixed order, hence the sort. The ids are returned in either access mode, so
  // switching to "all" and back keeps the selection.
  QList<qint64> ids(_selected.begin(), _selected.end());
  std::sort(ids.begin(), ids.end());
  return ids;
}

bool GroupAccessDraft::capability(const QString& key) const {
  const auto it = _capabilities.find(key.toStdString());
  // Only a stored false turns a capability off; a missing key or a value that is not boolean
  // counts as on.
  return it == _capabilities.end() || !(it->is_boolean() && !it->get<bool>());
}

void GroupAccessDraft::setCapability(const QString& key, bool on) {
  _capabilities[key.toStdString()] = on;
  const QStringList& keys = TeamCatalogues::capabilityKeys();
  const qsizetype at = keys.indexOf(key);
  // Relies on the order of capabilityKeys(): the first key is the master and positions 1 to 5
  // depend on it. Turning on position 3 also turns on the first; turning off the first clears 1 to
  // 5, and turning it on again does not restore them. Position 6, or an unknown key (-1), changes
  // only itself.
  const bool assistantCapability = at >= 1 && at <= 5;
  if (key == keys.first() && !on) {
    for (qsizetype i = 1; i <= 5; ++i) _capabilities[keys.at(i).toStdString()] = false;
  } else if (assistantCapability && on) {
    _capabilities[keys.first().toStdString()] = true;
  }
}

void GroupAccessDraft::applyPreset(const Json& presetCapabilities) {
  _capabilities = IxaAgentService::normalizeGroupCapabilities(presetCapabilities);
}

bool GroupAccessDraft::matchesPreset(const Json& presetCapabilities) const {
  if (!presetCapabilities.is_object()) return false;
  // Compares just the keys the preset names, so an empty object matches any draft. Here a value
  // that is not boolean counts as off.
  for (auto it = presetCapabilities.begin(); it != presetCapabilities.end(); ++it) {
    const bool wanted = it->is_boolean() && it->get<bool>();
    if (capability(QString::fromStdString(it.key())) != wanted) return false;
  }
  return true;
}

int GroupAccessDraft::activeCount() const { return activeCapabilityCount(_capabilities); }
