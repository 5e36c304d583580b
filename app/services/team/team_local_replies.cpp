/*
 * Builds the replies that the router and the caller choose, covering the cash drawer, sales,
 * debts, collection messages, purchases, notes and tasks. A builder reads the message and the
 * figures in Business, then packs text, card payload and credits through outcomeFrom. Drawer
 * changes and purchases validate their input first and, when offline, return a draft that says
 * nothing was recorded. Amounts follow one path: a pattern captures what was typed, a reader
 * interprets it, and the result is rounded as written before it is compared or shown. Note and
 * task builders run after the save and turn its result into a confirmation or a refusal.
 */
#include "services/team/team_local_replies.h"

#include <QUrl>
#include <cmath>

#include "core/amount_value.h"
#include "core/number_text.h"
#include "core/typed_amount.h"
#include "core/written_number.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/session/backend_request.h"
#include "services/team/team_catalogues.h"
#include "services/team/team_overview_builder.h"

namespace TeamLocalAssistant {
namespace {

using EcmaPattern::Flag;

// The persona key of these senders ends up in the outcome, where finish compares it with the
// group's persona to decide whether the work trace shows a hand-over.
const Sender kCashier = {"cashier", "IXA · Auditor de Turno", "Caja y Turnos (@ixa)"};
const Sender kChief = {"chief", "IXA · Director General", "Coordinador IA (@ixa)"};
const Sender kCollections = {"collections", "IXA · Inspector de Cobros", "Cobranzas y Créditos (@ixa)"};
const Sender kPurchases = {"purchases", "IXA · Compras y Gastos", "Procesador de Compras (@ixa)"};

QRegularExpression ignoringCase(const QString& pattern) { return EcmaPattern::compile(pattern, Flag::IgnoreCase); }

// Opening or closing the drawer without the server records nothing: the reply is a draft to repeat.
Outcome cashDraft(const QString& operation, QString text, double amount) {
  // The outcome's cashOpenAfter stays unset here, which tells the caller that the drawer's state
  // has not changed. The payload repeats it with "recorded" set to false.
  return outcomeFrom(kCashier, QStringLiteral("cash_draft"), 0, std::move(text),
                     {{"card_type", "cash_draft"},
                      {"cash_action", {{"operation", operation.toStdString()}, {"recorded", false}, {"amount", amount}}}});
}

Json salesToday(double total, qint64 count) { return {{"sales_total", total}, {"sales_count", count}}; }

QString bullets(const QStringList& errors) {
  QStringList lines;
  for (const QString& error : errors) lines.append(QStringLiteral("• ") + error);
  return lines.join(QLatin1Char('\n'));
}

Json jsonList(const QStringList& texts) {
  Json list = Json::array();
  for (const QString& text : texts) list.push_back(text.toStdString());
  return list;
}

// The same list feeds the bullets in the text and the card's "errors". The bullets follow the
// heading directly, so a heading has to end with its own line break.
Outcome validationError(const Sender& sender, const QString& heading, const char* code, const QString& title,
                        const QStringList& errors, const QString& tail = {}) {
  return outcomeFrom(sender, QStringLiteral("validation_error"), 0, heading + bullets(errors) + tail,
                     {{"card_type", "validation_error"},
                      {"error_code", code},
                      {"title", title.toStdString()},
                      {"errors", jsonList(errors)}});
}

// An amount the drawer cannot read is asked for again, never replaced by another figure.
Outcome unreadableAmount(const QString& typed) {
  return validationError(kCashier, QStringLiteral("⚠️ **No pude leer el monto indicado (0 créditos consumidos):**\n"),
                         "invalid_amount", QStringLiteral("Monto no reconocido"),
                         {QStringLiteral("«%1» no es un monto. Escríbelo como 1,120.50, 1.120,50 o 1120.50.").arg(typed.trimmed())});
}

// An amount said in words after one of the drawer's `keywords` ("con mil quinientos"): the drawer
// reads figures only, so such an amount is unreadable, never no amount at all.
StatedAmount amountInWords(const QString& text, const QString& keywords) {
  // Spelled-out numbers are recognised here and not converted. The pattern has to know enough of
  // them to notice that an amount was given.
  static const QString number = QString::fromUtf8(
      "(?:cero|una?|uno|dos|tres|cuatro|cinco|seis|siete|ocho|nueve|diez|once|doce|trece|catorce|quince|"
      "dieci[a-záéíóúñ]+|veinte|veinti[a-záéíóúñ]+|treinta|cuarenta|cincuenta|sesenta|setenta|ochenta|noventa|"
      "cien|ciento|(?:dos|tres|cuatro|seis|sete|ocho|nove)cient[oa]s|quinient[oa]s|mil|mill[oó]n|millones)");
  // Number words may follow one another, with or without "y", so "cierra caja con mil quinientos"
  // captures "mil quinientos". The closing lookahead refuses a number that is the start of a
  // longer word, as in "con dosis".
  const QRegularExpression said = ignoringCase(QStringLiteral("\\b(?:") + keywords + QStringLiteral(")\\s+(") + number +
                                               QStringLiteral("(?:\\s+(?:y\\s+)?") + number + QStringLiteral(")*)(?![a-záéíóúñ])"));
  const QRegularExpressionMatch match = said.match(text);
  if (!match.hasMatch()) return {};
  // Tested on the whole capture, so "un millón" is still taken as an amount while "un" by itself
  // is dropped.
  static const QRegularExpression article = ignoringCase(QStringLiteral("^(?:una?|uno)$"));
  // "con un poco": an article alone is no amount.
  if (article.match(match.captured(1)).hasMatch()) return {};
  // Text without a value is the mark of an unreadable amount. The callers turn it into a request
  // to type the figure again.
  return {match.captured(1), std::nullopt};
}

// Cleans both ends of the text and leaves punctuation inside it alone, so a company name keeps its
// inner points and hyphens.
QString stripPunctuation(QString text) {
  static const QRegularExpression edges =
      EcmaPattern::compile(QStringLiteral("^[\\s\\?\\.\\!,;:\"\\x27¿¡\\-]+|[\\s\\?\\.\\!,;:\"\\x27¿¡\\-]+$"));
  return text.remove(edges);
}

// Removes the first match and trims.
QString strip(const QString& text, const QRegularExpression& pattern) {
  QString result = text;
  const QRegularExpressionMatch match = pattern.match(result);
  if (match.hasMatch()) result.remove(match.capturedStart(), match.capturedLength());
  return result.trimmed();
}

// Repeats the list because removing one phrase can expose another that an earlier pattern handles.
// In "dime por favor si ...", the first pass removes "dime", and the second removes "por favor"
// and then "si". It stops when a pass changes nothing, when the text is empty or after the given
// number of passes.
QString repeatStrips(QString text, const QList<QRegularExpression>& patterns, int passes) {
  for (int pass = 0; pass < passes && !text.isEmpty(); ++pass) {
    const QString start = text;
    for (const QRegularExpression& pattern : patterns) text = strip(text, pattern);
    text = stripPunctuation(text);
    if (text == start) break;
  }
  return text;
}

// Matches in both directions, so a short query finds a longer registered name and the reverse; the
// first debtor in list order wins. The key must be cleaned and not empty, because every string
// contains the empty one. The pointer refers into the caller's list and is valid while that list
// is alive and unchanged.
const CustomerDebt* debtorMatching(const QList<CustomerDebt>& debtors, const QString& key) {
  for (const CustomerDebt& debtor : debtors) {
    const QString name = IxaAgentService::_clean(debtor.customerName);
    if (name.contains(key) || key.contains(name)) return &debtor;
  }
  return nullptr;
}

// Leaves the same characters unescaped as JavaScript's encodeURIComponent. Blanks, line breaks and
// "&" are escaped, so a text can sit inside a query parameter without ending it. The encoded bytes
// are plain ASCII, so reading them as Latin-1 loses nothing.
QString uriComponent(const QString& text) {
  return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!~*'()")));
}

}  // namespace

// Fills the parts a reply has in common and leaves the rest at the defaults: route Reply, not
// blocked, no argument and no new drawer state. A builder that needs one of those sets it on the
// returned outcome.
Outcome outcomeFrom(const Sender& sender, const QString& actionType, qint64 credits, QString text, Json payload) {
  Outcome outcome;
  outcome.persona = QString::fromUtf8(sender.persona);
  outcome.senderName = QString::fromUtf8(sender.name);
  outcome.senderRole = QString::fromUtf8(sender.role);
  outcome.actionType = actionType;
  outcome.credits = credits;
  outcome.text = std::move(text);
  outcome.payload = std::move(payload);
  return outcome;
}

// The returned text starts with an empty line, so callers append it directly to a finished reply.
// Online it is empty and adds nothing.
QString sampleNote(const Business& business) {
  // Replies read from the sample dataset say so offline, so they are never taken for the firm's
  // figures; a server answering with them speaks for itself.
  if (!business.offline) return {};
  return business.serverDidNotTake ? QStringLiteral("\n\nDatos de ejemplo de este equipo: el servidor no tomó el mensaje.")
                                   : QStringLiteral("\n\nDatos de ejemplo: sin conexión con el servidor.");
}

namespace {

// Both forms end in a blank, because the drafts put their next word right after the placeholder,
// as in "%5no se registró". Dropping that blank would join two words.
QString whyNotRecorded(const Business& business) {
  // A server that answered and refused is not out of reach: saying "sin conexión" would send the
  // user to check a connection that works.
  return business.serverDidNotTake ? QStringLiteral("El servidor no tomó el mensaje: ")
                                   : QStringLiteral("Sin conexión con el servidor ");
}

QString whenToRepeat(const Business& business) {
  return business.serverDidNotTake ? QStringLiteral("en unos minutos") : QStringLiteral("cuando vuelva la conexión");
}

}  // namespace

// The amount is the single capturing group. Callers put their keywords in front and read group 1,
// so a prefix must use non-capturing groups or the wrong text would be taken for the amount.
QString amountPattern() {
  // Every digit typed for the amount, with its points, commas, apostrophes, blanks and "mil": the
  // reader decides what they mean, and refuses what is no amount rather than a part of it being taken.
  return QStringLiteral("(-?\\d+(?:[.,'\\u2019]\\d+)*(?:[ \\u00A0]\\d+(?:[.,'\\u2019]\\d+)*)*(?:\\s+mil\\b)?)");
}

// An amount as the replies and drafts write it: to the céntimo, so a rule weighs what is written.
std::optional<double> writtenAmount(const std::optional<double>& amount) {
  // A missing amount stays missing and does not become zero, so callers can still tell "nothing
  // stated" from "0".
  if (!amount) return std::nullopt;
  return WrittenNumber::asWritten(*amount, WrittenNumber::Kind::Amount);
}

// Has three results: nothing found leaves both fields empty, a figure gives text and value, and
// text the reader refuses gives text without a value. Callers therefore test the typed text first,
// then whether it is unreadable, and read the value last.
StatedAmount amountAfter(const QRegularExpression& pattern, const QString& text) {
  const QRegularExpressionMatch match = pattern.match(text);
  if (!match.hasMatch()) return {};
  return {match.captured(1), writtenAmount(TypedAmount::read(match.captured(1)))};
}

// A labelled amount goes before a number followed by "soles". In "por S/ 480.00" the word "por"
// has no digit after it, so the match starts at "S/" and captures "480.00". A labelled amount that
// cannot be read is returned as it is, without trying the second pattern.
StatedAmount statedTotal(const QString& text) {
  static const QRegularExpression labelled =
      ignoringCase(QStringLiteral("(?:por|total|monto|s\\/\\.?)\\s*") + amountPattern());
  static const QRegularExpression inSoles = ignoringCase(amountPattern() + QStringLiteral("\\s*soles"));
  const StatedAmount total = amountAfter(labelled, text);
  return total.typed.isEmpty() ? amountAfter(inSoles, text) : total;
}

// An infinite or undefined number is written as zero, so neither can appear in a reply.
QString money(double amount) { return IxaAgentService::formatCurrency(std::isfinite(amount) ? amount : 0.0); }

bool matches(const QRegularExpression& pattern, const QString& text) { return pattern.match(text).hasMatch(); }

// Looks for fragments, not whole words, so "cobr" covers both "cobro" and "cobranza". It is
// sensitive to case and accents, which is why callers pass cleaned text and unaccented fragments.
bool containsAny(const QString& text, std::initializer_list<const char*> words) {
  for (const char* word : words) {
    if (text.contains(QString::fromUtf8(word))) return true;
  }
  return false;
}

// Works through four outcomes in order: already closed, an unreadable amount, an offline draft,
// and the closing itself. The last is the one that costs credits and reports a new drawer state.
Outcome closeCashDrawer(const QString& raw, const Business& business) {
  const QString& place = business.establishment;
  // Closing twice is answered as a status and costs nothing. The counted amount in the message is
  // not even read.
  if (!business.cashOpen) {
    return outcomeFrom(
        kCashier, QStringLiteral("cash_handover"), 0,
        QStringLiteral("ℹ️ **La caja de %1 ya se encuentra CERRADA** *(0 créditos consumidos)*.\n• 💡 "
                       "Si deseas iniciar un "
                       "nuevo turno, escribe `@ixa abre caja` o `@ixa abre caja con 200`.")
                .arg(place) +
            sampleNote(business),
        {{"card_type", "cash_handover"},
         {"cash_action",
          {{"operation", "close"},
           {"is_open", false},
           {"already_closed", true},
           {"establishment", place.toStdString()},
           {"closing_amount", 0.0}}},
         {"drawer_cash", 0.0},
         {"expenses_today", business.expensesToday},
         {"sales_today", salesToday(business.salesToday, business.ticketsToday)}});
  }
  const double expected = business.expectedCash;
  static const QRegularExpression countedAmount =
      ignoringCase(QStringLiteral("(?:con|en|monto|contado|efectivo(?:\\s+contado)?|s\\/\\.?)\\s*") + amountPattern());
  StatedAmount stated = amountAfter(countedAmount, raw);
  // Words are tried when no figure was found. Without this step "cierra caja con mil quinientos"
  // would look like a closing with no amount and would silently use the expected cash.
  if (stated.typed.isEmpty()) stated = amountInWords(raw, QStringLiteral("con|en|monto|contado|efectivo"));
  if (stated.unreadable()) return unreadableAmount(stated.typed);
  // With no amount given, the drawer counts as holding exactly what was expected, so the
  // difference is zero. An expected 512.30 closed "con 500" gives 500 - 512.30 = -12.30.
  const double counted = stated.value.value_or(expected);
  const double difference = WrittenNumber::asWritten(counted - expected, WrittenNumber::Kind::Amount);
  // A difference of up to one céntimo counts as exact. The extra 1e-9 keeps a value of 0.01 inside
  // the limit despite binary rounding. The sign is written by hand and the amount passed as
  // absolute, so the minus lands before "S/".
  const QString balance = std::fabs(difference) <= 0.01 + 1e-9
                              ? QStringLiteral("Cuadre exacto: S/ 0.00")
                              : QStringLiteral("Diferencia: ") + (difference >= 0 ? "+" : "-") + QStringLiteral("S/ ") +
                                    money(std::fabs(difference));
  if (business.offline) {
    // The values are passed in one arg call, which fills the markers in a single pass. Chained
    // calls would also replace a "%2" that happened to be part of the establishment's name.
    return cashDraft(QStringLiteral("close"),
                     QStringLiteral("📝 **Borrador de cierre de caja en %1: la caja NO se cerró** *(0 créditos "
                                    "consumidos)*.\n• %5no se registró el cierre; repite `@ixa cierra caja` %6.\n"
                                    "• **Efectivo esperado en gaveta**: **S/ %2**\n• **Monto de cierre indicado**: "
                                    "**S/ %3** *(%4)*")
                             .arg(place, money(expected), money(counted), balance, whyNotRecorded(business),
                                  whenToRepeat(business)) +
                         sampleNote(business),
                     counted);
  }
  Outcome outcome = outcomeFrom(
      kCashier, QStringLiteral("cash_closed"), 2,
      QStringLiteral(
          "✅ **Caja CERRADA exitosamente en %1**\n• **Estado de Caja**: 🔒 **CERRADA** *(Turno #%2 cerrado "
          "por **%3**)*\n• **Efectivo esperado en gaveta**: **S/ %4**\n• **Monto final de cierre**: **S/ %5** "
          "*(%6)*")
              .arg(place, QString::number(business.cashSessionId), business.firstName, money(expected), money(counted),
                   balance) +
          sampleNote(business),
      {{"card_type", "cash_closed"},
       {"cash_action",
        {{"operation", "close"},
         {"is_open", false},
         {"session_id", business.cashSessionId},
         {"establishment", place.toStdString()},
         {"opening_amount", business.initialFund},
         {"expected_cash", expected},
         {"closing_amount", counted},
         {"difference", difference}}},
       {"drawer_cash", counted},
       {"expenses_today", business.expensesToday},
       {"sales_today", salesToday(business.salesToday, business.ticketsToday)}});
  // Set to false, not left empty: an empty value means the drawer was not touched, and the early
  // returns above rely on that difference.
  outcome.cashOpenAfter = false;
  return outcome;
}

// Mirrors the closing in the same order of checks. It differs in how it finds the amount and in
// what a missing amount means.
Outcome openCashDrawer(const QString& raw, const Business& business) {
  const QString& place = business.establishment;
  if (business.cashOpen) {
    return outcomeFrom(
        kCashier, QStringLiteral("cash_handover"), 0,
        QStringLiteral(
            "ℹ️ **La caja de %1 ya se encuentra ABIERTA** *(0 créditos consumidos)*.\n• **Efectivo actual en "
            "gaveta**: **S/ %2**\n• 💡 Si deseas cerrarla, escribe `@ixa cierra caja`.")
                .arg(place, money(business.expectedCash)) +
            sampleNote(business),
        {{"card_type", "cash_handover"},
         {"cash_action",
          {{"operation", "open"},
           {"is_open", true},
           {"already_open", true},
           {"establishment", place.toStdString()},
           {"opening_amount", business.initialFund},
           {"expected_cash", business.expectedCash}}},
         {"drawer_cash", business.expectedCash},
         {"expenses_today", business.expensesToday},
         {"sales_today", salesToday(business.salesToday, business.ticketsToday)}});
  }
  static const QRegularExpression openingAmount =
      ignoringCase(QStringLiteral("(?:con|en|monto|inicial|apertura|sencillo|s\\/\\.?)\\s*") + amountPattern());
  static const QRegularExpression anyAmount = ignoringCase(QStringLiteral("\\b") + amountPattern());
  StatedAmount stated = amountAfter(openingAmount, raw);
  // Opening accepts a number without a keyword, so "abre caja 200" opens with 200. Closing has no
  // such step.
  if (stated.typed.isEmpty()) stated = amountAfter(anyAmount, raw);
  if (stated.typed.isEmpty()) stated = amountInWords(raw, QStringLiteral("con|en|monto|inicial|apertura|sencillo"));
  if (stated.unreadable()) return unreadableAmount(stated.typed);
  // Opening with no amount starts the drawer at zero, while closing with none assumes the expected
  // cash.
  const double opening = stated.value.value_or(0.0);
  if (business.offline) {
    return cashDraft(QStringLiteral("open"),
                     QStringLiteral("📝 **Borrador de apertura de caja en %1: la caja NO se abrió** *(0 créditos "
                                    "consumidos)*.\n• %3no se registró la apertura; repite `@ixa abre caja` %4.\n"
                                    "• **Monto inicial indicado**: **S/ %2**")
                             .arg(place, money(opening), whyNotRecorded(business), whenToRepeat(business)),
                     opening);
  }
  // A new shift starts from its opening amount: the expected cash and the drawer equal it, and
  // sales and expenses are sent as zero instead of the day's figures in Business.
  Outcome outcome = outcomeFrom(
      kCashier, QStringLiteral("cash_opened"), 2,
      QStringLiteral("✅ **Caja ABIERTA exitosamente en %1**\n• **Estado de Caja**: 🔓 **ABIERTA** *(Turno iniciado por "
                     "**%2**)*\n• **Monto inicial de apertura**: **S/ %3**")
              .arg(place, business.firstName, money(opening)) +
          sampleNote(business),
      {{"card_type", "cash_opened"},
       {"cash_action",
        {{"operation", "open"},
         {"is_open", true},
         {"session_id", business.cashSessionId},
         {"establishment", place.toStdString()},
         {"opening_amount", opening},
         {"expected_cash", opening}}},
       {"drawer_cash", opening},
       {"expenses_today", 0.0},
       {"sales_today", salesToday(0.0, 0)}});
  outcome.cashOpenAfter = true;
  return outcome;
}

// Shares the card type "cash_handover" with the replies for a drawer already open or closed, but
// carries no "cash_action", because nothing was asked of the drawer.
Outcome cashStatus(const Business& business) {
  return outcomeFrom(
      kCashier, QStringLiteral("cash_handover"), 1,
      QStringLiteral(
          "🔒 **Acta de Relevo y Estado de Caja en Vivo (%1):**\n• **Efectivo físico en gaveta**: **S/ %2**\n• "
          "**Ventas netas de hoy**: **S/ %3** (%4 comprobantes)\n• **Gastos registrados hoy**: **S/ %5**")
              .arg(business.establishment, money(business.expectedCash), money(business.salesToday),
                   QString::number(business.ticketsToday), money(business.expensesToday)) +
          sampleNote(business),
      {{"card_type", "cash_handover"},
       {"drawer_cash", business.expectedCash},
       {"expenses_today", business.expensesToday},
       {"sales_today", salesToday(business.salesToday, business.ticketsToday)}});
}

Outcome salesRanking(const Business& business) {
  // The three figures fall back one by one to a fixed number when the business has none above
  // zero, so a reply can mix both kinds.
  const double total = business.salesToday > 0 ? business.salesToday : 4820;
  const qint64 count = business.ticketsToday >= 1 ? business.ticketsToday : 34;
  const double drawer = business.expectedCash > 0 ? business.expectedCash : 1940;
  // The total is split 55 to 45 and the vouchers 56 to 44. With 4820 and 34 this gives 2651 and
  // 2169, and 0.56 * 34 = 19.04 and 0.44 * 34 = 14.96, which round to 19 and 15 and add up to 34
  // again.
  const double firstTotal = WrittenNumber::asWritten(0.55 * total, WrittenNumber::Kind::Amount);
  const double secondTotal = WrittenNumber::asWritten(0.45 * total, WrittenNumber::Kind::Amount);
  const qint64 firstCount = std::llround(0.56 * count);
  const qint64 secondCount = std::llround(0.44 * count);
  return outcomeFrom(
      kChief, QStringLiteral("sales_ranking"), 1,
      QStringLiteral("📊 **Ventas de hoy en sede: S/ %1** (%2 comprobantes)\n• **Efectivo en caja**: **S/ %3**\n\n"
                     "**Ranking del Equipo Hoy:**\n• **Zoila Saavedra**: **S/ %4** (%5 comp.)\n• **Renato Cornejo**: "
                     "**S/ %6** (%7 comp.)")
              .arg(money(total), QString::number(count), money(drawer), money(firstTotal), QString::number(firstCount),
                   money(secondTotal), QString::number(secondCount)) +
          sampleNote(business),
      {{"card_type", "sales_ranking"},
       {"sales_today", salesToday(total, count)},
       {"drawer_cash", drawer},
       {"seller_ranking",
        Json::array(
            {{{"rank", 1}, {"name", "Zoila Saavedra"}, {"count", firstCount}, {"total", firstTotal}, {"pct", 100.0}},
             {{"rank", 2},
              {"name", "Renato Cornejo"},
              {"count", secondCount},
              {"total", secondTotal},
              {"pct", 82.0}}})}});
}

QString withoutCustomerTitle(const QString& name) {
  // The blank required after the title protects names that merely begin like one: "Donato" is not
  // cut at "Don". Longer forms such as "el cliente" can match as a whole because the article is
  // part of the alternative.
  static const QRegularExpression title =
      ignoringCase(QStringLiteral("^(?:el\\s+cliente|la\\s+clienta|cliente|la\\s+empresa|empresa|el\\s+se[ñn]or|"
                                  "la\\s+se[ñn]ora|se[ñn]or(?:a)?|el\\s+sr\\.?|la\\s+sra\\.?|sr\\.?|sra\\.?|don|"
                                  "do[ñn]a)\\s+"));
  static const QRegularExpression article = ignoringCase(QStringLiteral("^(?:el|la|los|las)\\s+"));
  // One title and then one article are removed, so "el cliente La Esquina" becomes "Esquina". The
  // later search works by containment and still finds "La Esquina" with the shorter key.
  return strip(strip(name, title), article);
}

// Peels the question down to a name in a fixed order: mention, questions about everybody, document
// number, opening words, title, closing words. From "@ixa ¿me puedes decir si la empresa Bodega
// Sur ya nos pagó la factura?" the opening words and the title go first, then " ya nos pagó la
// factura", and "Bodega Sur" is left.
QString extractCustomerFromPaymentPrompt(const QString& text) {
  static const QRegularExpression mention =
      ignoringCase(QStringLiteral("@ixa(\\s+(facturaci[oó]n|compras|cobranzas|caja))?\\b"));
  static const QRegularExpression blanks = EcmaPattern::compile(QStringLiteral("\\s+"));
  QString question = text;
  question.remove(mention);
  question.replace(blanks, QStringLiteral(" "));
  question = stripPunctuation(question.trimmed());
  if (question.isEmpty()) return {};
  static const QRegularExpression everyone = ignoringCase(QStringLiteral(
      "\\b(qu[eé]\\s+clientes?|cu[aá]les\\s+clientes?|qui[eé]n(?:es)?\\s+(?:son|nos\\s+deben?|me\\s+deben?|"
      "deben?|tienen?\\s+(?:deuda|pagos?\\s+pendientes?)|faltan?\\s+pagar)|ranking\\s+de\\s+(?:deudores|"
      "clientes)|todos\\s+los\\s+(?:clientes|deudores)|deudores(?:\\s+de\\s+hoy|\\s+del\\s+mes|\\s+actuales|"
      "\\s+m[aá]s\\s+fuertes)?|cr[eé]ditos?\\s+pendientes?\\s+por\\s+cobrar|cuentas?\\s+por\\s+cobrar(?:\\s+"
      "hoy|\\s+del\\s+mes)?|cartera\\s+(?:vencida|por\\s+cobrar)|estado\\s+de\\s+cobranzas)\\b"));
  // Questions about the customers as a whole leave here. Peeled further, they could leave a
  // remnant that would be searched as a name.
  if (matches(everyone, question.toLower())) return {};
  // The boundaries demand a number of exactly 11 or 8 digits. When there is one it is the answer
  // by itself, and a name in the same question is dropped.
  static const QRegularExpression documentNumber = EcmaPattern::compile(QStringLiteral("\\b(\\d{11}|\\d{8})\\b"));
  const QRegularExpressionMatch document = documentNumber.match(question);
  if (document.hasMatch()) return document.captured(1);
  // These patterns are anchored at the start and meant for repeated passes, so their order need
  // not follow the order of a sentence. The title is removed after them, because its own anchor
  // needs the opening words gone.
  static const QList<QRegularExpression> leadingWords = {
      ignoringCase(QStringLiteral(
          "^(?:hola|buenos\\s+d[ií]as|buenas\\s+tardes|buenas\\s+noches|oye|disculpa|por\\s+favor|equipo)\\b"
          "[\\s,.:;\\-]*")),
      ignoringCase(QStringLiteral(
          "^(?:(?:me|nos)\\s+)?(?:puedes|podr[ií]as|pueden|podr[ií]an)\\s+(?:decir(?:me|nos)?|confirmar(?:me|"
          "nos)?|verificar(?:me|nos)?|revisar(?:me|nos)?|avisar(?:me|nos)?|indicar(?:me|nos)?|consultar|ver|"
          "chequear)\\s+")),
      ignoringCase(QStringLiteral(
          "^(?:dime|dinos|conf[ií]rma(?:me|nos)?|verif[ií]ca(?:me|nos)?|rev[ií]sa(?:me|nos)?|consulta(?:r)?|"
          "averigua(?:r)?|quiero\\s+saber|quisiera\\s+saber|sabes|saben|f[ií]jate|chequea|mira|busca|"
          "b[uú]scame)\\s+")),
      ignoringCase(QStringLiteral("^s[ií]\\s+")),
      ignoringCase(QStringLiteral("^(?:cu[aá]nto\\s+(?:nos\\s+|me\\s+)?(?:debe|adeuda|falta\\s+pagar)\\s+)")),
      ignoringCase(QStringLiteral(
          "^(?:(?:ya\\s+)?(?:nos\\s+|me\\s+)?(?:pag[oó]|cancel[oó]|abon[oó]|deposit[oó]|transfiri[oó]|debe|"
          "adeuda)\\s+)")),
      ignoringCase(QStringLiteral(
          "^(?:(?:el\\s+|los\\s+|las\\s+)?(?:estado\\s+de\\s+cuenta|historial\\s+de\\s+pagos?|pagos?(?:\\s+"
          "pendientes?)?|deudas?(?:\\s+pendientes?)?|facturas?\\s+pendientes?|comprobantes?\\s+pendientes?|"
          "cr[eé]ditos?\\s+pendientes?|saldo(?:\\s+pendiente)?|cobranzas?)\\s+(?:de\\s+la\\s+empresa|del\\s+"
          "cliente|del\\s+se[ñn]or|de\\s+la\\s+sra\\.?|del|de\\s+la|de)\\s+)"))};
  static const QList<QRegularExpression> trailingWords = {
      ignoringCase(QStringLiteral("\\s+(?:por\\s+favor|hoy|ayer|este\\s+mes|esta\\s+semana|ahorita|ahora)$")),
      ignoringCase(QStringLiteral(
          "\\s+(?:ya\\s+)?(?:nos\\s+|me\\s+|le\\s+)?(?:ha\\s+|han\\s+)?(?:pag(?:[oó]|ado|a|aron)|cancel(?:[oó]|ado|"
          "aron)|"
          "abon(?:[oó]|ado|aron)|deposit(?:[oó]|ado|aron)|transfiri[oó]|transferido|debe(?:n)?|adeuda(?:n)?|tiene(?:n)"
          "?"
          "(?:\\s+(?:pagos?|deudas?|cr[eé]ditos?|saldos?|facturas?|boletas?|comprobantes?|cuentas?|algo))?(?:\\s+(?:"
          "pendientes?|por\\s+pagar|por\\s+cobrar|vencid[oa]s?|impag[oa]s?))?|est[aá](?:n)?\\s+al\\s+d[ií]a|falta(?:n)"
          "?"
          "\\s+pagar)(?:\\s+(?:algo|todo|nada|su\\s+(?:cuenta|factura|boleta|pedido|deuda|mensualidad|plan|servicio)|"
          "sus?\\s+(?:cuentas|facturas|boletas|pedidos|deudas)|la\\s+(?:factura|boleta|cuenta|cuota|mensualidad)|"
          "el\\s+"
          "(?:mes|plan|servicio|pedido)|hoy|ayer|este\\s+mes|por\\s+favor))*$"))};
  // What remains may be an ordinary word of the question, such as "caja" or "hoy". Taken as a
  // name, it would produce a search for a customer who does not exist.
  static const QRegularExpression genericWord = ignoringCase(QStringLiteral(
      "^(?:hoy|ayer|algo|todo|nada|alguien|nadie|clientes?|deudores?|todos|todas|la\\s+sede|esta\\s+sede|mi"
      "\\s+sede|tienda|empresa|caja|efectivo|yape|plin|tarjeta|transferencia|mes|semana|pendientes?|por\\s+"
      "cobrar|cuentas?|pagos?|deudas?|cobranzas?|cr[eé]ditos?)$"));
  question = repeatStrips(question, leadingWords, 4);
  question = withoutCustomerTitle(question);
  question = repeatStrips(question, trailingWords, 3);
  const bool generic = matches(genericWord, question);
  // Remnants shorter than 2 or longer than 90 characters are treated like a generic word: the
  // answer then covers all debtors.
  if (question.size() < 2 || question.size() > 90 || generic) return {};
  return question;
}

// An empty customer lists all debtors; otherwise the name is looked for among the debts first and
// the payments second. Both ways cost 1 credit.
Outcome paymentsAndDebts(const QString& raw, const Business& business) {
  const QString customer = extractCustomerFromPaymentPrompt(raw);
  const QString key = IxaAgentService::_clean(customer);
  if (customer.isEmpty()) {
    double total = 0;
    QStringList lines;
    Json rows = Json::array();
    qint64 position = 0;
    for (const CustomerDebt& debtor : business.debtors) {
      total += debtor.amount;
      ++position;
      // The text shows the first five debtors, while the total and the card's rows cover the whole
      // list. With 7 debtors there are 5 lines and 7 rows. The rank is the position in the list as
      // received, since nothing is sorted here.
      if (position <= 5) {
        lines.append(QStringLiteral("**#%1 %2** — **S/ %3** (%4 días)")
                         .arg(QString::number(position), debtor.customerName, money(debtor.amount),
                              QString::number(debtor.daysOverdue)));
      }
      rows.push_back({{"rank", position},
                      {"name", debtor.customerName.toStdString()},
                      {"debt", debtor.amount},
                      {"days_overdue", debtor.daysOverdue},
                      {"documents", 1}});
    }
    return outcomeFrom(
        kCollections, QStringLiteral("top_debtors_8am"), 1,
        QStringLiteral(
            "🔴 **Detalle de Clientes con Pagos / Créditos Pendientes (%1)**\n• **Clientes con deuda activa**: "
            "**%2 clientes** · **Saldo total por cobrar**: **S/ %3**\n\n%4")
                .arg(business.establishment, QString::number(business.debtors.size()), money(total),
                     lines.join(QLatin1Char('\n'))) +
            sampleNote(business),
        {{"card_type", "top_debtors_8am"},
         {"top_debtors",
          {{"total_debt", total}, {"total_customers", business.debtors.size()}, {"rows", std::move(rows)}}}});
  }
  QString text;
  Json check;
  static const QRegularExpression rolando = EcmaPattern::compile(QStringLiteral("\\brolando\\b"));
  if (matches(rolando, key) || customer == QStringLiteral("46270583")) {
    text = QStringLiteral(
        "✅ **Sí, Rolando Teodoro Llaque Ccama (`46270583`) está al día y su último comprobante figura PAGADO.**\n\n"
        "**Últimos movimientos en la sede:**\n• `B001-00244` (Hoy 11:20): ✅ **PAGADO** (S/ 170.00 vía Yape Op. "
        "#918273)");
    check = {
        {"found", true},
        {"customer_name", "Rolando Teodoro Llaque Ccama"},
        {"customer_doc", "46270583"},
        {"total_pending", 0.0},
        {"last_sale",
         {{"doc_number", "B001-00244"}, {"total", 170.0}, {"paid", 170.0}, {"pending", 0.0}, {"date", "Hoy 11:20"}}}};
  } else if (const CustomerDebt* debtor = debtorMatching(business.debtors, key)) {
    text =
        QStringLiteral("⚠️ **Atención: %1 mantiene un saldo pendiente por cobrar de S/ %2** (%3 días de atraso).")
            .arg(debtor->customerName, money(debtor->amount), QString::number(debtor->daysOverdue));
    check = {{"found", true},
             {"customer_name", debtor->customerName.toStdString()},
             {"customer_doc", ""},
             {"total_pending", debtor->amount}};
  } else {
    // Reached when no debt matched, so a customer with both a debt and a payment is reported as
    // owing. The comparison is the two-way containment used for debtors.
    const auto payment =
        std::find_if(business.yapePayments.begin(), business.yapePayments.end(), [&](const YapePayment& p) {
          const QString name = IxaAgentService::_clean(p.customerName);
          return name.contains(key) || key.contains(name);
        });
    if (payment != business.yapePayments.end()) {
      text = QStringLiteral(
                 "✅ **Sí, %1 está al día: su comprobante `%2` figura PAGADO** (**S/ %3** vía Yape Op. #%4 a "
                 "las %5).")
                 .arg(payment->customerName, payment->documentNumber, money(payment->amount), payment->operationNumber,
                      payment->time);
      check = {{"found", true},
               {"customer_name", payment->customerName.toStdString()},
               {"customer_doc", ""},
               {"total_pending", 0.0}};
    } else {
      // Repeats the customer as extracted, so the user can see which words were taken for the
      // name.
      text =
          QStringLiteral(
              "🔍 Busqué específicamente al cliente **\"%1\"** en el padrón de clientes y cuentas por cobrar de **%2**, "
              "y **no figura registrado con ese nombre comercial ni razón social**.\n\n💡 *Si fue facturado bajo otra "
              "Razón Social en SUNAT, indícame su número de **RUC o DNI** (ej. `@ixa ¿RUC 20... pagó?`) para verificar "
              "sus pagos al instante.*")
              .arg(customer, business.establishment);
      check = {{"found", false},
               {"customer_query", customer.toStdString()},
               {"customer_name", customer.toStdString()},
               {"total_pending", 0.0}};
    }
  }
  return outcomeFrom(kCollections, QStringLiteral("payment_verification"), 1, text + sampleNote(business),
                     {{"card_type", "payment_check"}, {"payment_check", std::move(check)}});
}

// Chooses one of three letters: with blanks to fill in when offline, with the amount when there is
// a debt, or a statement that the account is settled. The same body serves WhatsApp and mail, and
// both links are returned ready to open.
Json buildLocalCollectionDraft(const QString& customerText, const Business& business) {
  // Offline the debts are samples: a text that leaves the application never carries one to a
  // customer, nor says the account is settled.
  const CustomerDebt* debtor =
      business.offline ? nullptr : debtorMatching(business.debtors, IxaAgentService::_clean(customerText));
  const QString name = debtor ? debtor->customerName : customerText.trimmed().toUpper();
  const double amount = debtor ? debtor->amount : 0.0;
  const int days = debtor ? debtor->daysOverdue : 0;
  const QString& company = business.companyName;
  // Ends inside an opened bold mark, "*S/ ", so a body that uses it must write the amount and then
  // close the mark with an asterisk.
  const QString greeting = QStringLiteral("Estimados *") + name + QStringLiteral("*, les saludamos cordialmente de *") +
                           company + QStringLiteral("* (") + business.establishment +
                           QStringLiteral(").\n\nLes escribimos para recordarles que registran un saldo pendiente de "
                                          "pago por *S/ ");
  const QString closing = QStringLiteral(
      ".\n\nAgradeceremos nos puedan compartir la constancia de abono o indicarnos su fecha programada "
      "de pago por este medio. ¡Muchas gracias!");
  QString subject;
  QString body;
  // Tested before the amount on purpose: offline no debtor is looked up and the amount is 0, which
  // would otherwise lead to the letter that calls the account settled.
  if (business.offline) {
    subject = QStringLiteral("Recordatorio de saldo pendiente - ") + company;
    body = greeting + QStringLiteral("[monto]* ([días] días de vencimiento)") + closing;
  } else if (amount > 0) {
    subject = QStringLiteral("Recordatorio de saldo pendiente (S/ ") + money(amount) + QStringLiteral(") - ") + company;
    // The days overdue are mentioned from 1 day up. A debt of 12 days adds "(12 días de
    // vencimiento)", and one due today adds nothing.
    body = greeting + money(amount) + QStringLiteral("*") +
           (days >= 1 ? QStringLiteral(" (%1 días de vencimiento)").arg(days) : QString()) + closing;
  } else {
    subject = QStringLiteral("Estado de cuenta al día - ") + company;
    body = QStringLiteral("Estimados *") + name + QStringLiteral("*, les saludamos de *") + company +
           QStringLiteral(
               "*. Verificamos que su cuenta se encuentra al día sin saldos vencidos. ¡Gracias por su "
               "preferencia!");
  }
  QString plainBody = body;
  // Asterisks are bold marks in WhatsApp and would show as plain characters in a mail.
  plainBody.remove(QLatin1Char('*'));
  // Neither link names a recipient, so the user picks the contact in the application that opens.
  // Subject and body are encoded separately, which keeps an "&" in the company name from cutting
  // the subject short.
  return {{"found", debtor != nullptr},
          {"customer_name", name.toStdString()},
          {"customer_doc", ""},
          {"phone", ""},
          {"email", ""},
          {"total_debt", amount},
          {"vouchers_count", debtor ? 1 : 0},
          {"subject", subject.toStdString()},
          {"body", body.toStdString()},
          {"whatsapp_url", (QStringLiteral("https://wa.me/?text=") + uriComponent(body)).toStdString()},
          {"mailto_url", (QStringLiteral("mailto:?subject=") + uriComponent(subject) + QStringLiteral("&body=") +
                          uriComponent(plainBody))
                             .toStdString()}};
}

Outcome collectionMessage(const QString& raw, const Business& business) {
  static const QRegularExpression lead = ignoringCase(QStringLiteral(
      "^.*?(?:cobro|cobranza|recordatorio\\s+de\\s+pago)(?:\\s+(?:para|a|al\\s+cliente|de|del\\s+cliente))?\\s*"));
  static const QRegularExpression edges = EcmaPattern::compile(QStringLiteral("^[\\s:,\\-]+|[\\s\\?\\.\\!]+$"));
  // "@ixa redacta cobro para Bodega Sur." loses everything up to "para", then the final point, and
  // gives "Bodega Sur". A message that ends at "cobro" leaves nothing and leads to the question
  // further down.
  QString customer = strip(raw, lead);
  customer.remove(edges);
  customer = withoutCustomerTitle(customer);
  // With a name of at least two characters the draft is made, whether or not the name is a known
  // debtor. Offline the text adds that the amount and days still have to be filled in.
  if (customer.size() >= 2) {
    const Json draft = buildLocalCollectionDraft(customer, business);
    return outcomeFrom(
        kCollections, QStringLiteral("collection_draft"), 1,
        QStringLiteral("💬 **Mensaje de cobro listo para %1**\n• Tócalo aquí abajo para abrirlo directo en "
                       "**WhatsApp** o **Correo**:")
                .arg(JsonValues::text(draft, {"customer_name"})) +
            (business.offline ? QStringLiteral("\n• %1 no puedo ver su saldo: completa el **[monto]** y los "
                                               "**[días]** de vencimiento antes de enviarlo.")
                                    .arg(business.serverDidNotTake
                                             ? QStringLiteral("Como el servidor no tomó el mensaje,")
                                             : QStringLiteral("Sin conexión"))
                              : QString()),
        {{"card_type", "draft_card"}, {"draft", draft}});
  }
  Json options = Json::array();
  const char* const letters[] = {"A", "B", "C"};
  // The limit of three matches the letters above, so offering more options needs more letters too.
  for (qsizetype at = 0; at < std::min<qsizetype>(3, business.debtors.size()); ++at) {
    const CustomerDebt& debtor = business.debtors.at(at);
    // The option's "cmd" is a full command that comes back through the router: "redacta cobro
    // para" matches its collection pattern, and this function then finds the name.
    options.push_back(
        {{"key", letters[at]},
         {"label", (debtor.customerName + QStringLiteral(" (S/ ") + money(debtor.amount) + ")").toStdString()},
         {"cmd", ("@ixa redacta cobro para " + debtor.customerName).toStdString()}});
  }
  // With no debtors there is nobody to offer, so the single option asks who owes money, which the
  // router sends to the debt list.
  if (options.empty()) {
    options.push_back({{"key", "A"}, {"label", "Ver quién nos debe primero"}, {"cmd", "@ixa ¿quiénes nos deben?"}});
  }
  // The sample note goes with the debtors' amounts shown in the options; without debtors there is
  // no figure to mark.
  return outcomeFrom(
      kCollections, QStringLiteral("question_prompt"), 0,
      QStringLiteral("💬 **¿A qué cliente quieres cobrarle por WhatsApp o Correo?**\nToca una opción para "
                     "armar el mensaje listo para enviar:") +
          (business.debtors.isEmpty() ? QString() : sampleNote(business)),
      {{"card_type", "question_card"},
       {"question", "Elige el cliente para preparar el cobro:"},
       {"options", std::move(options)}});
}

// Takes each field from the attached data first and from the text second; supplier and voucher
// number then fall back to a fixed label, but a missing total is an error. Errors are gathered and
// reported together, and a draft or a record is made when there are none.
Outcome purchaseVoucher(const QString& raw, const std::optional<Json>& purchaseData, const QList<Json>& messages,
                        const Business& business) {
  // Data that is absent or not a JSON object is replaced by an empty object, so the lookups below
  // simply find nothing and turn to the text.
  const Json data = purchaseData && purchaseData->is_object() ? *purchaseData : Json::object();
  QString supplier = JsonValues::text(data, {"supplier_name"}).trimmed();
  if (supplier.isEmpty()) {
    // The name runs to the next keyword. In "comprobante de compra F001-4520 de Distribuidora
    // Norte por S/ 480.00" the first "de" fails, because the hyphen is not allowed in a name and
    // no keyword comes before it; the second gives "Distribuidora Norte".
    static const QRegularExpression supplierName =
        ignoringCase(QStringLiteral("(?:de|proveedor)\\s+([a-zA-Z0-9áéíóúñÁÉÍÓÚÑ\\.\\s]{3,40}?)(?=\\s+(?:por|s\\/|"
                                    "total|monto|con|ruc|procesa|procésalo|$))"));
    const QRegularExpressionMatch match = supplierName.match(raw);
    supplier = match.hasMatch() ? match.captured(1).trimmed() : QStringLiteral("Proveedor de Sede");
  }
  QString number = JsonValues::text(data, {"voucher_number"}).trimmed().toUpper();
  if (number.isEmpty()) {
    // Matches in either case and is stored in capitals, so "f001-4520" and "F001-4520" are the
    // same voucher for the duplicate test.
    static const QRegularExpression voucherNumber = ignoringCase(QStringLiteral("\\b([FBET]\\d{3}-\\d{1,8})\\b"));
    const QRegularExpressionMatch match = voucherNumber.match(raw);
    number = match.hasMatch() ? match.captured(1).toUpper() : QStringLiteral("S/N");
  }
  const QString conceptText = JsonValues::optionalText(data, {"description"})
                                  .value_or(QStringLiteral("Compra de mercadería / insumos de sede"))
                                  .trimmed();
  QString ruc = JsonValues::text(data, {"supplier_ruc"});
  static const QRegularExpression nonDigit = EcmaPattern::compile(QStringLiteral("\\D"));
  ruc.remove(nonDigit);
  if (ruc.isEmpty()) {
    // Takes a labelled number of whatever length, so one with a digit missing reaches the shape
    // test below and is reported instead of being overlooked.
    static const QRegularExpression labelledRuc = ignoringCase(QStringLiteral("\\bruc\\s*[:#]?\\s*(\\d+)\\b"));
    const QRegularExpressionMatch match = labelledRuc.match(raw);
    if (match.hasMatch()) ruc = match.captured(1);
  }
  std::optional<double> total;
  // A total in the data is final. If it cannot be read, the purchase is refused for lack of an
  // amount, and no other figure is taken from the text in its place.
  if (const Json* given = JsonValues::firstPresent(data, {"total"})) {
    total = AmountValue::of(*given);
  } else {
    static const QRegularExpression anyVoucherNumber = ignoringCase(QStringLiteral("\\b[FBET]\\d{3}-\\d+\\b"));
    static const QRegularExpression documentNumber = EcmaPattern::compile(QStringLiteral("\\b\\d{8,11}\\b"));
    static const QRegularExpression anyAmount = ignoringCase(QStringLiteral("\\b") + amountPattern());
    // Voucher and document numbers are blanked on a copy first, as their digits could be taken for
    // an amount. The voucher goes first, while its number is still whole.
    QString work = raw;
    work.replace(anyVoucherNumber, QStringLiteral(" "));
    work.replace(documentNumber, QStringLiteral(" "));
    StatedAmount stated = statedTotal(work);
    if (stated.typed.isEmpty()) {
      // Unlabelled, the last amount written with decimals or thousands is the total.
      QRegularExpressionMatchIterator it = anyAmount.globalMatch(work);
      while (it.hasNext()) {
        const QString typed = it.next().captured(1);
        // A plain whole number is ignored, so the 10 in "10 bolsas 480.50" is passed over and
        // 480.50 is taken. Later matches overwrite earlier ones.
        static const QRegularExpression marked = EcmaPattern::compile(QStringLiteral("[.,'\\u2019]"));
        if (typed.contains(marked)) stated = {typed, TypedAmount::read(typed)};
      }
    }
    total = stated.value;
  }
  // An infinite or undefined total is treated as missing. The rounding that follows comes before
  // the limits and the duplicate test, so they judge the figure the reply shows.
  if (total && !std::isfinite(*total)) total.reset();
  total = writtenAmount(total);
  QStringList errors;
  // At most one of these amount errors is added. Both limits are inclusive: 0.10 and 250000 pass.
  // The amount pattern keeps a minus sign, so "S/ -50" arrives as a negative number and is refused
  // by the lower limit.
  if (!total) {
    errors.append(
        QStringLiteral("Falta el monto total de la compra. Indica el importe real en soles (ej. \"por S/ "
                       "480.00\") para no registrar montos inventados."));
  } else if (*total < 0.10) {
    errors.append(QStringLiteral("El monto de la compra (S/ %1) es inválido. Debe ser mayor o igual a S/ 0.10 (no se "
                                 "permiten montos negativos ni en cero).")
                      .arg(money(*total)));
  } else if (*total > 250000) {
    errors.append(
        QStringLiteral("El monto de la compra (S/ %1) supera el límite de seguridad por chat (S/ 250,000.00). "
                       "Regístralo desde el módulo de Compras en Korvalis Admin.")
            .arg(money(*total)));
  }
  // Checks the prefix and the length of 11 digits; the check digit is not calculated. A purchase
  // without a RUC is accepted.
  static const QRegularExpression rucShape = EcmaPattern::compile(QStringLiteral("^(10|15|16|17|20)\\d{9}$"));
  if (!ruc.isEmpty() && !matches(rucShape, ruc)) {
    errors.append(QStringLiteral("El RUC del proveedor (%1) no es un RUC peruano válido de 11 dígitos.").arg(ruc));
  }
  // Without a real number there is nothing to compare, since "S/N" would make unrelated purchases
  // look alike.
  if (number != QStringLiteral("S/N") && total && *total >= 0.10) {
    // A registered total is the server's or ours, read to the céntimo as this one is.
    const bool duplicate = std::any_of(messages.begin(), messages.end(), [&](const Json& message) {
      // A duplicate is an earlier recorded purchase with the same voucher number and the same
      // total. Drafts do not count, as their action type differs. A record without a total reads
      // as -1, which cannot equal an accepted amount.
      const Json* payload = JsonValues::objectAt(message, "payload");
      const Json* purchase = payload ? JsonValues::objectAt(*payload, "purchase") : nullptr;
      return JsonValues::text(message, {"action_type"}) == QStringLiteral("purchase_processed") && purchase &&
             JsonValues::text(*purchase, {"voucher_number"}).toUpper() == number &&
             writtenAmount(AmountValue::at(*purchase, {"total"}, -1)) == total;
    });
    if (duplicate) {
      errors.append(
          QStringLiteral("El comprobante de compra %1 por S/ %2 ya fue registrado hoy en este grupo. Se bloqueó "
                         "el registro duplicado para proteger el saldo de caja.")
              .arg(number, money(*total)));
    }
  }
  if (!errors.isEmpty()) {
    return validationError(kPurchases,
                           QStringLiteral("⚠️ **No se registró la compra por validación contable (0 créditos "
                                          "consumidos):**\n"),
                           "invalid_purchase_voucher", QStringLiteral("Validación de Comprobante de Compra"), errors);
  }
  // Comes after the validation, so a faulty purchase is reported offline too. The separate action
  // type keeps this draft from blocking the same voucher when it is sent again.
  if (business.offline) {
    return outcomeFrom(
        kPurchases, QStringLiteral("purchase_draft"), 0,
        QStringLiteral("📝 **Borrador de compra: NO se registró** *(0 créditos consumidos)*.\n• %4la compra no entró "
                       "a Compras ni a Caja; envíala de nuevo %5.\n• **Proveedor**: %1\n• **Comprobante**: `%2`\n"
                       "• **Total indicado**: **S/ %3**")
            .arg(supplier, number, money(*total), whyNotRecorded(business), whenToRepeat(business)),
        {{"card_type", "purchase_draft"},
         {"purchase",
          {{"supplier_name", supplier.toStdString()},
           {"voucher_number", number.toStdString()},
           {"description", conceptText.toStdString()},
           {"total", *total},
           {"recorded", false}}}});
  }
  // The duplicate test above reads this action type and the "purchase" keys "voucher_number" and
  // "total" back from the messages, so renaming one here means changing it there.
  return outcomeFrom(
      kPurchases, QStringLiteral("purchase_processed"), 2,
      QStringLiteral(
          "📦 **¡Comprobante de compra procesado y registrado!**\n• **Proveedor**: %1\n• **Comprobante**: `%2`\n"
          "• **Concepto**: %3\n• **Total Registrado**: **S/ %4** *(vinculado a Caja Activa)*")
          .arg(supplier, number, conceptText, money(*total)),
      {{"card_type", "purchase_expense"},
       {"purchase",
        {{"expense_id", static_cast<qint64>(messages.size()) + 300},
         {"supplier_name", supplier.toStdString()},
         {"voucher_number", number.toStdString()},
         {"description", conceptText.toStdString()},
         {"total", *total},
         {"status_label", "REGISTRADO EN COMPRAS / EGRESOS"}}}});
}

}  // namespace TeamLocalAssistant

namespace TeamLocalAssistant {
namespace {
// The same values as the router's senders for notes and tasks, so a pending outcome and its final
// reply come from the same speaker.
const Sender kNoteSender = {"chief", "IXA · Director General", "Notas del Negocio (@ixa)"};
const Sender kTaskSender = {"chief", "IXA · Director General", "Pendientes del Equipo (@ixa)"};

// A save the server refused is reported as not done, with the server's reason.
std::optional<Outcome> refusedSave(const Sender& sender, const char* actionType, const QString& heading,
                                   const Json& result) {
  // An empty result means the save went through and the caller may write its confirmation. Either
  // sign of success is enough.
  if (JsonValues::isTrue(result, "ok") || BackendReply::hasStatusOk(result)) return std::nullopt;
  const QString reason = JsonValues::text(result, {"message"}).trimmed();
  // Keeps the action type of the command that failed, so finish treats a refused note like a saved
  // one and recalls no others. Without a reason from the server, the bullet is left out and the
  // error list is empty.
  return outcomeFrom(sender, QString::fromUtf8(actionType), 0,
                     QStringLiteral("⚠️ **") + heading + QStringLiteral("** *(0 créditos consumidos)*.") +
                         (reason.isEmpty() ? QString() : QStringLiteral("\n• ") + reason),
                     {{"card_type", "validation_error"},
                      {"error_code", "not_saved"},
                      {"title", heading.toStdString()},
                      {"errors", reason.isEmpty() ? Json::array() : Json::array({reason.toStdString()})}});
}
}  // namespace

// Called by whoever saved the note, after the save, with its result. The refusal is checked first,
// so the confirmation cannot appear for a note that was not stored.
Outcome noteSaved(const QString& note, const Json& saveResult) {
  if (std::optional<Outcome> refused =
          refusedSave(kNoteSender, "memory_saved", QStringLiteral("No se guardó la nota"), saveResult))
    return *refused;
  // Missing parts of the result become null or an empty list, so the card has its keys in either
  // case.
  return outcomeFrom(kNoteSender, QStringLiteral("memory_saved"), 0,
                     QStringLiteral("📌 **¡Listo! Guardé esta nota para todo el equipo:**\n• **Nota**: \"%1\"\n• Te la "
                                    "recordaré automáticamente la próxima vez que pregunten por este cliente o tema.")
                         .arg(note),
                     {{"card_type", "memory_card"},
                      {"memory", saveResult.value("memory", Json())},
                      {"memories", saveResult.value("memories", Json::array())}});
}

Outcome notesListed(const QList<Json>& notes, const QString& establishment) {
  QString text;
  if (notes.isEmpty()) {
    text = QStringLiteral(
        "📌 **Todavía no hay notas guardadas.**\n• Puedes anotar acuerdos de tus clientes escribiendo por "
        "ejemplo: `@ixa recuerda que Constructora Altoriva paga los viernes por transferencia BCP`.");
  } else {
    QStringList lines;
    // The text stops at five notes, while the heading counts them all and the card carries the
    // full list. Eight notes give "(8)", five lines and eight entries.
    for (const Json& note : notes.mid(0, 5))
      lines.append(QStringLiteral("• 📌 ") + JsonValues::text(note, {"memory_text"}));
    text = QStringLiteral("📌 **Notas que IXA recuerda en %1 (%2):**\n%3")
               .arg(establishment, QString::number(notes.size()), lines.join(QLatin1Char('\n')));
  }
  return outcomeFrom(kNoteSender, QStringLiteral("memory_list"), 0, text,
                     {{"card_type", "memory_card"}, {"memories", TeamCatalogues::arrayOf(notes)}});
}

// The number comes from the command and is repeated in both the confirmation and the refusal. The
// updated list and its summary are taken from the save's result.
Outcome taskCompleted(qint64 number, const Json& updateResult) {
  if (std::optional<Outcome> refused = refusedSave(
          kTaskSender, "task_updated", QStringLiteral("No se marcó el pendiente #%1").arg(number), updateResult))
    return *refused;
  return outcomeFrom(kTaskSender, QStringLiteral("task_updated"), 0,
                     QStringLiteral("✅ **Pendiente #%1 marcado como listo.**").arg(number),
                     {{"card_type", "task_list"},
                      {"tasks", updateResult.value("tasks", Json::array())},
                      {"tasks_summary", updateResult.value("tasks_summary", Json::object())}});
}

// The persona is the assignee the router chose from the title, so the reply is signed by whoever
// gets the task.
Outcome taskCreated(const QString& persona, const Json& saveResult) {
  if (std::optional<Outcome> refused =
          refusedSave(kTaskSender, "task_created", QStringLiteral("No se guardó el pendiente"), saveResult))
    return *refused;
  // Number, title and assignee are read from the stored task, not from the command, so the reply
  // shows what was really saved.
  const Json task = saveResult.value("task", Json::object());
  const Sender sender = {"chief", "", "Pendientes del Equipo (@ixa)"};
  Outcome outcome = outcomeFrom(
      sender, QStringLiteral("task_created"), 0,
      QStringLiteral(
          "✅ **Pendiente #%1 anotado para el equipo**\n• **Encargo**: %2\n• **Responsable**: %3 · Estado: `Por "
          "hacer`")
          .arg(JsonValues::text(task, {"id"}), JsonValues::text(task, {"title"}),
               JsonValues::text(task, {"assignee_name"})),
      {{"card_type", "task_card"},
       {"task", task},
       {"tasks_summary", saveResult.value("tasks_summary", Json::object())}});
  // Fills in the sender's empty name and replaces its "chief" persona, in the same way as the
  // router does for the pending outcome.
  outcome.persona = persona;
  outcome.senderName = TeamCatalogues::personaTitle(persona);
  return outcome;
}

Outcome tasksListed(const QList<Json>& tasks) {
  const Json summary = TeamOverviewBuilder::tasksSummary(tasks);
  // The text gives counts and the card gives the tasks. The friendly empty message depends on the
  // list itself, so a list of finished tasks still gets the counted heading.
  const QString text =
      tasks.isEmpty()
          ? QStringLiteral(
                "✅ **Todo al día: no hay pendientes por hacer.**\n• Anota uno con `@ixa anota pendiente: Llamar "
                "a proveedor a las 4pm`.")
          : QStringLiteral("✅ **Pendientes del Equipo (%1 por hacer · %2 listos)**")
                .arg(JsonValues::text(summary, {"open_total"}), JsonValues::text(summary, {"done"}));
  return outcomeFrom(
      kTaskSender, QStringLiteral("task_list"), 0, text,
      {{"card_type", "task_list"}, {"tasks", TeamCatalogues::arrayOf(tasks)}, {"tasks_summary", summary}});
}

}  // namespace TeamLocalAssistant
