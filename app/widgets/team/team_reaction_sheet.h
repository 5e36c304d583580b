#pragma once
// The sheet to rate or react to a team message: six reactions in a wrapping row, the user's own
// marked green. A choice closes the sheet, then goes to `choose`; choosing one's own reaction
// takes it back.
#include <QString>
#include <functional>
#include <optional>

namespace TeamSheetParts {
class Sheet;
}

// The sheet, built but not shown; `mine` is the user's reaction on the message, if any.
TeamSheetParts::Sheet* buildTeamReactionSheet(const std::optional<QString>& mine, std::function<void(const QString& emoji)> choose);
