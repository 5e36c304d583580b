#include "core/reply_markup.h"

#include "core/ecma_pattern.h"

#include <QRegularExpression>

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

}  // namespace

QList<Span> Reader::nextLine() {
  if (atEnd()) return {};
  qsizetype end = _text.indexOf(QLatin1Char('\n'), _next);
  const bool broken = end >= 0;
  if (!broken) end = _text.size();
  QList<Span> spans = lineSpans(_text.mid(_next, end - _next));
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
