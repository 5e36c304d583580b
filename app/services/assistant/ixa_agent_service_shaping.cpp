/*
 * Turns raw assistant output into what the user sees or hears: reply text, payment cards, a spoken
 * summary, amounts and chart labels. A reply goes through the fixed wording rules, then the
 * patterns built from the user's name, then the removal of an unasked greeting, and its spacing is
 * tidied last because the earlier steps leave gaps. The service's scrubber takes a snapshot of
 * profile and conversation and hands it to ReplyScrub, which reads nothing else of the service.
 * Payment filtering changes cards and reply together, so that both speak of the same method.
 */
#include "core/amount_value.h"
#include "core/ecma_pattern.h"
#include "core/number_text.h"
#include "core/reply_markup.h"
#include "core/sentence_text.h"
#include "core/written_number.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/assistant/ixa_agent_service_reply.h"
#include "services/assistant/ixa_agent_service_text.h"
#include "services/session/profile_service.h"

#include <cmath>

namespace {

// Compiles on each call, so callers keep the result in a static or in the per-thread name cache.
QRegularExpression ci(const QString& pattern) { return EcmaPattern::compile(pattern, EcmaPattern::Flag::IgnoreCase); }

// Replaces every match by `replacement` taken literally (QString::replace would read "\1" in it).
QString replaceLiteral(const QString& text, const QRegularExpression& pattern, const QString& replacement) {
  // Match positions refer to the original text and the result is built apart from it, so inserted
  // text is never searched again. Without a match `last` stays 0 and the whole text comes back.
  QString result;
  qsizetype last = 0;
  for (auto it = pattern.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    result += text.mid(last, match.capturedStart() - last) + replacement;
    last = match.capturedEnd();
  }
  return result + text.mid(last);
}

// The order of the rules matters: a longer phrase stands before the shorter one inside it. Were
// "OpenAI" replaced first, "OpenAI Decisions API" would end as "Ixa análisis en vivo" instead of
// "motor inteligente". In the same way "(#222222)" goes with its brackets before the bare colour
// rule, which would leave "()". Backticks go after the rules that accept them inside brackets.
QString scrubFixedTerms(QString text) {
  // The group keeps the alternatives together when a rule puts brackets, blanks or a word boundary
  // around them.
  static const QString colours = QStringLiteral("#(?:2A9D5C|222222|00E5FF|00D67D|10B981)");
  static const std::pair<QRegularExpression, QString> rules[] = {
      {ci(QStringLiteral("Soy el Asistente de Korvalis Business")), QStringLiteral("Soy Ixa, tu asistente inteligente de Korvalis")},
      {ci(QStringLiteral("Asistente de Korvalis Business")), QStringLiteral("Ixa, tu asistente de Korvalis")},
      {ci(QStringLiteral("potenciado por GPT-4o-mini[^\\.\\n]*")), QString()},
      {ci(QStringLiteral("\\bGPT-4o-mini\\b")), QStringLiteral("Ixa")},
      {ci(QStringLiteral("\\bGPT-4\\b")), QStringLiteral("Ixa")},
      {ci(QStringLiteral("\\bgpt-6-luna\\b")), QStringLiteral("Ixa")},
      {ci(QStringLiteral("\\bOpenAI Decisions API\\b")), QStringLiteral("motor inteligente")},
      {ci(QStringLiteral("\\bDecisions API\\b")), QStringLiteral("análisis en vivo")},
      {ci(QStringLiteral("\\bOpenAI\\b")), QStringLiteral("Ixa")},
      {ci(QStringLiteral("\\bkorvalis-admin\\b")), QStringLiteral("tu sistema")},
      {ci(QStringLiteral("\\bcash_control\\b")), QStringLiteral("control de caja")},
      {ci(QStringLiteral("\\bestablishment_bank\\b")), QStringLiteral("cuentas bancarias")},
      {ci(QStringLiteral("\\(\\s*\\*\\*?Turno\\s*#?\\d+\\*\\*?\\s*\\)")), QString()},
      {ci(QStringLiteral("\\bTurno\\s*#\\d+\\b")), QStringLiteral("Caja")},
      {ci(QStringLiteral("\\bApertura de turno\\b")), QStringLiteral("Apertura de caja")},
      {ci(QStringLiteral("\\bdel turno\\b")), QStringLiteral("de caja")},
      {ci(QStringLiteral("\\(\\s*`?pm=\\d+[^)]*\\)")), QString()},
      {ci(QStringLiteral("\\(\\s*`?service_bank=\\d+`?\\s*\\)")), QString()},
      {ci(QStringLiteral("\\(\\s*") + colours + QStringLiteral("\\s*[—\\-–]\\s*")), QStringLiteral("(")},
      {ci(QStringLiteral("\\s*\\(\\s*") + colours + QStringLiteral("\\s*\\)")), QString()},
      {ci(QStringLiteral("\\s*") + colours + QStringLiteral("\\b")), QString()},
      {EcmaPattern::compile(QStringLiteral("`")), QString()},
      // Bullet lines whose value is only a bracketed placeholder.
      {EcmaPattern::compile(QStringLiteral("^\\s*[•\\-\\*]\\s*[^:\\n]+:\\s*\\[[^\\]]+\\]\\s*$"),
                            EcmaPattern::Flag::Multiline),
       QString()},
  };
  // Each rule works on the output of the one before. The replacements hold no backslash, so the
  // plain replace reads them literally here.
  for (const auto& [pattern, replacement] : rules) text.replace(pattern, replacement);
  return text;
}

// Letters a surname may hold after the given names.
const QString kNameLetters = QStringLiteral("[A-Za-zÁÉÍÓÚÑáéíóúñ]");

// The patterns made from the signed-in user's name; a reply runs them once per text it shapes,
// so they are compiled again only when the name changes. Each thread keeps its own: replies are
// scrubbed on workers too.
struct NamePatterns {
  // The two names are the cache key; an empty pattern below means that its step is skipped for
  // this user.
  QString fullName;
  QString firstName;
  std::optional<QRegularExpression> fullNameWords;
  // Set only together with fullNameWords, and only when the full name splits into two words or
  // more.
  std::optional<QRegularExpression> greetingWithFullName;
  std::optional<QRegularExpression> openingGreeting;
};

// The reference points into this thread's cache and its contents change on the next call with
// other names, so use it before asking again.
const NamePatterns& namePatterns(const QString& fullName, const QString& firstName) {
  thread_local NamePatterns cached;
  // Tells a cache never filled from one built for a user with empty names; the strings alone look
  // the same.
  thread_local bool built = false;
  if (built && cached.fullName == fullName && cached.firstName == firstName) return cached;
  built = true;
  cached = NamePatterns{fullName, firstName, std::nullopt, std::nullopt, std::nullopt};
  // Shortening makes sense only for a name of several words that is longer than the first name
  // replacing it.
  if (fullName.contains(QLatin1Char(' ')) && fullName.size() > firstName.size()) {
    // Escaped because a name may hold characters with a meaning in a pattern, such as the dot in
    // "J. Pérez".
    cached.fullNameWords = ci(QRegularExpression::escape(fullName));
    static const QRegularExpression blanks = EcmaPattern::compile(QStringLiteral("\\s+"));
    const QStringList words = fullName.split(blanks, Qt::SkipEmptyParts);
    if (words.size() >= 2) {
      cached.greetingWithFullName =
          ci(QStringLiteral("\\bHola,?\\s+\\*?\\*?") + QRegularExpression::escape(words[0] + QLatin1Char(' ') + words[1]) +
             QStringLiteral("(?:\\s+") + kNameLetters + QStringLiteral("+)*\\*?\\*?"));
    }
  }
  if (!firstName.isEmpty()) {
    // Anchored to the start of the reply, with the name optional and closing punctuation included:
    // for "Ana", "¡Hola, Ana! Vendiste 3" leaves "Vendiste 3". An empty first name builds no
    // pattern, so such a user's replies keep their greeting.
    cached.openingGreeting = ci(
        QStringLiteral("^\\s*[¡!]?\\s*(?:hola|buenos\\s+d[ií]as|buenas\\s+tardes|buenas\\s+noches)(?:,?\\s+\\*?\\*?") +
        QRegularExpression::escape(firstName) + QStringLiteral("(?:\\s+") + kNameLetters +
        QStringLiteral("+)*\\*?\\*?)?\\s*[!¡.,:;]?\\s*"));
  }
  return cached;
}

// The complete name is replaced first; the greeting pattern then catches a greeting that holds
// only part of it. With "Ana María Ruiz Soto" and first name "Ana", "Hola Ana María Ruiz!" lacks
// the complete name but still becomes "Hola Ana!".
QString shortenFullName(QString text, const NamePatterns& names) {
  if (!names.fullNameWords) return text;
  text = replaceLiteral(text, *names.fullNameWords, names.firstName);
  if (names.greetingWithFullName) {
    text = replaceLiteral(text, *names.greetingWithFullName, QStringLiteral("Hola ") + names.firstName);
  }
  return text;
}

}  // namespace

// The values are listed in the order the fields are declared, so keep both in step. Halving the
// history counts a question and its answer as one exchange.
ReplyScrub ReplyScrub::of(const IxaAgentService& agent) {
  const UserProfile& profile = ProfileService::instance().profile();
  return {profile.userName.trimmed(), profile.friendlyUserName(), agent.lastUserMessage, agent.history.size() / 2};
}

QString IxaAgentService::_sanitizeUserFacingText(const QString& input) const { return ReplyScrub::of(*this).sanitize(input); }

QString ReplyScrub::sanitize(const QString& input) const {
  QString text = scrubFixedTerms(input);
  const NamePatterns& names = namePatterns(fullName, firstName);
  text = shortenFullName(text, names);

  // Lower case and trimmed, because the list below is compared with the whole question.
  const QString question = lastQuestion.trimmed().toLower();
  static const QStringList askedGreetings = {
      QStringLiteral("hola"),          QStringLiteral("hola ixa"),      QStringLiteral("buenos dias"),
      QStringLiteral("buenos días"),   QStringLiteral("buenas tardes"), QStringLiteral("buenas noches"),
  };
  // The reply keeps its greeting when the user greeted first or no question is known. The pattern
  // being set also means that firstName, used below, is not empty.
  if (!question.isEmpty() && !askedGreetings.contains(question) && names.openingGreeting) {
    const QRegularExpressionMatch match = names.openingGreeting->match(text);
    if (match.hasMatch()) {
      QString rest = text.left(match.capturedStart()) + text.mid(match.capturedEnd());
      static const QRegularExpression leadingSpace = EcmaPattern::compile(QStringLiteral("^\\s+"));
      rest.remove(leadingSpace);
      // A reply that is nothing but a greeting stays as it is; otherwise the user would get an
      // empty message.
      if (!rest.isEmpty()) {
        // Half of a surrogate pair cannot be put in upper case alone, so a reply starting with an
        // emoji keeps its first character.
        if (!rest[0].isSurrogate()) rest[0] = rest[0].toUpper();
        // Counts 1, 4, 7 and so on get this opening, so it comes back in one of three exchanges
        // and not in each.
        if (exchanges % 3 == 1) rest = QStringLiteral("Claro que sí, ") + firstName + QStringLiteral(". ") + rest;
        text = rest;
      }
    }
  }

  static const QRegularExpression manyBreaks = EcmaPattern::compile(QStringLiteral("\\n{3,}"));
  static const QRegularExpression manySpaces = EcmaPattern::compile(QStringLiteral(" {2,}"));
  // Three or more breaks become one blank line. Trimming comes last, to take off what the removals
  // left at either end.
  return text.replace(manyBreaks, QStringLiteral("\n\n")).replace(manySpaces, QStringLiteral(" ")).trimmed();
}

// Narrows cards and reply only when the question names exactly one of plin, yape and efectivo;
// with none or several, both go back unchanged. The caller gives up `cards`. Throws JsonShapeError
// when a table has rows that are not a list.
PaymentFilterResult IxaAgentService::_filterPaymentCardsAndReplyIfNeeded(const QString& reply, Json&& cards,
                                                                         const QString& question) {
  const QString q = question.toLower();
  const bool plin = q.contains(QStringLiteral("plin"));
  const bool yape = q.contains(QStringLiteral("yape"));
  const bool cash = q.contains(QStringLiteral("efectivo"));
  enum class Method { plin, yape, cash };
  // Has no value yet; each branch below either sets it or returns.
  Method method;
  if (plin && !yape && !cash) {
    method = Method::plin;
  } else if (yape && !plin && !cash) {
    method = Method::yape;
  } else if (cash && !plin && !yape) {
    method = Method::cash;
  } else {
    return {std::move(cards), reply};
  }
  const QString label = method == Method::plin   ? QStringLiteral("Plin / Digital")
                        : method == Method::yape ? QStringLiteral("Yape / Digital")
                                                 : QStringLiteral("Efectivo");
  // A text saying "digital" without naming the other wallet counts for the one asked about:
  // "Servicios digitales" fits a plin question and a yape question, while "Yape / Digital" does
  // not fit plin.
  const auto matchesTargetMethod = [method](const QString& methodText) {
    const QString m = methodText.toLower();
    const bool digital = m.contains(QStringLiteral("digital"));
    switch (method) {
      case Method::plin: return m.contains(QStringLiteral("plin")) || (digital && !m.contains(QStringLiteral("yape")));
      case Method::yape: return m.contains(QStringLiteral("yape")) || (digital && !m.contains(QStringLiteral("plin")));
      case Method::cash: return m.contains(QStringLiteral("efectivo"));
    }
    return false;
  };

  bool filtered = false;
  qsizetype rowCount = 0;
  qsizetype keptCount = 0;
  double sum = 0;
  Json result = Json::array();
  for (const Json& entry : cards) {
    // Entries that are not objects pass through, so the list keeps its length and order.
    if (!entry.is_object()) {
      result.push_back(entry);
      continue;
    }
    Json copy = entry;
    const Json* typeValue = JsonValues::firstPresent(entry, {"type"});
    const bool isTable = typeValue && JsonValues::textForm(*typeValue).toLower() == QStringLiteral("table");
    const Json* rowsValue = isTable ? JsonValues::firstPresent(entry, {"rows"}) : nullptr;
    if (rowsValue && !rowsValue->is_array()) throw JsonShapeError("rows is not a list");
    // One row naming a method is enough to treat the table as a payment table; tables without one
    // are copied as they are.
    bool hasMethodRows = false;
    if (rowsValue) {
      for (const Json& row : *rowsValue) {
        if (row.is_object() && (row.contains("method") || row.contains("Medio"))) hasMethodRows = true;
      }
    }
    if (hasMethodRows) {
      Json kept = Json::array();
      double keptSum = 0;
      for (const Json& row : *rowsValue) {
        if (!row.is_object()) continue;
        const QString methodText = JsonValues::text(row, {"method", "Medio"});
        if (!matchesTargetMethod(methodText)) continue;
        Json keptRow = row;
        // Such a row matched only through "digital", so the copy is labelled with the wallet asked
        // about; the source row is not changed.
        if (methodText.toLower().contains(QStringLiteral("servicios digitales")) && method != Method::cash) {
          keptRow["method"] = method == Method::plin ? "Plin (Digital)" : "Yape (Digital)";
        }
        // A row without an amount adds 0 to the sum but is still kept and counted.
        const Json* amount = JsonValues::firstPresent(row, {"amount", "Monto"});
        // Read as the server writes amounts ("S/. 21.455"); the loose reading only for what that refuses.
        keptSum += amount ? AmountValue::of(*amount).value_or(IxaAgentText::looseNumber(*amount)) : 0;
        kept.push_back(keptRow);
      }
      filtered = true;
      // Counts rows that are not objects too. They are never kept, so they make the table count as
      // narrowed.
      rowCount = rowsValue->size();
      keptCount = kept.size();
      sum = keptSum;
      copy["title"] = JsonValues::fromQString(QStringLiteral("Pagos de %1 (%2)").arg(label).arg(keptCount));
      copy["rows"] = std::move(kept);
    }
    result.push_back(std::move(copy));
  }

  // When no row was dropped, the summary cards and the reply already cover the same payments, so
  // only the table itself was touched.
  if (!filtered || keptCount == rowCount) return {std::move(result), reply};

  // The kpi and metric cards were worked out over all methods, so their items are replaced by the
  // count and sum of the kept rows.
  for (Json& entry : result) {
    if (!entry.is_object()) continue;
    const auto type = entry.find("type");
    if (type == entry.end() || !type->is_string() || (*type != "kpi" && *type != "metric")) continue;
    entry["title"] = JsonValues::fromQString(QStringLiteral("Resumen de ") + label);
    Json count = Json::object();
    count["label"] = JsonValues::fromQString(QStringLiteral("Pagos (") + label + QLatin1Char(')'));
    count["value"] = JsonValues::fromQString(QString::number(keptCount));
    count["format"] = "number";
    Json total = Json::object();
    total["label"] = JsonValues::fromQString(QStringLiteral("Total ") + label);
    total["value"] = sum;
    total["format"] = "money";
    entry["items"] = Json::array({count, total});
  }

  // Only bullet lines naming another method go: for a cash question "- Yape: S/ 20" is dropped,
  // while a sentence mentioning Yape stays. The test uses the folded copy, the original line is
  // kept.
  QStringList lines;
  for (const QString& line : reply.split(QLatin1Char('\n'))) {
    const QString folded = line.toLower().trimmed();
    const bool bullet = folded.startsWith(QStringLiteral("•")) || folded.startsWith(QLatin1Char('-'));
    const bool otherMethod =
        method == Method::cash
            ? (folded.contains(QStringLiteral("digital")) || folded.contains(QStringLiteral("plin")) ||
               folded.contains(QStringLiteral("yape")))
            : folded.contains(QStringLiteral("efectivo"));
    if (!(bullet && otherMethod)) lines.append(line);
  }
  return {result, lines.join(QLatin1Char('\n')).trimmed()};
}

QString IxaAgentService::_extractSpokenSummary(const QString& reply) {
  // Mark-up is for the eye; the summary is both spoken and shown in the floating bubble. A quote,
  // a heading or a bullet never stands in for what the reply says.
  QString text = ReplyMarkup::leadLine(reply);
  if (text.isEmpty()) return {};

  text = SentenceText::withMeridiemMarks(text);
  // The dots in these company forms would look like sentence ends to the split below: "S.A.C."
  // becomes "SAC".
  static const std::pair<QRegularExpression, QString> abbreviations[] = {
      {ci(QStringLiteral("\\bS\\.A\\.C\\.?")), QStringLiteral("SAC")},
      {ci(QStringLiteral("\\bE\\.I\\.R\\.L\\.?")), QStringLiteral("EIRL")},
      {ci(QStringLiteral("\\bS\\.R\\.L\\.?")), QStringLiteral("SRL")},
  };
  for (const auto& [pattern, replacement] : abbreviations) text.replace(pattern, replacement);

  const QStringList sentences = SentenceText::sentences(text);
  // One or two sentences are returned whole; from three on, only the first two are.
  if (sentences.size() < 3) return text;
  return (sentences[0] + QLatin1Char(' ') + sentences[1]).trimmed();
}

// Refuses NaN and infinity with JsonShapeError. The sign is put in front here because the grouping
// gets the absolute value; negative zero is not below zero and gets none.
QString IxaAgentService::formatCurrency(double amount) {
  if (!std::isfinite(amount)) throw JsonShapeError("amount is not a finite number");
  // Every amount below zero keeps its sign, also one that shows as 0.00.
  return (amount < 0 ? QStringLiteral("-") : QString()) + WrittenNumber::grouped(std::fabs(amount), WrittenNumber::Kind::Amount);
}

// A leading ISO date becomes day/month with the time if there is one: "2024-03-05 14:30:00" gives
// "05/03 14:30". The year and whatever follows the minutes are dropped.
QString IxaAgentService::_formatCleanChartLabel(const QString& label) {
  const QString text = label.trimmed();
  static const QRegularExpression datePattern = EcmaPattern::compile(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:\\s+(\\d{2}:\\d{2}))?"));
  const QRegularExpressionMatch date = datePattern.match(text);
  if (date.hasMatch()) {
    QString result = date.captured(3) + QLatin1Char('/') + date.captured(2);
    if (date.hasCaptured(4)) result += QLatin1Char(' ') + date.captured(4);
    return result;
  }
  // Up to 18 units stay whole; longer labels get 16 plus the two dots, so the result never exceeds
  // 18.
  if (text.size() <= 18) return text;
  QString head = text.left(16);
  // The cut may fall inside a surrogate pair; the lone half is dropped, as it cannot be drawn.
  if (head.back().isHighSurrogate()) head.chop(1);
  return head + QStringLiteral("..");
}
