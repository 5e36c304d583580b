#pragma once
// What kind of reply the response area holds: an operation flow, a request for the cash opening
// amount, for a sale's items or for a customer's DNI or RUC, chartable rows, or plain talk. Pure
// functions shared by the synchronisation, the panel frame and the card router.
#include "models/chat_message.h"

#include <QList>
#include <QString>

namespace CardPredicates {

// A value of a reply map as text; absent, null or a non-object map count as "".
QString mapText(const std::optional<Json>& map, const char* key);
// The "status" of customerData, only when it is a text.
QString customerStatus(const InsightCardModel& card);

bool isAskingForCashAmount(const QString& text);
bool isAskingForCustomerDniRuc(const QString& text);
bool isAskingForSaleItems(const QString& text, const InsightCardModel* card);
bool rowsHaveChartableNumbers(const QList<Json>& rows);
bool isInteractiveActionFlow(const InsightCardModel& card, const ChatMessage* message);
// The card may be absent.
bool isGeneralConversationalCard(const InsightCardModel* card, const ChatMessage* message);

}  // namespace CardPredicates
