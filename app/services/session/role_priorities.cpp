/*
 * Scores categories for the signed-in user and extracts the payment accounts of the current
 * establishment. A score adds up counted use, voice questions on the same topic, a base from the
 * table for the user's role, and a bonus for certain kinds of business. The account side first
 * finds the payment-method object, then filters one of its lists.
 */
#include "services/session/role_priorities.h"

#include "core/text_match.h"
#include "services/session/usage_statistics.h"

#include <algorithm>
#include <span>

namespace {

struct Base {
  const char* key;
  qint64 base;
};

// `rows` only points at one of the constant arrays below, which live for the whole run, so a table
// can be returned by value.
struct RoleTable {
  std::span<const Base> rows;
  qint64 fallback;
};

constexpr Base kCashierRows[] = {
    {"caja", 42},         {"open_cash", 40}, {"close_cash", 38}, {"comprobantes", 36}, {"voucher", 36},
    {"metodos_pago", 34}, {"medios_pago", 34}, {"yape", 32},     {"plin", 30},         {"cobros", 28},
    {"payment", 28},      {"customer", 26},  {"ventas", 24},     {"ventas_pulso", 24}, {"stock", 20},
};

constexpr Base kAccountingRows[] = {
    {"rentabilidad", 42}, {"egresos", 38},     {"comprobantes", 35},   {"metodos_pago", 34}, {"medios_pago", 34},
    {"receivables", 32},  {"cuentas_cobrar", 32}, {"ventas", 30},      {"caja", 26},
};

constexpr Base kGeneralRows[] = {
    {"ventas", 40},         {"ventas_pulso", 40},  {"metodos_pago", 38},   {"medios_pago", 38}, {"caja", 35},
    {"comprobantes", 34},   {"voucher", 34},       {"yape", 32},           {"plin", 30},        {"cobros", 29},
    {"productos_top", 28},  {"top_productos", 28}, {"rentabilidad", 27},   {"clientes_top", 25}, {"clientes_vip", 25},
    {"receivables", 24},    {"cuentas_cobrar", 24}, {"open_cash", 23},     {"close_cash", 22},  {"customer", 21},
    {"payment", 20},        {"stock", 19},         {"semaforo_stock", 19}, {"proyeccion", 18},  {"meta_proyeccion", 18},
    {"egresos", 17},
};

// The order decides for roles that match twice: "Contador y cajero" gets the cashier table. The
// fallbacks of 10 and 12 lie below the lowest listed base of their tables, so an unlisted category
// starts behind the listed ones.
RoleTable tableFor(const QString& role) {
  const QString lowerRole = role.toLower();
  if (TextMatch::containsAny(lowerRole, {"cajer", "vendedor", "atencion", "counter"})) return {kCashierRows, 10};
  if (TextMatch::containsAny(lowerRole, {"contad", "finanz"})) return {kAccountingRows, 10};
  return {kGeneralRows, 12};
}

bool isNonEmptyObject(const Json& value) { return value.is_object() && !value.empty(); }

// The role table's base for `key` (lower case).
qint64 roleBase(const QString& role, const QString& key) {
  const RoleTable table = tableFor(role);
  for (const Base& row : table.rows) {
    if (key == QLatin1String(row.key)) return row.base;
  }
  return table.fallback;
}

}  // namespace

qint64 RolePriorities::scoreForCategory(const QString& category, const UsageStatistics& usage,
                                        const UserProfile& profile) {
  const QString key = category.trimmed().toLower();
  // Example: a cashier with "yape" counted 3 times and one voice entry of count 7 scores 3 * 14 =
  // 42, plus 5 * 18 = 90 after the clamp, plus the base 32, giving 164.
  qint64 score = usage.countOf(key) * 14;
  for (const Json& entry : usage.voiceQueries) {
    if (JsonValues::text(entry, {"situation"}) == key && JsonValues::isTrue(entry, "isVoice")) {
      // The clamp applies per entry: a count of 0 still adds 18, and one often repeated question
      // adds 90 at most.
      score += std::clamp<qint64>(UsageStatistics::entryCount(entry), 1, 5) * 18;
    }
  }
  score += roleBase(profile.role, key);

  // The space keeps the end of the category and the start of the name from forming a keyword
  // together.
  const QString business = (profile.company.category + QLatin1Char(' ') + profile.company.name).toLower();
  static const QStringList serviceFirmKeys{QStringLiteral("comprobantes"), QStringLiteral("voucher"),
                                           QStringLiteral("metodos_pago"),  QStringLiteral("medios_pago"),
                                           QStringLiteral("clientes_top"),  QStringLiteral("clientes_vip")};
  if (serviceFirmKeys.contains(key) &&
      TextMatch::containsAny(business, {"servicio", "costura", "sastrer", "sistema", "consultor"})) {
    // With the general table, "voucher" rises from 34 to 46 for such a business.
    score += 12;
  }
  return score;
}

Json RolePriorities::currentPaymentMethods(const UserProfile& profile) {
  Json methods = profile.company.paymentMethodsForEstablishment(profile.currentEstablishment);
  if (isNonEmptyObject(methods)) return methods;
  // The profile's own company comes first; the entries with the same id are searched only if it
  // has no methods for this establishment.
  for (const CompanyInfo& company : profile.availableCompanies) {
    if (company.id != profile.company.id) continue;
    methods = company.paymentMethodsForEstablishment(profile.currentEstablishment);
    if (isNonEmptyObject(methods)) return methods;
  }
  return Json::object();
}

QList<Json> RolePriorities::accounts(const Json& methods, const char* member) {
  QList<Json> list;
  // A missing list gives an empty result, and items that are not objects are dropped, so callers
  // can rely on getting objects.
  if (const Json* items = JsonValues::arrayAt(methods, member)) {
    for (const Json& item : *items) {
      if (item.is_object()) list.append(item);
    }
  }
  return list;
}
