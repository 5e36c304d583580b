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
  key.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
  if (key == QLatin1String("0") || key == kNoDocument) return {};
  return key;
}

// Lower case, accents dropped, blanks collapsed; empty for a generic name.
QString nameKey(const QString& name) {
  static const QRegularExpression blanks = EcmaPattern::compile(QStringLiteral("\\s+"));
  const QString decomposed = name.normalized(QString::NormalizationForm_D);
  QString key;
  key.reserve(decomposed.size());
  for (const QChar c : decomposed) {
    if (c.category() != QChar::Mark_NonSpacing) key.append(c);
  }
  key = key.toCaseFolded().replace(blanks, QStringLiteral(" ")).trimmed();
  static const QStringList generic{QStringLiteral("clientes varios"),    QStringLiteral("cliente varios"),
                                   QStringLiteral("cliente general"),    QStringLiteral("clientes generales"),
                                   QStringLiteral("publico general"),    QStringLiteral("sin nombre")};
  return generic.contains(key) ? QString() : key;
}

}  // namespace

bool isGenericName(const QString& name) { return nameKey(name).isEmpty(); }

NamedCustomer ofVoucher(const DynamicEnvironmentCardsState& state) {
  static const QRegularExpression withDocument =
      EcmaPattern::compile(QStringLiteral("^([\\s\\S]*?)\\s*\\(([A-Za-z0-9\\-]{4,15})\\)$"));
  static const QRegularExpression bareDocument = EcmaPattern::compile(QStringLiteral("\\b(\\d{11}|\\d{8})\\b"));
  const QString text = state.voucherCustomerCtrl.trimmed();
  if (const QRegularExpressionMatch match = withDocument.match(text); match.hasMatch()) {
    return {match.captured(1), match.captured(2)};
  }
  if (const QRegularExpressionMatch match = bareDocument.match(text); match.hasMatch()) {
    QString name = text;
    return {name.remove(match.capturedStart(1), match.capturedLength(1)).trimmed(), match.captured(1)};
  }
  return {text, {}};
}

NamedCustomer ofRegistration(const DynamicEnvironmentCardsState& state) {
  const bool noDocument = state.customerDocType == QLatin1String("SIN_DNI");
  return {state.customerNameCtrl.trimmed(), noDocument ? QString() : state.docNumberCtrl.trimmed()};
}

bool same(const NamedCustomer& a, const NamedCustomer& b) {
  const QString documentA = documentKey(a.document);
  const QString documentB = documentKey(b.document);
  if (!documentA.isEmpty() && !documentB.isEmpty()) return documentA == documentB;
  return nameKey(a.name) == nameKey(b.name);
}

void clearVoucherCustomer(DynamicEnvironmentCardsState& state) {
  state.voucherCustomerCtrl.clear();
  state.emailCtrl.clear();
  state.sendEmail = false;
}

void clearRegistration(DynamicEnvironmentCardsState& state) {
  state.customerDocType = QStringLiteral("DNI");
  state.docNumberCtrl.clear();
  state.customerNameCtrl.clear();
}

}  // namespace CustomerOnForm
