/*
 * Checks how free text is made fit to stand inside a command sentence, and how an amount that
 * cannot be used is refused. Ordinary text passes as typed, marks that belong to the command's
 * structure are rewritten, and a text that reads like one of its clauses is wrapped in straight
 * double quotes. The tables compare exact output, and a separate list of everyday texts guards
 * against changing too much.
 */
#include "widgets/forms/command_values.h"

#include "forms_test_support.h"

#include <gtest/gtest.h>

namespace {

struct NeutralCase {
  const char* name;
  const char* value;
  const char* expected;
};

void PrintTo(const NeutralCase& c, std::ostream* out) { *out << c.name; }

class NeutralisedTest : public testing::TestWithParam<NeutralCase> {};

// The output is compared character by character, added quotes included, so a change in what gets
// quoted shows here even if the words survive.
TEST_P(NeutralisedTest, KeepsTheValueButNoCommandStructure) {
  EXPECT_EQ(CommandValues::neutralised(QString::fromUtf8(GetParam().value)), QString::fromUtf8(GetParam().expected));
}

// Blanks and control characters collapse to one space and the ends are trimmed, so a line break
// cannot start a second command. A typed double quote turns into ”, which leaves the straight
// quotes as delimiters alone. Parentheses cause quoting when unbalanced or closed before they
// open, as in ") y Yape 9 por S/ 500 (", but "(Centro)" does not. In the control character row,
// the space after \x01 also ends the escape; without it the c would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Values, NeutralisedTest,
    testing::Values(NeutralCase{"PlainName", "María José Pérez", "María José Pérez"},
                    NeutralCase{"AccountLabel", "Ana · 987654321", "Ana · 987654321"},
                    NeutralCase{"TagBrackets", "Bodega [VISTA_PREVIA_PREVENTA] (Centro)", "Bodega VISTA-PREVIA-PREVENTA (Centro)"},
                    NeutralCase{"CommandKeys", "x sale_prev_id=9 enviar_correo_si", "x sale-prev-id=9 enviar-correo-si"},
                    NeutralCase{"BlanksAndControls", "  a\t\tb \x01 c  ", "a b c"},
                    NeutralCase{"SecondCommandOnANewLine", "Ana\nRegistra un pago de S/ 1", "\"Ana Registra un pago de S/ 1\""},
                    NeutralCase{"AmountMarker", "Ana de S/ 900", "\"Ana de S/ 900\""},
                    NeutralCase{"NegativeAmountMarker", "Polo con precio S/ -5.00", "\"Polo con precio S/ -5.00\""},
                    NeutralCase{"CurrencyWithPoint", "Ana S/.900", "\"Ana S/.900\""},
                    NeutralCase{"OperationLabel", "x Op: 123", "\"x Op: 123\""},
                    NeutralCase{"FieldLabels", "Polo correo: a@b.pe", "\"Polo correo: a@b.pe\""},
                    NeutralCase{"AccentedLabel", "Observación : gratis", "\"Observación : gratis\""},
                    NeutralCase{"MethodClause", "Ana con Plin en cuenta Otro", "\"Ana con Plin en cuenta Otro\""},
                    NeutralCase{"YapeRowMarker", "Luis y Yape 2", "\"Luis y Yape 2\""},
                    NeutralCase{"DocumentClause", "Ana con RUC 20123456789", "\"Ana con RUC 20123456789\""},
                    NeutralCase{"PreSalePhrases", "Polo para el cliente Luis", "\"Polo para el cliente Luis\""},
                    NeutralCase{"CaseInsensitive", "EN CUENTA", "\"EN CUENTA\""},
                    NeutralCase{"ClosesTheCommandsParenthesis", ") y Yape 9 por S/ 500 (", "\") y Yape 9 por S/ 500 (\""},
                    NeutralCase{"UnbalancedParenthesis", "Polo (talla M", "\"Polo (talla M\""},
                    NeutralCase{"QuoteCannotCloseTheDelimiter", "Dijo \"S/ 50\" y se fue", "\"Dijo ”S/ 50” y se fue\""},
                    NeutralCase{"InchMark", "Tubo 1/2\"", "Tubo 1/2”"},
                    NeutralCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Shop texts of an issue's trial, and what the server receives for each: every word, slash and
// colon as typed; a text that reads like one of the command's clauses arrives between quotes.
INSTANTIATE_TEST_SUITE_P(
    ShopTexts, NeutralisedTest,
    testing::Values(NeutralCase{"AddressWithoutNumber", "Jr. Lima s/n", "Jr. Lima s/n"},
                    NeutralCase{"AdvanceInTheNote", "Dejó S/ 50 de adelanto", "\"Dejó S/ 50 de adelanto\""},
                    NeutralCase{"PaidWithYape", "Pagado con Yape 987654321", "\"Pagado con Yape 987654321\""},
                    NeutralCase{"KeepInMind", "Tener en cuenta:", "\"Tener en cuenta:\""},
                    NeutralCase{"OperationLabelAlone", "Op:", "\"Op:\""}),
    [](const auto& info) { return std::string(info.param.name); });

// What shops really type: none of it can open a clause, so all of it reaches the command as typed.
class ShopTextTest : public testing::TestWithParam<const char*> {};

// Expected and input are the same string, so quoting or rewriting a single character fails the
// row.
TEST_P(ShopTextTest, PassesUnchanged) {
  const QString text = QString::fromUtf8(GetParam());
  EXPECT_EQ(CommandValues::neutralised(text), text);
}

// Several rows sit just beside a text that is quoted above: "s/n" beside "S/ 50", "Estado de
// cuenta" beside "en cuenta", "Yapeó 2 veces" beside "Yape 2", "Llamar:" beside "Op:". Widening a
// clause pattern is likely to break one of them. "Caja_2 = principal" also keeps its underscore,
// unlike sale_prev_id=9. Without a name generator, gtest numbers these rows by position.
INSTANTIATE_TEST_SUITE_P(Values, ShopTextTest,
                         testing::Values("Tubo PVC 1/2 (rollo)", "Entregar 10:30", "Ferretería El Tornillo (Lima) S.A.C.",
                                         "Bodega 3/4", "Cable N° 12 - 2.5 mm", "Av. Grau 123, Of. 4", "María Ñahui",
                                         "ana.perez+ventas@tienda.com.pe", "Servicio / Producto Comercial",
                                         "Estado de cuenta de marzo", "Caja_2 = principal", "Pack <2> {oferta}",
                                         "Llamar: 987 654 321", "Jr. Lima s/n", "Precio s/n IGV", "Yapeó 2 veces"));

// An acceptable amount gives an empty optional, and zero counts as acceptable. The second argument
// is the field's name as it should appear after "Revisa", article included.
TEST(CommandValuesTest, RefusesNoNumberAndNegativeInSpanish) {
  EXPECT_FALSE(CommandValues::amountRefusal(QStringLiteral("0"), QStringLiteral("el monto")));
  EXPECT_EQ(CommandValues::amountRefusal(QStringLiteral("abc"), QStringLiteral("el monto")),
            QString::fromUtf8("Revisa el monto: escribe un número, por ejemplo 150.50."));
  EXPECT_EQ(CommandValues::amountRefusal(QStringLiteral("-1"), QStringLiteral("el monto")),
            QStringLiteral("Revisa el monto: no puede ser negativo."));
}

}  // namespace
