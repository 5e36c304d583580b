/*
 * Builds company records from two JSON shapes, writes them back to one, and answers lookups by
 * establishment name. Both readers fill three containers that belong together: the list of names,
 * the ids by name, and the payment methods by id. A lookup follows the same chain, from name to id
 * and from id to payment methods, so a name written differently in the list and in the id map is
 * matched only as far as the normalised comparison allows. The readers differ in how they treat an
 * establishment without an id: the stored form leaves it without one, while the platform's replies
 * give it its place in the list.
 */
#include "models/company_info.h"

namespace {

using JsonValues::firstPresent;
using JsonValues::integer;
using JsonValues::text;

// Positions count from 1 and advance for plain texts too, so an unnamed third element becomes
// "Sede 3" whatever stands before it.
QString positionalName(qint64 position) { return QStringLiteral("Sede ") + QString::number(position); }

// Without a payment_methods object nothing is stored, and paymentMethodsForEstablishment then uses
// its fallback. A repeated id replaces the earlier object but keeps its place in the order.
void keepPaymentMethods(const Json& establishment, qint64 establishmentId, OrderedMap<qint64, Json>& methods) {
  if (const Json* paymentMethods = JsonValues::objectAt(establishment, "payment_methods")) {
    methods.insert(establishmentId, *paymentMethods);
  }
}

// Makes " Sede Norte " and "SEDE NORTE" equal; differences in inner spaces still count.
QString normalized(const QString& name) { return name.trimmed().toUpper(); }

}  // namespace

// Carries no ids and no payment methods, so lookups on it give 0 and an empty object. It is built
// on the first call, and the reference stays valid until the program ends.
const CompanyInfo& CompanyInfo::defaultCompany() {
  static const CompanyInfo company{
      .id = 0,
      .name = QStringLiteral("Korvalis"),
      .ruc = {},
      .category = QStringLiteral("Gestión Comercial & POS"),
      .address = {},
      .establishments = {QStringLiteral("Sede Principal")},
      .establishmentIds = {},
      .establishmentPaymentMethods = {},
  };
  return company;
}

// Establishments go out as plain names, with their ids in a separate object; fromJson joins them
// again by name. A key renamed here must be renamed there too.
Json CompanyInfo::toJson() const {
  Json names = Json::array();
  for (const QString& establishment : establishments) names.push_back(JsonValues::fromQString(establishment));
  Json ids = Json::object();
  for (const auto& [establishment, establishmentId] : establishmentIds) ids[establishment.toStdString()] = establishmentId;
  // JSON keys are texts, so the ids go out as decimal text and are parsed back on reading.
  Json methods = Json::object();
  for (const auto& [establishmentId, paymentMethods] : establishmentPaymentMethods) {
    methods[QString::number(establishmentId).toStdString()] = paymentMethods;
  }
  Json out = Json::object();
  out["id"] = id;
  out["name"] = JsonValues::fromQString(name);
  out["ruc"] = JsonValues::fromQString(ruc);
  out["category"] = JsonValues::fromQString(category);
  out["address"] = JsonValues::fromQString(address);
  out["establishments"] = std::move(names);
  out["establishmentIds"] = std::move(ids);
  out["establishmentPaymentMethods"] = std::move(methods);
  return out;
}

CompanyInfo CompanyInfo::fromJson(const Json& object) {
  QStringList names;
  OrderedMap<QString, qint64> ids;
  OrderedMap<qint64, Json> methods;

  // The id maps are read before the list, so a list element that is an object with its own id
  // overrides the stored id of the same name.
  if (const Json* storedIds = JsonValues::objectAt(object, "establishmentIds")) {
    for (const auto& [key, value] : storedIds->items()) {
      if (const auto establishmentId = JsonValues::integerOf(value)) ids.insert(QString::fromStdString(key), *establishmentId);
    }
  }
  if (const Json* storedMethods = JsonValues::objectAt(object, "establishmentPaymentMethods")) {
    for (const auto& [key, value] : storedMethods->items()) {
      // Turns the text key back into a number, "12" into 12; an entry with another kind of key, or
      // whose value is not an object, is dropped.
      const auto establishmentId = JsonValues::parseInteger(QString::fromStdString(key));
      if (establishmentId && value.is_object()) methods.insert(*establishmentId, value);
    }
  }

  if (const Json* list = JsonValues::arrayAt(object, "establishments")) {
    qint64 position = 1;
    for (const Json& element : *list) {
      if (!element.is_object()) {
        // The form toJson writes: only a name, whose id came from the map read above.
        names.append(JsonValues::textForm(element));
      } else {
        const QString name = text(element, {"name", "trade_name"}, positionalName(position));
        const qint64 establishmentId = integer(element, {"id"}, 0);
        names.append(name);
        // Here 0 stands for "no id given", so the name is kept in the list without an entry in the
        // id map.
        if (establishmentId > 0) {
          ids.insert(name, establishmentId);
          keepPaymentMethods(element, establishmentId, methods);
        }
      }
      ++position;
    }
  } else {
    // The older form: the object itself is the one establishment.
    const QString name = text(object, {"name", "establishment_name"}, QStringLiteral("Sede Principal"));
    const qint64 establishmentId = integer(object, {"id"}, 0);
    names.append(name);
    // The same id also becomes the company's below: {"id": 7, "name": "Norte"} gives company 7
    // with the establishment "Norte" under id 7.
    if (establishmentId > 0) {
      ids.insert(name, establishmentId);
      keepPaymentMethods(object, establishmentId, methods);
    }
  }
  // Reached with an empty array; the record read here thus has at least one establishment, which
  // UserProfile::fromJson takes as its default current one.
  if (names.isEmpty()) names.append(QStringLiteral("Sede Principal"));

  return CompanyInfo{
      .id = integer(object, {"id"}, 1),
      .name = text(object, {"company_name", "name"}, QStringLiteral("Mi Negocio")),
      .ruc = text(object, {"code_tax", "ruc"}),
      .category = text(object, {"category_name", "category"}, QStringLiteral("Comercial")),
      .address = text(object, {"address"}),
      .establishments = names,
      .establishmentIds = ids,
      .establishmentPaymentMethods = methods,
  };
}

CompanyInfo CompanyInfo::fromKorvalisEstablishment(const Json& object) {
  CompanyInfo company{
      .id = integer(object, {"company_id", "id"}, 1),
      .name = text(object, {"company_name", "name"}, QStringLiteral("Mi Empresa")),
      .ruc = text(object, {"code_tax", "ruc"}),
      .category = text(object, {"category_name", "category"}, QStringLiteral("Comercio")),
      .address = text(object, {"address"}),
  };

  if (const Json* list = JsonValues::arrayAt(object, "establishments")) {
    qint64 position = 1;
    for (const Json& element : *list) {
      if (!element.is_object()) {
        // A plain text brings no id, so its position serves: the second element gets id 2.
        const QString name = JsonValues::textForm(element);
        company.establishments.append(name);
        company.establishmentIds.insert(name, position);
      } else {
        const QString name = text(element, {"name", "trade_name"}, positionalName(position));
        // The platform's ids are kept whatever their value, 0 and negative ones included.
        const qint64 establishmentId = integer(element, {"id"}, position);
        company.establishments.append(name);
        company.establishmentIds.insert(name, establishmentId);
        keepPaymentMethods(element, establishmentId, company.establishmentPaymentMethods);
        // The company's own address wins; otherwise the first establishment that brings a
        // non-empty one supplies it, and later ones are not looked at.
        if (company.address.isEmpty()) {
          if (const Json* address = firstPresent(element, {"address"})) company.address = JsonValues::textForm(*address);
        }
      }
      ++position;
    }
  }
  // Covers a missing list and an empty one: the object itself is then read as the single
  // establishment, with id 1 as the default, the same as the first position.
  if (company.establishments.isEmpty()) {
    const QString name = text(object, {"name", "trade_name"}, QStringLiteral("Sede Principal"));
    const qint64 establishmentId = integer(object, {"id"}, 1);
    company.establishments.append(name);
    company.establishmentIds.insert(name, establishmentId);
    keepPaymentMethods(object, establishmentId, company.establishmentPaymentMethods);
  }
  return company;
}

// Tries the exact name first, then the normalised one in insertion order, so among keys that
// differ only in case the earliest wins.
qint64 CompanyInfo::idForEstablishment(const QString& establishmentName) const {
  if (const qint64* exact = establishmentIds.find(establishmentName)) return *exact;
  const QString target = normalized(establishmentName);
  for (const auto& [key, establishmentId] : establishmentIds) {
    if (normalized(key) == target) return establishmentId;
  }
  // This platform account's establishments are known by their position even without ids.
  if (name.contains(QStringLiteral("Comercial Korvalis"))) {
    // Index 0 answers 1, in line with the positions the readers count.
    for (qsizetype i = 0; i < establishments.size(); ++i) {
      if (normalized(establishments.at(i)) == target) return i + 1;
    }
  }
  return 0;
}

Json CompanyInfo::paymentMethodsForEstablishment(const QString& establishmentName) const {
  const qint64 establishmentId = idForEstablishment(establishmentName);
  if (establishmentId > 0) {
    if (const Json* own = establishmentPaymentMethods.find(establishmentId)) return *own;
  }
  // First means first inserted, not lowest id. The emptiness test must stay, because first() on an
  // empty map has no entry to refer to.
  if (!establishmentPaymentMethods.isEmpty()) return establishmentPaymentMethods.first().second;
  return Json::object();
}
