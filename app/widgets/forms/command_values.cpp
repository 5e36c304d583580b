#include "widgets/forms/command_values.h"

#include "core/ecma_pattern.h"
#include "core/field_amount.h"

#include <QRegularExpression>
#include <cmath>

namespace CommandValues {

namespace {

// A parenthesis without its pair could close or leave open one of the command's own.
bool parenthesesPair(const QString& text) {
  int depth = 0;
  for (const QChar c : text) {
    if (c == u'(') {
      ++depth;
    } else if (c == u')' && --depth < 0) {
      return false;
    }
  }
  return depth == 0;
}

}  // namespace

QString neutralised(const QString& value) {
  static const QRegularExpression tagBrackets = EcmaPattern::compile(QStringLiteral("[\\[\\]]"));
  static const QRegularExpression blanks = EcmaPattern::compile(QStringLiteral("[\\s\\x00-\\x1f\\x7f]+"));
  // What the server could read as a piece of the command: an amount after "S/", the labels the
  // commands put before their own values, and the phrases that open their clauses.
  static const QRegularExpression clauseMarks = EcmaPattern::compile(
      QStringLiteral("\\bs/\\.?\\s*-?\\d|\\b(op|correo|observaci[o\u00f3\u00d3]n)\\s*:|"
                     "\\b(en cuenta|con (yape|plin|transferencia|efectivo|tarjeta|dni|ruc|ce)|pagado con|yape \\d+|"
                     "registra (un|al)|(abre|cierra) mi|para el cliente|unidad de|precio unitario|al cr[e\u00e9\u00c9]dito|"
                     "vista previa)\\b"),
      EcmaPattern::Flag::IgnoreCase);
  static const QStringList commandKeys{QStringLiteral("sale_prev_id"), QStringLiteral("enviar_correo_si"),
                                       QStringLiteral("vista_previa_preventa"), QStringLiteral("confirmar_emision_preventa")};

  QString text = value;
  text.replace(tagBrackets, QStringLiteral(" "));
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
  // The double quote delimits a value below, so none inside can end it early.
  text.replace(u'"', u'\u201D');
  if (clauseMarks.match(text).hasMatch() || !parenthesesPair(text)) return QLatin1Char('"') + text + QLatin1Char('"');
  return text;
}

std::optional<QString> amountRefusal(const QString& typed, const QString& what) {
  const std::optional<double> amount = FieldAmount::read(typed);
  if (!amount) return QString::fromUtf8("Revisa %1: escribe un número, por ejemplo 150.50.").arg(what);
  if (*amount < 0) return QString::fromUtf8("Revisa %1: no puede ser negativo.").arg(what);
  return std::nullopt;
}

}  // namespace CommandValues
