#pragma once
// The ledger's arithmetic over a profile: merging a server figure set and debiting a cost locally.
// Pure: the caller supplies the time and keeps, persists and announces the resulting profile.
#include "core/json.h"
#include "models/user_profile.h"

#include <QDateTime>
#include <QString>
#include <optional>

class CreditsLedger {
 public:
  // Entries added here keep the history at most this long; a server history is taken whole.
  static constexpr qsizetype kHistoryCap = 40;
  // What the application charges, and what its screens state: an answered question, a chart
  // included, and an action (issuing a voucher, registering a purchase). Any cost from the action's
  // up counts as an action in the history.
  static constexpr qint64 kQuestionCost = 1;
  static constexpr qint64 kActionCost = 2;

  // "question" or "action", by the cost.
  static QString operationFor(qint64 cost);
  // What an answered chat message is charged: an order carried out (a document issued, a cash
  // opened or closed, a payment registered) is an action; anything else, a preview included, a question.
  static qint64 chatCost(const QString& message);

  // The server charged what a reply's "credits" object names as an action, not as a question.
  static bool chargesAnAction(const Json& figures);

  // `figures` is a non-empty "credits" object of a reply.
  static UserProfile merged(const UserProfile& current, const Json& figures,
                            std::optional<qint64> fallbackCost, const QString& fallbackLabel,
                            const QDateTime& now);
  // Whether a server history holds an action charged from `from`'s minute up to `to`: the trace an
  // order leaves when the server carried it out. Entry times are read day first, year first, or as
  // "Hoy" and the time of `to`'s day.
  static bool holdsActionBetween(const Json& history, const QDateTime& from, const QDateTime& to);
  // nullopt when the balance does not cover the cost.
  static std::optional<UserProfile> debited(const UserProfile& current, qint64 cost, const QString& label,
                                            const QDateTime& now);
};
