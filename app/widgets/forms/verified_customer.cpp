/*
 * Turns a customer record into the labelled strings of the card, with a fallback for each field
 * but the address.
 */
#include "widgets/forms/verified_customer.h"

namespace VerifiedCustomer {

VerifiedCustomerLines lines(const Json& customerData, const QString& currentEstablishment) {
  // Anything but an object is read as an empty record, so the fallbacks below apply.
  const Json& data = customerData.is_object() ? customerData : Json::object();
  const QString document = JsonValues::text(data, {"document"}, QStringLiteral("-"));
  // Without a label the length decides: 11 characters give RUC and other lengths DNI, so the "-"
  // fallback reads "DNI: -" under a RENIEC badge.
  const QString kind =
      JsonValues::text(data, {"doc_label"}, document.size() == 11 ? QStringLiteral("RUC") : QStringLiteral("DNI")).toUpper();
  const QString address = JsonValues::text(data, {"address"}).trimmed();
  VerifiedCustomerLines lines;
  lines.badge = QStringLiteral("VERIFICADO EN ") + (kind == QLatin1String("RUC") ? QStringLiteral("SUNAT") : QStringLiteral("RENIEC"));
  lines.document = kind + QStringLiteral(": ") + document;
  lines.name = JsonValues::text(data, {"name"}, QStringLiteral("CLIENTE VERIFICADO")).toUpper();
  if (!address.isEmpty()) lines.address = QString::fromUtf8("DIRECCIÓN: ") + address;
  lines.establishment = QStringLiteral("SEDE ACTIVA: ") + JsonValues::text(data, {"establishment"}, currentEstablishment).toUpper();
  return lines;
}

}  // namespace VerifiedCustomer
