/*
 * Turns raw reply text into pieces a panel can lay out. Each function takes text and hands back a
 * new value, keeping nothing between calls but the compiled patterns. Splitting and span reading
 * both lean on ReplyMarkup, so a piece counts as blank by how it reads, not by its raw characters.
 * The length limit is worked out in one helper, so the shortened text and the test for a cut
 * agree.
 */
#include "widgets/panel/answer_text.h"

#include "core/ecma_pattern.h"
#include "core/sentence_text.h"
#include "core/text_bound.h"
#include "widgets/common/text_box.h"
#include "widgets/panel/panel_widgets.h"

#include <algorithm>

namespace AnswerText {

namespace {

const QString kCodes = QStringLiteral("#(?:2A9D5C|222222|00E5FF|00D67D|10B981)");

// Compiled once, on the first call. Callers pick by position, so the order of the array must match
// the indexes they use.
const QRegularExpression& pattern(int which) {
  static const QRegularExpression patterns[] = {
      EcmaPattern::compile(QStringLiteral("\\(\\s*") + kCodes + QString::fromUtf8("\\s*[—\\-–]\\s*"),
                           EcmaPattern::Flag::IgnoreCase),
      EcmaPattern::compile(QStringLiteral("\\s*\\(\\s*") + kCodes + QStringLiteral("\\s*\\)"),
                           EcmaPattern::Flag::IgnoreCase),
      EcmaPattern::compile(QStringLiteral("\\s*") + kCodes + QStringLiteral("\\b"), EcmaPattern::Flag::IgnoreCase),
      EcmaPattern::compile(QString::fromUtf8("^[•\\-\\*]\\s*")),
  };
  return patterns[which];
}

bool isBulletLine(const QString& line) {
  if (line.startsWith(QString::fromUtf8("•"))) return true;
  if (!line.startsWith(QLatin1Char('-')) && !line.startsWith(QLatin1Char('*'))) return false;
  // "**Total:**" and "-5" are text, "- item" and a lone "-" are bullets.
  return line.size() == 1 || line.at(1).isSpace();
}

}  // namespace

QString stripColourCodes(const QString& text) {
  QString result = text;
  // The order matters: "(#2A9D5C — verde)" becomes "(verde)" here, and "(#2A9D5C)" goes whole in
  // the next step. Bare codes come last, since removing them first would leave "( — verde)" and
  // "()".
  result.replace(pattern(0), QStringLiteral("("));
  result.replace(pattern(1), QString());
  result.replace(pattern(2), QString());
  return result.trimmed();
}

Layout splitParagraphsAndBullets(const QString& cleanedText) {
  Layout layout;
  const QStringList lines = cleanedText.split(QLatin1Char('\n'));
  for (const QString& rawLine : lines) {
    const QString line = rawLine.trimmed();
    if (ReplyMarkup::plain(line).trimmed().isEmpty()) continue;
    if (!isBulletLine(line)) {
      layout.paragraphs.append(line);
      continue;
    }
    QString bullet = line;
    // Only lines that passed isBulletLine get here; on others this pattern would eat the first "*"
    // of "**Total:**".
    const auto marker = pattern(3).match(bullet);
    if (marker.hasMatch()) bullet.remove(marker.capturedStart(), marker.capturedLength());
    bullet = bullet.trimmed();
    // A lone "-" is empty once its marker is gone and adds no bullet.
    if (!ReplyMarkup::plain(bullet).trimmed().isEmpty()) layout.bullets.append(bullet);
  }
  return layout;
}

QList<ReplyMarkup::Span> boldSpans(const QString& text) {
  // "S/" held to its figure, so no line of the panel ends at it.
  QList<ReplyMarkup::Span> spans = ReplyMarkup::spans(SentenceText::withAmountsUnbroken(text));
  const auto blank = [](const QString& piece) { return piece.trimmed().isEmpty(); };
  while (!spans.isEmpty() && blank(spans.first().text)) spans.removeFirst();
  while (!spans.isEmpty() && blank(spans.last().text)) spans.removeLast();
  if (spans.isEmpty()) return spans;
  // Trimmed as the text reads: marks or struck words at either end leave no blanks behind.
  const auto start = std::find_if_not(spans.first().text.cbegin(), spans.first().text.cend(), [](QChar c) { return c.isSpace(); });
  spans.first().text.remove(0, start - spans.first().text.cbegin());
  // May be the same span as the first; it still holds a visible character, as blank end spans were
  // removed above.
  QString& last = spans.last().text;
  qsizetype end = last.size();
  while (end > 0 && last.at(end - 1).isSpace()) --end;
  last.truncate(end);
  return spans;
}

// Text that opens with "\n\n" gives an empty result, and "\n \n" does not end a paragraph.
QString firstParagraph(const QString& text) {
  const qsizetype end = text.indexOf(QStringLiteral("\n\n"));
  return end < 0 ? text : text.left(end);
}

namespace {
qsizetype shownEnd(const QString& text) {
  const qsizetype end = TextBound::partEnd(text, 0, kShownLength);
  // Only the part already within kShownLength is measured, so a very long reply is not laid out
  // whole.
  return std::min(end, TextBound::boxEnd(QStringView(text).first(end), 0, TextBox::of(panelFont(12.2, 500), TextBox::screenWidth(), kShownLines)));
}
}  // namespace

QString shownPart(const QString& text) { return TextBound::MarkRuns().bounded(QStringView(text).first(shownEnd(text))); }

bool isCut(const QString& text) { return shownEnd(text) < text.size(); }

}  // namespace AnswerText
