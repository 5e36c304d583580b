#pragma once
// The sale voucher form's rules on the panel's state: the total, the catalogue chips, the tax-rule
// check, what a customer edit or a method chip changes, the Yape rows, and the pre-sale preview
// command of the main button.
#include "models/chat_message.h"
#include "widgets/forms/command_values.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class DynamicEnvironmentCardsState;

struct CatalogueProduct {
  QString name;
  double price = 0;
};

// The choices the payment sub-forms offer, after the single fallback choices are put in.
struct VoucherAccounts {
  QStringList yape;
  QStringList plin;
  QStringList bankLabels;
  // The first registered Yape label, "Yape" without one: the account of a row that names none.
  QString firstYape;
};

namespace SaleVoucher {

const QStringList& docTypes();
const QStringList& paymentMethods();
unsigned methodColor(const QString& method);
bool isQuotation(const QString& docType);
bool isCredit(const QString& method);

double unitPrice(const DynamicEnvironmentCardsState& state);
double total(const DynamicEnvironmentCardsState& state);
// The advance of a credit sale bounded to [0, total] and taken from it.
double pendingDebt(const DynamicEnvironmentCardsState& state);

// The card's "catalog_products" with a name; a price that is no positive number becomes 100.
QList<CatalogueProduct> catalogue(const InsightCardModel* card);

// The message of the first tax rule the data breaks, or nullopt when it may be sent.
std::optional<QString> sunatRuleMessage(double total, const QString& docType, const QString& customerText);
// The refusal of a typed amount that is no amount (price, advance, Yape rows), else the first rule
// the form's data breaks; nullopt when it may be sent.
std::optional<QString> sunatRuleMessage(const DynamicEnvironmentCardsState& state);
// The first typed amount of the form that is no amount or is negative, as the form says it.
std::optional<QString> amountRefusal(const DynamicEnvironmentCardsState& state);

// The registered accounts with the fallback choices of an establishment without any.
VoucherAccounts accounts(const QStringList& yape, const QStringList& plin, const QStringList& bankLabels);
// Rows on no offered Yape account take the first; Plin and bank choices follow the offered ones.
void reconcile(DynamicEnvironmentCardsState& state, const VoucherAccounts& accounts);

// A voucher started afresh from the hub: it prepares a new pre-sale, never the last one again,
// with no customer, line, address or number of the pre-sale shown.
void startFresh(DynamicEnvironmentCardsState& state);

// The customer input changed: somebody else takes none of the last customer's address or tick,
// and the document kind follows a RUC, a DNI or a generic customer. True when more than
// the typed text changed.
bool customerEdited(DynamicEnvironmentCardsState& state);
// The e-mail input changed: an address with an at sign is to be sent, one without is not. True
// when that changed.
bool emailEdited(DynamicEnvironmentCardsState& state);
void selectMethod(DynamicEnvironmentCardsState& state, const QString& method);
void addYapeRow(DynamicEnvironmentCardsState& state, const QStringList& yapeChoices);

// An e-mail address as a command carries it: without blanks or brackets, so it opens no clause.
QString addressValue(const QString& address);

// The pre-sale preview command for the state as it stands (no check).
QString previewCommand(const DynamicEnvironmentCardsState& state, const VoucherAccounts& accounts);
// The main button: the rule's refusal, or the command.
CommandOutcome requestPreview(const DynamicEnvironmentCardsState& state, const VoucherAccounts& accounts);

}  // namespace SaleVoucher
