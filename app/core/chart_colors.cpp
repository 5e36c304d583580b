#include "core/chart_colors.h"

#include <array>

namespace ChartColors {
namespace {

struct KeywordColour {
  const char* keyword;
  quint32 colour;
};

// Test order matters: "pagado" wins over "yape", "crédito" over "nota", "cobrar" over "factura".
constexpr std::array<KeywordColour, 25> kKeywords{{
    {"efectivo", 0xFF10B981}, {"pagado", 0xFF10B981}, {"ingreso", 0xFF10B981},
    {"contado", 0xFF10B981},  {"yape", 0xFF9333EA},   {"plin", 0xFF06B6D4},
    {"transf", 0xFF3B82F6},   {"banco", 0xFF3B82F6},  {"bcp", 0xFF3B82F6},
    {"bbva", 0xFF3B82F6},     {"interbank", 0xFF3B82F6}, {"tarjeta", 0xFFF97316},
    {"pos", 0xFFF97316},      {"visa", 0xFFF97316},   {"master", 0xFFF97316},
    {"izipay", 0xFFF97316},   {"deuda", 0xFFF43F5E},  {"cobrar", 0xFFF43F5E},
    {"egreso", 0xFFF43F5E},   {"gasto", 0xFFF43F5E},  {"crédito", 0xFFF43F5E},
    {"credito", 0xFFF43F5E},  {"boleta", 0xFF06B6D4}, {"factura", 0xFF8B5CF6},
    {"nota", 0xFFF59E0B},
}};

constexpr std::array<quint32, 8> kPalette{0xFF10B981, 0xFF06B6D4, 0xFF8B5CF6, 0xFFF59E0B,
                                          0xFFEC4899, 0xFF3B82F6, 0xFFF97316, 0xFF14B8A6};

}  // namespace

quint32 resolveVibrantChartColor(const QString& label, int index) {
  const QString text = label.toLower().trimmed();
  for (const KeywordColour& entry : kKeywords) {
    if (text.contains(QString::fromUtf8(entry.keyword))) return entry.colour;
  }
  const int size = static_cast<int>(kPalette.size());
  return kPalette[static_cast<size_t>(((index % size) + size) % size)];
}

}  // namespace ChartColors
