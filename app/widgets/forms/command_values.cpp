#include "widgets/forms/command_values.h"

#include "core/ecma_pattern.h"
#include "core/number_text.h"
#include "core/typed_amount.h"

#include <QRegularExpression>
#include <cmath>

namespace CommandValues {

namespace {

// Joins the first blank of every match with "-", so the phrase no longer reads as the command's own.
QString joinedPhrases(const QString& text, const QRegularExpression& phrases) {
  QString joined = text;
  QRegularExpressionMatchIterator matches = phrases.globalMatch(text);
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    joined[match.capturedStart() + match.captured().indexOf(u' ')] = u'-';
  }
  return joined;
}

// Keeps the parentheses that pair up inside the value ("(rollo)"); one that would close or leave
// open a parenthesis of the command becomes a blank.
QString balancedParentheses(const QString& text) {
  QString balanced = text;
  QList<qsizetype> open;
  for (qsizetype i = 0; i < balanced.size(); ++i) {
    if (balanced[i] == u'(') {
      open.append(i);
    } else if (balanced[i] == u')') {
      if (open.isEmpty()) {
        balanced[i] = u' ';
      } else {
        open.removeLast();
      }
    }
  }
  for (const qsizetype i : open) balanced[i] = u' ';
  return balanced;
}

}  // namespace

QString neutralised(const QString& value) {
  static const QRegularExpression tagBrackets = EcmaPattern::compile(QStringLiteral("[\\[\\]]"));
  static const QRegularExpression blanks = EcmaPattern::compile(QStringLiteral("[\\s\\x00-\\x1f\\x7f]+"));
  // "S/" before an amount, and the labels the commands put before their own values.
  static const QRegularExpression markers = EcmaPattern::compile(
      QStringLiteral("\\b(s)/|\\b(op|correo|observaci[o\u00f3\u00d3]n)(\\s*):"), EcmaPattern::Flag::IgnoreCase);
  // The phrases that open a clause of a command.
  static const QRegularExpression keyPhrases = EcmaPattern::compile(
      QStringLiteral("\\b(en cuenta|con (yape|plin|transferencia|efectivo|tarjeta|dni|ruc|ce)|pagado con|yape \\d+|"
                     "registra (un|al)|(abre|cierra) mi|para el cliente|unidad de|precio unitario|al cr[e\u00e9\u00c9]dito|"
                     "vista previa)\\b"),
      EcmaPattern::Flag::IgnoreCase);
  static const QStringList commandKeys{QStringLiteral("sale_prev_id"), QStringLiteral("enviar_correo_si"),
                                       QStringLiteral("vista_previa_preventa"), QStringLiteral("confirmar_emision_preventa")};

  QString text = value;
  text.replace(tagBrackets, QStringLiteral(" "));
  text = balancedParentheses(text);
  text.replace(blanks, QStringLiteral(" "));
  text = text.trimmed();
  for (const QString& key : commandKeys) {
    for (qsizetype at = text.indexOf(key, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(key, at + key.size(), Qt::CaseInsensitive)) {
      for (qsizetype i = at; i < at + key.size(); ++i) {
        if (text[i] == u'_') text[i] = u'-';
      }
    }
  }
  text.replace(markers, QStringLiteral("\\1\\2\\3-"));
  // Joining one phrase can expose the next ("con con Yape"), so repeat until stable.
  for (QString before; before != text;) {
    before = text;
    text = joinedPhrases(text, keyPhrases);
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
