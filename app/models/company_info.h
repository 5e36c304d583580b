#pragma once
// One company the account may act for, with its establishments, their platform ids and their
// payment methods. An immutable value: a change is a new record.
#include "core/json.h"
#include "models/ordered_map.h"

#include <QList>
#include <QString>
#include <QStringList>

struct CompanyInfo {
  qint64 id = 0;
  QString name{};
  QString ruc{};
  QString category{};
  QString address{};
  // Establishment names in the platform's order.
  QStringList establishments{};
  // Establishment name -> platform establishment id.
  OrderedMap<QString, qint64> establishmentIds{};
  // Platform establishment id -> that establishment's payment-method object, as received.
  OrderedMap<qint64, Json> establishmentPaymentMethods{};

  // The shared company of a profile without a session ("Korvalis", id 0).
  static const CompanyInfo& defaultCompany();

  // The stored form; establishment ids of the payment-method map become decimal text keys.
  Json toJson() const;
  // Reads the stored form, and the older form that describes a single establishment.
  static CompanyInfo fromJson(const Json& object);
  // Reads one company object of the platform's login and profile replies.
  static CompanyInfo fromKorvalisEstablishment(const Json& object);

  // The establishment's platform id, 0 when it has none.
  qint64 idForEstablishment(const QString& establishmentName) const;
  // The establishment's payment-method object, else the first stored one, else an empty object.
  Json paymentMethodsForEstablishment(const QString& establishmentName) const;
};
