/*
 * Answers role and payment questions by handing the current profile and usage figures to
 * RolePriorities; the three account lists first resolve the establishment's payment methods and
 * then pick one member, so they are computed afresh on each call.
 */
#include "services/session/profile_service.h"
#include "services/session/role_priorities.h"

qint64 ProfileService::getPriorityScoreForCategory(const QString& category) const {
  return RolePriorities::scoreForCategory(category, _usage(), _profile);
}

Json ProfileService::currentEstablishmentPaymentMethods() const { return RolePriorities::currentPaymentMethods(_profile); }

QList<Json> ProfileService::currentYapeAccounts() const {
  return RolePriorities::accounts(currentEstablishmentPaymentMethods(), "yape_accounts");
}

QList<Json> ProfileService::currentPlinAccounts() const {
  return RolePriorities::accounts(currentEstablishmentPaymentMethods(), "plin_accounts");
}

QList<Json> ProfileService::currentBankAccounts() const {
  return RolePriorities::accounts(currentEstablishmentPaymentMethods(), "banks");
}
