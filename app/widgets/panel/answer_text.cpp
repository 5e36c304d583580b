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

const QRegularExpression& pattern(int which) {
  static const QRegularExpression patterns[] = {
      EcmaPattern::compile(QStringLiteral("\\(\\s*") + kCodes + QString::fromUtf8("\\s*[—\\-–]\\s*"),
                           EcmaPattern::Flag::IgnoreCase),
      EcmaPattern::compile(QStringLiteral("\\s*\\(\\s*") + kCodes + QStringLiteral("\\s*\\)"),
                           EcmaPattern::Flag::IgnoreCase),
      EcmaPattern::compile(QStringLiteral("\\s*") + kCodes + QStringLiteral("\\b"), EcmaPattern::Flag::IgnoreCase),
      EcmaPattern::compile(QString::fromUtf8("^[•\\-\\*]\\s*")),
      EcmaPattern::compile(QStringLiteral("\\*\\*(.+?)\\*\\*")),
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
    if (line.isEmpty()) continue;
    if (!isBulletLine(line)) {
      layout.paragraphs.append(line);
      continue;
    }
    QString bullet = line;
    const auto marker = pattern(3).match(bullet);
    if (marker.hasMatch()) bullet.remove(marker.capturedStart(), marker.capturedLength());
    bullet = bullet.trimmed();
    if (!bullet.isEmpty()) layout.bullets.append(bullet);
  }
  return layout;
}

QList<Span> boldSpans(const QString& text) {
  QList<Span> spans;
  // "S/" held to its figure, so no line of the panel ends at it.
  const QString trimmed = SentenceText::withAmountsUnbroken(text.trimmed());
  if (trimmed.isEmpty()) return spans;
  qsizetype position = 0;
  auto matches = pattern(4).globalMatch(trimmed);
  while (matches.hasNext()) {
    const auto match = matches.next();
    if (match.capturedStart() > position) spans.append({trimmed.mid(position, match.capturedStart() - position), false});
    spans.append({match.captured(1), true});
    position = match.capturedEnd();
  }
  QString rest = trimmed.mid(position);
  rest.remove(QStringLiteral("**"));
  if (!rest.isEmpty()) spans.append({rest, false});
  return spans;
}

QString firstParagraph(const QString& text) {
  const qsizetype end = text.indexOf(QStringLiteral("\n\n"));
  return end < 0 ? text : text.left(end);
}

namespace {
qsizetype shownEnd(const QString& text) {
  const qsizetype end = TextBound::partEnd(text, 0, kShownLength);
  return std::min(end, TextBound::boxEnd(QStringView(text).first(end), 0, TextBox::of(panelFont(12.2, 500), TextBox::screenWidth(), kShownLines)));
}
}  // namespace

QString shownPart(const QString& text) { return TextBound::MarkRuns().bounded(QStringView(text).first(shownEnd(text))); }

bool isCut(const QString& text) { return shownEnd(text) < text.size(); }

}  // namespace AnswerText
