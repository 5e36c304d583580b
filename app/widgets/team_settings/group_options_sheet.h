#pragma once
// The options sheet of one team group: its identity, who may enter and how many functions are
// on, and the tiles to its chat, files, tasks, the chat alert switch and, for administrators,
// access, customisation, clearing and deleting.
#include "widgets/team_settings/team_settings_host.h"

class QWidget;
namespace TeamSheetParts {
class Sheet;
}

// The sheet, built but not shown. `chatViewShown`: the workspace shows its chat view.
TeamSheetParts::Sheet* buildGroupMoreOptionsSheet(const Json& group, const TeamSettingsHost& host, bool chatViewShown,
                                                   QWidget* parent = nullptr);
// Opens the sheet over `parent`'s window and returns at once.
void showGroupMoreOptionsSheet(QWidget* parent, const Json& group, const TeamSettingsHost& host, bool chatViewShown);
