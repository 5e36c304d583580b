#pragma once
// Draws a payload card's rows inside a chat bubble. `busy` marks a voucher preview whose answer is
// out: its confirm and cancel buttons are disabled and the confirm shows a spinner.
#include <functional>

#include "widgets/team/team_palette.h"
#include "widgets/team/team_payload_card.h"

class QWidget;

QWidget* buildTeamPayloadCardView(const TeamPayloadCard& card, const TeamPalette& palette, bool busy,
                                  std::function<void(const TeamCardAction&)> onAction);

// The control the keys go to when a card under `holder` arrives asking for an answer: the newest
// such card's main button, while it can be pressed. None when no card there asks for one.
QWidget* teamCardEntry(const QWidget* holder);
