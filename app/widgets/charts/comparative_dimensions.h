#pragma once
// Groupings of a card's figures besides its own series: by payment method, customer, concept or
// document, summed from the card's rows (or, for methods, its figure items), put in pill order and
// projected to the chart period.
#include "core/json.h"
#include "models/chat_message.h"
#include "models/ordered_map.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

enum class ChartDimensionIcon { autoGraph, payments, people, category, receipt };

struct ChartDimension {
  QString id;
  QString label;
  ChartDimensionIcon icon = ChartDimensionIcon::autoGraph;
  QList<double> points;
  QStringList labels;
  // How many groups the last point ("Otros") stands for; 0 when each point is one of the series.
  qsizetype rest = 0;
  // Each point's share of the series' total in tenths of a percent (ChartSeries::pointTenths),
  // rounded once with the series, so a point reads the same wherever it is shown.
  QList<qint64> shareTenths = {};
};

// Never empty; keys are "auto", "method", "customer", "concept" and "doc".
using ChartDimensionMap = OrderedMap<QString, ChartDimension>;

namespace ComparativeDimensions {

// An amount from a cell: numbers as they are, texts such as "S/ 1,234.50" read leniently; dates,
// blanks and "-" have none.
std::optional<double> parseNum(const Json& value);

// The dimensions of `card` (its rows and figure items) and of its own series (`labels`, `points`),
// every series projected from the card's own period to `chartPeriod` when the two differ, each with
// its shares.
ChartDimensionMap extract(const InsightCardModel& card, const QStringList& labels, const QList<double>& points,
                          const QString& chartPeriod);
// The groupings summed from a card's rows, each cell's amount the number it was written from
// (`numbers`, the card's tableNumbers) where it has one: the costly part of extract, which a caller
// may keep while the rows stay the same and hand to the second form.
QList<ChartDimension> rowDimensions(const QList<Json>& rows, const QHash<QString, QList<double>>& numbers = {});
ChartDimensionMap extract(const InsightCardModel& card, QList<ChartDimension> fromRows, const QStringList& labels,
                          const QList<double>& points, const QString& chartPeriod);

// The entry under `key`, else the first one.
const ChartDimension& entryOrFirst(const ChartDimensionMap& dimensions, const QString& key);

}  // namespace ComparativeDimensions
