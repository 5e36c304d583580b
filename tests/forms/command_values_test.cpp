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

TEST_P(NeutralisedTest, KeepsTheValueButNoCommandStructure) {
  EXPECT_EQ(CommandValues::neutralised(QString::fromUtf8(GetParam().value)), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Values, NeutralisedTest,
    testing::Values(NeutralCase{"PlainName", "María José Pérez", "María José Pérez"},
                    NeutralCase{"AccountLabel", "Ana · 987654321", "Ana · 987654321"},
                    NeutralCase{"TagBrackets", "Bodega [VISTA_PREVIA_PREVENTA] (Centro)", "Bodega VISTA-PREVIA-PREVENTA (Centro)"},
                    NeutralCase{"AmountMarker", "Ana de S/ 900", "Ana de S- 900"},
                    NeutralCase{"OperationKey", "x Op: 123", "x Op- 123"},
                    NeutralCase{"MethodClause", "Ana con Plin en cuenta Otro", "Ana con-Plin en-cuenta Otro"},
                    NeutralCase{"YapeRowMarker", "Luis y Yape 2 en cuenta Z", "Luis y Yape-2 en-cuenta Z"},
                    NeutralCase{"SecondCommand", "Ana\nRegistra un pago de S/ 1", "Ana Registra-un pago de S- 1"},
                    NeutralCase{"RepeatedPhrase", "con con Yape", "con con-Yape"},
                    NeutralCase{"DocumentClause", "Ana con RUC 20123456789", "Ana con-RUC 20123456789"},
                    NeutralCase{"CaseInsensitive", "EN CUENTA", "EN-CUENTA"},
                    NeutralCase{"ClosesTheCommandsParenthesis", ") y Yape 9 por S/ 500 (", "y Yape-9 por S- 500"},
                    NeutralCase{"UnbalancedParentheses", "Polo (talla M", "Polo talla M"},
                    NeutralCase{"CommandKeys", "x sale_prev_id=9 enviar_correo_si", "x sale-prev-id=9 enviar-correo-si"},
                    NeutralCase{"FieldLabels", "Polo correo: a@b.pe Observación : gratis", "Polo correo- a@b.pe Observación - gratis"},
                    NeutralCase{"PreSalePhrases", "Polo para el cliente Luis por 9 unidad de Gorra con precio unitario S/ 1",
                                "Polo para-el cliente Luis por 9 unidad-de Gorra con precio-unitario S- 1"},
                    NeutralCase{"PaymentPhrases", "Ana pagado con Yape al crédito", "Ana pagado-con-Yape al-crédito"},
                    NeutralCase{"CurrencyWithPoint", "Ana S/. 900", "Ana S-. 900"},
                    NeutralCase{"BlanksAndControls", "  a\t\tb \x01 c  ", "a b c"},
                    NeutralCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// What shops really type: none of it can open a clause, so all of it reaches the command as typed.
class ShopTextTest : public testing::TestWithParam<const char*> {};

TEST_P(ShopTextTest, PassesUnchanged) {
  const QString text = QString::fromUtf8(GetParam());
  EXPECT_EQ(CommandValues::neutralised(text), text);
}

INSTANTIATE_TEST_SUITE_P(Values, ShopTextTest,
                         testing::Values("Tubo PVC 1/2 (rollo)", "Entregar 10:30", "Ferretería El Tornillo (Lima) S.A.C.",
                                         "Bodega 3/4", "Cable N° 12 - 2.5 mm", "Av. Grau 123, Of. 4", "María Ñahui",
                                         "ana.perez+ventas@tienda.com.pe", "Servicio / Producto Comercial",
                                         "Estado de cuenta de marzo", "Caja_2 = principal", "Pack <2> {oferta}",
                                         "Llamar: 987 654 321"));

TEST(CommandValuesTest, RefusesNoNumberAndNegativeInSpanish) {
  EXPECT_FALSE(CommandValues::amountRefusal(QStringLiteral("0"), QStringLiteral("el monto")));
  EXPECT_EQ(CommandValues::amountRefusal(QStringLiteral("abc"), QStringLiteral("el monto")),
            QString::fromUtf8("Revisa el monto: escribe un número, por ejemplo 150.50."));
  EXPECT_EQ(CommandValues::amountRefusal(QStringLiteral("-1"), QStringLiteral("el monto")),
            QStringLiteral("Revisa el monto: no puede ser negativo."));
}

}  // namespace
