#pragma once
// The confirmation before a group's conversation is cleared or the group is deleted, with the
// choice to drop its files too. It acts only on the group it names. Its words scroll between the
// title and the buttons in a short window.
#include "widgets/team_settings/team_settings_host.h"
#include "widgets/team_settings/team_sheet_parts.h"

class QCheckBox;

class ClearOrDeleteGroupDialog : public TeamSheetParts::Sheet {
  Q_OBJECT

 public:
  ClearOrDeleteGroupDialog(const Json& group, bool deleting, TeamSettingsHost host, QWidget* parent = nullptr);
  bool includeFiles() const { return _includeFiles; }
  void confirm();

 private:
  void refreshFilesBlock();

  qint64 _groupId = 1;
  bool _deleting = false;
  bool _includeFiles = false;
  bool _working = false;
  TeamSettingsHost _host;
  QCheckBox* _filesBox = nullptr;
  QLabel* _filesLine = nullptr;
  QWidget* _filesBlock = nullptr;
  TeamSheetParts::ActionButton* _confirmButton = nullptr;
  QPushButton* _cancelButton = nullptr;
};

// Opens the dialog over `parent`'s window and returns at once.
void showClearOrDeleteGroupDialog(QWidget* parent, const Json& group, bool deleting, const TeamSettingsHost& host);
