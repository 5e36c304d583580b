/*
 * Eases the popup's raw progress into the scale and opacity the panel is painted with, and ties
 * the kept team overview and the form fields to one user, company and establishment. Each kept
 * part carries the scope string it was filled under. followSession compares that with the current
 * profile's scope and forgets whatever belongs to another.
 */
#include "widgets/panel/dynamic_environment_cards_state.h"

#include "services/context/business_context_service.h"
#include "services/session/profile_service.h"
#include "widgets/panel/customer_on_form.h"

#include <QEasingCurve>
#include <algorithm>

DynamicEnvironmentCardsState::DynamicEnvironmentCardsState(QObject* parent)
    : QObject(parent),
      businessContext(&BusinessContextService::instance()),
      chart(new ChartPanelState(this)),
      _popupController(new PanelAnimation(420, 280, 0.0, this)) {}

double DynamicEnvironmentCardsState::popupScale() const {
  // OutBack rises past 1 before it settles, so an opening panel briefly exceeds its full size;
  // only the lower end is held.
  const QEasingCurve curve(_popupController->reversing() ? QEasingCurve::InBack : QEasingCurve::OutBack);
  // The back-in curve dips below 0 near the end of a close; a panel never turns inside out.
  return std::max(0.0, curve.valueForProgress(_popupController->value()));
}

double DynamicEnvironmentCardsState::popupFade() const {
  // At value 0.5 an opening panel already has opacity 0.875, while a closing one is down to 0.125.
  const QEasingCurve curve(_popupController->reversing() ? QEasingCurve::InCubic : QEasingCurve::OutCubic);
  return std::clamp(curve.valueForProgress(_popupController->value()), 0.0, 1.0);
}

namespace {

// Who is signed in where; empty without a session.
QString teamScopeOf(const UserProfile& profile) {
  if (!ProfileService::isAuthenticated(profile)) return {};
  return profile.email + QLatin1Char('|') + QString::number(profile.company.id) + QLatin1Char('|') +
         profile.currentEstablishment;
}

}  // namespace

std::optional<Json> DynamicEnvironmentCardsState::teamOverviewFor(const UserProfile& profile) const {
  const QString scope = teamScopeOf(profile);
  // The empty test is needed by itself: while signed out both scopes can be empty and would
  // compare equal.
  if (scope.isEmpty() || scope != teamOverviewScope) return std::nullopt;
  return teamOverview;
}

void DynamicEnvironmentCardsState::keepTeamOverview(const Json& overview, const UserProfile& profile) {
  teamOverview = overview;
  teamOverviewScope = teamScopeOf(profile);
}

void DynamicEnvironmentCardsState::followSession(const UserProfile& profile) {
  const QString scope = teamScopeOf(profile);
  if (teamOverviewScope != scope) {
    teamOverview.reset();
    teamOverviewScope.clear();
  }
  // The same scope returns here, so repeated calls within one session leave typed form values
  // alone.
  if (formsScope == scope) return;
  formsScope = scope;
  dropFormsOwners();
}

void DynamicEnvironmentCardsState::dropFormsOwners() {
  // Customers, pre-sales, receipts and payment accounts are the previous company's or
  // establishment's; a command sent here would name them to this one.
  CustomerOnForm::clear(*this);
  previewCustomer.reset();
  formHoldsPreview = false;
  salePrevId.reset();
  modifyingPreview = false;
  keptLines.clear();
  // Back to one default row, as at construction, not to an empty list.
  voucherYapeRows = {YapeRow{}};
  voucherPlinAccount.reset();
  voucherBankAccount.reset();
  opNumberCtrl.clear();
  paymentYapeRows = {YapeRow{}};
  paymentPlinAccount.reset();
  paymentBankAccount.reset();
  paymentOpNumberCtrl.clear();
  receiptEmail.clear();
  emailSaleId.reset();
  emailOutcomes.clear();
}
