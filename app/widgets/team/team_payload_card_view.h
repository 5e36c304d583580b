#pragma once
// Draws a payload card's rows inside a chat bubble. `busy` marks a voucher preview whose answer is
// out: its confirm and cancel buttons are disabled and the confirm shows a spinner.
#include <functional>

#include "widgets/team/team_palette.h"
#include "widgets/team/team_payload_card.h"

class QWidget;

QWidget* buildTeamPayloadCardView(const TeamPayloadCard& card, const TeamPalette& palette, bool busy,
                                  std::function<void(const TeamCardAction&)> onAction);
