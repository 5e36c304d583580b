#pragma once
// What every view of a chart names, ranks and shares the same way, from the whole series.
#include <QList>
#include <QString>

namespace ChartSeries {

// How many points a document's chart lists, the report, its preview and the picture alike.
constexpr qsizetype kListed = 8;

// A point's name: its label, or "Ítem " and its position in the whole series counting from 1.
QString pointName(const QString& label, qsizetype index);

// How many points of the whole series `count` points stand for when the last of them is the rest of
// `rest` others ("Otros"; 0: no such point).
qsizetype wholeCount(qsizetype count, qsizetype rest);

// The positions a view lists, at most `limit`: the largest points, largest first (equal points in
// series order), then the rest point when the series ends in one (`rest` above 0). The rest point
// takes no rank: it is never the leader nor "#N", and it is listed last.
QList<qsizetype> listed(const QList<double>& points, qsizetype rest, qsizetype limit);

// The position of the largest point other than the rest point (the first of equal ones); 0 when
// there is none.
qsizetype leader(const QList<double>& points, qsizetype rest);

// The shares of the points a view lists (`listed`, positions in `points`), in tenths of a percent
// as shown, in the listed order, then one more: the share of every point left out together (0 when
// none is). Rounded so that they add up to exactly 1000, the odd tenths going to the largest
// remainders (the first of equal ones), so each is within a tenth of its exact share. All 0 when
// the total is not above 0.
QList<qint64> shareTenths(const QList<double>& points, const QList<qsizetype>& listed);

// A share in tenths as shown: "12.3%".
QString shareText(qint64 tenths);

}  // namespace ChartSeries
