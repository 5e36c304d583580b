#pragma once
// What every view of a chart names and ranks the same way, from the whole series.
#include <QList>
#include <QString>

namespace ChartSeries {

// How many points a document's chart lists, the report and its preview alike.
constexpr qsizetype kListed = 8;

// A point's name: its label, or "Ítem " and its position in the whole series counting from 1.
QString pointName(const QString& label, qsizetype index);

// The positions of the `limit` largest points, largest first; equal points keep series order.
QList<qsizetype> ranking(const QList<double>& points, qsizetype limit);

}  // namespace ChartSeries
