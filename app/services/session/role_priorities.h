#pragma once
// Fitting the assistant to the signed-in user: a priority score per topic or action category (what
// the user asks most and what the role needs most come first), and the current establishment's
// payment accounts for the payment and voucher forms.
#include "core/json.h"
#include "models/user_profile.h"

#include <QList>
#include <QString>

class UsageStatistics;

class RolePriorities {
 public:
  static qint64 scoreForCategory(const QString& category, const UsageStatistics& usage, const UserProfile& profile);

  // The current establishment's payment-method object, also looked up in same-id companies of
  // the account; an empty object when there is none.
  static Json currentPaymentMethods(const UserProfile& profile);
  // The account objects of one member ("yape_accounts", "plin_accounts", "banks") of `methods`.
  static QList<Json> accounts(const Json& methods, const char* member);
};
