/*
 * Checks which colour a chart point gets from its label and position. A label with a known word
 * has its colour wherever it stands, whatever its case or outer spaces; other labels take theirs
 * from the position.
 */
#include <gtest/gtest.h>

#include "core/chart_colors.h"

namespace {

struct ColourCase {
  const char* label;
  int index;
  quint32 colour;
};
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.label; }

class ChartColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ChartColourTest, LabelDecidesBeforePosition) {
  const ColourCase& c = GetParam();
  EXPECT_EQ(ChartColors::resolveVibrantChartColor(QString::fromUtf8(c.label), c.index), c.colour)
      << c.label;
}

// "Yape pagado" shows which word wins: it gets the colour of "Efectivo", not that of "Yape" alone.
// "Servicios" changes colour between positions 0 and 9, and -1 is accepted as a position.
INSTANTIATE_TEST_SUITE_P(
    Labels, ChartColourTest,
    ::testing::Values(ColourCase{"Efectivo", 5, 0xFF10B981}, ColourCase{"  EFECTIVO  ", 3, 0xFF10B981},
                      ColourCase{"Yape pagado", 0, 0xFF10B981}, ColourCase{"Yape", 0, 0xFF9333EA},
                      ColourCase{"Nota de crédito", 0, 0xFFF43F5E},
                      ColourCase{"Nota de venta", 0, 0xFFF59E0B},
                      ColourCase{"Factura por cobrar", 0, 0xFFF43F5E},
                      ColourCase{"Depositos", 0, 0xFFF97316}, ColourCase{"Posición", 2, 0xFFF97316},
                      ColourCase{"Servicios", 0, 0xFF10B981}, ColourCase{"Servicios", 9, 0xFF06B6D4},
                      ColourCase{"", 4, 0xFFEC4899}, ColourCase{"", -1, 0xFF14B8A6}),
    [](const ::testing::TestParamInfo<ColourCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
