#pragma once
// The response panel's frame: how wide and tall it may grow, which body it shows, whether the card
// toolbar goes under the card, and the card the toolbar exports. Pure functions.
#include "models/chat_message.h"

#include <QString>
#include <optional>

class ChartPanelState;

namespace PanelFrameRules {

enum class Body { operationsHub, card, conversational, placeholder };

double maxWidth(double windowWidth);
bool isTall(const std::optional<QString>& manualPanel, const InsightCardModel* card, const ChatMessage* message);
double maxHeight(double windowHeight, const std::optional<QString>& manualPanel, const InsightCardModel* card,
                 const ChatMessage* message);

Body body(const std::optional<QString>& manualPanel, const InsightCardModel* card, const ChatMessage* message);
// The toolbar goes with receipts and data cards, never with forms, previews or talk.
bool showsToolbar(const InsightCardModel& card, const ChatMessage* message);

// The card as displayed: the period's card when one was fetched, with the chosen grouping's series
// and the chosen chart style.
InsightCardModel activeExportCard(const InsightCardModel& card, const ChartPanelState& chart);

}  // namespace PanelFrameRules
