/*
 * Splits a customer label into a name and a document, and drops the e-mail and its tick once an
 * edited label names somebody else. who() parses the label afresh on each call, while
 * labelEdited() compares that reading with the one kept by of() or by its own last call.
 */
#include "widgets/panel/sale_customer.h"

#include "core/ecma_pattern.h"

#include <QRegularExpression>

namespace {

NamedCustomer named(const QString& label) {
  static const QRegularExpression withDocument =
      EcmaPattern::compile(QStringLiteral("^([\\s\\S]*?)\\s*\\(([A-Za-z0-9\\-]{4,15})\\)$"));
  // The word boundaries keep a run of 9 or 10 digits from matching. "Ana 45678912" gives the name
  // "Ana" and the document "45678912".
  static const QRegularExpression bareDocument = EcmaPattern::compile(QStringLiteral("\\b(\\d{11}|\\d{8})\\b"));
  const QString text = label.trimmed();
  if (const QRegularExpressionMatch match = withDocument.match(text); match.hasMatch()) {
    return {match.captured(1), match.captured(2)};
  }
  if (const QRegularExpressionMatch match = bareDocument.match(text); match.hasMatch()) {
    QString name = text;
    return {name.remove(match.capturedStart(1), match.capturedLength(1)).trimmed(), match.captured(1)};
  }
  return {text, {}};
}

}  // namespace

SaleCustomer SaleCustomer::of(const QString& label, const QString& email, bool sendEmail) {
  SaleCustomer customer;
  customer.label = label;
  customer.email = email;
  customer.sendEmail = sendEmail;
  customer._who = named(label);
  return customer;
}

NamedCustomer SaleCustomer::who() const { return named(label); }

bool SaleCustomer::isFor(const NamedCustomer& customer) const { return CustomerOnForm::same(who(), customer); }

bool SaleCustomer::labelEdited() {
  const NamedCustomer now = who();
  const bool another = !CustomerOnForm::same(_who, now);
  _who = now;
  if (!another) return false;
  const bool had = !email.isEmpty() || sendEmail;
  email.clear();
  sendEmail = false;
  return had;
}
