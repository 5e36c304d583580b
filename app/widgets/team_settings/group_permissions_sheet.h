#pragma once
// Who may enter a group and what it may do: the whole team or chosen collaborators, the role
// presets and the eight capability switches. Saved through the team workspace service.
#include "widgets/team_settings/group_access_draft.h"
#include "widgets/team_settings/team_settings_host.h"
#include "widgets/team_settings/team_sheet_parts.h"

class GroupPermissionsSheet : public TeamSheetParts::Sheet {
  Q_OBJECT

 public:
  GroupPermissionsSheet(const Json& group, TeamSettingsHost host, QWidget* parent = nullptr);
  const GroupAccessDraft& draft() const { return _draft; }

 private:
  void rebuild();
  void save();

  Json _group;
  TeamSettingsHost _host;
  GroupAccessDraft _draft;
  QList<TeamMemberRow> _members;
  QWidget* _content = nullptr;
  TeamSheetParts::ActionButton* _saveButton = nullptr;
  QPushButton* _cancelButton = nullptr;
  bool _saving = false;
};

// Opens the sheet over `parent`'s window and returns at once.
void showGroupPermissionsSheet(QWidget* parent, const Json& group, const TeamSettingsHost& host);
