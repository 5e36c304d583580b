#include "screens/main/turn_outcome.h"

#include "widgets/panel/card_predicates.h"

TurnOutcome turnOutcomeOf(const ChatMessage& reply) {
  if (reply.chargedAsAction) return TurnOutcome::acted;
  // Every answer of the server carries a card; the local answers carry none.
  if (reply.cards.isEmpty()) return TurnOutcome::unanswered;
  for (const InsightCardModel& card : reply.cards) {
    if (card.voucherData || card.customerData) return TurnOutcome::acted;
  }
  // A reply that asks for the cash amount, the customer's document or the sale's items opens a form.
  if (CardPredicates::isInteractiveActionFlow(reply.cards.first(), &reply)) return TurnOutcome::acted;
  return reply.chargedAsQuestion ? TurnOutcome::plainAnswer : TurnOutcome::unproven;
}
