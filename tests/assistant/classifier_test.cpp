/*
 * Checks how a Spanish question is sorted into a situation, with its mascot state, emotion and
 * title, and how text is folded and stripped of courtesies. A table drives the sorting check: each
 * row becomes a test that passes its question to a static function and compares the four parts of
 * the decision. Two smaller tests call the folding and stripping functions directly with exact
 * strings. No test keeps state for another, so they can run in any order.
 */
#include "assistant_fixture.h"
#include "support/test_names.h"

namespace {

// Rows fill this aggregate by position, and four of the fields are strings, so swapping situation,
// emotion or title still compiles and shows up only as a failed comparison.
struct Case {
  const char* question;
  const char* situation;
  MascotState state;
  const char* emotion;
  const char* title;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failing parameter would be printed as raw bytes instead of its question.
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.question << '"'; }

class ClassifierTest : public ::testing::TestWithParam<Case> {};

TEST_P(ClassifierTest, DecidesSituationStateEmotionAndTitle) {
  const Case& c = GetParam();
  const AiDecision decision = IxaAgentService::decideSituation(QString::fromUtf8(c.question));
  // EXPECT rather than ASSERT lets one run report every part that differs. The expected text goes
  // through fromUtf8 because titles and questions hold accents.
  EXPECT_EQ(decision.situation, QString::fromUtf8(c.situation)) << c.question;
  EXPECT_EQ(decision.state, c.state) << c.question;
  EXPECT_EQ(decision.emotion, QString::fromUtf8(c.emotion)) << c.question;
  EXPECT_EQ(decision.title, QString::fromUtf8(c.title)) << c.question;
}

using S = MascotState;
// Expected only when the user asks who the assistant is; a bare greeting has the same situation
// but another title.
const char* const kIdentity = "IXA • Intelligent eXecutive Advisor";

// Rows that mix topics fix which one wins: "Emite una boleta para Yape" is comprobantes, not yape,
// yet "emite una boleta por la meta" is proyeccion. Two payment methods together give
// metodos_pago, while one alone gives its own situation. Stock rows share a situation and differ
// in title, and "sin vender" beats "sin stock". A text in Cyrillic is treated like an empty one.
// The index goes into the name along with the question because GoogleTest needs unique names
// without blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Questions, ClassifierTest,
    ::testing::Values(
        Case{"", "identity", S::greeting, "happy", "Asistente Ixa"},
        Case{"   ", "identity", S::greeting, "happy", "Asistente Ixa"},
        Case{"hola", "identity", S::greeting, "happy", "Asistente Ixa"},
        Case{"hola ixa", "general", S::speaking, "neutral", "Respuesta de Ixa"},
        Case{"Привет мир", "identity", S::greeting, "happy", "Asistente Ixa"},
        Case{"Oye Ixa, ¿quién eres?", "identity", S::greeting, "happy", kIdentity},
        Case{"¿Cuánto cobré por Yape y Plin hoy?", "metodos_pago", S::analyzing, "happy", "Matriz de Métodos de Pago"},
        Case{"yape y efectivo", "metodos_pago", S::analyzing, "happy", "Matriz de Métodos de Pago"},
        Case{"dime los pagos de hoy", "metodos_pago", S::analyzing, "happy", "Matriz de Métodos de Pago"},
        Case{"¿Cuánto cobré por Plin?", "plin", S::analyzing, "happy", "Cobros con Plin en Vivo"},
        Case{"Yape de hoy", "yape", S::analyzing, "happy", "Pagos con Yape en Vivo"},
        Case{"¿Tengo configurado el POS?", "pos", S::shield, "happy", "Punto de Venta (POS) Activo"},
        Case{"punto de venta", "pos", S::shield, "happy", "Punto de Venta (POS) Activo"},
        Case{"Emite una boleta para Yape", "comprobantes", S::writing, "happy", "Comprobantes y Cotizaciones"},
        Case{"que sea una factura", "comprobantes", S::writing, "happy", "Comprobantes y Cotizaciones"},
        Case{"muéstrame las boletas de hoy", "comprobantes", S::writing, "happy", "Comprobantes y Cotizaciones"},
        Case{"emite una boleta por la meta", "proyeccion", S::coding, "happy", "Proyección Predictiva IA de Cierre"},
        Case{"los 5 productos más vendidos", "productos_top", S::success, "celebrate",
             "Ranking de Productos Más Vendidos"},
        Case{"¿cuál es mi margen?", "rentabilidad", S::idea, "happy", "Rentabilidad y Utilidad Neta"},
        Case{"mis mejores clientes", "clientes_top", S::success, "celebrate", "Ranking de Mejores Clientes VIP"},
        Case{"gastos del mes", "egresos", S::alert, "urgent", "Gastos y Egresos Operativos"},
        Case{"compara las sedes", "sedes", S::scan360, "happy", "Comparativa Multisede en Vivo"},
        Case{"cuánto cuesta una consulta", "creditos", S::idea, "happy", "Tarifas y Créditos IA"},
        Case{"créditos del cliente", "receivables", S::shock, "shock", "Cuentas por Cobrar"},
        Case{"¿Qué le debo a mi proveedor?", "payables", S::alert, "urgent", "Pagos a Proveedores"},
        Case{"¿cuánto debo?", "payables", S::alert, "urgent", "Pagos a Proveedores"},
        Case{"¿Quién me debe?", "receivables", S::shock, "shock", "Cuentas por Cobrar"},
        Case{"¿cuánto me debe el cliente?", "receivables", S::shock, "shock", "Cuentas por Cobrar"},
        Case{"registrar abono del cliente", "receivables", S::shock, "shock", "Cuentas por Cobrar"},
        Case{"¿Cuánto vendí hoy?", "ventas", S::analyzing, "happy", "Ventas de Hoy"},
        Case{"inventario", "ventas", S::analyzing, "happy", "Ventas de Hoy"},
        Case{"quién me pagó", "cobros", S::analyzing, "happy", "Cobros en Tiempo Real"},
        Case{"productos sin stock", "stock", S::alert, "urgent", "Productos Sin Stock"},
        Case{"productos sin vender y sin stock", "stock", S::alert, "urgent", "Productos Sin Ventas"},
        Case{"stock crítico", "stock", S::alert, "urgent", "Productos con Stock Bajo"},
        Case{"stock de arroz", "stock", S::speaking, "happy", "Inventario del Establecimiento"},
        Case{"¿Cuánto hay en caja?", "caja", S::reading, "happy", "Control de Caja"},
        Case{"cuéntame un chiste", "general", S::speaking, "neutral", "Respuesta de Ixa"}),
    [](const auto& info) { return testNameFrom(info.index, info.param.question); });

TEST(CleanTest, FoldsAccentsPunctuationAndBlanks) {
  EXPECT_EQ(IxaAgentService::_clean(QStringLiteral("¿Cuánto VENDÍ hoy, señor?")), QStringLiteral("cuanto vendi hoy senor"));
  // Only some accents fold: ü and é become plain letters, while è and û turn into blanks that
  // split the word. The underscore stays, and the tab, emoji and space collapse into one blank.
  EXPECT_EQ(IxaAgentService::_clean(QStringLiteral("  Pingüino\t😀 crème_brûlée\n")),
            QStringLiteral("pinguino cr me_br lee"));
}

TEST(CoreIntentTest, WalksTheCourtesyListOnce) {
  // The greeting, the name and "dime" all go in one call, and what is left comes back folded,
  // without its accent.
  EXPECT_EQ(IxaAgentService::_extractCoreIntent(QStringLiteral("Hola Ixa, dime cuánto vendí")), QStringLiteral("cuanto vendi"));
  // "dime" comes after "hola" in the list, so a later "hola" stays.
  EXPECT_EQ(IxaAgentService::_extractCoreIntent(QStringLiteral("dime hola ventas")), QStringLiteral("hola ventas"));
  // A text that is nothing but a courtesy comes back whole, not empty.
  EXPECT_EQ(IxaAgentService::_extractCoreIntent(QStringLiteral("por favor")), QStringLiteral("por favor"));
}

}  // namespace
