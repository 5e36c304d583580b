#pragma once
// Which customer the operation forms hold. The voucher's customer, e-mail and e-mail tick belong to
// one customer, the registration form's kind, number and name to another; a reply that names a
// different customer replaces or clears them, so no address or document of the last customer
// stays behind to be sent with the next one.
#include <QString>

class DynamicEnvironmentCardsState;

struct NamedCustomer {
  // Empty, or a generic name such as "Clientes Varios": the customer without a name.
  QString name{};
  // Empty, "-", "0" or "00000000": no document of its own.
  QString document{};
};

namespace CustomerOnForm {

// "Clientes Varios", "Público general", "Sin nombre", ... or nothing at all.
bool isGenericName(const QString& name);

// The customer the voucher's customer input names ("Ana Soto (45678912)", "20601234567", "Ana").
NamedCustomer ofVoucher(const DynamicEnvironmentCardsState& state);
// The customer the registration form holds.
NamedCustomer ofRegistration(const DynamicEnvironmentCardsState& state);

// Two documents of their own decide; otherwise the names, ignoring case, accents and blanks.
bool same(const NamedCustomer& a, const NamedCustomer& b);

// The voucher's customer input, e-mail and tick emptied.
void clearVoucherCustomer(DynamicEnvironmentCardsState& state);
// The registration form back to an empty DNI.
void clearRegistration(DynamicEnvironmentCardsState& state);

}  // namespace CustomerOnForm
