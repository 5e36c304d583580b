#include "widgets/forms/command_values.h"

#include "core/ecma_pattern.h"
#include "core/number_text.h"
#include "core/typed_amount.h"

#include <QRegularExpression>
#include <cmath>

namespace CommandValues {

QString neutralised(const QString& value) {
  static const QRegularExpression brackets = EcmaPattern::compile(QStringLiteral("[()\\[\\]{}<>]"));
  static const QRegularExpression markers = EcmaPattern::compile(QStringLiteral("[/:]"));
  static const QRegularExpression blanks = EcmaPattern::compile(QStringLiteral("[\\s\\x00-\\x1f\\x7f]+"));
  // The phrases that open a clause of a command; joined by "-" they no longer read as one.
  static const QRegularExpression keyPhrases = EcmaPattern::compile(
      QStringLiteral("\\b(en|con|por|de) (cuenta|yape|plin|transferencia|efectivo|tarjeta|dni|ruc|ce)\\b|"
                     "\\b(yape|registra) (\\d+|un|al)\\b|\\b(abre|cierra) (mi)\\b"),
      EcmaPattern::Flag::IgnoreCase);

  QString text = value;
  text.replace(brackets, QStringLiteral(" "));
  text.replace(markers, QStringLiteral("-"));
  text.replace(blanks, QStringLiteral(" "));
  text = text.trimmed();
  // Replacing one phrase can expose the next ("con con Yape"), so repeat until stable.
  for (QString before; before != text;) {
    before = text;
    text.replace(keyPhrases, QStringLiteral("\\1\\3\\5-\\2\\4\\6"));
  }
  return text;
}

QString twoDecimals(double amount) { return NumberText::fixed(amount, 2); }

std::optional<QString> amountRefusal(const QString& typed, const QString& what) {
  const std::optional<double> amount = TypedAmount::read(typed);
  if (!amount) return QString::fromUtf8("Revisa %1: escribe un número, por ejemplo 150.50.").arg(what);
  if (*amount < 0) return QString::fromUtf8("Revisa %1: no puede ser negativo.").arg(what);
  return std::nullopt;
}

}  // namespace CommandValues
