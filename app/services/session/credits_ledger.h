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
  // The server charged what a reply's "credits" object names as an action, not as a question.
  static bool chargesAnAction(const Json& figures);
  // It names a charge, and one below an action's; false when it names none.
  static bool chargesAQuestion(const Json& figures);

  // `figures` is a non-empty "credits" object of a reply.
  static UserProfile merged(const UserProfile& current, const Json& figures,
                            std::optional<qint64> fallbackCost, const QString& fallbackLabel,
                            const QDateTime& now);
  // The action charges in the server's history `after` that its history `before` did not hold,
  // entries matched whole, each at most once: what was carried out in between, read without a clock.
  static qsizetype newActionCharges(const Json& before, const Json& after);
  // nullopt when the balance does not cover the cost.
  static std::optional<UserProfile> debited(const UserProfile& current, qint64 cost, const QString& label,
                                            const QDateTime& now);
};
