// AudioService::formatTextForSpeech: a reply written for the eye, rewritten step by step into what
// the Spanish engine reads naturally in Peru. The order of the steps matters (see the comments).
// Only the opening few thousand characters of a long reply are spoken.
#include "core/ecma_pattern.h"
#include "core/machine_amount.h"
#include "core/reply_markup.h"
#include "core/sentence_text.h"
#include "core/typed_amount.h"
#include "core/written_number.h"
#include "services/speech/audio_service.h"

#include <QRegularExpression>

#include <functional>

namespace {

using Flag = EcmaPattern::Flag;
using Replacer = std::function<QString(const QRegularExpressionMatch&)>;
// One rewrite of the text.
using Step = std::function<QString(const QString&)>;

QString replaceEach(const QString& text, const QRegularExpression& pattern, const Replacer& replace) {
  QString result;
  qsizetype copied = 0;
  auto matches = pattern.globalMatch(text);
  while (matches.hasNext()) {
    const auto match = matches.next();
    result += QStringView(text).mid(copied, match.capturedStart() - copied);
    result += replace(match);
    copied = match.capturedEnd();
  }
  result += QStringView(text).mid(copied);
  return result;
}

Step computed(const char* pattern, Replacer replace, EcmaPattern::Flags flags = Flag::None) {
  return [compiled = EcmaPattern::compile(QString::fromUtf8(pattern), flags), replace = std::move(replace)](const QString& text) {
    return replaceEach(text, compiled, replace);
  };
}

Step fixed(const char* pattern, const char* replacement, EcmaPattern::Flags flags = Flag::None) {
  return computed(pattern, [text = QString::fromUtf8(replacement)](const QRegularExpressionMatch&) { return text; }, flags);
}

// A plain text, not a pattern.
Step literal(const char* from, const char* to) {
  return [from = QString::fromUtf8(from), to = QString::fromUtf8(to)](const QString& text) { return QString(text).replace(from, to); };
}

int wholeNumber(const QString& digits) { return digits.toInt(); }

// Hour on a 12-hour face, minutes when not on the hour, then the part of the day.
QString clockText(int hour12, int minutes, const QString& period) {
  QString text = QString::number(hour12);
  if (minutes != 0) text += QStringLiteral(" y ") + QString::number(minutes);
  return text + QLatin1Char(' ') + period;
}

QString meridiemTime(const QRegularExpressionMatch& match) {
  int hour = wholeNumber(match.captured(1));
  const int minutes = wholeNumber(match.captured(2));
  // Beyond the clock's hours there is no time to read.
  if (hour > 23) return match.captured(0);
  const bool afternoon = match.captured(3).toLower().startsWith(QLatin1Char('p'));
  if (hour > 12) hour -= 12;
  if (hour == 0) hour = 12;
  QString period;
  if (afternoon) {
    if (hour == 12) period = minutes != 0 ? QStringLiteral("de la tarde") : QStringLiteral("del mediodía");
    else if (hour <= 6) period = QStringLiteral("de la tarde");
    else period = QStringLiteral("de la noche");
  } else {
    period = hour == 12 || hour <= 5 ? QStringLiteral("de la madrugada") : QStringLiteral("de la mañana");
  }
  return clockText(hour, minutes, period);
}

QString twentyFourHourTime(const QRegularExpressionMatch& match) {
  const int hour = wholeNumber(match.captured(1));
  const int minutes = wholeNumber(match.captured(2));
  if (hour == 0) return clockText(12, minutes, QStringLiteral("de la madrugada"));
  if (hour <= 5) return clockText(hour, minutes, QStringLiteral("de la madrugada"));
  if (hour <= 11) return clockText(hour, minutes, QStringLiteral("de la mañana"));
  if (hour == 12)
    return clockText(12, minutes, minutes != 0 ? QStringLiteral("de la tarde") : QStringLiteral("del mediodía"));
  return clockText(hour - 12, minutes, hour <= 18 ? QStringLiteral("de la tarde") : QStringLiteral("de la noche"));
}

QString dateText(const QRegularExpressionMatch& match) {
  static const char* const months[] = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                       "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
  const int month = wholeNumber(match.captured(2));
  const QString monthText = month >= 1 && month <= 12 ? QString::fromUtf8(months[month - 1]) : QString::number(month);
  return QString::number(wholeNumber(match.captured(1))) + QStringLiteral(" de ") + monthText + QStringLiteral(" del ") +
         match.captured(3);
}

// A reply is written by the server, so "S/ 21.455" is twenty-one soles and a fraction, never
// thousands. Only a figure no machine writes ("S/ 1.250,50", "S/ 1'250.50", "S/ 1,2 millones") is
// read as a shop writes it, rather than spelled out mark by mark.
std::optional<double> replyFigure(const QString& figure) {
  if (const std::optional<double> written = MachineAmount::read(figure)) return written;
  return TypedAmount::read(figure);
}

// "S/ 1,234.50", "S/. 45", "S/ 21.455": the amount said with every digit group; a text that is no
// amount stays. A sign before or after "S/", a typographic minus too, and an amount in parentheses
// are below zero. "S/ 1.5 mil", "S/ 1.5mil", "S/ 12.5k", "S/ 2.3M", "S/ 1,2 millones": the word or
// mark after the figure belongs to the amount, said whole as a shopkeeper says it.
QString solesAmount(const QRegularExpressionMatch& match) {
  const bool inParentheses = match.hasCaptured(2);
  QString figure = match.captured(inParentheses ? 2 : 3);
  figure.replace(QChar(0x2212), QLatin1Char('-'));
  std::optional<double> amount = replyFigure(figure);
  if (!amount) return match.captured(0);
  if (inParentheses || match.hasCaptured(1)) *amount = -*amount;
  const QString scale = match.captured(4).toLower();
  if (scale.isEmpty()) return WrittenNumber::spoken(*amount, WrittenNumber::Kind::Price);
  const double factor = scale == QLatin1String("mil") || scale == QLatin1String("k") ? 1e3 : 1e6;
  return WrittenNumber::spoken(*amount * factor, WrittenNumber::Kind::Amount);
}

// A decimal left in the reply's own words ("quedan 1.125 kg") is the server's as well: one and an
// eighth, said as a written quantity is, never a thousand and more.
QString machineDecimal(const QRegularExpressionMatch& match) {
  const std::optional<double> value = MachineAmount::read(match.captured(2));
  if (!value) return match.captured(0);
  return WrittenNumber::spoken(match.hasCaptured(1) ? -*value : *value, WrittenNumber::Kind::Quantity);
}

bool isSpokenEmoji(char32_t codePoint) {
  return (codePoint >= 0x1F300 && codePoint <= 0x1F9FF) || (codePoint >= 0x2600 && codePoint <= 0x26FF) ||
         (codePoint >= 0x2700 && codePoint <= 0x27BF);
}

// Pictographs, dingbats and miscellaneous symbols vanish; other emoji (flags) and variation
// selectors stay.
QString withoutEmoji(const QString& text) {
  QString result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar unit = text.at(i);
    if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      const char32_t codePoint = QChar::surrogateToUcs4(unit, text.at(i + 1));
      if (!isSpokenEmoji(codePoint)) result.append(unit).append(text.at(i + 1));
      ++i;
    } else if (!isSpokenEmoji(unit.unicode())) {
      result.append(unit);
    }
  }
  return result;
}

QString thousandsSeparators(const QString& text) {
  static const QRegularExpression separator = EcmaPattern::compile(QStringLiteral("(\\d),(\\d{3})"));
  QString result = text;
  while (result.contains(separator)) result.replace(separator, QStringLiteral("\\1\\2"));
  return result;
}

// The rewrites in the order they run.
const QList<Step>& steps() {
  static const QList<Step> all{
      fixed("```[\\s\\S]*?```", ""),
      // A link goes whole, its visible text included; then no mark-up is left to be read out.
      fixed("\\[.*?\\]\\(.*?\\)", ""),
      ReplyMarkup::plain,
      // Dotted meridiem marks first, so the clock rewrites below read them.
      SentenceText::withMeridiemMarks,
      fixed("de la mañana\\s*(?:p\\.?\\s*m\\.?|pm)\\b", "de la noche", Flag::IgnoreCase),
      fixed("de la tarde\\s*(?:p\\.?\\s*m\\.?|pm)\\b", "de la tarde", Flag::IgnoreCase),
      fixed("de la noche\\s*(?:p\\.?\\s*m\\.?|pm)\\b", "de la noche", Flag::IgnoreCase),
      computed("\\b0?(\\d{1,2}):(\\d{2})(?::\\d{2})?\\s*(AM|PM|a\\.?\\s*m\\.?|p\\.?\\s*m\\.?|a\\.|p\\.)(?!\\w)", meridiemTime,
               Flag::IgnoreCase),
      computed("\\b([01]?\\d|2[0-3]):([0-5]\\d)(?::[0-5]\\d)?\\b", twentyFourHourTime),
      computed("\\b(\\d{1,2})/(\\d{1,2})/(\\d{4})\\b", dateText),
      // Amounts lose their commas here, before the general thousands rewrite.
      computed("(?:(?<![\\w−-])([-−]))?S/\\.?\\s*(?:\\((\\d+(?:[.,'’]\\d+)*)\\)"
               "|([-−]?\\d+(?:(?:[.,'’]|[ \u00a0](?=\\d{3}(?!\\d)))\\d+)*)"
               "(?:\\s*(k|K|M|mil|millones|millón)(?![A-Za-zÁÉÍÓÚáéíóúÑñ]))?)",
               solesAmount),
      // One pass skips the group it has just consumed, so 1,234,567 needs two.
      thousandsSeparators,
      computed("\\b(\\d+\\.\\d{1,2})\\s+soles\\b",
               [](const QRegularExpressionMatch& match) {
                 return WrittenNumber::spoken(match.captured(1).toDouble(), WrittenNumber::Kind::Amount);
               },
               Flag::IgnoreCase),
      // After the amounts, so an amount with a zero fraction is already whole soles.
      computed("\\b(\\d+)[.,]0+\\b", [](const QRegularExpressionMatch& match) { return match.captured(1); }),
      // A percentage keeps its point below; a dotted run (a version, a date) is no decimal.
      computed("(?:(?<![\\w−-])([-−]))?(?<![\\w.,])(\\d+\\.\\d+)(?!\\d|[.,]\\d|\\s*%)", machineDecimal),
      computed("\\+([0-9]+(?:\\.[0-9]+)?)\\s*%",
               [](const QRegularExpressionMatch& match) { return QStringLiteral("más ") + match.captured(1) + QStringLiteral(" por ciento"); }),
      computed("[-−]([0-9]+(?:\\.[0-9]+)?)\\s*%",
               [](const QRegularExpressionMatch& match) { return QStringLiteral("menos ") + match.captured(1) + QStringLiteral(" por ciento"); }),
      computed("([0-9]+(?:\\.[0-9]+)?)\\s*%",
               [](const QRegularExpressionMatch& match) { return match.captured(1) + QStringLiteral(" por ciento"); }),
      // The company form becomes "sac" before the brand rewrite, which still expects it after the name.
      fixed("\\bS\\.?A\\.?C\\.?\\b", "sac", Flag::IgnoreCase),
      fixed("\\bE\\.?I\\.?R\\.?L\\.?\\b", "e i r l", Flag::IgnoreCase),
      fixed("\\bS\\.?R\\.?L\\.?\\b", "s r l", Flag::IgnoreCase),
      fixed("\\bSUNAT\\b", "sunat", Flag::IgnoreCase),
      fixed("\\bIGV\\b", "i g v", Flag::IgnoreCase),
      fixed("\\bDNI\\b", "d n i", Flag::IgnoreCase),
      fixed("\\bRUC\\b", "ruc", Flag::IgnoreCase),
      fixed("\\bPOS\\b", "punto de venta"),
      fixed("\\bMIKU\\s+PUNTADA\\b", "mikupuntada", Flag::IgnoreCase),
      fixed("\\bMIKUPUNTADA\\b", "mikupuntada", Flag::IgnoreCase),
      fixed("\\bMIKU\\b", "miku", Flag::IgnoreCase),
      fixed("\\bKHIPSA\\s+S\\.?\\s*A\\.?\\s*C\\.?\\b", "quipsa sac", Flag::IgnoreCase),
      fixed("khipsa", "quipsa", Flag::IgnoreCase),
      fixed("\\bunds?\\b", "unidades", Flag::IgnoreCase),
      // Words in capitals are read as words, not letter by letter.
      computed("\\b[A-ZÁÉÍÓÚÑÜ]{2,}\\b", [](const QRegularExpressionMatch& match) { return match.captured(0).toLower(); }),
      literal("...", ". "),
      fixed("\\r?\\n\\s*•\\s*", ". "),
      fixed("\\r?\\n+", ". "),
      literal("•", ". "),
      literal(" · ", ", "),
      literal(" — ", ", "),
      literal(" - ", ", "),
      literal(": ", ", "),
      fixed("\\*\\*|\\*|__|`|#|>", ""),
      withoutEmoji,
      fixed("\\.\\s*\\.+", ". "),
      fixed(",\\s*\\.+", ". "),
      fixed("\\.\\s*,", ". "),
      fixed("\\s+", " "),
  };
  return all;
}

// A reply is read aloud, not a book: only its opening is spoken, and a long text would cost every
// rewrite below a pass over all of it. The chat still shows the whole reply.
constexpr qsizetype kSpokenSourceLength = 3000;
// How far back from the cut a blank is looked for, so the spoken part ends on a whole word.
constexpr qsizetype kWordSearch = 200;

QString spokenSource(const QString& text) {
  if (text.size() <= kSpokenSourceLength) return text;
  qsizetype cut = kSpokenSourceLength;
  for (qsizetype at = cut; at > kSpokenSourceLength - kWordSearch; --at) {
    if (text.at(at).isSpace()) {
      cut = at;
      break;
    }
  }
  if (text.at(cut - 1).isHighSurrogate()) --cut;
  return text.left(cut);
}

}  // namespace

QString AudioService::formatTextForSpeech(const QString& text) {
  QString result = spokenSource(text);
  for (const Step& step : steps()) result = step(result);
  return result.trimmed();
}
