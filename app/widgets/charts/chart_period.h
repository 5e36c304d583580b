#pragma once
// The chart's periods ("hoy", "semana", "mes"): a card's own period from its title, the estimated
// re-projection of a series to another period, and the question that asks for a period's card.
#include "models/chat_message.h"

#include <QList>
#include <QString>
#include <QStringList>

struct PeriodSeries {
  QList<double> points;
  QStringList labels;
};

namespace ChartPeriod {

inline const QString kToday = QStringLiteral("hoy");
inline const QString kWeek = QStringLiteral("semana");
inline const QString kMonth = QStringLiteral("mes");

// The period a card's title and subtitle speak of; "hoy" without a card.
QString detectCardPeriod(const InsightCardModel* card);

// True when the labels read like times or days ("lun", "mar", "sem ", ":00", "hoy", "ayer").
bool isTemporalLabels(const QStringList& labels);

// An estimate of the series over another period, with fixed factors per position; temporal
// labels become the target period's labels.
PeriodSeries transformSeriesForPeriod(const QString& from, const QStringList& labels, const QList<double>& points,
                                      const QString& to);

// Key of a card fetched for a card and a period: the card's id, "_" and the period.
QString cacheKey(const QString& cardId, const QString& period);

// "Dame el desglose gráfico de <title up to its first "·"> <period phrase>".
QString breakdownQuestion(const InsightCardModel& card, const QString& period);

}  // namespace ChartPeriod
