#pragma once
// Prepares the response area for a new reply card: forgets the previous chart selection, picks the
// data card's view, the dock tab and the chart style, fills the operation forms from the reply's
// voucher and customer data, and names the card's business situation. No widgets involved.
#include "models/chat_message.h"

#include <QString>
#include <optional>

class DynamicEnvironmentCardsState;

namespace CardSynchronisation {

struct Inputs {
  const InsightCardModel* card = nullptr;
  const ChatMessage* message = nullptr;
  // The last question asked through the chat turn, as the assistant service keeps it.
  QString lastUserMessage{};
  // A new reply version: reset even when the card id repeats.
  bool force = false;
};

// Applies the synchronisation to the state and returns the situation to hand to the business
// context (the state's situation, changed or not); nothing without a card.
std::optional<QString> apply(DynamicEnvironmentCardsState& state, const Inputs& inputs);

// "Modificar Datos" on the shown pre-sale preview (`preview`, its card's customer data): the voucher
// form holds that pre-sale again, its number, every line and its own customer record, whatever a
// fresh voucher did to the form meanwhile, and changes it.
void modifyPreview(DynamicEnvironmentCardsState& state, const Json& preview);

// The situation a card's id and title name, or nullopt when none does.
std::optional<QString> situationFor(const QString& id, const QString& title);
// The chart style a reply's chart kind asks for, or nullopt to keep the current one.
std::optional<QString> chartStyleFor(const std::optional<QString>& chartKind);

}  // namespace CardSynchronisation
