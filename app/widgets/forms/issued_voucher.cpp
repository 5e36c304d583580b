/*
 * Turns the server's JSON for an issued document into plain fields, and runs the e-mail request
 * for that document. `read` takes the issuer fallbacks as an argument, which `profileIssuer` fills
 * from the session's profile. On the e-mail side, `sendEmail` marks the panel's state as sending,
 * waits for the service and passes the answer to `applyEmailAnswer`, which compares sale ids to
 * decide where it goes. `emailButtonLabel` reads the same flags.
 */
#include "widgets/forms/document_fields.h"
#include "widgets/forms/issued_voucher.h"

#include "core/amount_value.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/session/profile_service.h"
#include "widgets/panel/dynamic_environment_cards_state.h"

using DocumentFields::trimmedText;

IssuedVoucherDocument IssuedVoucherDocument::read(const Json& data, const QString& cardTitle,
                                                  const IssuerFallback& issuer) {
  const Json empty = Json::object();
  // Data that is no object is read as an empty one, so the fallbacks apply. `empty` is a named
  // local because `map` may refer to it until the end.
  const Json& map = data.is_object() ? data : empty;
  IssuedVoucherDocument document;
  document.companyRuc = trimmedText(map, "company_ruc", issuer.ruc);
  document.companyName = trimmedText(map, "company_name", issuer.companyName);
  // Three steps: the trade name, then the document's establishment name, then the profile's
  // establishment.
  document.tradeName = trimmedText(map, "company_trade_name", trimmedText(map, "establishment_name", issuer.establishment));
  document.address = trimmedText(map, "establishment_address", issuer.address);
  // Read before the title, payment condition and payment method, whose fallbacks depend on it.
  document.quotation = trimmedText(map, "doc_type").toLower() == QLatin1String("cotizacion");
  document.title = trimmedText(map, "doc_type_title",
                               document.quotation ? QString::fromUtf8("COTIZACIÓN") : QStringLiteral("NOTA DE VENTA"));
  document.documentNumber = trimmedText(map, "document_number", cardTitle);
  document.customerName = trimmedText(map, "customer_name", QStringLiteral("CLIENTE GENERAL"));
  document.customerDocLabel = trimmedText(map, "customer_doc_label", QStringLiteral("DNI"));
  document.customerDoc = trimmedText(map, "customer_doc", QStringLiteral("-"));
  document.dateIssue = trimmedText(map, "date_issue");
  const QString time = trimmedText(map, "time_issue");
  // Drops the seconds: "14:35:20" becomes "14:35", and a text under five characters stays whole.
  document.timeIssue = time.size() >= 5 ? time.left(5) : time;
  document.sellerName = trimmedText(map, "seller_name");
  document.paymentCondition = trimmedText(map, "payment_condition",
                                          document.quotation ? QString::fromUtf8("COTIZACIÓN (PROFORMA)")
                                                             : QStringLiteral("CONTADO (CANCELADO)"));
  document.paymentMethod = trimmedText(
      map, "payment_method", document.quotation ? QStringLiteral("PROFORMA COMERCIAL") : QStringLiteral("EFECTIVO"));
  document.observation = trimmedText(map, "observation");
  document.total = AmountValue::at(map, {"total"}, 0);
  document.pending = AmountValue::at(map, {"pending_amount"}, 0);
  if (const Json* payments = JsonValues::arrayAt(map, "payments")) {
    for (const Json& entry : *payments) {
      if (entry.is_object()) {
        document.payments.append({JsonValues::text(entry, {"label", "method"}), AmountValue::at(entry, {"amount"}, 0)});
      }
    }
  }
  if (const Json* items = JsonValues::arrayAt(map, "items")) {
    for (const Json& entry : *items) {
      if (!entry.is_object()) continue;
      IssuedItem item;
      item.quantity = AmountValue::at(entry, {"quantity"}, 1);
      item.unitCode = trimmedText(entry, "unit_code", QStringLiteral("NIU"));
      item.name = JsonValues::text(entry, {"name"});
      item.price = AmountValue::at(entry, {"price"}, 0);
      // A line without a subtotal gets price times quantity, 2.5 × 3 = 7.5, so both must be read
      // before it.
      item.subtotal = AmountValue::at(entry, {"subtotal"}, item.price * item.quantity);
      document.items.append(item);
    }
  }
  const Json* saleId = JsonValues::firstPresent(map, {"sale_id"});
  // A missing or unreadable id becomes 0.
  document.saleId = saleId ? JsonValues::truncatedInteger(*saleId).value_or(0) : 0;
  document.emailEnabled = DocumentFields::emailEnabled(map);
  document.senderEmail = trimmedText(map, "sender_email");
  return document;
}

namespace IssuedVoucher {

IssuerFallback profileIssuer() {
  const UserProfile& profile = ProfileService::instance().profile();
  return {profile.company.ruc, profile.company.name, profile.currentEstablishment, profile.company.address};
}

QString emailButtonLabel(const DynamicEnvironmentCardsState& state) {
  // Tested first, because `emailSent` still holds the previous result while a repeated send runs.
  if (state.emailSending) return QStringLiteral("Enviando...");
  return state.emailSent ? QStringLiteral("Reenviar") : QStringLiteral("Enviar Correo");
}

void applyEmailAnswer(DynamicEnvironmentCardsState& state, qint64 saleId, const Json& answer) {
  const Json* message = answer.is_object() ? JsonValues::firstPresent(answer, {"message"}) : nullptr;
  // An answer that is no object counts as not sent, with an empty message.
  const EmailOutcome outcome{answer.is_object() && JsonValues::isTrue(answer, "ok"),
                             message ? JsonValues::textForm(*message) : QString()};
  // The panel may have moved to another document during the request. The outcome is then filed
  // under its own sale id; the flags belong to the other document and stay untouched, and nothing
  // is redrawn.
  if (state.emailSaleId != saleId) {
    state.emailOutcomes.insert(saleId, outcome);
    return;
  }
  state.emailSending = false;
  state.emailSent = outcome.sent;
  state.emailStatusMessage = outcome.message;
  state.notifyChanged();
}

QCoro::Task<void> sendEmail(QPointer<DynamicEnvironmentCardsState> state, qint64 saleId) {
  if (!state || state->emailSending) co_return;
  const QString email = state->receiptEmail.trimmed();
  // The receipt that pressed is the document on screen.
  if (!state->emailSaleId) state->emailSaleId = saleId;
  // Set before the wait, so a second press during the request returns at the check above. The old
  // message goes too, or it would stand beside the new attempt.
  state->emailSending = true;
  state->emailStatusMessage = std::nullopt;
  state->notifyChanged();
  const Json answer = co_await IxaAgentService::instance().sendVoucherEmail(email, saleId);
  // The state can be destroyed during the wait, which turns the QPointer null; that is why it is
  // checked again here.
  if (!state) co_return;
  applyEmailAnswer(*state, saleId, answer);
}

}  // namespace IssuedVoucher
