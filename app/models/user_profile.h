#pragma once
// The signed-in user and the session. An immutable value: a change is a new record made with
// copyWith, and a session is dropped by starting again from defaultProfile().
#include "core/json.h"
#include "models/company_info.h"

#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

// The fields UserProfile::copyWith may change; a field left out (or given as nullopt) keeps its
// current value, so the token cannot be cleared this way. email and role are always kept.
struct UserProfileChanges {
  std::optional<QString> userName{};
  std::optional<CompanyInfo> company{};
  std::optional<QString> currentEstablishment{};
  std::optional<QString> token{};
  std::optional<bool> isDemo{};
  std::optional<QList<CompanyInfo>> availableCompanies{};
  std::optional<qint64> creditsBalance{};
  std::optional<qint64> creditsUsedToday{};
  std::optional<qint64> creditsPlanTotal{};
  std::optional<qint64> creditsUsedMonth{};
  std::optional<qint64> lastCreditCost{};
  std::optional<QString> lastCreditLabel{};
  std::optional<QList<Json>> creditsHistory{};
};

struct UserProfile {
  QString userName = QStringLiteral("Usuario");
  QString email{};
  QString role = QStringLiteral("Administrador");
  CompanyInfo company = CompanyInfo::defaultCompany();
  QString currentEstablishment = QStringLiteral("Sede Principal");
  std::optional<QString> token{};
  bool isDemo = false;
  QList<CompanyInfo> availableCompanies{CompanyInfo::defaultCompany()};
  qint64 creditsBalance = 1950;
  qint64 creditsUsedToday = 50;
  qint64 creditsPlanTotal = 2000;
  qint64 creditsUsedMonth = 50;
  qint64 lastCreditCost = 0;
  QString lastCreditLabel{};
  // Newest first; each entry a JSON object.
  QList<Json> creditsHistory{};

  using Changes = UserProfileChanges;

  // The shared profile of the state without a session.
  static const UserProfile& defaultProfile();

  // e.g. profile.copyWith({.token = QStringLiteral("x")})
  UserProfile copyWith(const Changes& changes = {}) const;

  Json toJson() const;
  // Reads the stored form; throws JsonShapeError when "availableCompanies" is present and not an
  // array of objects, when "company" is present and not an object, or when `object` is no object.
  static UserProfile fromJson(const Json& object);

  // The first given name used in greetings ("Amigo" when there is none).
  QString friendlyUserName() const;
  qint64 currentEstablishmentId() const;
};
