#pragma once
// The establishment's receiving accounts as the operation forms offer them: Yape and Plin wallet
// labels and bank choices. A reply card's own list of accounts replaces the profile's; the profile's
// lists are the fallback. Pure: the forms call them again on every rebuild.
#include "core/json.h"
#include "models/chat_message.h"

#include <QList>
#include <QString>
#include <QStringList>

struct BankChoice {
  QString bank;
  QString holder;
  QString account;
  // The text shown and sent.
  QString label;

  bool operator==(const BankChoice&) const = default;
};

namespace AccountPickers {

QStringList yapeOptions(const InsightCardModel* card, const QList<Json>& profileAccounts);
QStringList plinOptions(const InsightCardModel* card, const QList<Json>& profileAccounts);
QList<BankChoice> bankChoices(const InsightCardModel* card, const QList<Json>& profileAccounts);

// The three above with the profile's accounts of the current establishment.
QStringList currentYapeOptions(const InsightCardModel* card);
QStringList currentPlinOptions(const InsightCardModel* card);
QList<BankChoice> currentBankChoices(const InsightCardModel* card);

}  // namespace AccountPickers
