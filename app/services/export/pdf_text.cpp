#include "services/export/pdf_text.h"

#include "core/ecma_pattern.h"

#include <array>
#include <cmath>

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

// Glyph widths of the printable ASCII characters (space to tilde) in thousandths of the size, as
// the standard fonts' metrics give them under WinAnsiEncoding.
constexpr std::array<short, 95> kRegularWidths{
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667,
    611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667,
    667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500,
    222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};
constexpr std::array<short, 95> kBoldWidths{
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611, 975, 722, 722, 722, 722, 667,
    611, 778, 722, 278, 556, 722, 611, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667,
    667, 611, 333, 278, 333, 584, 556, 333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556,
    278, 889, 611, 611, 611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584};

int glyphWidth(QChar ch, bool bold) {
  const auto& widths = bold ? kBoldWidths : kRegularWidths;
  char16_t c = ch.unicode();
  if (c > 0x7E) {
    // An accented letter prints as wide as its letter; any other sign as a digit.
    const QString base = QString(ch).normalized(QString::NormalizationForm_D);
    c = base.isEmpty() ? 0 : base.front().unicode();
    if (c < 0x20 || c > 0x7E) return 556;
  }
  if (c < 0x20) return 0;
  return widths[c - 0x20];
}

}  // namespace

double width(const QString& text, double size, bool bold) {
  int thousandths = 0;
  for (const QChar ch : text) thousandths += glyphWidth(ch, bold);
  return thousandths * size / 1000.0;
}

QStringList wrapToWidth(const QString& text, double width, double size, bool bold) {
  static const QRegularExpression blanks = EcmaPattern::compile(QStringLiteral("\\s+"));
  QStringList lines;
  QString current;
  const auto fits = [&](const QString& line) { return PdfText::width(line, size, bold) <= width; };
  for (QString word : text.split(blanks, Qt::SkipEmptyParts)) {
    const QString joined = current.isEmpty() ? word : current + u' ' + word;
    if (fits(joined)) {
      current = joined;
      continue;
    }
    if (!current.isEmpty()) lines << current;
    current.clear();
    // A word wider than the line is cut where it stops fitting, keeping at least one character.
    while (!fits(word)) {
      qsizetype cut = 1;
      while (cut < word.size() && fits(word.left(cut + 1))) ++cut;
      lines << word.left(cut);
      word = word.mid(cut);
    }
    current = word;
  }
  if (!current.isEmpty()) lines << current;
  if (lines.isEmpty()) lines << QString();
  return lines;
}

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
