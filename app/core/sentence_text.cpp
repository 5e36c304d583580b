#include "core/sentence_text.h"

namespace {

bool isEndMark(QChar c) { return c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?'); }

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// A point between two digits belongs to its number; the point of "S/." to the currency sign.
bool pointInsideAmount(const QString& text, qsizetype at) {
  if (text.at(at) != QLatin1Char('.') || at == 0) return false;
  const QChar before = text.at(at - 1);
  if (before == QLatin1Char('/')) return at >= 2 && text.at(at - 2) == QLatin1Char('S');
  return isDigit(before) && at + 1 < text.size() && isDigit(text.at(at + 1));
}

bool endsSentence(const QString& text, qsizetype at) { return isEndMark(text.at(at)) && !pointInsideAmount(text, at); }

}  // namespace

QStringList SentenceText::sentences(const QString& text) {
  QStringList found;
  qsizetype start = 0;
  for (qsizetype at = 0; at < text.size(); ++at) {
    if (!endsSentence(text, at)) continue;
    qsizetype end = at + 1;
    while (end < text.size() && endsSentence(text, end)) ++end;
    // Marks with nothing before them close no sentence.
    if (at > start) {
      const QString sentence = text.mid(start, end - start).trimmed();
      if (!sentence.isEmpty()) found.append(sentence);
    }
    start = end;
    at = end - 1;
  }
  return found;
}

QString SentenceText::withoutBold(QString text) { return text.remove(QStringLiteral("**")); }
