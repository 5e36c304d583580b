#pragma once
// The account dialog's working copy and its rules, free of widgets: which companies and
// establishments are listed and marked, what a pick does, and how a save reaches the profile.
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include "models/user_profile.h"

class CompanySelectorState {
 public:
  explicit CompanySelectorState(UserProfile current) : _current(std::move(current)) {}

  const UserProfile& current() const { return _current; }

  // The available companies, or just the current one when the account lists none.
  QList<CompanyInfo> companies() const;
  // The company's establishments, or the one "Sede Principal" when it has none.
  static QStringList establishmentsOf(const CompanyInfo& company);

  bool isCompanySelected(const CompanyInfo& company) const { return company.id == _current.company.id; }
  // Compared trimmed and lower-cased, and only within the selected company.
  bool isEstablishmentSelected(const CompanyInfo& company, const QString& establishment) const;

  // Keeps the current establishment when the company lists exactly that name, else its first.
  void pickCompany(const CompanyInfo& company);
  void pickEstablishment(const CompanyInfo& company, const QString& establishment);

  // The e-mail, or "Conectado a Korvalis" when there is none.
  QString accountLine() const;
  // e.g. "1950 cr."
  QString creditsBadge() const;
  // What the ledger charges for each kind of operation, e.g. "1 cr. Pregunta · 1 cr. Gráfico · 2 cr. Acción".
  static QString tariffLine();
  // e.g. "RUC 20123456789 · 2 sucursales"
  static QString companyDetail(const CompanyInfo& company);

  // The name first when it is not blank, then the company and establishment, always.
  static QCoro::Task<void> save(UserProfile current, QString name);

 private:
  UserProfile _current;
};
