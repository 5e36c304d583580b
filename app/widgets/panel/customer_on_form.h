#pragma once
// Who the operation forms hold. The sale's customer is one record (`SaleCustomer`: the label the
// voucher form shows, the e-mail and its tick), and every path that names a customer changes it
// here: typing, a verified card, a not-found reply, a preview, a receipt, the voucher form's back
// action, "Modificar Datos". The payment form's payer starts as that customer and follows each of
// these changes; typing a payer changes nothing else. The registration form's kind, number and
// name are a customer still to be registered; a reply that names somebody else drops them.
#include <QString>
#include <optional>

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

// The customer the registration form holds.
NamedCustomer ofRegistration(const DynamicEnvironmentCardsState& state);

// Two documents of their own decide; otherwise the names, ignoring case, accents and blanks.
bool same(const NamedCustomer& a, const NamedCustomer& b);

// A reply names the sale's customer, shown as `label` (an empty label keeps the one the same
// customer already has). Somebody else replaces the record whole: the reply's address, ticked
// when `sendEmail` says so or, unsaid, when there is one. The same customer keeps the address and
// tick given for him, unless the reply brings its own address or says whether to send.
void take(DynamicEnvironmentCardsState& state, const NamedCustomer& who, const QString& label,
          const QString& email = {}, std::optional<bool> sendEmail = std::nullopt);
// Nobody in particular: the record and the registration form emptied.
void clear(DynamicEnvironmentCardsState& state);
// The voucher's customer input was typed over. Somebody else takes no address or tick of the one
// before; a pre-sale shown meanwhile stays as it is. True when more than the typed label changed.
bool typed(DynamicEnvironmentCardsState& state);
// The voucher form's back action: the preview it stood in for shows again, with its customer.
void backToPreview(DynamicEnvironmentCardsState& state);
// "Modificar Datos": the form takes the shown preview's own customer record whole.
void takePreviewCustomer(DynamicEnvironmentCardsState& state);

// The registration form back to an empty DNI.
void clearRegistration(DynamicEnvironmentCardsState& state);

}  // namespace CustomerOnForm
