#pragma once
// The pre-sale preview as the server sent it (every key read with its fallback, so it always
// renders) and kept for its confirmation, the e-mail choice, and the confirm command.
#include "core/json.h"

#include <QList>
#include <QString>
#include <optional>

class DynamicEnvironmentCardsState;
class SaleCustomer;

struct PreviewItem {
  QString name;
  double quantity = 1;
  double price = 0;
  double subtotal = 0;
};

struct SalePreviewDocument {
  std::optional<qint64> number{};
  bool quotation = false;
  QString docLabel;
  QString serie;
  QString name;
  QString document;
  QString docTypeCustomer;
  QString establishment;
  QString paymentCondition;
  QString paymentMethod;
  QString observation;
  double total = 0;
  double pending = 0;
  QList<PreviewItem> items;
  bool emailEnabled = true;
  QString senderEmail;

  // `keptNumber`: the panel's pre-sale id; `establishment`: the profile's current one.
  static SalePreviewDocument read(const Json& customerData, std::optional<qint64> keptNumber,
                                  const QString& establishment);
  // "#57", or "BORRADOR" without a number (0 included).
  QString numberLabel() const;
};

namespace SalePreview {

// The preview's own customer record, which its e-mail field and choice change; the forms' sale
// never does.
SaleCustomer& ownCustomer(DynamicEnvironmentCardsState& state);
// The e-mail choice row flips the flag; an address typed with an at sign sets it, never clears it.
void toggleEmail(DynamicEnvironmentCardsState& state);
bool emailEdited(DynamicEnvironmentCardsState& state);

// Every line of the preview as shown, with the total it was previewed with (a single line of a
// whole quantity needs none); the preview's own address, only while it is for the preview's
// customer.
QString confirmCommand(const SalePreviewDocument& document, const DynamicEnvironmentCardsState& state);

// The confirm button: the command the first press sends, nullopt while one is on its way.
std::optional<QString> confirm(DynamicEnvironmentCardsState& state, const SalePreviewDocument& document);

}  // namespace SalePreview
