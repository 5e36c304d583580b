#include "services/export/pdf_text.h"

#include "core/ecma_pattern.h"

#include <array>

namespace PdfText {
namespace {

bool containsAny(const QString& text, std::initializer_list<const char16_t*> keywords) {
  for (const char16_t* keyword : keywords) {
    if (text.contains(QStringView(keyword))) return true;
  }
  return false;
}

double columnWeight(const QString& column) {
  const QString title = column.toLower();
  if (containsAny(title, {u"producto", u"servicio", u"concepto", u"detalle", u"observac"})) return 2.3;
  if (containsAny(title, {u"cliente", u"nombre", u"proveedor"})) return 1.8;
  if (containsAny(title, {u"comprobante", u"documento", u"metodo", u"método", u"fecha", u"hora"})) return 1.25;
  if (containsAny(title, {u"monto", u"total", u"pagado", u"saldo", u"deuda", u"precio"})) return 1.1;
  if (containsAny(title, {u"cant", u"stock", u"dias", u"días"})) return 0.85;
  return 1.3;
}

// Text the cleaning would leave as it is: printable Latin-1 with nothing to replace or escape,
// single inner blanks and none at the ends. Most cells are like this.
bool isAlreadyClean(const QString& text) {
  if (!text.isEmpty() && (text.front() == u' ' || text.back() == u' ')) return false;
  char16_t previous = 0;
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
    const bool printable = (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFF);
    if (!printable || c == u'`' || c == u'\\' || c == u'(' || c == u')' || c == 0xB7) return false;
    if ((c == u'*' && previous == u'*') || (c == u' ' && previous == u' ')) return false;
    previous = c;
  }
  return true;
}

// One line already: no blank other than single inner spaces, and short enough.
bool isSingleLine(const QString& text, qsizetype max) {
  if (text.isEmpty() || text.size() > max || text.front() == u' ' || text.back() == u' ') return false;
  char16_t previous = 0;
  for (const QChar ch : text) {
    if (ch.isSpace() && (ch != u' ' || previous == u' ')) return false;
    previous = ch.unicode();
  }
  return true;
}

}  // namespace

QString clean(const QString& text) {
  if (isAlreadyClean(text)) return text;
  static const QRegularExpression outside = EcmaPattern::compile(QStringLiteral("[^\\x20-\\x7E\\xA1-\\xFF]"));
  static const QRegularExpression blanks = EcmaPattern::compile(QStringLiteral("\\s+"));
  static const QRegularExpression edges = EcmaPattern::compile(QStringLiteral("^ +| +$"));
  QString out = text;
  out.remove(QStringLiteral("**")).remove(u'`');
  for (const char16_t dash : {u'\u2022', u'\u00B7', u'\u2014', u'\u2013'}) out.replace(QChar(dash), u'-');
  out.replace(QChar(u'\u201C'), u'"').replace(QChar(u'\u201D'), u'"').replace(QChar(u'\u2019'), u'\'');
  out.replace(outside, QStringLiteral(" "));
  out.replace(blanks, QStringLiteral(" "));
  out.remove(edges);
  out.replace(u'\\', QStringLiteral("\\\\")).replace(u'(', QStringLiteral("\\(")).replace(u')', QStringLiteral("\\)"));
  return out;
}

QStringList wrap(const QString& text, int maxChars) {
  static const QRegularExpression blanks = EcmaPattern::compile(QStringLiteral("\\s+"));
  const qsizetype max = std::max(maxChars, 6);
  if (isSingleLine(text, max)) return {text};
  QStringList lines;
  QString current;
  for (QString word : text.split(blanks, Qt::SkipEmptyParts)) {
    while (word.size() > max) {
      if (!current.isEmpty()) {
        lines << current;
        current.clear();
      }
      lines << word.left(max);
      word = word.mid(max);
    }
    if (!current.isEmpty() && current.size() + 1 + word.size() <= max) {
      current += u' ' + word;
    } else {
      if (!current.isEmpty()) lines << current;
      current = word;
    }
  }
  if (!current.isEmpty()) lines << current;
  if (lines.isEmpty()) lines << QString();
  return lines;
}

QList<double> columnWidths(const QStringList& columns) {
  if (columns.isEmpty()) return {523.0};
  QList<double> weights;
  double sum = 0;
  for (const QString& column : columns) {
    weights << columnWeight(column);
    sum += weights.last();
  }
  for (double& weight : weights) weight = weight / sum * 523.0;
  return weights;
}

bool isCurrencyColumn(const QString& column) {
  return containsAny(column.toLower(), {u"monto", u"total", u"pagado", u"saldo", u"deuda", u"facturado", u"importe"});
}

}  // namespace PdfText
