#include "core/reply_markup.h"

#include "core/ecma_pattern.h"

#include <QRegularExpression>
#include <optional>

namespace ReplyMarkup {
namespace {

void append(QList<Span>& spans, QString text, bool bold) {
  if (text.isEmpty()) return;
  if (!spans.isEmpty() && spans.last().bold == bold) {
    spans.last().text += text;
    return;
  }
  spans.append({std::move(text), bold});
}

// One line: every mark but the bold pairs goes first, so a struck or quoted part takes its bold
// with it; then the bold spans, and whatever "**" is left over is no mark of anything.
QList<Span> lineSpans(QString line) {
  using Flag = EcmaPattern::Flag;
  static const QRegularExpression link = EcmaPattern::compile(QStringLiteral("\\[([^\\]\\n]*)\\]\\([^)\\s]*\\)"));
  static const QRegularExpression quote = EcmaPattern::compile(QStringLiteral("^[ \\t]*(?:>[ \\t]?)+"), Flag::Multiline);
  static const QRegularExpression tag = EcmaPattern::compile(QStringLiteral("</?[A-Za-z][A-Za-z0-9]*(?:[ \\t][^<>\\n]*)?/?>"));
  // Struck text goes with the blanks before it (after it, at a line's start).
  static const QRegularExpression struck = EcmaPattern::compile(
      QStringLiteral("^[ \\t]*~~[^~\\n]+?~~[ \\t]*|[ \\t]*~~[^~\\n]+?~~"), Flag::Multiline);
  static const QRegularExpression heading = EcmaPattern::compile(QStringLiteral("^[ \\t]*#{1,6}[ \\t]*"), Flag::Multiline);
  static const QRegularExpression boldItalic = EcmaPattern::compile(QStringLiteral("\\*\\*\\*([^*\\n]+?)\\*\\*\\*"));
  static const QRegularExpression underlined = EcmaPattern::compile(QStringLiteral("__([^_\\n]+?)__"));
  // Single stars only: a pair is bold, read below.
  static const QRegularExpression emphasis =
      EcmaPattern::compile(QStringLiteral("(?<!\\*)\\*([^\\s*][^*\\n]*?[^\\s*]|[^\\s*])\\*(?!\\*)"));
  static const QRegularExpression bold = EcmaPattern::compile(QStringLiteral("\\*\\*(.+?)\\*\\*"));

  line.replace(link, QStringLiteral("\\1"));
  line.replace(quote, QString());
  line.replace(tag, QString());
  line.replace(struck, QString());
  line.replace(heading, QString());
  line.replace(boldItalic, QStringLiteral("**\\1**"));
  line.remove(QStringLiteral("~~"));
  line.remove(QLatin1Char('`'));
  line.replace(underlined, QStringLiteral("\\1"));
  line.replace(emphasis, QStringLiteral("\\1"));

  QList<Span> spans;
  const auto plainPart = [&](qsizetype from, qsizetype end) {
    append(spans, line.mid(from, end - from).remove(QStringLiteral("**")), false);
  };
  qsizetype cursor = 0;
  for (auto matches = bold.globalMatch(line); matches.hasNext();) {
    const QRegularExpressionMatch match = matches.next();
    plainPart(cursor, match.capturedStart());
    append(spans, match.captured(1), true);
    cursor = match.capturedEnd();
  }
  plainPart(cursor, line.size());
  return spans;
}

struct NamedEntity {
  const char* name;
  char16_t code;
};
// Mark-up's own entities, then the letters and signs of Spanish text and typography.
constexpr NamedEntity kNamedEntities[] = {
    {"amp", u'&'},       {"lt", u'<'},         {"gt", u'>'},         {"quot", u'"'},       {"apos", u'\''},
    {"nbsp", 0x00A0},    {"aacute", 0x00E1},   {"eacute", 0x00E9},   {"iacute", 0x00ED},   {"oacute", 0x00F3},
    {"uacute", 0x00FA},  {"Aacute", 0x00C1},   {"Eacute", 0x00C9},   {"Iacute", 0x00CD},   {"Oacute", 0x00D3},
    {"Uacute", 0x00DA},  {"ntilde", 0x00F1},   {"Ntilde", 0x00D1},   {"uuml", 0x00FC},     {"Uuml", 0x00DC},
    {"iexcl", 0x00A1},   {"iquest", 0x00BF},   {"ordf", 0x00AA},     {"ordm", 0x00BA},     {"deg", 0x00B0},
    {"middot", 0x00B7},  {"laquo", 0x00AB},    {"raquo", 0x00BB},    {"copy", 0x00A9},     {"reg", 0x00AE},
    {"times", 0x00D7},   {"divide", 0x00F7},   {"euro", 0x20AC},     {"hellip", 0x2026},   {"ndash", 0x2013},
    {"mdash", 0x2014},   {"bull", 0x2022},     {"lsquo", 0x2018},    {"rsquo", 0x2019},    {"ldquo", 0x201C},
    {"rdquo", 0x201D},   {"minus", 0x2212},    {"trade", 0x2122},
};

// The character an entity stands for; none for a name it is not or a number that is no
// character to show (nothing, a half of a pair, a control, past the last code point).
std::optional<char32_t> entityCode(const QRegularExpressionMatch& match) {
  if (match.hasCaptured(3)) {
    const QString name = match.captured(3);
    for (const NamedEntity& entity : kNamedEntities)
      if (name == QLatin1String(entity.name)) return entity.code;
    return std::nullopt;
  }
  const bool hex = match.hasCaptured(2);
  const uint code = match.captured(hex ? 2 : 1).toUInt(nullptr, hex ? 16 : 10);
  const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
  if (control || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF) return std::nullopt;
  return char32_t(code);
}

// Entities ("&amp;", "&#241;", "&#xF1;") as the characters they stand for, read once: what they
// stand for is text, never another entity or a mark.
QString withEntitiesRead(const QString& text) {
  if (!text.contains(QLatin1Char('&'))) return text;
  static const QRegularExpression entity =
      EcmaPattern::compile(QStringLiteral("&(?:#(\\d{1,7})|#[xX]([0-9A-Fa-f]{1,6})|([A-Za-z]{2,8}));"));
  QString read;
  qsizetype cursor = 0;
  for (auto matches = entity.globalMatch(text); matches.hasNext();) {
    const QRegularExpressionMatch match = matches.next();
    const std::optional<char32_t> code = entityCode(match);
    if (!code) continue;
    read += QStringView(text).sliced(cursor, match.capturedStart() - cursor);
    read += QString::fromUcs4(&*code, 1);
    cursor = match.capturedEnd();
  }
  read += QStringView(text).sliced(cursor);
  return read;
}

}  // namespace

QList<Span> Reader::nextLine() {
  if (atEnd()) return {};
  qsizetype end = _text.indexOf(QLatin1Char('\n'), _next);
  const bool broken = end >= 0;
  if (!broken) end = _text.size();
  QList<Span> spans = lineSpans(_text.mid(_next, end - _next));
  // Read after the marks, so an entity never makes one.
  for (Span& span : spans) span.text = withEntitiesRead(span.text);
  _next = end + 1;
  if (broken) append(spans, QStringLiteral("\n"), false);
  return spans;
}

QList<Span> spans(const QString& text) {
  QList<Span> all;
  Reader reader(text);
  while (!reader.atEnd())
    for (Span& span : reader.nextLine()) append(all, std::move(span.text), span.bold);
  return all;
}

QString plain(const QString& text) {
  QString joined;
  for (const Span& span : spans(text)) joined += span.text;
  return joined;
}

QString leadLine(const QString& text) {
  static const QRegularExpression mark = EcmaPattern::compile(QStringLiteral("^[ \\t]*(?:>|#)"));
  static const QRegularExpression bullet = EcmaPattern::compile(QStringLiteral("^\\s*(?:•|-|\\*)\\s+"));
  static const QRegularExpression numbered = EcmaPattern::compile(QStringLiteral("^\\s*\\d+\\.\\s*"));
  QString firstItem;
  QString numberedInParagraph;
  QString firstMark;
  for (qsizetype start = 0; start <= text.size();) {
    qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    if (end < 0) end = text.size();
    const QString written = text.mid(start, end - start);
    start = end + 1;
    const QString shown = plain(written).trimmed();
    if (shown.isEmpty()) {
      // A paragraph of numbered items and no prose: the list is what it says.
      if (!numberedInParagraph.isEmpty()) return numberedInParagraph;
      continue;
    }
    const QRegularExpressionMatch bulleted = bullet.match(written);
    const QRegularExpressionMatch counted = bulleted.hasMatch() ? bulleted : numbered.match(written);
    if (counted.hasMatch()) {
      const QString item = plain(written.mid(counted.capturedEnd())).trimmed();
      if (firstItem.isEmpty()) firstItem = item;
      // Prose after a bulleted list comments on it: the lead comes before it or is its first item.
      if (bulleted.hasMatch()) break;
      if (numberedInParagraph.isEmpty()) numberedInParagraph = item;
      continue;
    }
    if (!mark.match(written).hasMatch()) return shown;
    if (firstMark.isEmpty()) firstMark = shown;
  }
  return firstItem.isEmpty() ? firstMark : firstItem;
}

}  // namespace ReplyMarkup
