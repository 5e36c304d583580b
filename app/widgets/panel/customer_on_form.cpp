/*
 * Decides whether two names mean the same customer and moves the sale's customer record
 * accordingly. Comparison goes through normalised keys, where an empty key means no document or no
 * real name. Changes that replace the record pass through one helper, which also rewrites the
 * payer, while the registration fields are compared separately and reset when they hold somebody
 * else.
 */
#include "widgets/panel/customer_on_form.h"

#include "core/ecma_pattern.h"
#include "widgets/panel/dynamic_environment_cards_state.h"

#include <QRegularExpression>

namespace CustomerOnForm {

namespace {

const QString kNoDocument = QStringLiteral("00000000");

// Upper case, without the blanks and hyphens a document is written with; empty for none.
QString documentKey(const QString& document) {
  QString key = document.toUpper();
  // Stripping comes before the test, so "-" ends up empty and "0000-0000" is recognised as
  // kNoDocument.
  key.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
  if (key == QLatin1String("0") || key == kNoDocument) return {};
  return key;
}

// Lower case, accents dropped, blanks collapsed; empty for a generic name.
QString nameKey(const QString& name) {
  static const QRegularExpression blanks = EcmaPattern::compile(QStringLiteral("\\s+"));
  // Decomposition splits "ú" into "u" and a combining mark, which the loop drops: "Público
  // General" ends as "publico general" and matches the list below. "Peña" and "Pena" also share a
  // key.
  const QString decomposed = name.normalized(QString::NormalizationForm_D);
  QString key;
  key.reserve(decomposed.size());
  for (const QChar c : decomposed) {
    if (c.category() != QChar::Mark_NonSpacing) key.append(c);
  }
  key = key.toCaseFolded().replace(blanks, QStringLiteral(" ")).trimmed();
  // Entries must be written as the key comes out, in lower case, without accents and with single
  // blanks, or they never match.
  static const QStringList generic{QStringLiteral("clientes varios"),    QStringLiteral("cliente varios"),
                                   QStringLiteral("cliente general"),    QStringLiteral("clientes generales"),
                                   QStringLiteral("publico general"),    QStringLiteral("sin nombre")};
  return generic.contains(key) ? QString() : key;
}

// The payer follows every change of the sale's customer.
void settle(DynamicEnvironmentCardsState& state, const SaleCustomer& customer) {
  state.customer = customer;
  state.paymentCustomerCtrl = customer.label;
}

}  // namespace

bool isGenericName(const QString& name) { return nameKey(name).isEmpty(); }

NamedCustomer ofRegistration(const DynamicEnvironmentCardsState& state) {
  // A number left in the field does not count under this kind, so the comparison falls back to the
  // name.
  const bool noDocument = state.customerDocType == QLatin1String("SIN_DNI");
  return {state.customerNameCtrl.trimmed(), noDocument ? QString() : state.docNumberCtrl.trimmed()};
}

bool same(const NamedCustomer& a, const NamedCustomer& b) {
  const QString documentA = documentKey(a.document);
  const QString documentB = documentKey(b.document);
  // One missing document is not a difference: Ana with 12345678 and Ana with "-" are the same by
  // name, while two different numbers separate them.
  if (!documentA.isEmpty() && !documentB.isEmpty()) return documentA == documentB;
  return nameKey(a.name) == nameKey(b.name);
}

void take(DynamicEnvironmentCardsState& state, const NamedCustomer& who, const QString& label, const QString& email,
          std::optional<bool> sendEmail) {
  // This refers to the record inside the state, so the next one is built completely before settle
  // overwrites it.
  const SaleCustomer& before = state.customer;
  SaleCustomer next;
  if (before.isFor(who)) {
    next = SaleCustomer::of(label.isEmpty() ? before.label : label, email.isEmpty() ? before.email : email,
                            sendEmail.value_or(before.sendEmail));
  } else {
    next = SaleCustomer::of(label, email, sendEmail.value_or(!email.isEmpty()));
  }
  settle(state, next);
  if (!same(ofRegistration(state), who)) clearRegistration(state);
}

void clear(DynamicEnvironmentCardsState& state) {
  settle(state, SaleCustomer());
  clearRegistration(state);
}

bool typed(DynamicEnvironmentCardsState& state) {
  const bool changed = state.customer.labelEdited();
  state.paymentCustomerCtrl = state.customer.label;
  return changed;
}

void backToPreview(DynamicEnvironmentCardsState& state) {
  state.modifyingPreview = false;
  // A record already for the preview's customer stays untouched, whereas takePreviewCustomer
  // replaces it regardless.
  if (state.previewCustomer && !state.customer.isFor(state.previewCustomer->who())) settle(state, *state.previewCustomer);
}

void takePreviewCustomer(DynamicEnvironmentCardsState& state) {
  if (state.previewCustomer) settle(state, *state.previewCustomer);
}

void clearRegistration(DynamicEnvironmentCardsState& state) {
  // Resetting the kind matters as well: under SIN_DNI, ofRegistration would ignore a number
  // entered later.
  state.customerDocType = QStringLiteral("DNI");
  state.docNumberCtrl.clear();
  state.customerNameCtrl.clear();
}

}  // namespace CustomerOnForm
