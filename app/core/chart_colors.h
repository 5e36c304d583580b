#pragma once
#include <QString>
#include <QtGlobal>

// One payment method, wallet or document kind has one colour on screen, in every export and in
// every preview: the label decides first, the entry's position second.
namespace ChartColors {

// ARGB colour of a chart entry from its label and its position (counting from 0).
quint32 resolveVibrantChartColor(const QString& label, int index);

}  // namespace ChartColors
