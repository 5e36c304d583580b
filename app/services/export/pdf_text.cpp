#include "services/export/pdf_text.h"

#include "core/ecma_pattern.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <vector>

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

// Text the cleaning would leave as it is: printable Latin-1 with nothing to replace, single inner
// blanks and none at the ends. Most cells are like this.
bool isAlreadyPlain(const QString& text) {
  if (!text.isEmpty() && (text.front() == u' ' || text.back() == u' ')) return false;
  char16_t previous = 0;
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
    const bool printable = (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFF);
    if (!printable || c == u'`' || c == 0xB7) return false;
    if ((c == u'*' && previous == u'*') || (c == u' ' && previous == u' ')) return false;
    previous = c;
  }
  return true;
}

constexpr char16_t kEllipsis = 0x2026;

// Glyph widths of the printable Latin-1 characters in thousandths of the size, as the standard
// fonts' metrics give them under WinAnsiEncoding: space to tilde, then U+00A0 to U+00FF.
constexpr std::array<short, 95> kRegularAscii{
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667,
    611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667,
    667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500,
    222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};
constexpr std::array<short, 95> kBoldAscii{
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611, 975, 722, 722, 722, 722, 667,
    611, 778, 722, 278, 556, 722, 611, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667,
    667, 611, 333, 278, 333, 584, 556, 333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556,
    278, 889, 611, 611, 611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584};
constexpr std::array<short, 96> kRegularLatin1{
    278, 333, 556, 556, 556, 556, 260, 556, 333, 737, 370, 556, 584, 333, 737, 333,
    400, 584, 333, 333, 333, 556, 537, 278, 333, 333, 365, 556, 834, 834, 834, 611,
    667, 667, 667, 667, 667, 667, 1000, 722, 667, 667, 667, 667, 278, 278, 278, 278,
    722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722, 722, 722, 667, 667, 611,
    556, 556, 556, 556, 556, 556, 889, 500, 556, 556, 556, 556, 278, 278, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 584, 611, 556, 556, 556, 556, 500, 556, 500};
constexpr std::array<short, 96> kBoldLatin1{
    278, 333, 556, 556, 556, 556, 280, 556, 333, 737, 370, 556, 584, 333, 737, 333,
    400, 584, 333, 333, 333, 611, 556, 278, 333, 333, 365, 556, 834, 834, 834, 611,
    722, 722, 722, 722, 722, 722, 1000, 722, 667, 667, 667, 667, 278, 278, 278, 278,
    722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722, 722, 722, 667, 667, 611,
    556, 556, 556, 556, 556, 556, 889, 556, 556, 556, 556, 556, 278, 278, 278, 278,
    611, 611, 611, 611, 611, 611, 611, 584, 611, 611, 611, 611, 611, 556, 611, 556};

// One table per font over the whole of Latin-1, built once; the ellipsis is looked up apart.
using WidthTable = std::array<short, 256>;
WidthTable table(const std::array<short, 95>& ascii, const std::array<short, 96>& latin1) {
  WidthTable t{};
  for (int c = 0x20; c <= 0x7E; ++c) t[c] = ascii[c - 0x20];
  for (int c = 0xA0; c <= 0xFF; ++c) t[c] = latin1[c - 0xA0];
  return t;
}

const WidthTable& widths(bool bold) {
  static const WidthTable regular = table(kRegularAscii, kRegularLatin1);
  static const WidthTable heavy = table(kBoldAscii, kBoldLatin1);
  return bold ? heavy : regular;
}

int glyphWidth(char16_t c, const WidthTable& t) {
  if (c <= 0xFF) return t[c];
  return c == kEllipsis ? 1000 : 0;
}

// A text's glyph widths summed from its start: the width of any run is one subtraction.
class Measured {
 public:
  Measured(QStringView text, bool bold) : _text(text), _sums(text.size() + 1) {
    const WidthTable& t = widths(bold);
    _sums[0] = 0;
    for (qsizetype i = 0; i < text.size(); ++i) _sums[i + 1] = _sums[i] + glyphWidth(text[i].unicode(), t);
  }
  qsizetype size() const { return _text.size(); }
  QChar at(qsizetype i) const { return _text[i]; }
  // Thousandths of the size from `from` to `to`.
  int run(qsizetype from, qsizetype to) const { return _sums[to] - _sums[from]; }

 private:
  QStringView _text;
  // Most texts are a cell or a name: no allocation for them.
  QVarLengthArray<int, 128> _sums;
};

struct Span {
  qsizetype from;
  qsizetype to;
};

bool holdsDigit(const Measured& text, qsizetype from, qsizetype to) {
  for (qsizetype i = from; i < to; ++i) {
    if (text.at(i).isDigit()) return true;
  }
  return false;
}

// The line that starts at `from`, as many whole words as fit in `limit` thousandths; a first word
// wider than that is cut where it stops fitting, unless it holds a digit. Empty when not even one
// character fits, or the first word is a number too wide.
Span nextLine(const Measured& text, qsizetype from, double limit) {
  qsizetype end = from;
  qsizetype i = from;
  while (i < text.size()) {
    qsizetype wordEnd = i;
    while (wordEnd < text.size() && text.at(wordEnd) != u' ') ++wordEnd;
    if (text.run(from, wordEnd) > limit) break;
    end = wordEnd;
    i = wordEnd + 1;
  }
  if (end == from) {
    while (end < text.size() && text.at(end) != u' ' && text.run(from, end + 1) <= limit) ++end;
    // Part of a number reads as another number: it is not broken.
    qsizetype wordEnd = end;
    while (wordEnd < text.size() && text.at(wordEnd) != u' ') ++wordEnd;
    if (wordEnd != end && holdsDigit(text, from, wordEnd)) end = from;
  }
  return {from, end};
}

qsizetype skipBlank(const Measured& text, qsizetype at) { return at < text.size() && text.at(at) == u' ' ? at + 1 : at; }

// The lines of the text at `limit`, or nothing when it needs more than `maxLines` or cannot be broken.
std::optional<std::vector<Span>> wrapped(const Measured& text, double limit, int maxLines) {
  std::vector<Span> lines;
  qsizetype at = 0;
  while (at < text.size()) {
    if (int(lines.size()) == maxLines) return std::nullopt;
    const Span line = nextLine(text, at, limit);
    if (line.to == line.from) return std::nullopt;
    lines.push_back(line);
    at = skipBlank(text, line.to);
  }
  return lines;
}

}  // namespace

double width(QStringView text, double size, bool bold) {
  const WidthTable& t = widths(bold);
  int thousandths = 0;
  for (const QChar ch : text) thousandths += glyphWidth(ch.unicode(), t);
  return thousandths * size / 1000.0;
}

Fitted fit(const QString& text, double width, double size, double floor, bool bold, int maxLines) {
  floor = std::min(floor, size);
  maxLines = std::max(maxLines, 1);
  const Measured measured(text, bold);
  const auto limitAt = [width](double s) { return width * 1000.0 / s; };
  // Sizes go down in half points; the floor is always tried.
  const auto sizes = [&](auto&& tryAt) -> bool {
    for (double s = size; s > floor; s -= 0.5) {
      if (tryAt(s)) return true;
    }
    return tryAt(floor);
  };
  Fitted result;
  const int whole = measured.run(0, measured.size());
  if (sizes([&](double s) {
        if (whole > limitAt(s)) return false;
        result = {s, {text}};
        return true;
      })) {
    return result;
  }
  if (maxLines > 1 && sizes([&](double s) {
        const std::optional<std::vector<Span>> lines = wrapped(measured, limitAt(s), maxLines);
        if (!lines) return false;
        result.size = s;
        for (const Span& line : *lines) result.lines << text.mid(line.from, line.to - line.from);
        return true;
      })) {
    return result;
  }
  // The lines run out at the floor: the last one takes what fits of the rest and the ellipsis.
  result = {floor, {}};
  const double limit = limitAt(floor);
  qsizetype at = 0;
  while (int(result.lines.size()) < maxLines - 1) {
    const Span line = nextLine(measured, at, limit);
    if (line.to == line.from) break;
    result.lines << text.mid(line.from, line.to - line.from);
    at = skipBlank(measured, line.to);
  }
  const double room = limit - glyphWidth(kEllipsis, widths(bold));
  qsizetype end = at;
  while (end < measured.size() && measured.run(at, end + 1) <= room) ++end;
  while (end > at && measured.at(end - 1) == u' ') --end;
  result.lines << (room >= 0 ? text.mid(at, end - at) + QChar(kEllipsis) : QString());
  return result;
}

QString plain(const QString& text) {
  if (isAlreadyPlain(text)) return text;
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
  return out;
}

QString escaped(const QString& plain) {
  const auto special = [](QChar c) { return c == u'\\' || c == u'(' || c == u')' || c == QChar(kEllipsis); };
  if (std::none_of(plain.begin(), plain.end(), special)) return plain;
  QString out;
  out.reserve(plain.size() + 8);
  for (const QChar c : plain) {
    if (c == QChar(kEllipsis)) {
      out += QLatin1String("\\205");
      continue;
    }
    if (special(c)) out += u'\\';
    out += c;
  }
  return out;
}

QString clean(const QString& text) { return escaped(plain(text)); }

QList<double> columnWidths(const QStringList& columns, const QList<double>& least) {
  constexpr double kTableWidth = 523.0;
  if (columns.isEmpty()) return {kTableWidth};
  QList<double> weights;
  for (const QString& column : columns) weights << columnWeight(column);
  QList<double> floors(columns.size(), 0.0);
  if (least.size() == columns.size()) {
    const double needed = std::accumulate(least.begin(), least.end(), 0.0);
    // When even the leasts do not fit, each keeps its share of them.
    for (qsizetype j = 0; j < columns.size(); ++j) floors[j] = needed > kTableWidth ? least[j] / needed * kTableWidth : least[j];
  }
  // A column held at its least leaves the share of the rest to the others; each round holds at
  // least one more column, so it ends within one round a column.
  QList<bool> held(columns.size(), false);
  QList<double> widths(columns.size(), 0.0);
  for (bool settled = false; !settled;) {
    double room = kTableWidth;
    double weight = 0;
    for (qsizetype j = 0; j < columns.size(); ++j) {
      if (held[j]) room -= floors[j];
      else weight += weights[j];
    }
    settled = true;
    for (qsizetype j = 0; j < columns.size(); ++j) {
      widths[j] = held[j] ? floors[j] : weights[j] / weight * room;
      if (!held[j] && widths[j] < floors[j]) {
        held[j] = true;
        settled = false;
      }
    }
  }
  return widths;
}

double widestNumber(QStringView plain, double size, bool bold) {
  double widest = 0;
  for (qsizetype from = 0; from < plain.size();) {
    qsizetype to = from;
    bool digit = false;
    for (; to < plain.size() && plain[to] != u' '; ++to) digit = digit || plain[to].isDigit();
    if (digit) widest = std::max(widest, width(plain.mid(from, to - from), size, bold));
    from = to + 1;
  }
  return widest;
}

bool isCurrencyColumn(const QString& column) {
  return containsAny(column.toLower(), {u"monto", u"total", u"pagado", u"saldo", u"deuda", u"facturado", u"importe"});
}

}  // namespace PdfText
