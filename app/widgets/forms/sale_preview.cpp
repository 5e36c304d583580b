/*
 * Turns a pre-sale's JSON into a SalePreviewDocument with a value in every field the preview
 * needs, and turns that document back into the text command that confirms the sale. The document
 * is a plain snapshot, while what the user changes lives in the panel state: the preview's own
 * customer record, with its address and send flag, and confirmPending. A press goes through
 * confirm(), which closes the way to a second one and then has confirmCommand() combine the
 * snapshot with that state.
 */
#include "widgets/forms/document_fields.h"
#include "widgets/forms/sale_preview.h"

#include "core/amount_value.h"
#include "core/field_amount.h"
#include "core/written_number.h"
#include "widgets/forms/command_values.h"
#include "widgets/forms/sale_voucher.h"
#include "widgets/panel/dynamic_environment_cards_state.h"

#include <cmath>

namespace {

using CommandValues::neutralised;
using DocumentFields::trimmedText;
using WrittenNumber::Kind;

}  // namespace

// Each key is read by itself, so one missing key costs only its own fallback. An empty object
// gives a "Nota de Venta" of serie NV01 for "CLIENTES VARIOS", document "-", type DNI, total 0 and
// no items.
SalePreviewDocument SalePreviewDocument::read(const Json& data, std::optional<qint64> keptNumber,
                                              const QString& establishment) {
  // A named const object makes both branches of the choice below lvalues of one type, so `map`
  // refers to one of them without copying the JSON.
  const Json empty = Json::object();
  const Json& map = data.is_object() ? data : empty;
  SalePreviewDocument document;
  const Json* number = JsonValues::firstPresent(map, {"sale_prev_id"});
  const std::optional<qint64> cardNumber = number ? JsonValues::truncatedInteger(*number) : std::nullopt;
  // The choice goes by presence, not by value: a 0 read from the card still wins over
  // `keptNumber`.
  document.number = cardNumber ? cardNumber : keptNumber;

  // Lower case lets "FACTURA" match "factura"; a code that matches none of the three keeps the
  // sale note's label and serie.
  const QString code = trimmedText(map, "doc_type", QStringLiteral("nota_venta")).toLower();
  // Only doc_type decides this flag. A doc_label sent by the server changes the title shown, not
  // the payment fallbacks below.
  document.quotation = code == QLatin1String("cotizacion");
  QString label = QStringLiteral("Nota de Venta");
  QString serie = QStringLiteral("NV01");
  if (document.quotation) {
    label = QString::fromUtf8("Cotización");
    serie = QStringLiteral("C001");
  } else if (code == QLatin1String("factura")) {
    label = QString::fromUtf8("Factura Electrónica");
    serie = QStringLiteral("F001");
  } else if (code == QLatin1String("boleta")) {
    label = QStringLiteral("Boleta de Venta");
    serie = QStringLiteral("B001");
  }
  document.docLabel = trimmedText(map, "doc_label", label);
  document.serie = trimmedText(map, "serie", serie);
  document.name = trimmedText(map, "name", QStringLiteral("CLIENTES VARIOS"));
  document.document = trimmedText(map, "document", QStringLiteral("-"));
  // Needs document.document to be read first, because the fallback goes by its length: 11
  // characters give RUC, while 8 characters or the "-" placeholder give DNI.
  document.docTypeCustomer =
      trimmedText(map, "doc_type_customer", document.document.size() == 11 ? QStringLiteral("RUC") : QStringLiteral("DNI"));
  document.establishment = trimmedText(map, "establishment", establishment);
  document.paymentCondition = trimmedText(
      map, "payment_condition", document.quotation ? QString::fromUtf8("COTIZACIÓN (PROFORMA)") : QStringLiteral("CONTADO"));
  document.paymentMethod = trimmedText(
      map, "payment_method", document.quotation ? QStringLiteral("PROFORMA COMERCIAL") : QStringLiteral("EFECTIVO"));
  document.observation = trimmedText(map, "observation");
  document.total = AmountValue::at(map, {"total"}, 0);
  document.pending = AmountValue::at(map, {"pending_amount"}, 0);
  if (const Json* items = JsonValues::arrayAt(map, "items")) {
    for (const Json& entry : *items) {
      if (!entry.is_object()) continue;
      PreviewItem item;
      item.name = JsonValues::text(entry, {"name"});
      item.quantity = AmountValue::at(entry, {"quantity"}, 1);
      item.price = AmountValue::at(entry, {"price"}, 0);
      // Quantity and price must be read before this, as their product is the fallback: 3 at 2.50
      // without a subtotal gives 7.50.
      item.subtotal = AmountValue::at(entry, {"subtotal"}, item.quantity * item.price);
      document.items.append(item);
    }
  }
  document.emailEnabled = DocumentFields::emailEnabled(map);
  document.senderEmail = trimmedText(map, "sender_email");
  return document;
}

QString SalePreviewDocument::numberLabel() const {
  if (!number || *number == 0) return QStringLiteral("BORRADOR");
  return QLatin1Char('#') + QString::number(*number);
}

namespace SalePreview {

SaleCustomer& ownCustomer(DynamicEnvironmentCardsState& state) {
  // The record is created on first use and the same one is returned afterwards. The reference
  // holds only until the optional is reset or filled again.
  return state.previewCustomer ? *state.previewCustomer : state.previewCustomer.emplace();
}

void toggleEmail(DynamicEnvironmentCardsState& state) {
  SaleCustomer& own = ownCustomer(state);
  own.sendEmail = !own.sendEmail;
}

// Returns true only when the flag changes, so the caller can notify once: with the flag off, "ana"
// gives false, "ana@" sets it and gives true, and "ana@e" gives false again.
bool emailEdited(DynamicEnvironmentCardsState& state) {
  SaleCustomer& own = ownCustomer(state);
  if (own.sendEmail || !own.email.trimmed().contains(QLatin1Char('@'))) return false;
  own.sendEmail = true;
  return true;
}

// Builds one sentence from parts. Each optional part brings its own leading space, so one left
// empty leaves no gap, and with number 57 the text opens "[CONFIRMAR_EMISION_PREVENTA
// sale_prev_id=57]".
QString confirmCommand(const SalePreviewDocument& document, const DynamicEnvironmentCardsState& state) {
  QString items;
  if (document.items.isEmpty()) {
    // Nothing to show: the line the voucher form holds.
    const double price = FieldAmount::read(state.priceCtrl).value_or(document.total);
    items = WrittenNumber::plain(state.quantity, Kind::Quantity) + QStringLiteral(" unidad de ") + neutralised(state.productCtrl.trimmed()) +
            QStringLiteral(" con precio unitario S/ ") + WrittenNumber::plain(price, Kind::Price);
  } else {
    QStringList lines;
    for (const PreviewItem& item : document.items) {
      // A line previewed without a name is issued without one: no product left in the form from
      // another card stands in for it.
      const QString name = item.name.trimmed().isEmpty() ? QStringLiteral("\"\"") : neutralised(item.name);
      lines.append(WrittenNumber::plain(item.quantity, Kind::Quantity) + QStringLiteral(" unidad de ") + name +
                   QStringLiteral(" con precio unitario S/ ") + WrittenNumber::plain(item.price, Kind::Price));
    }
    items = lines.join(QStringLiteral(" y "));
    // One whole line says it all; any other sale states the total it was previewed with.
    const bool oneWholeLine = document.items.size() == 1 && document.items.first().quantity == std::floor(document.items.first().quantity);
    // A single line of quantity 2 equals its floor and adds nothing; 1.5 floors to 1, so the total
    // is written, as it is for two lines or more.
    if (!oneWholeLine) items += QStringLiteral(" por un total de S/ ") + WrittenNumber::plain(document.total, Kind::Amount);
  }

  // The address goes only with the customer it was given for.
  const SaleCustomer own = state.previewCustomer.value_or(SaleCustomer());
  const QString email =
      own.isFor({document.name, document.document}) ? SaleVoucher::addressValue(own.email.trimmed()) : QString();
  QString emailPart;
  // With an address, the flag chooses between asking for the mail and merely stating the address.
  // Without one nothing is written, even with the flag on.
  if (own.sendEmail && !email.isEmpty()) {
    emailPart = QStringLiteral(" enviar_correo_si al correo ") + email;
  } else if (!email.isEmpty()) {
    emailPart = QStringLiteral(" correo: ") + email;
  }
  const QString numberPart = document.number ? QStringLiteral(" sale_prev_id=") + QString::number(*document.number) : QString();
  QString customer = neutralised(document.name);
  const QString customerDocument = neutralised(document.document);
  // "-" is the placeholder read() puts in for a missing document; without this test the command
  // would say "CLIENTES VARIOS (-)".
  if (!customerDocument.isEmpty() && customerDocument != QLatin1String("-")) {
    customer += QStringLiteral(" (") + customerDocument + QLatin1Char(')');
  }
  const QString observation = neutralised(document.observation);
  const QString observationPart = observation.isEmpty() ? QString() : QStringLiteral(" observacion: ") + observation;

  return QStringLiteral("[CONFIRMAR_EMISION_PREVENTA") + numberPart +
         QStringLiteral("] Confirmo la vista previa: emite ahora una ") + neutralised(document.docLabel) +
         QStringLiteral(" para el cliente ") + customer + QStringLiteral(" por ") + items + QStringLiteral(" pagado con ") +
         neutralised(document.paymentMethod) + emailPart + observationPart;
}

std::optional<QString> confirm(DynamicEnvironmentCardsState& state, const SalePreviewDocument& document) {
  if (state.confirmPending) return std::nullopt;
  // Set before the command is returned and not cleared here, so a caller that receives a command
  // has to send it: the next call gets nullopt while the flag stands.
  state.confirmPending = true;
  return confirmCommand(document, state);
}

}  // namespace SalePreview
