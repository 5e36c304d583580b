/*
 * Turns the state of the voucher form into the text command that asks for a pre-sale preview, or
 * into the Spanish message that refuses it. requestPreview ends the path: sunatRuleMessage first
 * rejects unreadable amounts, then weighs total, document kind and customer, and previewCommand
 * writes the sentence from the same state. The edit functions change that state in place and leave
 * redrawing to the caller. accounts has to run before reconcile, which relies on the non-empty
 * Yape and Plin lists it builds. Names, references and notes go through CommandValues::neutralised
 * on their way into the command.
 */
#include "widgets/forms/sale_voucher.h"

#include "core/amount_value.h"
#include "core/ecma_pattern.h"
#include "core/json.h"
#include "core/field_amount.h"
#include "core/written_number.h"
#include "widgets/panel/customer_on_form.h"
#include "widgets/panel/dynamic_environment_cards_state.h"

#include <QRegularExpression>
#include <cmath>

namespace {

using WrittenNumber::Kind;

QString amountText(double amount) { return WrittenNumber::plain(amount, Kind::Amount); }

const QString kQuotation = QString::fromUtf8("Cotización");
const QString kFactura = QStringLiteral("Factura");
const QString kBoleta = QStringLiteral("Boleta");
const QString kNotaVenta = QStringLiteral("Nota de Venta");
const QString kYape = QStringLiteral("Yape");
// accountValue recognises the two fallback labels by exact comparison, so they must be used
// through these constants and not retyped.
const QString kYapeFallback = QStringLiteral("YAPE (Cuenta del Establecimiento)");
const QString kPlinFallback = QStringLiteral("PLIN (Cuenta del Establecimiento)");
const QString kDefaultProduct = QStringLiteral("Servicio / Producto Comercial");

QString firstCapture(const QRegularExpression& expression, const QString& text) {
  const QRegularExpressionMatch match = expression.match(text);
  return match.hasMatch() ? match.captured(1) : QString();
}

// Finds the customer's document by trying the narrowest shape first: 11 digits, then 8, then a
// code in brackets, then the whole text. "Ana (CE-12345)" gives "CE-12345". A bracketed word such
// as "(Lima)" is returned too, so callers that need a real document must still look for a digit.
QString identification(const QString& customer) {
  static const QRegularExpression ruc = EcmaPattern::compile(QStringLiteral("\\b(\\d{11})\\b"));
  static const QRegularExpression dni = EcmaPattern::compile(QStringLiteral("\\b(\\d{8})\\b"));
  static const QRegularExpression enclosed = EcmaPattern::compile(QStringLiteral("\\(([A-Za-z0-9\\-]{4,15})\\)"));
  static const QRegularExpression whole = EcmaPattern::compile(QStringLiteral("^[A-Za-z0-9\\-]{4,12}$"));
  static const QRegularExpression digit = EcmaPattern::compile(QStringLiteral("\\d"));
  for (const QRegularExpression* step : {&ruc, &dni, &enclosed}) {
    const QString found = firstCapture(*step, customer);
    if (!found.isEmpty()) return found;
  }
  // A bare code counts only with a digit in it; otherwise a one-word name such as "Rosa" would
  // pass for a document.
  if (whole.match(customer).hasMatch() && digit.match(customer).hasMatch()) return customer;
  return {};
}

// A trailing "(document)" stays as the customer's document; the rest is free text.
QString customerValue(const QString& customer) {
  // The first group is lazy and [\s\S] also spans line breaks, so "Ana (12345678)" splits into
  // "Ana" and "12345678" with the blank between them dropped.
  static const QRegularExpression withDocument =
      EcmaPattern::compile(QStringLiteral("^([\\s\\S]*?)\\s*\\(([A-Za-z0-9\\-]{4,15})\\)$"));
  const QRegularExpressionMatch match = withDocument.match(customer);
  if (!match.hasMatch()) return CommandValues::neutralised(customer);
  const QString name = CommandValues::neutralised(match.captured(1));
  // The document is written as matched, since its pattern admits letters, digits and hyphens
  // alone. With no name before it, the result is just "(12345678)", without a leading blank.
  return (name.isEmpty() ? QString() : name + QLatin1Char(' ')) + QLatin1Char('(') + match.captured(2) + QLatin1Char(')');
}

// Our own fallback labels go out as written; a registered account is outside text.
QString accountValue(const QString& account) {
  return account == kYapeFallback || account == kPlinFallback ? account : CommandValues::neutralised(account);
}

// A missing or blank account yields an empty string, so the payment clause simply ends earlier
// instead of saying "en cuenta" with nothing after it.
QString accountTail(const std::optional<QString>& account) {
  const QString text = accountValue(account.value_or(QString()).trimmed());
  return text.isEmpty() ? QString() : QStringLiteral(" en cuenta ") + text;
}

// Writes one entry per Yape row that carries money and joins them with " y ". Entries keep the
// row's position in the form: if the first of two rows is dropped, the remaining one is still
// "Yape 2".
QString yapeClause(const DynamicEnvironmentCardsState& state, const VoucherAccounts& accounts, double total) {
  const QList<YapeRow>& rows = state.voucherYapeRows;
  QStringList entries;
  for (int i = 0; i < rows.size(); ++i) {
    const YapeRow& row = rows[i];
    const QString account = row.account.trimmed().isEmpty() ? accounts.firstYape : row.account.trimmed();
    // A single row without a readable amount stands for the whole total. With several rows the
    // split is unknown, so such a row counts as 0 and is dropped below.
    const double amount =
        WrittenNumber::asWritten(FieldAmount::read(row.amountCtrl).value_or(rows.size() == 1 ? total : 0.0), Kind::Amount);
    // Written as a negation so that NaN, which fails every comparison, is dropped along with zero
    // and negative amounts.
    if (!(amount > 0)) continue;
    QString entry = QStringLiteral("Yape ") + QString::number(i + 1) + QStringLiteral(" en cuenta ") +
                    accountValue(account) + QStringLiteral(" por S/ ") + amountText(amount);
    const QString reference = CommandValues::neutralised(row.refCtrl);
    if (!reference.isEmpty()) entry += QStringLiteral(" (") + reference + QLatin1Char(')');
    entries.append(entry);
  }
  // With no row left, the clause still names the method and the first account, but no amount.
  if (entries.isEmpty()) return QStringLiteral("pagado con Yape en cuenta ") + accountValue(accounts.firstYape);
  return QStringLiteral("pagado con ") + entries.join(QStringLiteral(" y "));
}

// Writes the product as it gets it, so callers neutralise the name and fill in a default
// beforehand.
QString saleLine(double quantity, const QString& product, double price) {
  return WrittenNumber::plain(quantity, Kind::Quantity) + QStringLiteral(" unidad de ") + product +
         QStringLiteral(" con precio unitario S/ ") + WrittenNumber::plain(price, Kind::Price);
}

// Credit is tested first and by prefix, the other methods by exact name. The total is used for a
// credit sale without advance and for a lone Yape row; the remaining methods state no amount.
QString paymentClause(const DynamicEnvironmentCardsState& state, const VoucherAccounts& accounts, double total) {
  const QString& method = state.paymentMethod;
  if (SaleVoucher::isCredit(method)) {
    // The advance is compared in its written form, so one that would be written as zero takes the
    // "no paga ahora" wording instead of announcing an empty advance.
    const double advance = WrittenNumber::asWritten(FieldAmount::read(state.creditAdvanceCtrl).value_or(0), Kind::Amount);
    if (advance > 0) {
      return QString::fromUtf8("al crédito (no paga todo hoy, deja adelanto de S/ ") + amountText(advance) +
             QStringLiteral(" y saldo pendiente por cobrar)");
    }
    return QString::fromUtf8("al crédito (no paga ahora, queda pendiente por cobrar S/ ") + amountText(total) +
           QLatin1Char(')');
  }
  if (method == kYape) return yapeClause(state, accounts, total);
  // Plin and bank transfer share this one operation number; it stays in the state when the user
  // switches between them.
  const QString opNumber = CommandValues::neutralised(state.opNumberCtrl);
  const QString operation = opNumber.isEmpty() ? QString() : QStringLiteral(" (Op: ") + opNumber + QLatin1Char(')');
  if (method == QLatin1String("Plin")) {
    return QStringLiteral("pagado con Plin") + accountTail(state.voucherPlinAccount) + operation;
  }
  if (method == QLatin1String("Transferencia")) {
    return QStringLiteral("pagado con Transferencia bancaria") + accountTail(state.voucherBankAccount) + operation;
  }
  // Methods without a sub-form, such as "Efectivo" and "Tarjeta", end here with just their name.
  return QStringLiteral("pagado con ") + method;
}

}  // namespace

namespace SaleVoucher {

// The order here is the order of the chips in the form, and the strings are the values stored in
// docType and compared by the rules.
const QStringList& docTypes() {
  static const QStringList list{kNotaVenta, kQuotation, kBoleta, kFactura};
  return list;
}

const QStringList& paymentMethods() {
  static const QStringList list{QStringLiteral("Efectivo"), kYape, QString::fromUtf8("Crédito (No paga)"),
                                QStringLiteral("Plin"), QStringLiteral("Transferencia"), QStringLiteral("Tarjeta")};
  return list;
}

unsigned methodColor(const QString& method) {
  if (isCredit(method)) return 0xFFD97706;
  if (method == kYape) return 0xFF7C3AED;
  return 0xFF2A9D5C;
}

bool isQuotation(const QString& docType) { return docType == kQuotation; }
// A prefix test, so both the full chip text "Crédito (No paga)" and the short "Crédito" count as
// credit.
bool isCredit(const QString& method) { return method.startsWith(QString::fromUtf8("Crédito")); }

// A price that cannot be read counts as 0 here; amountRefusal is what tells the user about it.
double unitPrice(const DynamicEnvironmentCardsState& state) { return FieldAmount::read(state.priceCtrl).value_or(0); }

// Adds the edited line to the kept lines without rounding: 3 at 20 plus a kept line of 2 at 5
// gives 70. Rounding is left to the code that writes or checks the figure.
double total(const DynamicEnvironmentCardsState& state) {
  double sum = state.quantity * unitPrice(state);
  for (const VoucherLine& line : state.keptLines) sum += line.quantity * line.price;
  return sum;
}

// On a total of 100, an advance of 30 leaves 70, one of 150 leaves 0, and one of -20 still leaves
// 100, because the debt is capped at the total.
double pendingDebt(const DynamicEnvironmentCardsState& state) {
  const double sum = total(state);
  const double debt = sum - FieldAmount::read(state.creditAdvanceCtrl).value_or(0);
  // A total below zero (refused by the rules anyway) owes nothing.
  return std::max(0.0, std::min(debt, sum));
}

QList<CatalogueProduct> catalogue(const InsightCardModel* card) {
  QList<CatalogueProduct> products;
  // The order of these tests matters: each makes the next dereference possible. A missing card or
  // data of another shape gives an empty list, not an error.
  if (!card || !card->customerData || !card->customerData->is_object()) return products;
  const Json* list = JsonValues::arrayAt(*card->customerData, "catalog_products");
  if (!list) return products;
  for (const Json& entry : *list) {
    if (!entry.is_object()) continue;
    const QString name = JsonValues::text(entry, {"name"}).trimmed();
    if (name.isEmpty()) continue;
    const double price = AmountValue::at(entry, {"price"}, 0);
    // A missing price reads as 0 and so takes the 100.0 default as well, like an infinite one.
    products.append({name, std::isfinite(price) && price > 0 ? price : 100.0});
  }
  return products;
}

// Amount limits come first and hold for all document kinds; customer rules follow per kind. The
// first broken rule wins, so the order of the tests decides which message the user sees.
std::optional<QString> sunatRuleMessage(double total, const QString& docType, const QString& customerText) {
  // The total the document prints is the one the rules weigh.
  total = WrittenNumber::asWritten(total, Kind::Amount);
  // The finite test is needed on its own: NaN < 0.10 is false, so NaN would otherwise slip past
  // both limits.
  if (!std::isfinite(total) || total < 0.10) {
    return QStringLiteral("El monto total del comprobante debe ser mayor o igual a S/ 0.10 (no se permiten comprobantes "
                          "en S/ 0.00 ni negativos).");
  }
  // Exactly 500000 is accepted; the limit refuses what lies above it.
  if (total > 500000) {
    return QStringLiteral("Por seguridad contable, el monto (S/ ") + amountText(total) +
           QString::fromUtf8(") supera el límite máximo permitido por chat (S/ 500,000.00).");
  }
  // A quotation is bound by the amount limits alone and may go to an unidentified customer.
  if (docType == kQuotation) return std::nullopt;

  static const QRegularExpression rucShaped = EcmaPattern::compile(QStringLiteral("^\\d{11}$"));
  static const QRegularExpression validRuc = EcmaPattern::compile(QStringLiteral("^(10|15|16|17|20)\\d{9}$"));
  static const QRegularExpression dniShaped = EcmaPattern::compile(QStringLiteral("^\\d{8}$"));
  // One digit followed by itself seven times: "11111111" matches, "11111112" does not.
  static const QRegularExpression repeated = EcmaPattern::compile(QStringLiteral("^(\\d)\\1{7}$"));
  static const QRegularExpression digit = EcmaPattern::compile(QStringLiteral("\\d"));
  // Trimmed before identification, whose whole-text pattern is anchored at both ends and would
  // fail on a trailing blank.
  const QString customer = customerText.trimmed();
  const bool generic = CustomerOnForm::isGenericName(customer);
  const QString id = identification(customer);
  const bool isRucShaped = rucShaped.match(id).hasMatch();
  const bool zeroDni = id == QLatin1String("00000000");
  // True for a document that is neither a RUC nor a filler number: "CE-12345" qualifies, while
  // "11111111", "Lima" (no digit) and an empty id do not.
  const bool identified = !isRucShaped && !zeroDni && !repeated.match(id).hasMatch() && id.size() >= 4 &&
                          digit.match(id).hasMatch();

  if (docType == kFactura) {
    // Has to precede the DNI test: "00000000" also has eight digits and would otherwise get the
    // message meant for a real DNI.
    if (generic || zeroDni) {
      return QStringLiteral("Normativa SUNAT: No se puede emitir Factura Electrónica a Clientes Varios o Sin DNI "
                            "(00000000). Ingresa un RUC de 11 dígitos.");
    }
    if (dniShaped.match(id).hasMatch()) {
      return QStringLiteral("Normativa SUNAT: No se puede emitir Factura Electrónica con un DNI de 8 dígitos (") + id +
             QStringLiteral("). Ingresa un RUC de 11 dígitos o cambia a Boleta.");
    }
    // "20000000000" fits the prefix pattern, so the nine trailing zeros are tested separately. A
    // customer with no document at all is refused here too.
    if (!validRuc.match(id).hasMatch() || id.endsWith(QLatin1String("000000000"))) {
      return QStringLiteral("Normativa SUNAT: Para emitir Factura Electrónica el cliente debe tener un RUC peruano "
                            "válido de 11 dígitos (iniciado en 10, 15, 16, 17 o 20).");
    }
    return std::nullopt;
  }
  if (docType == kBoleta) {
    // A RUC rules out a Boleta at whatever total, so this comes before the threshold.
    if (isRucShaped) {
      return QStringLiteral("El cliente tiene RUC de 11 dígitos (") + id +
             QStringLiteral("). Para RUC corresponde emitir Factura Electrónica.");
    }
    // The total is already in written form: 699.99 needs no document, 700.00 does.
    if (total >= 700 && (generic || zeroDni || !identified)) {
      return QStringLiteral("Normativa SUNAT: Toda Boleta de Venta igual o mayor a S/ 700.00 requiere identificar al "
                            "cliente con DNI válido (8 dígitos), CE o Pasaporte.");
    }
    return std::nullopt;
  }
  if (docType == kNotaVenta && total >= 700 && generic) {
    return QStringLiteral("Las Notas de Venta desde S/ 700.00 requieren especificar el nombre y documento del cliente.");
  }
  return std::nullopt;
}

// Checks the amounts the command would use at this moment. Text left in the advance or in Yape
// rows is ignored while another method or a quotation is selected, so a hidden field cannot block
// the form.
std::optional<QString> amountRefusal(const DynamicEnvironmentCardsState& state) {
  if (auto refusal = CommandValues::amountRefusal(state.priceCtrl, QStringLiteral("el precio unitario"))) return refusal;
  if (isQuotation(state.docType)) return std::nullopt;
  if (isCredit(state.paymentMethod) && !state.creditAdvanceCtrl.trimmed().isEmpty()) {
    return CommandValues::amountRefusal(state.creditAdvanceCtrl, QStringLiteral("el adelanto"));
  }
  if (state.paymentMethod != kYape) return std::nullopt;
  for (qsizetype i = 0; i < state.voucherYapeRows.size(); ++i) {
    const QString& amount = state.voucherYapeRows[i].amountCtrl;
    // A blank row amount is allowed, because yapeClause gives it a meaning of its own.
    if (amount.trimmed().isEmpty()) continue;
    if (auto refusal = CommandValues::amountRefusal(amount, QStringLiteral("el monto del Yape ") + QString::number(i + 1))) {
      return refusal;
    }
  }
  return std::nullopt;
}

// Typed amounts are checked before the total. Unreadable text counts as 0 in the sum, so the total
// rule alone would complain about a low total instead of naming the wrong field.
std::optional<QString> sunatRuleMessage(const DynamicEnvironmentCardsState& state) {
  if (auto refusal = amountRefusal(state)) return refusal;
  return sunatRuleMessage(total(state), state.docType, state.customer.label);
}

// The values follow the field order of VoucherAccounts. Yape and Plin come out non-empty, but the
// bank list may be empty. firstYape looks at the registered list, not at the fallback, hence plain
// "Yape" when none is registered.
VoucherAccounts accounts(const QStringList& yape, const QStringList& plin, const QStringList& bankLabels) {
  return {yape.isEmpty() ? QStringList{kYapeFallback} : yape, plin.isEmpty() ? QStringList{kPlinFallback} : plin,
          bankLabels, yape.isEmpty() ? kYape : yape.first()};
}

// Calls first() on the Yape and Plin lists, which must not be empty; accounts guarantees that. The
// bank list has no such guarantee and is tested before use.
void reconcile(DynamicEnvironmentCardsState& state, const VoucherAccounts& accounts) {
  static const QStringList placeholders{QStringLiteral("Yape Principal"), QStringLiteral("Yape 2"),
                                        QStringLiteral("Yape Empresa")};
  for (YapeRow& row : state.voucherYapeRows) {
    if (row.account.isEmpty() || placeholders.contains(row.account) || !accounts.yape.contains(row.account)) {
      row.account = accounts.yape.first();
    }
  }
  if (!state.voucherPlinAccount || !accounts.plin.contains(*state.voucherPlinAccount)) {
    state.voucherPlinAccount = accounts.plin.first();
  }
  if (!accounts.bankLabels.isEmpty() &&
      (!state.voucherBankAccount || !accounts.bankLabels.contains(*state.voucherBankAccount))) {
    state.voucherBankAccount = accounts.bankLabels.first();
  }
}

// Drops the link to the earlier pre-sale and its kept lines in all cases, but resets the fields
// only when they were filled from a preview. A draft the user typed is therefore kept.
void startFresh(DynamicEnvironmentCardsState& state) {
  if (state.formHoldsPreview) {
    // Everything the shown pre-sale put in the form is its own; it stays with its preview.
    CustomerOnForm::clear(state);
    state.productCtrl = kDefaultProduct;
    state.priceCtrl = QStringLiteral("100.00");
    state.quantity = 1;
    state.observationCtrl.clear();
    state.paymentMethod = QStringLiteral("Efectivo");
    state.formHoldsPreview = false;
  }
  state.salePrevId = std::nullopt;
  state.keptLines.clear();
  state.modifyingPreview = false;
}

// CustomerOnForm::typed runs before the quotation exit, so its effect on the customer applies to
// quotations too; just the automatic document kind is skipped for them.
bool customerEdited(DynamicEnvironmentCardsState& state) {
  state.voucherError = std::nullopt;
  const bool followed = CustomerOnForm::typed(state);
  if (state.docType == kQuotation) return followed;
  const QString before = state.docType;
  static const QRegularExpression ruc = EcmaPattern::compile(QStringLiteral("\\b(\\d{11})\\b"));
  static const QRegularExpression dni = EcmaPattern::compile(QStringLiteral("\\b(\\d{8})\\b"));
  const QString customer = state.customer.label.trimmed();
  const QString lower = customer.toLower();
  // Typing a RUC passes through eight digits: the kind turns to Boleta there, stays so at nine and
  // ten, and becomes Factura at eleven.
  if (ruc.match(customer).hasMatch()) {
    state.docType = kFactura;
  } else if (const QString found = firstCapture(dni, customer); !found.isEmpty()) {
    state.docType = found == QLatin1String("00000000") ? kNotaVenta : kBoleta;
  } else if ((customer.isEmpty() || lower == QLatin1String("clientes varios") ||
              lower == QLatin1String("cliente general")) &&
             state.docType == kFactura) {
    // Only Factura is left for a generic or empty customer, since the rules refuse it outright.
    // Boleta and Nota de Venta stay as chosen.
    state.docType = kNotaVenta;
  }
  return followed || state.docType != before;
}

// Returns true just when the at sign appears or disappears, so other keystrokes in the address
// cause no redraw.
bool emailEdited(DynamicEnvironmentCardsState& state) {
  const bool wanted = state.customer.email.trimmed().contains(QLatin1Char('@'));
  if (wanted == state.customer.sendEmail) return false;
  state.customer.sendEmail = wanted;
  return true;
}

// Choosing Yape with a single row writes the current total into it, replacing what was there.
// Several rows hold a split made by the user and are left alone, as is the row when the total is
// zero.
void selectMethod(DynamicEnvironmentCardsState& state, const QString& method) {
  state.paymentMethod = method;
  const double sum = total(state);
  if (method == kYape && state.voucherYapeRows.size() == 1 && sum > 0) {
    state.voucherYapeRows.first().amountCtrl = amountText(sum);
  }
}

// Accounts are handed out in turn: with two choices, the third row (two before it) gets the first
// again. With 30 taken of a total of 100 the new row proposes 70; once the total is covered it
// proposes zero.
void addYapeRow(DynamicEnvironmentCardsState& state, const QStringList& yapeChoices) {
  const double sum = total(state);
  const qsizetype before = state.voucherYapeRows.size();
  double taken = 0;
  for (const YapeRow& row : state.voucherYapeRows) taken += FieldAmount::read(row.amountCtrl).value_or(0);
  YapeRow row;
  row.account = yapeChoices.isEmpty() ? kYapeFallback : yapeChoices.at(before % yapeChoices.size());
  // What is left of the total, so the rows never add up to more than the sale.
  row.amountCtrl = amountText(std::max(0.0, sum - taken));
  state.voucherYapeRows.append(row);
}

// Removes the characters and closes the gap rather than putting a blank in: "a b(c)" becomes
// "abc".
QString addressValue(const QString& address) {
  static const QRegularExpression unsafe = EcmaPattern::compile(QStringLiteral("[\\s\\x00-\\x1f\\x7f()\\[\\]{}<>=]+"));
  QString text = address;
  return text.remove(unsafe);
}

// Builds the command in a fixed order: document kind, tag, customer, lines, payment, e-mail,
// observation. Blank optional parts vanish together with their label, while a blank customer or
// product gets a default.
QString previewCommand(const DynamicEnvironmentCardsState& state, const VoucherAccounts& accounts) {
  const double sum = total(state);
  const QString customerText = state.customer.label.trimmed();
  const QString customer = customerText.isEmpty() ? QStringLiteral("Clientes Varios") : customerValue(customerText);
  const QString productText = CommandValues::neutralised(state.productCtrl);
  const QString product = productText.isEmpty() ? kDefaultProduct : productText;
  const QString email = addressValue(state.customer.email.trimmed());
  // The send marker goes out only along with an address; the tick alone writes nothing.
  const QString emailClause =
      email.isEmpty() ? QString()
                      : QStringLiteral(" correo: ") + email + (state.customer.sendEmail ? QStringLiteral(" enviar_correo_si") : QString());
  const QString observation = CommandValues::neutralised(state.observationCtrl);
  const QString observationClause = observation.isEmpty() ? QString() : QStringLiteral(" observacion: ") + observation;
  // An id marks the command as belonging to an existing pre-sale: 42 gives "[VISTA_PREVIA_PREVENTA
  // sale_prev_id=42]". startFresh clears it so that a new voucher goes out without one.
  const QString tag = QStringLiteral("[VISTA_PREVIA_PREVENTA") +
                      (state.salePrevId ? QStringLiteral(" sale_prev_id=") + QString::number(*state.salePrevId) : QString()) +
                      QLatin1Char(']');
  const QString payment = isQuotation(state.docType) ? QString() : QLatin1Char(' ') + paymentClause(state, accounts, sum);
  QString lines = saleLine(state.quantity, product, unitPrice(state));
  // Kept lines follow the edited one and are the same ones total adds up, so the amounts in the
  // command agree with the lines.
  for (const VoucherLine& line : state.keptLines) {
    const QString name = CommandValues::neutralised(line.name);
    lines += QStringLiteral(" y ") + saleLine(line.quantity, name.isEmpty() ? kDefaultProduct : name, line.price);
  }
  return QStringLiteral("Prepara la vista previa de una ") + CommandValues::neutralised(state.docType) + QLatin1Char(' ') + tag +
         QStringLiteral(" para el cliente ") + customer + QStringLiteral(" por ") + lines + payment + emailClause +
         observationClause;
}

// Leaves the state untouched in both cases; storing the refusal for display is up to the caller.
CommandOutcome requestPreview(const DynamicEnvironmentCardsState& state, const VoucherAccounts& accounts) {
  if (const auto message = sunatRuleMessage(state)) return CommandOutcome::refuse(*message);
  return CommandOutcome::send(previewCommand(state, accounts));
}

}  // namespace SaleVoucher
