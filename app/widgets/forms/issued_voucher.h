#pragma once
// The issued document as the server sent it (every key with its fallback, so the receipt always
// renders), and its e-mail: the request and where its answer goes.
#include "core/json.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QCoro/QCoroTask>

class DynamicEnvironmentCardsState;

struct IssuedItem {
  double quantity = 1;
  QString unitCode;
  QString name;
  double price = 0;
  double subtotal = 0;
};

struct IssuedPayment {
  QString label;
  double amount = 0;
};

// What the signed-in profile gives the receipt where the document names nothing.
struct IssuerFallback {
  QString ruc;
  QString companyName;
  QString establishment;
  QString address;
};

struct IssuedVoucherDocument {
  QString companyRuc;
  QString companyName;
  QString tradeName;
  QString address;
  bool quotation = false;
  QString title;
  QString documentNumber;
  QString customerName;
  QString customerDocLabel;
  QString customerDoc;
  QString dateIssue;
  QString timeIssue;
  QString sellerName;
  QString paymentCondition;
  QString paymentMethod;
  QString observation;
  double total = 0;
  double pending = 0;
  QList<IssuedPayment> payments;
  QList<IssuedItem> items;
  qint64 saleId = 0;
  bool emailEnabled = true;
  QString senderEmail;

  // `cardTitle`: the number of a document that names none.
  static IssuedVoucherDocument read(const Json& voucherData, const QString& cardTitle, const IssuerFallback& issuer);
};

namespace IssuedVoucher {

IssuerFallback profileIssuer();

// The send button's label for the e-mail fields as they stand.
QString emailButtonLabel(const DynamicEnvironmentCardsState& state);

// An answer of the e-mail request for `saleId`: shown when that document is the one on screen,
// else kept for it until it is shown again.
void applyEmailAnswer(DynamicEnvironmentCardsState& state, qint64 saleId, const Json& answer);

// The send button: nothing while a request runs; otherwise marks the box as sending, asks the
// assistant service and applies its answer while the panel's state still exists.
QCoro::Task<void> sendEmail(QPointer<DynamicEnvironmentCardsState> state, qint64 saleId);

}  // namespace IssuedVoucher
