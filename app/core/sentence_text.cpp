#include "core/sentence_text.h"

#include "core/ecma_pattern.h"

#include <QRegularExpression>
#include <algorithm>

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

// The word that ends just before `at`.
QString wordBefore(const QString& text, qsizetype at) {
  qsizetype start = at;
  while (start > 0 && text.at(start - 1).isLetter()) --start;
  return text.mid(start, at - start);
}

bool loneCapitalOrFigureFollows(const QString& text, qsizetype next) {
  if (isDigit(text.at(next))) return true;
  return text.at(next).isUpper() && (next + 1 == text.size() || !text.at(next + 1).isLetter());
}

bool shortCapitalised(const QString& word) { return !word.isEmpty() && word.size() <= 5 && word.front().isUpper(); }

// "R.U.C.", "R. U. C.", "S.A.", "Sr.", "Mza. B": a point after a lone letter, or one a lower-case
// word follows (a sentence opens with a capital, "¿" or "¡"), or after a short capitalised word
// that a lone capital or a figure follows, the way addresses are cut short ("Mza. B Lte. 4",
// "Dpto. 3"), unless the text ends there. A point followed at once by a letter or digit is inside
// an address or a name.
bool pointOfAbbreviation(const QString& text, qsizetype at) {
  if (text.at(at) != QLatin1Char('.')) return false;
  if (at + 1 < text.size() && text.at(at + 1).isLetterOrNumber()) return true;
  qsizetype next = at + 1;
  while (next < text.size() && text.at(next).isSpace()) ++next;
  if (next == text.size()) return false;
  const QString word = wordBefore(text, at);
  if (word.size() == 1 || text.at(next).isLower()) return true;
  if (shortCapitalised(word) && loneCapitalOrFigureFollows(text, next)) return true;
  // Words that come before a name, which a capitalised word follows ("Sres. Quispe", "Av. Perú").
  static const QStringList beforeNames{QStringLiteral("sr"),   QStringLiteral("sra"),  QStringLiteral("srta"),
                                       QStringLiteral("sres"), QStringLiteral("dr"),   QStringLiteral("dra"),
                                       QStringLiteral("av"),   QStringLiteral("jr"),   QStringLiteral("psje"),
                                       QStringLiteral("pje"),  QStringLiteral("nro"),  QStringLiteral("ing"),
                                       QStringLiteral("lic"),  QStringLiteral("urb"),  QStringLiteral("hnos"),
                                       QStringLiteral("cía"),  QStringLiteral("aprox")};
  return beforeNames.contains(word.toLower());
}

bool endsSentence(const QString& text, qsizetype at) {
  return isEndMark(text.at(at)) && !pointInsideAmount(text, at) && !pointOfAbbreviation(text, at);
}

}  // namespace

QStringList SentenceText::sentences(const QString& text) {
  QStringList found;
  qsizetype start = 0;
  for (qsizetype at = 0; at < text.size(); ++at) {
    if (!endsSentence(text, at)) continue;
    qsizetype end = at + 1;
    while (end < text.size() && isEndMark(text.at(end)) && !pointInsideAmount(text, end)) ++end;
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

QString SentenceText::withMeridiemMarks(QString text) {
  // A letter on either side, accented ones too, makes the "a." the end of a word such as "día."
  // and the "m" the start of the next sentence. The closing point stays where it also ends the
  // sentence: before a capital or at the end of the text.
  static const QString letter = QStringLiteral("A-Za-z\\u00C0-\\u00D6\\u00D8-\\u00F6\\u00F8-\\u00FF");
  static const QString mark = QStringLiteral("(?<![%1])[%2]\\.\\s*[mM](?:(\\.)(?=\\s+[A-Z\\u00C0-\\u00DE\\u00BF\\u00A1]|\\s*$)|\\.|(?![%1]))");
  static const QRegularExpression morning = EcmaPattern::compile(mark.arg(letter, QStringLiteral("aA")));
  static const QRegularExpression afternoon = EcmaPattern::compile(mark.arg(letter, QStringLiteral("pP")));
  text.replace(morning, QStringLiteral("AM\\1"));
  text.replace(afternoon, QStringLiteral("PM\\1"));
  return text;
}

QString SentenceText::withAmountsUnbroken(QString text) {
  // A scan rather than a pattern: a pattern replace builds a new text of the whole reply.
  // A negative amount opens with "-", "−" or "(": "S/ −2.50", "S/ (5.00)".
  const auto isFigureStart = [](QChar c) {
    return c == QLatin1Char('-') || c == QChar(0x2212) || c == QLatin1Char('(') || isDigit(c);
  };
  const qsizetype size = text.size();
  for (qsizetype at = text.indexOf(QLatin1String("S/")); at >= 0; at = text.indexOf(QLatin1String("S/"), at)) {
    qsizetype blanksStart = at + 2;
    if (blanksStart < size && text.at(blanksStart) == QLatin1Char('.')) ++blanksStart;
    qsizetype blanksEnd = blanksStart;
    while (blanksEnd < size && text.at(blanksEnd) == QLatin1Char(' ')) ++blanksEnd;
    if (blanksEnd > blanksStart && blanksEnd < size && isFigureStart(text.at(blanksEnd))) {
      for (qsizetype blank = blanksStart; blank < blanksEnd; ++blank) text[blank] = QChar(0x00A0);
    }
    at = std::max(blanksEnd, at + 1);
  }
  return text;
}

QString SentenceText::heldPart(QStringView text, qsizetype from, qsizetype end) {
  if (from >= end) return {};
  // Whether a blank is held depends only on its run of blanks, the "S/." just before the run and
  // the character just after it; a run at either edge of the part is read whole.
  const auto isBlank = [text](qsizetype at) { return text.at(at) == QLatin1Char(' '); };
  qsizetype start = from;
  if (isBlank(from)) {
    while (start > 0 && isBlank(start - 1)) --start;
  }
  start = std::max<qsizetype>(0, start - 3);
  qsizetype stop = end;
  if (isBlank(end - 1)) {
    while (stop < text.size() && isBlank(stop)) ++stop;
  }
  stop = std::min(text.size(), stop + 1);
  return withAmountsUnbroken(text.sliced(start, stop - start).toString()).sliced(from - start, end - from);
}
