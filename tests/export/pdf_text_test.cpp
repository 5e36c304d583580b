/*
 * Pins down how text is cleaned, escaped and fitted into boxes, how table widths are shared out,
 * and how amounts are spelled in Spanish. Tables of cases fix exact results, and each case prints
 * as its name or figure. Properties and generated totals then check rules that must hold beyond
 * those cases: lines stay inside their box, and words state the printed figure. For the latter,
 * centsOf() reads the words back with its own table, so the wording is not checked against itself.
 */
#include "core/number_text.h"
#include "services/export/amount_in_words.h"
#include "services/export/pdf_text.h"

#include <QHash>
#include <QStringList>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>

namespace {

struct CleanCase {
  const char* name;
  QString text;
  QString clean;
};
// GoogleTest finds this by the argument's type and prints the case by name; without it a failure
// would show the struct's raw bytes.
void PrintTo(const CleanCase& c, std::ostream* os) { *os << c.name; }

class CleanPdfText : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanPdfText, KeepsLatin1AndEscapesTheStringLiteral) {
  // One call does both jobs, so the expected texts below hold the backslashes that go into the PDF
  // string.
  EXPECT_EQ(PdfText::clean(GetParam().text), GetParam().clean);
}

// Dropped characters leave no gap: the euro sign and the emoji vanish and the blanks around "20"
// are trimmed. Runs of blanks, line breaks and control characters shrink to one blank, and a text
// of blanks alone, the no-break space included, becomes empty. The function at the end names the
// tests, so case names may hold only letters, digits and underscores and must differ.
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

// The text, width, floor and number of lines go into fit(); size and fitted are what must come
// out. The starting size is not a field, as the test passes 10.
struct FitCase {
  const char* name;
  QString text;
  double width;
  double floor;
  int lines;
  double size;
  QStringList fitted;
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

// In "shrinks_to_one_line" the box is 44 wide: at 9.5 points "Caja diaria" would still take 45.40,
// at 9 it takes 43.01, so 9 is expected. In "wraps_below_the_floor" it would take 38.23 even at
// the floor of 8, more than 30, so the text returns to 10 points and wraps.
class FitText : public ::testing::TestWithParam<FitCase> {};

// All at 10 points, regular: "Caja" is 20.56 points wide, "Caja diaria" 47.79, the ellipsis 10.
TEST_P(FitText, ShrinksThenWrapsThenCuts) {
  const FitCase& c = GetParam();
  const PdfText::Fitted fitted = PdfText::fit(c.text, c.width, 10, c.floor, false, c.lines);
  // Compared exactly, so the size must be the very value listed and not one that merely fits.
  EXPECT_EQ(fitted.size, c.size);
  EXPECT_EQ(fitted.lines, c.fitted);
}

// A long word breaks where the next letter no longer fits: "abcde" is 27.24 wide and an "f" would
// make it 30.02, over 30. A cut leaves room for the ellipsis: "Caj" with it takes 25 points, while
// "Caja" would need 30.56. At width 5 neither a letter nor the ellipsis fits, and the result is
// one empty line, as it is for empty text; the list of lines is not empty in either case.
INSTANTIATE_TEST_SUITE_P(
    Boxes, FitText,
    ::testing::Values(FitCase{"fits", QStringLiteral("Caja diaria"), 50, 10, 1, 10, {QStringLiteral("Caja diaria")}},
                      FitCase{"shrinks_to_one_line", QStringLiteral("Caja diaria"), 44, 8, 2, 9, {QStringLiteral("Caja diaria")}},
                      FitCase{"wraps_below_the_floor", QStringLiteral("Caja diaria"), 30, 8, 2, 10,
                              {QStringLiteral("Caja"), QStringLiteral("diaria")}},
                      FitCase{"long_word_is_cut", QStringLiteral("abcdefghij"), 30, 10, 3, 10,
                              {QStringLiteral("abcde"), QStringLiteral("fghij")}},
                      FitCase{"ellipsis_when_lines_run_out", QStringLiteral("Caja diaria de hoy"), 30, 10, 1, 10,
                              {QStringLiteral("Caj\u2026")}},
                      FitCase{"last_line_takes_the_rest", QStringLiteral("Caja diaria de hoy"), 40, 10, 2, 10,
                              {QStringLiteral("Caja"), QStringLiteral("diaria\u2026")}},
                      FitCase{"too_narrow_for_anything", QStringLiteral("Caja"), 5, 10, 2, 10, {QString()}},
                      FitCase{"empty", QString(), 30, 10, 1, 10, {QString()}}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever the text and the box: no line wider than the box, no more lines than allowed, a size
// between the floor and the size, and every character kept in order unless the last line was cut.
RC_GTEST_PROP(PdfText, FittedLinesStayInTheirBox, ()) {
  // Mixes wide and narrow letters, a digit next to letters and a double share of blanks, so that
  // breaks fall in many places.
  static const std::u16string letters = u"aWiÑé&M.1  ";
  const std::vector<char16_t> chars = *rc::gen::container<std::vector<char16_t>>(rc::gen::elementOf(letters));
  // Cleaned first, so the lines are compared with the text that fit() was really given.
  const QString text = PdfText::plain(QString::fromUtf16(chars.data(), qsizetype(chars.size())));
  // Widths go down to 4, below the ellipsis, which is as wide as the size and so at least 4.5 at
  // the smallest floor. That is how the empty last line checked further down comes about.
  const double width = *rc::gen::inRange(4, 300);
  const double size = *rc::gen::inRange(6, 16);
  // The floor lies 0 to 1.5 points below the size, in half points; at 0 the text cannot shrink at
  // all.
  const double floor = size - *rc::gen::inRange(0, 4) * 0.5;
  const int lines = *rc::gen::inRange(1, 5);
  const bool bold = *rc::gen::arbitrary<bool>();
  const PdfText::Fitted fitted = PdfText::fit(text, width, size, floor, bold, lines);
  RC_ASSERT(fitted.size <= size);
  RC_ASSERT(fitted.size >= floor);
  RC_ASSERT(!fitted.lines.isEmpty());
  RC_ASSERT(fitted.lines.size() <= lines);
  // The small allowance covers rounding in the sum of the letter widths, not a real overrun.
  for (const QString& line : fitted.lines) RC_ASSERT(PdfText::width(line, fitted.size, bold) <= width + 1e-9);
  // A number is never split across lines: every printed word with a digit is a word of the text.
  const QStringList words = text.split(u' ');
  for (const QString& line : fitted.lines) {
    // A cut line may end in the middle of a number, so it is left out of this check.
    if (line.endsWith(QChar(0x2026))) continue;
    for (const QString& word : line.split(u' ')) {
      // If "a1" were split into "a" and "1", the lone "1" would not be among the text's words and
      // the check would fail.
      if (std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); })) RC_ASSERT(words.contains(word));
    }
  }
  // Blanks are removed from both sides because a line break swallows the blank it falls on, while
  // a word split in two never had one there.
  const QString joined = fitted.lines.join(QString()).remove(u' ');
  const QString whole = QString(text).remove(u' ');
  // A cut ends with the ellipsis, or with an empty line where not even the ellipsis fits.
  if (joined.endsWith(QChar(0x2026))) {
    // The generated letters hold no ellipsis, so one at the end must come from the cut. Without
    // it, the rest has to be the beginning of the text.
    RC_ASSERT(whole.startsWith(joined.chopped(1)));
  } else if (fitted.lines.last().isEmpty()) {
    RC_ASSERT(whole.startsWith(joined));
  } else {
    RC_ASSERT(joined == whole);
  }
}

TEST(PdfText, CutLinesPrintTheEllipsisOfTheStandardFonts) {
  // Octal 205 is 0x85, the ellipsis in WinAnsi, written as three digits so that a digit after it
  // could not be taken for part of the code.
  EXPECT_EQ(PdfText::escaped(QStringLiteral("Caja (hoy)\u2026")), QStringLiteral("Caja \\(hoy\\)\\205"));
}

TEST(PdfText, ColumnWidthsFollowWhatTheTitlesSay) {
  // The three titles weigh 2.3, 0.85 and 1.1, together 4.25, and share 523 points: 523 * 2.3 /
  // 4.25 is 283.04.
  const QList<double> widths = PdfText::columnWidths({QStringLiteral("Producto"), QStringLiteral("Cant."), QStringLiteral("Total")});
  ASSERT_EQ(widths.size(), 3);
  EXPECT_NEAR(widths[0], 283.04, 0.005);
  EXPECT_NEAR(widths[1], 104.60, 0.005);
  EXPECT_NEAR(widths[2], 135.36, 0.005);
  // Without titles there is still one column, over the full width.
  EXPECT_EQ(PdfText::columnWidths({}), QList<double>{523.0});
  // First matching row wins: "Nombre del producto" is a product (2.3), "Ahora" a time (1.25).
  const QList<double> mixed = PdfText::columnWidths({QStringLiteral("Nombre del producto"), QStringLiteral("Ahora"),
                                                     QStringLiteral("Precio unitario"), QStringLiteral("Descuento")});
  // Ratios are compared because the common total cancels out, leaving just the two weights.
  EXPECT_NEAR(mixed[0] / mixed[1], 2.3 / 1.25, 1e-9);
  EXPECT_NEAR(mixed[2] / mixed[3], 1.1 / 1.3, 1e-9);
}

TEST(PdfText, ColumnsMakeRoomForWhatTheyLeastNeed) {
  const QStringList columns = {QStringLiteral("Producto"), QStringLiteral("Cant."), QStringLiteral("Total")};
  // "Cant." would get 104.60 but needs 150, so it is held there. The remaining 373 points go to
  // the others by weight, 2.3 to 1.1, or about 252.32 and 120.68.
  const QList<double> held = PdfText::columnWidths(columns, {0, 150, 0});
  EXPECT_DOUBLE_EQ(held[1], 150);
  EXPECT_NEAR(held[0] / held[2], 2.3 / 1.1, 1e-9);
  EXPECT_NEAR(held[0] + held[1] + held[2], 523, 1e-9);
  // Already wide enough: the shares stay.
  EXPECT_EQ(PdfText::columnWidths(columns, {10, 10, 10}), PdfText::columnWidths(columns));
  // More than the table holds: each keeps its share of what they need.
  const QList<double> over = PdfText::columnWidths(columns, {400, 400, 246});
  EXPECT_NEAR(over[0], 200, 1e-9);
  EXPECT_NEAR(over[1], 200, 1e-9);
  EXPECT_NEAR(over[2], 123, 1e-9);
  // The comma and the decimal point belong to the number, so "1,234.50" is measured whole and is
  // wider than the lone 7; the words around them do not count.
  EXPECT_NEAR(PdfText::widestNumber(QStringLiteral("Caja S/ 1,234.50 y 7"), 10, false),
              PdfText::width(QStringLiteral("1,234.50"), 10, false), 1e-9);
}

TEST(PdfText, CurrencyColumns) {
  // Upper and lower case are treated alike, while a price per unit does not count as a currency
  // column.
  EXPECT_TRUE(PdfText::isCurrencyColumn(QStringLiteral("Subtotal")));
  EXPECT_TRUE(PdfText::isCurrencyColumn(QStringLiteral("IMPORTE")));
  EXPECT_FALSE(PdfText::isCurrencyColumn(QStringLiteral("Precio")));
  EXPECT_FALSE(PdfText::isCurrencyColumn(QString()));
}

struct WordsCase {
  const char* printed;
  const char* words;
};
void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.printed; }

class AmountWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(AmountWords, ReadsThePrintedFigure) {
  const std::optional<QString> words = AmountInWords::soles(QString::fromUtf8(GetParam().printed));
  // Has to stop the test, because the next line reads the optional's value.
  ASSERT_TRUE(words) << GetParam().printed;
  EXPECT_EQ(*words, QString::fromUtf8(GetParam().words));
}

// The cases sit where Spanish changes form: "UN" instead of "UNO", "CIEN" for exactly a hundred
// but "CIENTO" before more, a thousand as plain "MIL", and "MILLON" against "MILLONES". The last
// positive case is the largest figure that can be read. Tests are named by index because the
// figures hold dots and minus signs, which test names do not allow.
INSTANTIATE_TEST_SUITE_P(
    Amounts, AmountWords,
    ::testing::Values(WordsCase{"0.00", "CERO CON 00/100 SOLES"}, WordsCase{"0.50", "CERO CON 50/100 SOLES"},
                      WordsCase{"1.00", "UN CON 00/100 SOLES"}, WordsCase{"16.00", "DIECISEIS CON 00/100 SOLES"},
                      WordsCase{"21.00", "VEINTIUN CON 00/100 SOLES"}, WordsCase{"31.00", "TREINTA Y UN CON 00/100 SOLES"},
                      WordsCase{"99.00", "NOVENTA Y NUEVE CON 00/100 SOLES"}, WordsCase{"100.00", "CIEN CON 00/100 SOLES"},
                      WordsCase{"101.00", "CIENTO UN CON 00/100 SOLES"}, WordsCase{"200.00", "DOSCIENTOS CON 00/100 SOLES"},
                      WordsCase{"1000.00", "MIL CON 00/100 SOLES"}, WordsCase{"1001.00", "MIL UN CON 00/100 SOLES"},
                      WordsCase{"21000.00", "VEINTIUN MIL CON 00/100 SOLES"}, WordsCase{"100000.00", "CIEN MIL CON 00/100 SOLES"},
                      WordsCase{"101000.00", "CIENTO UN MIL CON 00/100 SOLES"},
                      WordsCase{"1234.50", "MIL DOSCIENTOS TREINTA Y CUATRO CON 50/100 SOLES"},
                      WordsCase{"1.15", "UN CON 15/100 SOLES"}, WordsCase{"2.67", "DOS CON 67/100 SOLES"},
                      WordsCase{"10.99", "DIEZ CON 99/100 SOLES"}, WordsCase{"11.00", "ONCE CON 00/100 SOLES"},
                      WordsCase{"999999.99", "NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE CON 99/100 SOLES"},
                      WordsCase{"1000000.00", "UN MILLON CON 00/100 SOLES"},
                      WordsCase{"2001001.50", "DOS MILLONES MIL UN CON 50/100 SOLES"},
                      WordsCase{"999999999.99", "NOVECIENTOS NOVENTA Y NUEVE MILLONES NOVECIENTOS NOVENTA Y NUEVE MIL "
                                                "NOVECIENTOS NOVENTA Y NUEVE CON 99/100 SOLES"},
                      WordsCase{"-5.00", "MENOS CINCO CON 00/100 SOLES"},
                      WordsCase{"-1234.05", "MENOS MIL DOSCIENTOS TREINTA Y CUATRO CON 05/100 SOLES"}),
    [](const auto& info) { return "case_" + std::to_string(info.index); });

// A readable figure has at most one minus sign, at least one digit before the point, exactly two
// decimals and no thousands separator, and stays below a thousand million. Each entry breaks one
// of these rules or holds no figure at all.
TEST(AmountWords, FiguresItCannotReadHaveNoWords) {
  for (const char* printed : {"1000000000.00", "2.675", "2.6", "5", "1,250.00", "", "-", "--5.00", "+5.00", "5.0a", ".50"}) {
    EXPECT_FALSE(AmountInWords::soles(QString::fromUtf8(printed))) << printed;
  }
}

// The words read back into cents by their own grammar, independently of how they were made.
std::optional<qint64> centsOf(const QString& words) {
  // Built once, on the first call, and shared by the many thousands of calls that follow.
  static const QHash<QString, qint64> values = [] {
    QHash<QString, qint64> table;
    const char* const units[] = {"CERO",       "UN",         "DOS",         "TRES",        "CUATRO",       "CINCO",
                                 "SEIS",       "SIETE",      "OCHO",        "NUEVE",       "DIEZ",         "ONCE",
                                 "DOCE",       "TRECE",      "CATORCE",     "QUINCE",      "DIECISEIS",    "DIECISIETE",
                                 "DIECIOCHO",  "DIECINUEVE", "VEINTE",      "VEINTIUN",    "VEINTIDOS",    "VEINTITRES",
                                 "VEINTICUATRO", "VEINTICINCO", "VEINTISEIS", "VEINTISIETE", "VEINTIOCHO", "VEINTINUEVE"};
    // The position in the array is the value, so the order must not change. The list runs to 29
    // because those numbers are single words; from 30 on, tens and units are joined by "Y".
    for (int i = 0; i < 30; ++i) table.insert(QString::fromLatin1(units[i]), i);
    const char* const tens[] = {"TREINTA", "CUARENTA", "CINCUENTA", "SESENTA", "SETENTA", "OCHENTA", "NOVENTA"};
    for (int i = 0; i < 7; ++i) table.insert(QString::fromLatin1(tens[i]), (i + 3) * 10);
    const char* const hundreds[] = {"CIENTO",     "DOSCIENTOS", "TRESCIENTOS", "CUATROCIENTOS", "QUINIENTOS",
                                    "SEISCIENTOS", "SETECIENTOS", "OCHOCIENTOS", "NOVECIENTOS"};
    for (int i = 0; i < 9; ++i) table.insert(QString::fromLatin1(hundreds[i]), (i + 1) * 100);
    // A hundred has two spellings, and both must read as 100.
    table.insert(QStringLiteral("CIEN"), 100);
    return table;
  }();
  QStringList tokens = words.split(u' ');
  // At least three tokens are needed because three are taken from the end, in the order "SOLES",
  // the cents and "CON".
  if (tokens.size() < 3 || tokens.takeLast() != QLatin1String("SOLES")) return std::nullopt;
  const QString cents = tokens.takeLast();
  if (tokens.takeLast() != QLatin1String("CON") || cents.size() != 6 || !cents.endsWith(QLatin1String("/100"))) return std::nullopt;
  const bool negative = !tokens.isEmpty() && tokens.first() == QLatin1String("MENOS");
  if (negative) tokens.removeFirst();
  // group collects the number below a thousand being read, and whole the groups already closed by
  // "MIL" or "MILLONES". "DOS MILLONES MIL UN" gives 2000000, then 2001000, and leaves 1 in group,
  // which the final sum adds.
  qint64 whole = 0, group = 0;
  for (const QString& token : tokens) {
    if (token == QLatin1String("Y")) continue;
    if (token == QLatin1String("MIL")) {
      // "MIL" with nothing before it means one thousand, so an empty group counts as 1.
      whole += (group == 0 ? 1 : group) * 1000;
      group = 0;
    } else if (token == QLatin1String("MILLON") || token == QLatin1String("MILLONES")) {
      whole += group * 1000000;
      group = 0;
    } else if (values.contains(token)) {
      group += values.value(token);
    } else {
      return std::nullopt;
    }
  }
  // The cents are the first two characters of a token such as "50/100", so 1234 and "50/100" make
  // 123450.
  const qint64 total = (whole + group) * 100 + cents.left(2).toLongLong();
  return negative ? -total : total;
}

// Dropping the point turns "1234.50" into 123450 cents, which is right only with exactly two
// decimals. A leading minus sign survives and is read with the number.
qint64 centsOfFigure(const QString& figure) {
  QString digits = figure;
  return digits.remove(u'.').toLongLong();
}

// Totals of every kind of ending, half cents included: the words always state the printed figure.
TEST(AmountWords, WordsStateThePrintedFigureForGeneratedTotals) {
  QList<double> totals;
  // Steps of a thousandth from -2 to 200 include each half cent in that range, where rounding to
  // two decimals is most delicate.
  for (int k = -2000; k <= 200000; ++k) totals << k / 1000.0;
  for (double scale : {1.0, 7.0, 13.0, 997.0, 100003.0, 499999.0}) {
    // k % 3 adds nothing, half a cent or a whole cent before scaling. The largest total is about
    // 999.5 million, just under the limit above which soles() gives no words.
    for (int k = 0; k < 2000; ++k) totals << scale * (k + 0.005 * (k % 3));
  }
  for (const double total : totals) {
    // The total is rounded once, here. The words are compared with this printed figure and not
    // with the double, so the two cannot differ through separate rounding.
    const QString figure = NumberText::fixed(total, 2);
    const std::optional<QString> words = AmountInWords::soles(figure);
    ASSERT_TRUE(words) << figure.toStdString();
    ASSERT_EQ(centsOf(*words), centsOfFigure(figure)) << figure.toStdString() << " " << words->toStdString();
  }
}

}  // namespace
