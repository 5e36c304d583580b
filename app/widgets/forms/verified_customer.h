#pragma once
// The lines of the verified customer card, read from a reply's customer record.
#include "core/json.h"

#include <QString>
#include <optional>

struct VerifiedCustomerLines {
  // "VERIFICADO EN SUNAT" or "VERIFICADO EN RENIEC".
  QString badge;
  // Document kind, ": " and the document.
  QString document;
  QString name;
  // "DIRECCIÓN: " and the address; none for a blank address.
  std::optional<QString> address;
  // "SEDE ACTIVA: " and the establishment.
  QString establishment;

  bool operator==(const VerifiedCustomerLines&) const = default;
};

namespace VerifiedCustomer {

// `currentEstablishment` stands in when the record names none.
VerifiedCustomerLines lines(const Json& customerData, const QString& currentEstablishment);

}  // namespace VerifiedCustomer
