/*
 * Picks a colour by searching the lower-cased label for the keywords in table order, and falls
 * back to a palette colour chosen by position when none occurs.
 */
#include "core/chart_colors.h"

#include <array>

namespace ChartColors {
namespace {

struct KeywordColour {
  // UTF-16, so a label is searched without a conversion per keyword.
  const char16_t* keyword;
  quint32 colour;
};

// Test order matters: "pagado" wins over "yape", "crédito" over "nota", "cobrar" over "factura".
constexpr std::array<KeywordColour, 25> kKeywords{{
    {u"efectivo", 0xFF10B981}, {u"pagado", 0xFF10B981}, {u"ingreso", 0xFF10B981},
    {u"contado", 0xFF10B981},  {u"yape", 0xFF9333EA},   {u"plin", 0xFF06B6D4},
    {u"transf", 0xFF3B82F6},   {u"banco", 0xFF3B82F6},  {u"bcp", 0xFF3B82F6},
    {u"bbva", 0xFF3B82F6},     {u"interbank", 0xFF3B82F6}, {u"tarjeta", 0xFFF97316},
    {u"pos", 0xFFF97316},      {u"visa", 0xFFF97316},   {u"master", 0xFFF97316},
    {u"izipay", 0xFFF97316},   {u"deuda", 0xFFF43F5E},  {u"cobrar", 0xFFF43F5E},
    {u"egreso", 0xFFF43F5E},   {u"gasto", 0xFFF43F5E},  {u"crédito", 0xFFF43F5E},
    {u"credito", 0xFFF43F5E},  {u"boleta", 0xFF06B6D4}, {u"factura", 0xFF8B5CF6},
    {u"nota", 0xFFF59E0B},
}};

constexpr std::array<quint32, 8> kPalette{0xFF10B981, 0xFF06B6D4, 0xFF8B5CF6, 0xFFF59E0B,
                                          0xFFEC4899, 0xFF3B82F6, 0xFFF97316, 0xFF14B8A6};

}  // namespace

quint32 resolveVibrantChartColor(const QString& label, int index) {
  const QString text = label.toLower().trimmed();
  // Keywords match anywhere in the label, even inside a word: "Deposito" contains "pos" and gets
  // that colour. A new short keyword can therefore recolour labels that now match a later entry or
  // the palette.
  for (const KeywordColour& entry : kKeywords) {
    if (text.contains(QStringView(entry.keyword))) return entry.colour;
  }
  const int size = static_cast<int>(kPalette.size());
  // In C++ the remainder of a negative index is negative, so size is added before the second
  // remainder: -1 gives -1 + 8 = 7, and 9 gives 1.
  return kPalette[static_cast<size_t>(((index % size) + size) % size)];
}

}  // namespace ChartColors
