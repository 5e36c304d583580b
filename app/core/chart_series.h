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

// Each point's share of the series' total in tenths of a percent as every view shows it, rounded
// once over the whole series so that a point reads the same in every view: they add up to exactly
// 1000, the odd tenths going to the largest remainders (the first of equal ones), so each is within
// a tenth of its exact share. All 0 when the total is not above 0, or so small beside a point that
// its share would run to billions of percent.
QList<qint64> pointTenths(const QList<double>& points);

// What a view that lists `listed` (positions in the series) shows of `pointTenths`: each listed
// point's tenths in the listed order, then one more, those of every point left out together (its
// "Otros"), so that each view adds up to what the whole series does.
QList<qint64> listedTenths(const QList<qint64>& pointTenths, const QList<qsizetype>& listed);

// listedTenths of `points`' own pointTenths, for a view that rounds the series by itself.
QList<qint64> shareTenths(const QList<double>& points, const QList<qsizetype>& listed);

// A share in tenths as shown: "12.3%".
QString shareText(qint64 tenths);

}  // namespace ChartSeries
