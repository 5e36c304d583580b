/*
 * Checks how the assistant's reply is reshaped between the model's text and what the user reads or
 * hears. The scrubber tests go through the agent of the fixture, because the result depends on
 * state set beforehand: the user's name, the number of earlier turns and the last question. The
 * payment filter, spoken summary, money and chart label functions are static, so those tests pass
 * in plain values and compare the result. Most expectations compare whole texts or whole JSON
 * values, so an unexpected extra change fails as well as a missing one.
 */
#include "assistant_fixture.h"
#include "services/speech/audio_service.h"
#include "support/test_names.h"

#include <cmath>
#include <limits>

namespace {

// ---- Scrubber -------------------------------------------------------------------------------

struct ScrubCase {
  // Decides whether a greeting in the reply may stay: after "hola" or an empty question it does,
  // after a question about sales it goes.
  const char* lastQuestion;
  // Turns added to the conversation before the scrub. They vary what replaces a removed greeting,
  // so the same input has different results at 0, 1, 2 and 4.
  int turns;
  const char* input;
  const char* expected;
};
// Found by GoogleTest through the argument's type; without it a failure would print the struct as
// raw bytes instead of the reply text.
void PrintTo(const ScrubCase& c, std::ostream* os) { *os << '"' << c.input << '"'; }

// The fixture already brings ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class ScrubberTest : public AssistantTest, public ::testing::WithParamInterface<ScrubCase> {};

TEST_P(ScrubberTest, ScrubsReplyText) {
  const ScrubCase& c = GetParam();
  // A name of four words, so the cases can hold it in full, in part or in capitals and still
  // expect the first word, "Isidro".
  setUserName(QStringLiteral("Isidro Renato Zavaleta Bazán"));
  addTurns(c.turns);
  // Has to be in place before the scrub, which takes the question from the agent and not as an
  // argument.
  agent().lastUserMessage = QString::fromUtf8(c.lastQuestion);
  EXPECT_EQ(agent()._sanitizeUserFacingText(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected));
}

// The same greeting, "¡Hola, Isidro! hoy vendiste S/ 20.", shows the greeting rule. After "hola"
// it stays as written. After "ventas de hoy" it goes and the next word gets its capital: "Hoy
// vendiste S/ 20." at 0 or 2 turns, with "Claro que sí, Isidro." in front at 1 or 4. A reply that
// is nothing but a greeting is kept. Colour codes and internal fields take their brackets along
// when nothing else is inside them, while "(#10B981 – acento)" keeps its word. The last two cases
// hold placeholder lines ended by CRLF and by U+2028, which must count as line ends too.
INSTANTIATE_TEST_SUITE_P(
    Replies, ScrubberTest,
    ::testing::Values(
        ScrubCase{"ventas de hoy", 0, "Soy el Asistente de Korvalis Business, potenciado por GPT-4o-mini.",
                  "Soy Ixa, tu asistente inteligente de Korvalis, ."},
        ScrubCase{"ventas", 0, "Uso OpenAI Decisions API y gpt-4 en korvalis-admin",
                  "Uso motor inteligente y Ixa en tu sistema"},
        ScrubCase{"ventas", 0, "El color es verde (#2A9D5C).", "El color es verde."},
        ScrubCase{"ventas", 0, "Usa (#10B981 – acento) y #00e5ff fin", "Usa (acento) y fin"},
        ScrubCase{"ventas", 0, "Resumen (**Turno #3**) listo. Turno #12 del turno", "Resumen listo. Caja de caja"},
        ScrubCase{"ventas", 0, "Método (pm=4, yape) y cuenta (`service_bank=2`)", "Método y cuenta"},
        ScrubCase{"ventas", 0, "Usa `cash_control`", "Usa control de caja"},
        ScrubCase{"ventas", 0, "Datos:\n• Cliente: [nombre]\n• Total: S/ 5", "Datos:\n\n• Total: S/ 5"},
        ScrubCase{"ventas", 0, "a\n\n\n\nb    c  ", "a\n\nb c"},
        ScrubCase{"ventas", 0, "Gracias ISIDRO RENATO ZAVALETA BAZÁN por tu consulta", "Gracias Isidro por tu consulta"},
        ScrubCase{"hola", 0, "Hola, **Isidro Renato Zavaleta**, aquí tienes", "Hola Isidro, aquí tienes"},
        ScrubCase{"hola", 0, "¡Hola, Isidro! hoy vendiste S/ 20.", "¡Hola, Isidro! hoy vendiste S/ 20."},
        ScrubCase{"ventas de hoy", 0, "¡Hola, Isidro! hoy vendiste S/ 20.", "Hoy vendiste S/ 20."},
        ScrubCase{"ventas de hoy", 1, "¡Hola, Isidro! hoy vendiste S/ 20.", "Claro que sí, Isidro. Hoy vendiste S/ 20."},
        ScrubCase{"ventas de hoy", 2, "¡Hola, Isidro! hoy vendiste S/ 20.", "Hoy vendiste S/ 20."},
        ScrubCase{"ventas de hoy", 4, "¡Hola, Isidro! hoy vendiste S/ 20.", "Claro que sí, Isidro. Hoy vendiste S/ 20."},
        ScrubCase{"ventas de hoy", 0, "Buenas tardes.", "Buenas tardes."},
        ScrubCase{"", 0, "Hola Isidro, listo", "Hola Isidro, listo"},
        ScrubCase{"ventas", 0, "Datos:\r\n* Campo: [x]\r\nTotal", "Datos:\r\nTotal"},
        ScrubCase{"ventas", 0, "Datos:\u2028- Campo: [x]\u2028Total", "Datos:\u2028\u2028Total"}),
    [](const auto& info) { return testNameFrom(info.index, info.param.input); });

// With a one-word name there is no longer form to cut down, so a longer name that merely starts
// with it stays whole. The question is "hola" so that the greeting rule does not interfere.
TEST_F(AssistantTest, ScrubberLeavesAOneWordNameAlone) {
  setUserName(QStringLiteral("Isidro"));
  agent().lastUserMessage = QStringLiteral("hola");
  EXPECT_EQ(agent()._sanitizeUserFacingText(QStringLiteral("Hola Isidro Renato Perez")),
            QStringLiteral("Hola Isidro Renato Perez"));
}

// The name holds brackets and a backslash, which mean something in a pattern and in a replacement
// text. It must match as plain characters, ignoring case, and shrink to its first word, while "Ana
// x Ruiz" stays as it is.
TEST_F(AssistantTest, ScrubberTakesNamesLiterally) {
  setUserName(QStringLiteral("Ana (\\1) Ruiz"));
  agent().lastUserMessage = QStringLiteral("hola");
  EXPECT_EQ(agent()._sanitizeUserFacingText(QStringLiteral("Gracias ana (\\1) ruiz. Nada de Ana x Ruiz.")),
            QStringLiteral("Gracias Ana. Nada de Ana x Ruiz."));
}

// Guards against a name pattern kept from an earlier call. If the one for "Ana Ríos" were still in
// use, the second reply would keep "Luis Pérez" in full and shorten "Ana Ríos" instead.
TEST_F(AssistantTest, ScrubberFollowsANameChange) {
  agent().lastUserMessage = QStringLiteral("ventas");
  setUserName(QStringLiteral("Ana Ríos"));
  EXPECT_EQ(agent()._sanitizeUserFacingText(QStringLiteral("Gracias Ana Ríos")), QStringLiteral("Gracias Ana"));
  setUserName(QStringLiteral("Luis Pérez"));
  EXPECT_EQ(agent()._sanitizeUserFacingText(QStringLiteral("Gracias Luis Pérez y Ana Ríos")),
            QStringLiteral("Gracias Luis y Ana Ríos"));
}

// ---- Payment filter -------------------------------------------------------------------------

Json paymentCards() {
  // Mixes the shapes the filter has to live with: a card that is a bare string, a type in
  // capitals, rows keyed method/amount or Medio/Monto, an amount as text and a row that is no
  // object. The KPI total is the sum of the four real rows, 30 + 50 + 12.5 + 5 = 97.5.
  return Json::parse(R"json([
    "sin tipo",
    {"type": "kpi", "title": "Resumen", "items": [{"label": "Total", "value": 97.5}]},
    {"type": "TABLE", "title": "Pagos", "rows": [
      {"method": "Yape", "amount": 30},
      {"method": "Efectivo", "amount": 50},
      {"method": "Servicios Digitales", "amount": "S/ 12.50"},
      {"Medio": "Plin", "Monto": 5},
      "no es fila"
    ]}
  ])json");
}

// Two cash bullets with different marks and different case, between a heading and a closing line
// that are no bullets and must survive.
const char* const kPaymentReply = "Cobros de hoy:\n• Yape: S/ 30\n• Efectivo: S/ 50\n- EFECTIVO extra\nTotal";

// The question names one wallet in capitals, so the match has to ignore case. Rows for cash and
// the other wallet go, and so does the entry that is no row.
TEST(PaymentFilterTest, KeepsOnlyTheNamedWalletAndRewritesFiguresAndBullets) {
  const PaymentFilterResult result = IxaAgentService::_filterPaymentCardsAndReplyIfNeeded(
      QString::fromUtf8(kPaymentReply), paymentCards(), QStringLiteral("Pagos con YAPE de hoy"));
  // The row for digital services counts towards the wallet and is relabelled, but its amount stays
  // the text "S/ 12.50". The KPI items are replaced by two new ones: the count as the text "2" and
  // the total as the number 30 + 12.5 = 42.5. The type "TABLE" keeps its capitals and the bare
  // string card passes through.
  const Json expected = Json::parse(R"json([
    "sin tipo",
    {"type": "kpi", "title": "Resumen de Yape / Digital", "items": [
      {"label": "Pagos (Yape / Digital)", "value": "2", "format": "number"},
      {"label": "Total Yape / Digital", "value": 42.5, "format": "money"}]},
    {"type": "TABLE", "title": "Pagos de Yape / Digital (2)", "rows": [
      {"method": "Yape", "amount": 30},
      {"method": "Yape (Digital)", "amount": "S/ 12.50"}]}
  ])json");
  EXPECT_EQ(result.cards, expected);
  // Both cash bullets go, "•" and "-" alike. "Total" carries no bullet mark, so it stays.
  EXPECT_EQ(result.reply, QStringLiteral("Cobros de hoy:\n• Yape: S/ 30\nTotal"));
}

// The opposite direction: a question about cash drops both wallets and the digital row, from the
// cards and from the bullets.
TEST(PaymentFilterTest, CashDropsDigitalRowsAndBullets) {
  const PaymentFilterResult result = IxaAgentService::_filterPaymentCardsAndReplyIfNeeded(
      QStringLiteral("Hoy:\n• Yape: S/ 30\n• Efectivo: S/ 50\n- Plin: 5"), paymentCards(),
      QStringLiteral("cuánto en efectivo"));
  // Index 2 is the table, since the bare string card keeps its place at 0 and the KPI card stays
  // at 1.
  EXPECT_EQ(result.cards[2]["rows"], Json::parse(R"json([{"method": "Efectivo", "amount": 50}])json"));
  EXPECT_EQ(result.cards[2]["title"], "Pagos de Efectivo (1)");
  // The input KPI has a single item, so index 1 exists because the filter wrote its own pair of
  // count and total.
  EXPECT_EQ(result.cards[1]["items"][1]["value"], 50.0);
  EXPECT_EQ(result.reply, QStringLiteral("Hoy:\n• Efectivo: S/ 50"));
}

// With two wallets named there is no single method to keep, so cards and reply must come back
// exactly as they went in.
TEST(PaymentFilterTest, TwoWalletsFilterNothing) {
  // The filter gets a copy through Json(cards), which leaves this one untouched to compare with.
  const Json cards = paymentCards();
  const PaymentFilterResult result = IxaAgentService::_filterPaymentCardsAndReplyIfNeeded(
      QString::fromUtf8(kPaymentReply), Json(cards), QStringLiteral("yape y plin"));
  EXPECT_EQ(result.cards, cards);
  EXPECT_EQ(result.reply, QString::fromUtf8(kPaymentReply));
}

// When no row is dropped, the figures and the text already fit the question. The table gets its
// new title and count, but the KPI card keeps its empty items and even a cash bullet stays in the
// reply. The generic "Digital" row counts for this wallet too, which makes the count 2.
TEST(PaymentFilterTest, AllRowsMatchingOnlyRetitlesTheTable) {
  const Json cards = Json::parse(R"json([
    {"type": "metric", "title": "Resumen", "items": []},
    {"type": "table", "title": "Pagos", "rows": [{"method": "Plin", "amount": 5}, {"Medio": "Digital", "Monto": 2}]}
  ])json");
  const PaymentFilterResult result = IxaAgentService::_filterPaymentCardsAndReplyIfNeeded(
      QStringLiteral("• efectivo: 3"), Json(cards), QStringLiteral("plin"));
  EXPECT_EQ(result.cards[0], cards[0]);
  EXPECT_EQ(result.cards[1]["title"], "Pagos de Plin / Digital (2)");
  EXPECT_EQ(result.reply, QStringLiteral("• efectivo: 3"));
}

// The total adds each kept amount as the server wrote it, "S/." in front or not.
TEST(PaymentFilterTest, TheTotalAddsTheAmountsAsWritten) {
  // The Plin row is needed: without a row to drop, the KPI card would not be rewritten and there
  // would be no total to read. The commas are thousands separators, and 21.455 has three decimals
  // to show that amounts are not rounded before they are added.
  const Json cards = Json::parse(R"json([
    {"type": "kpi", "title": "Resumen", "items": []},
    {"type": "table", "title": "Pagos", "rows": [
      {"method": "Yape", "amount": "S/. 21.455"}, {"method": "Yape", "amount": "1,250.50"},
      {"method": "Yape", "amount": 0.5}, {"method": "Plin", "amount": 7}]}
  ])json");
  const PaymentFilterResult result =
      IxaAgentService::_filterPaymentCardsAndReplyIfNeeded(QString(), Json(cards), QStringLiteral("yape"));
  // The sum is 1272.455. The expectation adds the doubles instead of naming that literal, and the
  // comparison allows for the last few bits of rounding.
  EXPECT_DOUBLE_EQ(result.cards[0]["items"][1]["value"].get<double>(), 21.455 + 1250.5 + 0.5);
}

// A table whose rows are a string is a malformed card. It has to raise instead of passing as a
// table without rows, which would show the user an empty answer.
TEST(PaymentFilterTest, RowsThatAreNoListRaise) {
  const Json cards = Json::parse(R"json([{"type": "table", "rows": "Yape"}])json");
  EXPECT_THROW(IxaAgentService::_filterPaymentCardsAndReplyIfNeeded(QString(), Json(cards), QStringLiteral("yape")),
               JsonShapeError);
}

// ---- Spoken summary, money and chart labels ---------------------------------------------------

using TextPair = std::pair<const char*, const char*>;

// Each pair is the reply as written and the part of it that is spoken.
class SpokenSummaryTest : public ::testing::TestWithParam<TextPair> {};

TEST_P(SpokenSummaryTest, SpeaksTheFirstSentences) {
  EXPECT_EQ(IxaAgentService::_extractSpokenSummary(QString::fromUtf8(GetParam().first)),
            QString::fromUtf8(GetParam().second));
}

// At most two sentences are read, so the hard part is knowing where one ends. The point in
// "1,250.50", "S/." or "Mz. B" ends nothing, while "etc." ends a sentence before "Mañana" but not
// before "suman". Meridiem forms and company forms lose their points: "8 p. m. Éxitos." gives "8
// PM." and then a new sentence. Plain paragraphs win over quotes, headings and lists, which are
// read when nothing else is there, as in "- solo viñeta". Bold text keeps its words, struck-out
// text goes entirely.
INSTANTIATE_TEST_SUITE_P(
    Replies, SpokenSummaryTest,
    ::testing::Values(TextPair{"  ", ""},
                      TextPair{"Vendiste S/ 1,250.50 hoy. Bien. Sigue así.", "Vendiste S/ 1,250.50 hoy. Bien."},
                      TextPair{"Hoy llevas **S/ 3,420.00** en **48 tickets**. Vas bien. Sigue así.",
                               "Hoy llevas S/ 3,420.00 en 48 tickets. Vas bien."},
                      TextPair{"Pagaste S/. 45 y subió 3.5% hoy. Bien. Fin.", "Pagaste S/. 45 y subió 3.5% hoy. Bien."},
                      TextPair{"Uno. Dos! Tres? Cuatro.", "Uno. Dos!"},
                      TextPair{"Hoy vendiste S/ 500. Buen día.\n\n• Yape: S/ 200\n• Plin: S/ 1", "Hoy vendiste S/ 500. Buen día."},
                      TextPair{"\n\nPrimer párrafo sin punto\n\nSegundo. Tres. Cuatro.", "Primer párrafo sin punto"},
                      TextPair{"1. Primero\nResumen general. Ok.", "Resumen general. Ok."},
                      TextPair{"- solo viñeta", "solo viñeta"},
                      TextPair{"Abrimos 9 a.m. y cerramos 6 P. M. hoy", "Abrimos 9 AM y cerramos 6 PM hoy"},
                      TextPair{"Textiles S.A.C. pagó. Bien. Fin.", "Textiles SAC pagó. Bien."},
                      TextPair{"Andes E.I.R.L y Sur S.R.L. al día", "Andes EIRL y Sur SRL al día"},
                      // Accented words before every meridiem form and abbreviation: none ends or glues a sentence.
                      TextPair{"Vendiste S/ 500.00 en el día. Mañana cierras a las 8 p. m. Éxitos.",
                               "Vendiste S/ 500.00 en el día. Mañana cierras a las 8 PM."},
                      TextPair{"Llegó la mercadería. Mañana abres 9 a.m. Éxitos.", "Llegó la mercadería. Mañana abres 9 AM."},
                      TextPair{"La Cía. Minera pagó. Bien. Fin.", "La Cía. Minera pagó. Bien."},
                      TextPair{"Tu cliente de la Mz. B Lt. 4 te debe S/ 500.00. Cóbrale. Fin.",
                               "Tu cliente de la Mz. B Lt. 4 te debe S/ 500.00. Cóbrale."},
                      TextPair{"Pagó García Hnos. S/ 80. Bien. Fin.", "Pagó García Hnos. S/ 80. Bien."},
                      TextPair{"Entrega en la Cdra. 5 de Perú. Listo. Fin.", "Entrega en la Cdra. 5 de Perú. Listo."},
                      TextPair{"Vendiste aprox. S/ 900 hoy. Bien. Fin.", "Vendiste aprox. S/ 900 hoy. Bien."},
                      TextPair{"Leche, azúcar, etc. suman S/ 40. Bien. Fin.", "Leche, azúcar, etc. suman S/ 40. Bien."},
                      TextPair{"> Cóbrale a `Ana` ~~hoy~~ <b>S/ 5</b>. Bien. Fin.", "Cóbrale a Ana S/ 5. Bien."},
                      // A short capitalised word before a lone capital, a figure or a lower-case word.
                      TextPair{"Tu cliente de la Mza. B Lte. 4 te debe S/ 500.00. Cóbrale hoy. Fin.",
                               "Tu cliente de la Mza. B Lte. 4 te debe S/ 500.00. Cóbrale hoy."},
                      TextPair{"Los Sres. Quispe de Psje. Las Flores Dpto. 3 te deben S/ 200.00. Cóbrales. Fin.",
                               "Los Sres. Quispe de Psje. Las Flores Dpto. 3 te deben S/ 200.00. Cóbrales."},
                      TextPair{"En Señorío Edif. Ñ Int. 2 pagó S/ 9. Bien. Fin.",
                               "En Señorío Edif. Ñ Int. 2 pagó S/ 9. Bien."},
                      TextPair{"Los Hnos. Ríos te deben S/ 320.00. Bien. Fin.", "Los Hnos. Ríos te deben S/ 320.00. Bien."},
                      TextPair{"Compraste azúcar, café, etc. Mañana llega más. Gracias.",
                               "Compraste azúcar, café, etc. Mañana llega más."},
                      // A quote, a heading or a list's mark never stands in for what the reply says.
                      TextPair{"> Según tu pregunta del día.\n\nVendiste S/ 500.00 en el día. Mañana cierras a las 8 p. m. "
                               "Éxitos.",
                               "Vendiste S/ 500.00 en el día. Mañana cierras a las 8 PM."},
                      TextPair{"> Pregunta: ¿cuánto debe la Cía. Minera?\nLa Cía. Minera debe S/ 80. Cóbrale. Fin.",
                               "La Cía. Minera debe S/ 80. Cóbrale."},
                      TextPair{"## Resumen de Ferretería Hnos. Díaz\nMañana abres 9 a.m. Vendiste S/ 9. Éxitos.",
                               "Mañana abres 9 AM. Vendiste S/ 9."},
                      TextPair{"### Cobranza del día\n\n- Tu cliente de la Mz. B Lt. 4 te debe S/ 500.00.\n- Otro.",
                               "Tu cliente de la Mz. B Lt. 4 te debe S/ 500.00."},
                      TextPair{"• Débito aprox. S/ 20.00 hoy. Bien. Fin.\n• Crédito: S/ 5.00", "Débito aprox. S/ 20.00 hoy. Bien."},
                      TextPair{"1. Día de pago: S/ 80.\n2. Más tarde.\n\nÉxitos.", "Día de pago: S/ 80."},
                      TextPair{"> Ojo.\n> Solo una cita del día.", "Ojo."}),
    [](const auto& info) { return testNameFrom(info.index, info.param.first); });

// What the voice reads is the summary: its amounts whole, without bold marks.
TEST(SpokenSummaryVoiceTest, ReadsTheAmountWhole) {
  // Runs the two steps in the order they depend on: the summary drops the bold marks but keeps "S/
  // 3,420.00", then the speech formatter turns it into "3420 soles", without the comma or the
  // empty cents.
  const QString summary =
      IxaAgentService::_extractSpokenSummary(QStringLiteral("Hoy llevas **S/ 3,420.00** en **48 tickets**. Vas bien. Sigue así."));
  EXPECT_EQ(AudioService::formatTextForSpeech(summary), QStringLiteral("Hoy llevas 3420 soles en 48 tickets. Vas bien."));
}

struct MoneyCase {
  double amount;
  const char* text;
};
// Shows the number in a failure message, where the raw bytes of a double and a pointer would tell
// nothing.
void PrintTo(const MoneyCase& c, std::ostream* os) { *os << c.amount; }

class FormatCurrencyTest : public ::testing::TestWithParam<MoneyCase> {};

TEST_P(FormatCurrencyTest, WritesTwoDecimalsWithThousands) {
  EXPECT_EQ(IxaAgentService::formatCurrency(GetParam().amount), QString::fromUtf8(GetParam().text));
}

// Rounding comes before grouping, so 999.999 becomes "1,000.00" and not "999.100". Halves move
// away from zero: 0.125 gives "0.13" and -0.125 gives "-0.13". The double nearest to 1.005 lies
// just below it, so plain formatting to two decimals would give "1.00" where "1.01" is expected. A
// negative zero loses its sign, but -0.004 keeps it as "-0.00". The -123 case checks that the sign
// is not counted as a digit and followed by a comma.
INSTANTIATE_TEST_SUITE_P(Amounts, FormatCurrencyTest,
                         ::testing::Values(MoneyCase{0, "0.00"}, MoneyCase{-0.0, "0.00"}, MoneyCase{5, "5.00"},
                                           MoneyCase{100, "100.00"}, MoneyCase{999.999, "1,000.00"},
                                           MoneyCase{1234567.891, "1,234,567.89"}, MoneyCase{-1234.5, "-1,234.50"},
                                           MoneyCase{-123, "-123.00"}, MoneyCase{-0.004, "-0.00"},
                                           MoneyCase{0.125, "0.13"}, MoneyCase{-0.125, "-0.13"},
                                           MoneyCase{1.005, "1.01"}, MoneyCase{123456, "123,456.00"}));

// NaN and infinity have no digits to group, so they raise the same error as a malformed value
// instead of reaching the user as text.
TEST(FormatCurrencyErrorTest, NonFiniteAmountsRaise) {
  EXPECT_THROW(IxaAgentService::formatCurrency(std::numeric_limits<double>::quiet_NaN()), JsonShapeError);
  EXPECT_THROW(IxaAgentService::formatCurrency(-INFINITY), JsonShapeError);
}

// Each pair is a raw label and its short form for a chart.
class ChartLabelTest : public ::testing::TestWithParam<TextPair> {};

TEST_P(ChartLabelTest, ShortensLabels) {
  EXPECT_EQ(IxaAgentService::_formatCleanChartLabel(QString::fromUtf8(GetParam().first)),
            QString::fromUtf8(GetParam().second));
}

// Labels are trimmed first, then dates become day/month. The time is kept after a space or a
// no-break space, without seconds, but dropped after a "T". Other labels may have 18 characters:
// "Dieciocho letras x" has exactly 18 and stays, while 19 are cut to 16 plus "..". The emoji takes
// two UTF-16 units and starts at the 16th, so a cut there would leave half of it; the whole emoji
// goes instead, leaving 15 characters and the dots.
INSTANTIATE_TEST_SUITE_P(Labels, ChartLabelTest,
                         ::testing::Values(TextPair{"2026-03-05", "05/03"}, TextPair{" 2026-03-05 14:30:00", "05/03 14:30"},
                                           TextPair{"2026-03-05T14:30", "05/03"},
                                           TextPair{"2026-03-05\u00a014:30", "05/03 14:30"},
                                           TextPair{"Servicio de Costura y Confección", "Servicio de Cost.."},
                                           TextPair{"  Yape  ", "Yape"}, TextPair{"Dieciocho letras x", "Dieciocho letras x"},
                                           TextPair{"Diecinueve letras x", "Diecinueve letra.."},
                                           TextPair{"Quince letras x😀 y más", "Quince letras x.."}),
    [](const auto& info) { return testNameFrom(info.index, info.param.first); });

}  // namespace
