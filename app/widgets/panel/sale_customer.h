#pragma once
// The customer of the sale being prepared, as one record: what the customer inputs show (the
// voucher's and the payment form's), the e-mail and the choice to e-mail the document. Whenever
// who the customer is changes, the record starts anew for the new customer, so no address,
// document or tick of one customer is shown or sent with another.
#include "widgets/panel/customer_on_form.h"

#include <QString>

class SaleCustomer {
 public:
  // "Ana Soto (45678912)", a name, a document, or empty for the customer without a name.
  QString label{};
  QString email{};
  bool sendEmail = false;

  static SaleCustomer of(const QString& label, const QString& email = {}, bool sendEmail = false);

  // Who the label names: "Ana Soto (45678912)", "20601234567", "Ana".
  NamedCustomer who() const;
  bool isFor(const NamedCustomer& customer) const;

  // The label was typed over. When it now names somebody else, the e-mail and its tick go with
  // the one before; true when they did.
  bool labelEdited();

 private:
  // Who the label named when the record last took it; what a typed label is compared with.
  NamedCustomer _who{};
};
