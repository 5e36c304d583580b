/*
 * Checks how written Spanish replies become text to be read aloud, calling
 * AudioService::formatTextForSpeech directly with no audio or speech engine involved. A table
 * pairs inputs with the exact words expected, covering money, quantities, times, dates, markup and
 * punctuation. A property test then writes generated numbers through WrittenNumber, has them
 * spoken and parses the words back to the same value. The last test feeds very long replies and
 * checks where they are cut. No state passes from one test to another, so they can run in any
 * order.
 */
#include "core/written_number.h"
#include "services/speech/audio_service.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

namespace {

// One row of the table. Both texts are UTF-8 literals, decoded when the test runs, and the name
// becomes part of the test's name.
struct SpeakableCase {
  const char* name;
  const char* input;
  const char* expected;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Without it a failing case would be printed as the raw bytes of its pointers.
void PrintTo(const SpeakableCase& c, std::ostream* os) { *os << c.name; }

class SpeakableText : public ::testing::TestWithParam<SpeakableCase> {};

// The whole string is compared, so a leftover space or a changed punctuation mark fails a case
// just as a wrong word does.
TEST_P(SpeakableText, ReadsAsSpoken) {
  EXPECT_EQ(AudioService::formatTextForSpeech(QString::fromUtf8(GetParam().input)), QString::fromUtf8(GetParam().expected));
}

// Rows that look alike often pin opposite sides of one rule. A single point is a decimal mark, so
// "1.000" is 1, while repeated points before groups of three digits are thousands, so "1.234.567"
// is 1234567 and "2.1.3" is left alone. In soles, up to two decimals become céntimos (12.5 gives
// 50, 12.05 gives 5) and longer fractions are read after "coma". The hours have edges too: 05:59
// is "madrugada", 06:00 "mañana", 18:30 "tarde" and 19:45 "noche".
const SpeakableCase kCases[] = {
    {"BoldAmountWithThousands", "Vendiste **S/ 1,234.50** hoy.", "Vendiste 1234 soles con 50 céntimos hoy."},
    {"WholeAmountWithZeroFraction", "S/ 300.00", "300 soles"},
    {"AmountInASentence", "Total S/ 1500.00 hoy", "Total 1500 soles hoy"},
    {"AmountAfterDottedSymbol", "S/. 45", "45 soles"},
    {"OneDigitFractionIsTensOfCentimos", "S/ 12.5", "12 soles con 50 céntimos"},
    {"TwoDigitFractionWithLeadingZero", "S/ 12.05", "12 soles con 5 céntimos"},
    // A reply is written by the server: its point is the decimal mark.
    {"PointIsTheDecimalMark", "S/ 1.000", "1 sol"},
    {"PricePerKilo", "S/ 21.455 el kilo", "21 coma 455 soles el kilo"},
    {"DecimalsBeforeAComma", "Vendiste S/ 12.345, muy bien.", "Vendiste 12 coma 345 soles, muy bien."},
    // Figures no machine writes are read as a shop writes them, not spelled out.
    {"PointsGroupingMillions", "Caja S/ 1.234.567 hoy", "Caja 1234567 soles hoy"},
    {"WordSolesOneDigitFraction", "Tienes 12.5 soles", "Tienes 12 soles con 50 céntimos"},
    {"OldMillionsMarkGroups", "Vendiste S/ 1'250.50 hoy", "Vendiste 1250 soles con 50 céntimos hoy"},
    {"PointGroupsCommaDecimal", "Vendiste S/ 1.250,50 hoy", "Vendiste 1250 soles con 50 céntimos hoy"},
    {"PriceWithEveryDecimal", "precio unitario S/ 2.3980", "precio unitario 2 coma 398 soles"},
    // A decimal in the reply's own words is the server's too: one and an eighth, never thousands.
    {"QuantityInFreeText", "Te quedan 1.125 kg de queso fresco.", "Te quedan 1 coma 125 kg de queso fresco."},
    {"QuantityOneDecimal", "Pesa 2.5 kg", "Pesa 2 coma 50 kg"},
    {"QuantityBelowZero", "Ajuste de -0.333 kg, stock 1,250.75 kg", "Ajuste de menos 0 coma 333 kg, stock 1250 coma 75 kg"},
    {"DottedRunsAreNoDecimals", "Versión 2.1.3 del 15.03.2025", "Versión 2.1.3 del 15.03.2025"},
    {"NegativeAmount", "Descuento S/ -50.00 aplicado", "Descuento menos 50 soles aplicado"},
    {"OneSol", "Cuesta S/ 1.00", "Cuesta 1 sol"},
    // The word after the figure is part of the amount: never "1 sol con 50 céntimos mil".
    {"ThousandsInAWord", "Meta S/ 1.5 mil hoy", "Meta 1500 soles hoy"},
    {"WholeThousandsInAWord", "Meta S/ 2 mil", "Meta 2000 soles"},
    {"MillionsInAWord", "Ventas de S/ 1,2 millones", "Ventas de 1200000 soles"},
    {"OneMillion", "S/ 1 millón", "1000000 soles"},
    {"AWordThatOnlyStartsLikeOne", "S/ 20 militares", "20 soles militares"},
    {"WordSolesAndUnits", "Tienes 25.50 soles y 3 unds.", "Tienes 25 soles con 50 céntimos y 3 unidades."},
    {"DottedMorningMark", "La caja abrió a las 08:30 a.m.", "La caja abrió a las 8 y 30 de la mañana."},
    {"MeridiemMarks", "a las 7:00 PM y 12:30 pm", "a las 7 de la noche y 12 y 30 de la tarde"},
    {"MorningMark", "10:30 am", "10 y 30 de la mañana"},
    {"Noon", "12:00 PM", "12 del mediodía"},
    {"AfterMidnightWithMark", "12:10 AM", "12 y 10 de la madrugada"},
    {"TwentyFourHourClock", "Cierre 14:05, apertura 00:15, pico 12:00 y 19:45.",
     "Cierre 2 y 5 de la tarde, apertura 12 y 15 de la madrugada, pico 12 del mediodía y 7 y 45 de la noche."},
    {"EveningOnTheTwentyFourHourClock", "18:30", "6 y 30 de la tarde"},
    {"SixInTheMorning", "06:00", "6 de la mañana"},
    {"BeforeSix", "05:59", "5 y 59 de la madrugada"},
    {"Dates", "Vence el 15/03/2025 o el 3/13/2025.", "Vence el 15 de marzo del 2025 o el 3 de 13 del 2025."},
    {"Percentages", "Crecimiento +12.5% vs -3% y 45 %", "Crecimiento más 12.5 por ciento vs menos 3 por ciento y 45 por ciento"},
    {"ThousandsAndZeroFraction", "Total 1,234,567 y 12,00", "Total 1234567 y 12"},
    {"Acronyms", "IGV y RUC de la empresa S.A.C. en el POS", "i g v y ruc de la empresa sac. en el punto de venta"},
    {"BulletLinesAfterEmojiTitle", "📊 **Resumen de caja**\n• Ventas: S/ 500.00\n• Gastos: S/ 120.00",
     "Resumen de caja. Ventas, 500 soles. Gastos, 120 soles"},
    {"QuestionMarksStay", "¿Cómo va tu caja?", "¿Cómo va tu caja?"},
    {"LeadingBulletWithoutLineBreak", "• uno\n• dos", ". uno. dos"},
    {"BrandNames", "KHIPSA S.A.C. y Miku Puntada", "quipsa sac. y mikupuntada"},
    {"BrandInsideAWord", "khipsatex", "quipsatex"},
    {"LinkVanishesWithItsLabel", "Mira [el reporte](https://example.com/r)  aquí", "Mira aquí"},
    {"OnlyEmojiAndMarkup", " 🎉 **✅**\t🚀 ", ""},
    {"VariationSelectorStays", "☀️", "\xEF\xB8\x8F"},
    {"FlagsStay", "Perú 🇵🇪", "Perú 🇵🇪"},
    {"AccentedCapitalWord", "ÁREA", "Área"},
    {"FencedCodeVanishes", "Antes ```x = 1``` después", "Antes después"},
    {"Separators", "Ventas · Gastos — Caja - Total: 5", "Ventas, Gastos, Caja, Total, 5"},
    {"Ellipsis", "Pensando... listo", "Pensando. listo"},
    // A word ending in an accented letter and "a." is no meridiem mark, nor is the next sentence's "M".
    {"DayBeforeTomorrow", "Vendiste S/ 500.00 en el día. Mañana cierras a las 8:00 p. m.",
     "Vendiste 500 soles en el día. Mañana cierras a las 8 de la noche."},
    {"GoodsBeforeTomorrow", "Llegó la mercadería. Mañana pagas.", "Llegó la mercadería. Mañana pagas."},
    {"HardwareBeforeLater", "Ferretería. Más tarde abre a las 9:00 a. m.", "Ferretería. Más tarde abre a las 9 de la mañana."},
    {"CompanyAbbreviation", "La Cía. Minera pagó.", "La Cía. Minera pagó."},
    {"MeridiemAfterAccentedWord", "Cerró el día 7:15 p.m. y abrió 6:05 a. m. después", "Cerró el día 7 y 15 de la noche y abrió 6 y 5 de la mañana después"},
    // Less than a sol is said in céntimos.
    {"CentimosOnly", "Subió S/ 0.50 el pan", "Subió 50 céntimos el pan"},
    {"ChartThousands", "Pico de S/ 12.5k el lunes", "Pico de 12500 soles el lunes"},
    {"ChartThousandsCapital", "Pico de S/ 12.5K", "Pico de 12500 soles"},
    {"ChartMillions", "Vendiste S/ 2.3M este año", "Vendiste 2300000 soles este año"},
    {"MillionsWithABlank", "Meta S/ 1.25 M", "Meta 1250000 soles"},
    {"AWordThatOnlyStartsWithM", "S/ 20 Mañana", "20 soles Mañana"},
    {"ThousandsWordJoined", "Meta S/ 1.5mil hoy", "Meta 1500 soles hoy"},
    {"TypographicMinusAfterSign", "Saldo S/ −5.00 hoy", "Saldo menos 5 soles hoy"},
    {"TypographicMinusBeforeSign", "Saldo −S/ 5.00 hoy", "Saldo menos 5 soles hoy"},
    {"AmountInParentheses", "Pérdida S/ (5.00) hoy", "Pérdida menos 5 soles hoy"},
    {"TypographicMinusPercent", "Cayó −3% hoy", "Cayó menos 3 por ciento hoy"},
    {"QuoteMarks", "> Ojo con la caja\n> de hoy", "Ojo con la caja. de hoy"},
    {"StrikeAndTags", "Precio ~~viejo~~ <b>S/ 5</b> y <i>ya</i>", "Precio 5 soles y ya"},
    {"Entities", "Pan &amp; leche a S/&nbsp;5.00 &#8212; a&ntilde;ejo &#xF1;", "Pan & leche a 5 soles, añejo ñ"},
};

// Each row runs as its own test, for example Examples/SpeakableText.ReadsAsSpoken/OneSol.
// GoogleTest requires these names to be unique and made of letters, digits and underscores, so a
// new row needs such a name.
INSTANTIATE_TEST_SUITE_P(Examples, SpeakableText, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Any quantity this system writes into a reply, grouped for the screen or plain, is said as the
// value it is: the words "W coma F" read back as that value, never as thousands.
RC_GTEST_PROP(SpeakableTextProperty, AWrittenQuantityIsSaidAsItsValue, ()) {
  // Drawing a whole number of thousandths gives at most three decimals: 1125 becomes 1.125. The
  // upper end of the range is excluded, so values run from -100000 to 99999.999, with zero and
  // negatives among them.
  const double value = double(*rc::gen::inRange<long long>(-100'000'000, 100'000'000)) / 1000;
  // Both written forms must pass the same checks below, so a grouping mark may not survive into
  // the spoken text.
  const QString written = *rc::gen::arbitrary<bool>() ? WrittenNumber::grouped(value, WrittenNumber::Kind::Quantity)
                                                      : WrittenNumber::plain(value, WrittenNumber::Kind::Quantity);
  const QString spoken = AudioService::formatTextForSpeech(QStringLiteral("Quedan ") + written + QStringLiteral(" kg de queso."));
  // Anchored at both ends, so a stray separator or a changed word around the number fails to
  // match. "menos 0 coma 333" gives the sign, "0" and "333"; a whole number leaves the third group
  // unset.
  static const QRegularExpression said(QStringLiteral("^Quedan (menos |-)?(\\d+)(?: coma (\\d+))? kg de queso\\.$"));
  const QRegularExpressionMatch match = said.match(spoken);
  RC_ASSERT(match.hasMatch());
  // The sign is checked by itself because the digits are compared without it. Zero must be said
  // with no sign.
  RC_ASSERT(match.hasCaptured(1) == (value < 0));
  // A whole number has no "coma" part, so 5 is rebuilt as "5.0".
  const QString fraction = match.captured(3).isEmpty() ? QStringLiteral("0") : match.captured(3);
  // Exact equality is sound here: dividing by 1000 and parsing the decimal text both round to the
  // nearest double. Padding does no harm, since "2 coma 50" reads back as 2.5.
  RC_ASSERT((match.captured(2) + u'.' + fraction).toDouble() == std::abs(value));
}

// A reply of any length is spoken only from its opening, ending on a whole word and never
// inside a surrogate pair (a letter outside the basic plane).
TEST(SpeakableTextBound, OnlyTheOpeningOfALongReplyIsSpoken) {
  // Fourteen characters repeated 20000 times make 280000, far above the limit checked below.
  const QString words = AudioService::formatTextForSpeech(QStringLiteral("Uno dos tres. ").repeated(20000));
  // The lower bound catches a cut that throws away nearly everything, which the upper bound alone
  // would accept.
  EXPECT_GT(words.size(), 1000);
  EXPECT_LE(words.size(), 5000);
  // A word cut short, such as "tr", is not in the list, and neither is the empty piece that a
  // trailing or doubled space would produce.
  for (const QString& word : words.split(QLatin1Char(' ')))
    EXPECT_TRUE(QStringList({"Uno", "dos", "tres."}).contains(word)) << word.toStdString();

  // Each letter takes two UTF-16 units, so this is 40000 units without one space, and the cut has
  // no word boundary to fall back on.
  const QString letters = AudioService::formatTextForSpeech(QString::fromUtf8("\xF0\x9D\x90\x80").repeated(20000));
  EXPECT_GT(letters.size(), 1000);
  EXPECT_LE(letters.size(), 5000);
  // A pair is a high surrogate followed by a low one, so a cut through the middle would leave a
  // high surrogate last.
  EXPECT_TRUE(letters.back().isLowSurrogate());
}

}  // namespace
