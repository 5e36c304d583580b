/*
 * Derives what the account dialog lists, marks and prints from one held profile, and writes the
 * outcome back on a save. Picks replace the held profile with a changed copy and call no service.
 * save() is static and works on the values it is handed, so it does not need the object to outlive
 * its waits.
 */
#include "widgets/shell/company_selector_state.h"

#include "services/session/credits_ledger.h"
#include "services/session/profile_service.h"
#include "widgets/credits/credit_history.h"

QList<CompanyInfo> CompanySelectorState::companies() const {
  return _current.availableCompanies.isEmpty() ? QList<CompanyInfo>{_current.company} : _current.availableCompanies;
}

QStringList CompanySelectorState::establishmentsOf(const CompanyInfo& company) {
  return company.establishments.isEmpty() ? QStringList{QStringLiteral("Sede Principal")} : company.establishments;
}

bool CompanySelectorState::isEstablishmentSelected(const CompanyInfo& company, const QString& establishment) const {
  return isCompanySelected(company) &&
         establishment.trimmed().toLower() == _current.currentEstablishment.trimmed().toLower();
}

void CompanySelectorState::pickCompany(const CompanyInfo& company) {
  const QStringList shown = establishmentsOf(company);
  // With "Norte" current, a company listing "Centro" and "Norte" keeps "Norte", and one listing
  // only "Sur" gets "Sur". first() has an element to return because establishmentsOf() does not
  // give back an empty list.
  const QString kept = shown.contains(_current.currentEstablishment) ? _current.currentEstablishment : shown.first();
  pickEstablishment(company, kept);
}

void CompanySelectorState::pickEstablishment(const CompanyInfo& company, const QString& establishment) {
  _current = _current.copyWith({.company = company, .currentEstablishment = establishment});
}

QString CompanySelectorState::accountLine() const {
  return _current.email.isEmpty() ? QStringLiteral("Conectado a Korvalis") : _current.email;
}

QString CompanySelectorState::creditsBadge() const { return CreditHistory::creditsText(_current.creditsBalance); }

QString CompanySelectorState::tariffLine() {
  // A chart is charged as the question that asked for it.
  return QStringLiteral("%1 Pregunta · %1 Gráfico · %2 Acción")
      .arg(CreditHistory::creditsText(CreditsLedger::kQuestionCost), CreditHistory::creditsText(CreditsLedger::kActionCost));
}

QString CompanySelectorState::companyDetail(const CompanyInfo& company) {
  // Counts the fallback name as well, so a company without establishments reads "1 sucursal".
  const qsizetype count = establishmentsOf(company).size();
  return QStringLiteral("RUC ") + (company.ruc.isEmpty() ? QStringLiteral("Registrado") : company.ruc) +
         QStringLiteral(" · ") + QString::number(count) +
         (count == 1 ? QStringLiteral(" sucursal") : QStringLiteral(" sucursales"));
}

QCoro::Task<void> CompanySelectorState::save(UserProfile current, QString name) {
  ProfileService& service = ProfileService::instance();
  const QString trimmed = name.trimmed();
  // A blank name leaves the stored one alone. The company is written only after this wait has
  // ended.
  if (!trimmed.isEmpty()) co_await service.setUserName(trimmed);
  co_await service.setCompany(current.company, current.currentEstablishment);
}
