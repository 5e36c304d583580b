/*
 * Brings the panel's state into line with the card on show. apply resets and refills the state
 * only when the card's id differs from the last one synced or the caller forces it, so edits made
 * on the same card survive repeated calls. After the reset it reads voucherData and customerData,
 * or takes the document type from the words of the query and reply when there is no customerData.
 * applyCustomerData sets the document type first and then branches on the status, and
 * modifyPreview uses the same path to load a preview into the form.
 */
#include "widgets/panel/card_synchronisation.h"

#include "core/amount_value.h"
#include "core/ecma_pattern.h"
#include "core/text_match.h"
#include "core/written_number.h"
#include "widgets/panel/answer_text.h"
#include "widgets/panel/card_predicates.h"
#include "widgets/panel/customer_on_form.h"
#include "widgets/panel/dynamic_environment_cards_state.h"

#include <cmath>

using CardPredicates::mapText;
using TextMatch::containsAny;

namespace CardSynchronisation {

namespace {

// An initializer_list only points at its words and does not own them. The rows must therefore be
// brace-initialised in a static table, as below; a row returned from a function would be left with
// dangling lists.
struct SituationRow {
  const char* situation;
  std::initializer_list<const char*> idWords;
  std::initializer_list<const char*> titleWords;
};

// The first row that matches wins, so specific words stand before general ones: the title "Caja de
// ventas" gives "caja", because that row comes before "ventas".
const SituationRow kSituations[] = {
    {"identity", {"identity"}, {"identidad", "perfil de ixa"}},
    {"pos", {"pos"}, {"punto de venta", "vista pos"}},
    {"plin", {"plin"}, {"plin"}},
    {"metodos_pago", {"metodos"}, {"métodos", "matriz de métodos"}},
    {"productos_top", {"productos_top"}, {"productos más vendidos", "top productos"}},
    {"rentabilidad", {"rentabilidad"}, {"rentabilidad", "estado de resultados"}},
    {"clientes_top", {"clientes_top"}, {"mejores clientes"}},
    {"egresos", {"egresos"}, {"gastos", "egresos"}},
    {"comprobantes", {"comprobantes"}, {"sunat", "facturación electrónica"}},
    {"sedes", {"sedes"}, {"multisede"}},
    {"proyeccion", {"proyeccion"}, {"proyección"}},
    {"yape", {"yape"}, {"yape"}},
    {"creditos", {"credit"}, {"crédito", "tarifa"}},
    {"caja", {"caja"}, {"caja"}},
    {"ventas", {"venta"}, {"venta"}},
    {"payables", {"payable"}, {"pagar", "proveedor", "debo"}},
    {"receivables", {"receivable", "debt"}, {"debe", "cobrar", "deudores"}},
    {"cobros", {"payment"}, {"cobros", "abonos", "pagos recibidos"}},
    {"stock", {"stock"}, {"stock", "alerta"}},
};

// Returns a pointer into data, valid only while data lives unchanged, or nullptr when there is no
// list or no object in it. applyPreview relies on this address to recognise the line again.
const Json* firstMapOf(const Json& data, const char* key) {
  const Json* list = JsonValues::arrayAt(data, key);
  if (!list) return nullptr;
  for (const Json& element : *list) {
    if (element.is_object()) return &element;
  }
  return nullptr;
}

QString trimmedText(const Json& map, const char* key) { return mapText(map, key).trimmed(); }

// A quantity as the server gave it, fractions of a weighed good included; 1 when absent, unreadable
// or not above 0.
double quantityOf(const Json& item) {
  const double quantity = AmountValue::at(item, {"quantity"}, 1);
  // Infinity would pass the test above 0, so finiteness is checked as well.
  return std::isfinite(quantity) && quantity > 0 ? quantity : 1;
}

// A price: a number as it is, else its text as an amount; 100 when absent or unreadable.
double priceOf(const Json& item) { return AmountValue::at(item, {"price"}, 100); }

// A price of 0 or less leaves the field as it is, whereas an absent price writes the default of
// 100.
void writePrice(DynamicEnvironmentCardsState& state, const Json& item) {
  const double price = priceOf(item);
  if (price > 0) state.priceCtrl = WrittenNumber::plain(price, WrittenNumber::Kind::Price);
}

// An empty name keeps the product already in the form, but the price is still written.
void writeProductFrom(DynamicEnvironmentCardsState& state, const Json& item) {
  const QString name = trimmedText(item, "name");
  if (!name.isEmpty()) state.productCtrl = name;
  writePrice(state, item);
}

// With document "-", the label is the bare name when dashMeansNone is set and "name (-)" when it
// is not.
QString customerLabel(const QString& name, const QString& document, bool dashMeansNone) {
  if (document.isEmpty() || (dashMeansNone && document == QLatin1String("-"))) return name;
  return name + QStringLiteral(" (") + document + QLatin1Char(')');
}

// The order decides mixed wordings: "Tarjeta de crédito" becomes "Tarjeta", because the card is
// tested before credit. Empty or unknown methods count as cash.
QString paymentMethodFrom(const QString& method) {
  const QString m = method.toUpper();
  if (m.contains(QLatin1String("YAPE"))) return QStringLiteral("Yape");
  if (m.contains(QLatin1String("PLIN"))) return QStringLiteral("Plin");
  if (m.contains(QLatin1String("TRANSFERENCIA"))) return QStringLiteral("Transferencia");
  if (m.contains(QLatin1String("TARJETA"))) return QStringLiteral("Tarjeta");
  if (containsAny(m, {"CREDITO", "CRÉDITO"})) return QStringLiteral("Crédito (No paga)");
  return QStringLiteral("Efectivo");
}

bool allDigits(const QString& text) {
  // Empty text is not a number; without this line an empty query would pass as a document.
  if (text.isEmpty()) return false;
  for (const QChar c : text) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  }
  return true;
}

// The order of the keys is the order of preference, and callers differ: a preview puts
// "customer_email" first, a found customer "email".
QString firstEmail(const Json& data, std::initializer_list<const char*> keys) {
  const Json* email = JsonValues::firstPresent(data, keys);
  return email ? JsonValues::textForm(*email).trimmed() : QString();
}

// No pre-sale is held any more: neither its number nor the lines the form did not show.
void leavePreSale(DynamicEnvironmentCardsState& state) {
  state.salePrevId = std::nullopt;
  state.keptLines.clear();
  state.formHoldsPreview = false;
}

void applyPreview(DynamicEnvironmentCardsState& state, const Json& data) {
  // Tells modifyPreview that the form is already filled from this preview, so that it does not
  // load it again over the user's edits.
  state.formHoldsPreview = true;
  const Json* prevId = JsonValues::firstPresent(data, {"sale_prev_id"});
  state.salePrevId = prevId ? JsonValues::truncatedInteger(*prevId) : std::nullopt;
  const NamedCustomer named{trimmedText(data, "name"), trimmedText(data, "document")};
  // Without a name the label stays empty, rather than showing a document in brackets with nothing
  // before it.
  CustomerOnForm::take(state, named, named.name.isEmpty() ? QString() : customerLabel(named.name, named.document, true),
                       firstEmail(data, {"customer_email", "email"}));
  // Must follow take, since it reads the address now in the form: an address turns sending on even
  // if the data does not ask for it.
  state.customer.sendEmail = JsonValues::isTrue(data, "send_email") || !state.customer.email.trimmed().isEmpty();
  // Copied only after sendEmail is settled, so that the copy carries the same choice.
  state.previewCustomer = state.customer;
  state.observationCtrl = trimmedText(data, "observation");
  state.paymentMethod = paymentMethodFrom(mapText(data, "payment_method"));
  state.keptLines.clear();
  // Without a readable item, product, quantity and price stay as they were and no other lines are
  // kept.
  if (const Json* item = firstMapOf(data, "items")) {
    const QString product = trimmedText(*item, "name");
    if (!product.isEmpty()) state.productCtrl = product;
    state.quantity = quantityOf(*item);
    writePrice(state, *item);
    // The form edits the first line; the others go back as they came.
    for (const Json& other : *JsonValues::arrayAt(data, "items")) {
      // The edited line is recognised by address, not by content, so a second identical line is
      // still kept: items A, B, B leave A in the form and B twice in keptLines. A missing price
      // counts here as 0, not as the form's default of 100.
      if (!other.is_object() || &other == item) continue;
      state.keptLines.append({mapText(other, "name").trimmed(), quantityOf(other), AmountValue::at(other, {"price"}, 0)});
    }
  }
}

void applyFound(DynamicEnvironmentCardsState& state, const Json& data) {
  const QString document = trimmedText(data, "document");
  const NamedCustomer named{trimmedText(data, "name"), document};
  const QString email = firstEmail(data, {"email", "customer_email"});
  // With no address, no choice about sending is passed, rather than a firm false.
  CustomerOnForm::take(state, named, customerLabel(named.name, document, false), email,
                       email.isEmpty() ? std::nullopt : std::optional<bool>(true));
  // A quotation stays a quotation; otherwise the customer's document overrides the type
  // applyCustomerData has just set. Eleven digits give "Factura", an empty or placeholder document
  // "Nota de Venta", and the rest "Boleta", so doc_type "factura" with an eight-digit DNI ends as
  // "Boleta".
  if (state.docType != QString::fromUtf8("Cotización")) {
    if (document.size() == 11 && allDigits(document)) {
      state.docType = QStringLiteral("Factura");
    } else if (document.isEmpty() || document == QLatin1String("00000000") || document == QLatin1String("0") ||
               document == QLatin1String("-")) {
      state.docType = QStringLiteral("Nota de Venta");
    } else {
      state.docType = QStringLiteral("Boleta");
    }
  }
  // A found customer's first catalogue product replaces the one in the form, unlike the "builder"
  // status, which fills only an empty field.
  if (const Json* product = firstMapOf(data, "catalog_products")) writeProductFrom(state, *product);
}

// The query is either a document or a name, and the registration form is filled accordingly. An
// empty query or "nuevo" asks for a blank registration.
void applyNotFound(DynamicEnvironmentCardsState& state, const Json& data) {
  const QString query = trimmedText(data, "query");
  static const QRegularExpression foreignDocument = EcmaPattern::compile(QStringLiteral("^[A-Za-z0-9-]{4,12}$"));
  const bool newCustomer = query.isEmpty() || query.toLower() == QLatin1String("nuevo");
  // Letters and hyphens count as a document only with a digit among them: "AB1234" is a document,
  // while "bodega" fits the pattern but is taken as a name.
  const bool documentQuery =
      allDigits(query) || (foreignDocument.match(query).hasMatch() && std::any_of(query.begin(), query.end(), [](QChar c) {
                             return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                           }));
  const NamedCustomer named = documentQuery ? NamedCustomer{{}, query} : NamedCustomer{query, {}};
  // Nobody that was not found can be the sale's customer, unless it is the very one typed there.
  if (newCustomer || !state.customer.isFor(named)) CustomerOnForm::clear(state);
  // Clears the registration fields before the branches below write one of them, so nothing remains
  // from an earlier search.
  CustomerOnForm::clearRegistration(state);
  // Tested before the all-digits case, which would otherwise take the eight zeros for a DNI.
  if (query == QLatin1String("00000000")) {
    state.docNumberCtrl = query;
    state.customerDocType = QStringLiteral("SIN_DNI");
  } else if (allDigits(query)) {
    state.docNumberCtrl = query;
    // Up to eight digits count as a DNI, longer numbers as a RUC.
    state.customerDocType = query.size() <= 8 ? QStringLiteral("DNI") : QStringLiteral("RUC");
  } else if (documentQuery) {
    state.docNumberCtrl = query.toUpper();
    state.customerDocType = QStringLiteral("EXTRANJERO");
  } else if (!newCustomer) {
    state.customerNameCtrl = query;
  }
}

// The document type comes before the status because applyFound reads it to protect a quotation. An
// unknown doc_type keeps the current one, and an unknown status changes nothing further.
void applyCustomerData(DynamicEnvironmentCardsState& state, const Json& data) {
  const QString docType = mapText(data, "doc_type").toLower();
  if (docType == QLatin1String("cotizacion")) {
    state.docType = QString::fromUtf8("Cotización");
  } else if (docType == QLatin1String("factura")) {
    state.docType = QStringLiteral("Factura");
  } else if (docType == QLatin1String("boleta")) {
    state.docType = QStringLiteral("Boleta");
  } else if (docType == QLatin1String("nota_venta")) {
    state.docType = QStringLiteral("Nota de Venta");
  }
  const auto status = data.find("status");
  const QString statusText = status != data.end() && status->is_string() ? JsonValues::toQString(*status) : QString();
  if (statusText == QLatin1String("preview")) {
    applyPreview(state, data);
  } else if (statusText == QLatin1String("ok")) {
    applyFound(state, data);
  } else if (statusText == QLatin1String("builder")) {
    const Json* product = firstMapOf(data, "catalog_products");
    // Fills the product and its price only while the product field is blank, so a product already
    // typed is not lost.
    if (product && state.productCtrl.trimmed().isEmpty()) writeProductFrom(state, *product);
  } else if (statusText == QLatin1String("not_found")) {
    applyNotFound(state, data);
  }
}

// Expects lower-case text. A quotation word wins over the others, so "cotización" and "factura"
// together give "Cotización"; with no document word the current type stays.
void applyDocTypeFromWords(DynamicEnvironmentCardsState& state, const QString& text) {
  if (containsAny(text, {"cotización", "cotizacion", "proforma"})) {
    state.docType = QString::fromUtf8("Cotización");
  } else if (text.contains(QLatin1String("factura"))) {
    state.docType = QStringLiteral("Factura");
  } else if (text.contains(QLatin1String("boleta"))) {
    state.docType = QStringLiteral("Boleta");
  } else if (text.contains(QLatin1String("nota de venta"))) {
    state.docType = QStringLiteral("Nota de Venta");
  }
}

void applyVoucherData(DynamicEnvironmentCardsState& state, const Json& data) {
  // The receipt keeps its customer and address; the sale it closed is over, and the next one
  // starts with nobody.
  CustomerOnForm::clear(state);
  const QString email = trimmedText(data, "customer_email");
  state.receiptEmail = email;
  if (JsonValues::isTrue(data, "email_sent")) {
    state.emailSent = true;
    const QString message = trimmedText(data, "email_message");
    state.emailStatusMessage =
        message.isEmpty() ? QStringLiteral("Comprobante enviado por correo a ") + email + QString::fromUtf8(" ✅")
                          : message;
  }
  // An answer that came back while another document was shown belongs to this one.
  const Json* saleId = JsonValues::firstPresent(data, {"sale_id"});
  // A voucher without a readable sale_id gets 0, so emailSaleId always has a value when it is
  // dereferenced for the lookup below.
  state.emailSaleId = saleId ? JsonValues::truncatedInteger(*saleId).value_or(0) : 0;
  // A stored outcome replaces what the voucher itself says about the email. It is removed once
  // used, and only after both fields are copied, because erasing invalidates the iterator.
  if (const auto outcome = state.emailOutcomes.constFind(*state.emailSaleId); outcome != state.emailOutcomes.cend()) {
    state.emailSent = outcome->sent;
    state.emailStatusMessage = outcome->message;
    state.emailOutcomes.erase(outcome);
  }
}

// Without a query the chart leads, then the table. With a query the chart leads only if asked for:
// given both, "ventas de hoy" opens the table and "gráfico de ventas" the chart. A chart nobody
// asked for still comes before an empty summary.
QString viewTabFor(bool conversational, const QString& query, bool hasChart, bool hasTable, bool hasReplyText,
                   bool wantsChart) {
  if (conversational) return QStringLiteral("summary");
  if (query.isEmpty()) {
    if (hasChart) return QStringLiteral("chart");
    if (hasTable) return QStringLiteral("table");
    return QStringLiteral("summary");
  }
  if (wantsChart && hasChart) return QStringLiteral("chart");
  if (hasTable) return QStringLiteral("table");
  if (hasReplyText) return QStringLiteral("summary");
  if (hasChart) return QStringLiteral("chart");
  return QStringLiteral("summary");
}

}  // namespace

// Fills the form from the preview only if it does not hold one yet. Loading overwrites
// previewCustomer with the preview's own customer, so the current value is set aside and put back
// before takePreviewCustomer runs.
void modifyPreview(DynamicEnvironmentCardsState& state, const Json& preview) {
  if (!state.formHoldsPreview && preview.is_object()) {
    const std::optional<SaleCustomer> own = state.previewCustomer;
    applyCustomerData(state, preview);
    state.previewCustomer = own;
  }
  CustomerOnForm::takePreviewCustomer(state);
  state.modifyingPreview = true;
}

// Either the id or the title may match a row. With no match the result is empty, and apply then
// keeps the situation it had.
std::optional<QString> situationFor(const QString& id, const QString& title) {
  const QString lowerId = id.toLower();
  const QString lowerTitle = title.toLower();
  for (const SituationRow& row : kSituations) {
    if (containsAny(lowerId, row.idWords) || containsAny(lowerTitle, row.titleWords)) {
      return QString::fromUtf8(row.situation);
    }
  }
  return std::nullopt;
}

// An unknown or absent kind gives no style, so apply leaves the chart's style alone; "PIE" is
// lower-cased and gives "donut".
std::optional<QString> chartStyleFor(const std::optional<QString>& chartKind) {
  const QString kind = chartKind.value_or(QString()).toLower();
  if (kind == QLatin1String("donut") || kind == QLatin1String("pie") || kind == QLatin1String("payment_breakdown")) {
    return QStringLiteral("donut");
  }
  if (kind == QLatin1String("line") || kind == QLatin1String("area") || kind == QLatin1String("trend")) {
    return QStringLiteral("line");
  }
  if (kind == QLatin1String("ranking") || kind == QLatin1String("horizontal")) return QStringLiteral("ranking");
  if (kind == QLatin1String("bar")) return QStringLiteral("bar");
  return std::nullopt;
}

std::optional<QString> apply(DynamicEnvironmentCardsState& state, const Inputs& inputs) {
  if (!inputs.card) return std::nullopt;
  const InsightCardModel& card = *inputs.card;
  if (inputs.force || card.id != state.lastSyncedCardId) {
    state.lastSyncedCardId = card.id;
    state.chart->resetForCard(card);

    const QString query = inputs.lastUserMessage.trimmed().toLower();
    // Like the panel's other questions about a reply, only the part it shows is read.
    const QString replyText = inputs.message ? AnswerText::shownPart(inputs.message->text).toLower() : QString();
    const QString title = card.title.toLower();
    const QList<Json> rows = card.tableRows.value_or(QList<Json>{});
    const bool conversational = CardPredicates::isGeneralConversationalCard(&card, inputs.message);
    // Plain talk offers neither chart nor table, whatever the card holds, and the rows are
    // examined only when there are no chart points.
    const bool hasChart = !conversational && ((card.chartPoints && !card.chartPoints->isEmpty()) ||
                                              state.chartableRows.chartable(rows));
    const bool hasTable = !conversational && !rows.isEmpty();
    const bool hasReplyText = inputs.message && !inputs.message->text.trimmed().isEmpty();
    const bool wantsChart = containsAny(query, {"gráfico", "grafico", "grafica", "graficar", "barra", "circular",
                                                "torta", "pastel", "curva", "evolución", "evolucion"}) ||
                            containsAny(title, {"gráfico", "grafico"});

    // An empty query does not wipe the last one remembered.
    if (!query.isEmpty()) state.rememberedQuery = query;
    state.viewTab = viewTabFor(conversational, query, hasChart, hasTable, hasReplyText, wantsChart);

    // Operations and receipts open the "hacer" tab and pin it; the other branch changes the tab
    // but leaves actionPinned as it was.
    if (CardPredicates::isInteractiveActionFlow(card, inputs.message) || card.voucherData) {
      state.dockTab = QStringLiteral("hacer");
      state.actionPinned = true;
    } else {
      state.dockTab = QStringLiteral("preguntar");
    }
    // Runs after resetForCard, so the kind named by the card has the last word.
    if (const auto style = chartStyleFor(card.chartKind)) state.chart->chartStyle = *style;

    // A pre-sale is held only while its own preview is the card.
    state.modifyingPreview = false;
    state.previewCustomer.reset();
    leavePreSale(state);
    // These resets must come before applyVoucherData, which sets emailSent and the status message
    // only when there is something to report; otherwise the previous receipt's result would show
    // on this one.
    state.emailStatusMessage = std::nullopt;
    state.emailSent = false;
    state.emailSending = false;
    state.emailSaleId = std::nullopt;
    state.receiptEmail.clear();
    state.confirmPending = false;
    state.confirmOutcomeUnknown = false;
    state.voucherError = std::nullopt;
    if (card.voucherData && card.voucherData->is_object()) applyVoucherData(state, *card.voucherData);

    if (card.customerData && card.customerData->is_object()) {
      applyCustomerData(state, *card.customerData);
    } else if (!card.customerData) {
      // The words are read only when customerData is absent. If it is there but is not an object,
      // the document type stays as it was.
      applyDocTypeFromWords(state, query + QLatin1Char(' ') + replyText);
    }
  }
  // Stands outside the block above, so a new title on the same card still updates the situation.
  if (const auto situation = situationFor(card.id, card.title)) state.situation = *situation;
  return state.situation;
}

}  // namespace CardSynchronisation
