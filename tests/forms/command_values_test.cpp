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
                    NeutralCase{"Brackets", "Bodega (Centro) [2]", "Bodega Centro 2"},
                    NeutralCase{"AmountMarker", "Ana de S/ 900", "Ana de S- 900"},
                    NeutralCase{"OperationKey", "x Op: 123", "x Op- 123"},
                    NeutralCase{"MethodClause", "Ana con Plin en cuenta Otro", "Ana con-Plin en-cuenta Otro"},
                    NeutralCase{"YapeRowMarker", "Luis y Yape 2 en cuenta Z", "Luis y Yape-2 en-cuenta Z"},
                    NeutralCase{"SecondCommand", "Ana\nRegistra un pago de S/ 1", "Ana Registra-un pago de S- 1"},
                    NeutralCase{"RepeatedPhrase", "con con Yape", "con con-Yape"},
                    NeutralCase{"DocumentClause", "Ana con RUC 20123456789", "Ana con-RUC 20123456789"},
                    NeutralCase{"CaseInsensitive", "EN CUENTA", "EN-CUENTA"},
                    NeutralCase{"BlanksAndControls", "  a\t\tb \x01 c  ", "a b c"},
                    NeutralCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandValuesTest, RefusesNoNumberAndNegativeInSpanish) {
  EXPECT_FALSE(CommandValues::amountRefusal(QStringLiteral("0"), QStringLiteral("el monto")));
  EXPECT_EQ(CommandValues::amountRefusal(QStringLiteral("abc"), QStringLiteral("el monto")),
            QString::fromUtf8("Revisa el monto: escribe un número, por ejemplo 150.50."));
  EXPECT_EQ(CommandValues::amountRefusal(QStringLiteral("-1"), QStringLiteral("el monto")),
            QStringLiteral("Revisa el monto: no puede ser negativo."));
}

}  // namespace
