#include "services/export/amount_in_words.h"
#include "services/export/pdf_text.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct CleanCase {
  const char* name;
  QString text;
  QString clean;
};
void PrintTo(const CleanCase& c, std::ostream* os) { *os << c.name; }

class CleanPdfText : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanPdfText, KeepsLatin1AndEscapesTheStringLiteral) {
  EXPECT_EQ(PdfText::clean(GetParam().text), GetParam().clean);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CleanPdfText,
    ::testing::Values(CleanCase{"markup_and_parentheses", QStringLiteral("**Ventas** de hoy (S/ 120)"), QStringLiteral("Ventas de hoy \\(S/ 120\\)")},
                      CleanCase{"line_breaks_and_blanks", QStringLiteral("Línea 1\n  Línea 2 "), QStringLiteral("Línea 1 Línea 2")},
                      CleanCase{"curly_quotes", QStringLiteral("\u2018hola\u2019"), QStringLiteral("hola'")},
                      CleanCase{"euro_and_emoji", QStringLiteral("€ 20 🚀"), QStringLiteral("20")},
                      CleanCase{"blanks_only", QStringLiteral(" \t\u00A0 "), QString()},
                      CleanCase{"backslash", QStringLiteral("a\\b"), QStringLiteral("a\\\\b")},
                      CleanCase{"spanish_letters_pass", QStringLiteral("¿Año ñandú? ¡Sí! 25°"), QStringLiteral("¿Año ñandú? ¡Sí! 25°")},
                      CleanCase{"dashes_and_dots", QStringLiteral("a • b · c — d – e `x`"), QStringLiteral("a - b - c - d - e x")},
                      CleanCase{"controls", QStringLiteral("a\u0001\u007F\u0085b"), QStringLiteral("a b")}),
    [](const auto& info) { return std::string(info.param.name); });

struct WrapCase {
  const char* name;
  QString text;
  int max;
  QStringList lines;
};
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class WrapText : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapText, BreaksGreedilyByCharacters) { EXPECT_EQ(PdfText::wrap(GetParam().text, GetParam().max), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(
    Texts, WrapText,
    ::testing::Values(WrapCase{"empty", QString(), 10, {QString()}},
                      WrapCase{"blanks", QStringLiteral("   "), 10, {QString()}},
                      WrapCase{"exact_fit", QStringLiteral("uno dos tres"), 7, {QStringLiteral("uno dos"), QStringLiteral("tres")}},
                      WrapCase{"long_word", QStringLiteral("abcdefghijklmno"), 6,
                               {QStringLiteral("abcdef"), QStringLiteral("ghijkl"), QStringLiteral("mno")}},
                      WrapCase{"long_word_after_short", QStringLiteral("ab abcdefghijklm"), 6,
                               {QStringLiteral("ab"), QStringLiteral("abcdef"), QStringLiteral("ghijkl"), QStringLiteral("m")}},
                      WrapCase{"minimum_six", QStringLiteral("abcdefgh"), 0, {QStringLiteral("abcdef"), QStringLiteral("gh")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PdfText, ColumnWidthsFollowWhatTheTitlesSay) {
  const QList<double> widths = PdfText::columnWidths({QStringLiteral("Producto"), QStringLiteral("Cant."), QStringLiteral("Total")});
  ASSERT_EQ(widths.size(), 3);
  EXPECT_NEAR(widths[0], 283.04, 0.005);
  EXPECT_NEAR(widths[1], 104.60, 0.005);
  EXPECT_NEAR(widths[2], 135.36, 0.005);
  EXPECT_EQ(PdfText::columnWidths({}), QList<double>{523.0});
  // First matching row wins: "Nombre del producto" is a product (2.3), "Ahora" a time (1.25).
  const QList<double> mixed = PdfText::columnWidths({QStringLiteral("Nombre del producto"), QStringLiteral("Ahora"),
                                                     QStringLiteral("Precio unitario"), QStringLiteral("Descuento")});
  EXPECT_NEAR(mixed[0] / mixed[1], 2.3 / 1.25, 1e-9);
  EXPECT_NEAR(mixed[2] / mixed[3], 1.1 / 1.3, 1e-9);
}

TEST(PdfText, CurrencyColumns) {
  EXPECT_TRUE(PdfText::isCurrencyColumn(QStringLiteral("Subtotal")));
  EXPECT_TRUE(PdfText::isCurrencyColumn(QStringLiteral("IMPORTE")));
  EXPECT_FALSE(PdfText::isCurrencyColumn(QStringLiteral("Precio")));
  EXPECT_FALSE(PdfText::isCurrencyColumn(QString()));
}

struct WordsCase {
  double amount;
  const char* words;
};
void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.amount; }

class AmountWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(AmountWords, ReadsSoles) {
  const std::optional<QString> words = AmountInWords::soles(GetParam().amount);
  ASSERT_TRUE(words);
  EXPECT_EQ(*words, QString::fromUtf8(GetParam().words));
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, AmountWords,
    ::testing::Values(WordsCase{0, "CERO CON 00/100 SOLES"}, WordsCase{0.5, "CERO CON 50/100 SOLES"},
                      WordsCase{1, "UN CON 00/100 SOLES"}, WordsCase{16, "DIECISEIS CON 00/100 SOLES"},
                      WordsCase{21, "VEINTIUN CON 00/100 SOLES"}, WordsCase{31, "TREINTA Y UN CON 00/100 SOLES"},
                      WordsCase{99, "NOVENTA Y NUEVE CON 00/100 SOLES"}, WordsCase{100, "CIEN CON 00/100 SOLES"},
                      WordsCase{101, "CIENTO UN CON 00/100 SOLES"}, WordsCase{200, "DOSCIENTOS CON 00/100 SOLES"},
                      WordsCase{1000, "MIL CON 00/100 SOLES"}, WordsCase{1001, "MIL UN CON 00/100 SOLES"},
                      WordsCase{21000, "VEINTIUN MIL CON 00/100 SOLES"}, WordsCase{100000, "CIEN MIL CON 00/100 SOLES"},
                      WordsCase{101000, "CIENTO UN MIL CON 00/100 SOLES"},
                      WordsCase{1234.5, "MIL DOSCIENTOS TREINTA Y CUATRO CON 50/100 SOLES"},
                      WordsCase{1.15, "UN CON 15/100 SOLES"},
                      WordsCase{999999.99, "NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE CON 99/100 SOLES"},
                      WordsCase{10.999, "ONCE CON 00/100 SOLES"}, WordsCase{999.995, "MIL CON 00/100 SOLES"},
                      WordsCase{1000000, "UN MILLON CON 00/100 SOLES"},
                      WordsCase{2001001.5, "DOS MILLONES MIL UN CON 50/100 SOLES"},
                      WordsCase{999999999.99, "NOVECIENTOS NOVENTA Y NUEVE MILLONES NOVECIENTOS NOVENTA Y NUEVE MIL "
                                              "NOVECIENTOS NOVENTA Y NUEVE CON 99/100 SOLES"}),
    [](const auto& info) { return "case_" + std::to_string(info.index); });

TEST(AmountWords, OutOfRangeHasNoWords) {
  EXPECT_FALSE(AmountInWords::soles(1e9));
  EXPECT_FALSE(AmountInWords::soles(-5));
  EXPECT_FALSE(AmountInWords::soles(std::numeric_limits<double>::quiet_NaN()));
}

}  // namespace
