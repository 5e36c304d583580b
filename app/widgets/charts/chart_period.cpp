/*
 * Finds the period a card speaks of and estimates what its series would look like over another
 * one. A transform divides each point by the source period's factor for that position and
 * multiplies by the target's, then replaces the labels only if they read as times or days. The
 * functions share no state, just the three period strings, which serve as values to compare and as
 * parts of keys.
 */
#include "widgets/charts/chart_period.h"

#include "core/json.h"
#include "core/text_match.h"
#include "core/written_number.h"

#include <array>
#include <cmath>

namespace ChartPeriod {
namespace {

// Entries must stay nonzero, since transformSeriesForPeriod divides by them, and their count must
// match the literal 8 in factor().
constexpr std::array<double, 8> kWeekFactors{4.6, 5.8, 3.9, 5.2, 4.4, 6.1, 4.9, 5.5};
constexpr std::array<double, 8> kMonthFactors{18.4, 23.2, 15.6, 21.0, 17.5, 24.4, 19.2, 22.1};

// 1 for "hoy": a day's figure is the base the other periods scale from.
double factor(const QString& period, qsizetype position) {
  // Positions past the table wrap: the ninth point, position 8, uses entry 0 again.
  const auto k = static_cast<size_t>(position % 8);
  if (period == kWeek) return kWeekFactors[k];
  if (period == kMonth) return kMonthFactors[k];
  return 1.0;
}

QStringList labelTable(const QString& period) {
  if (period == kToday) {
    return {QStringLiteral("09:00"), QStringLiteral("11:00"), QStringLiteral("13:00"), QStringLiteral("15:00"),
            QStringLiteral("17:00"), QStringLiteral("19:00"), QStringLiteral("20:00"), QStringLiteral("21:00")};
  }
  if (period == kWeek) {
    return {QStringLiteral("Lun"), QStringLiteral("Mar"), QStringLiteral("Mié"), QStringLiteral("Jue"),
            QStringLiteral("Vie"), QStringLiteral("Sáb"), QStringLiteral("Dom"), QStringLiteral("Total")};
  }
  return {QStringLiteral("Sem 1"), QStringLiteral("Sem 2"), QStringLiteral("Sem 3"), QStringLiteral("Sem 4"),
          QStringLiteral("Sem 5"), QStringLiteral("Cierre"), QStringLiteral("Extra"), QStringLiteral("Meta")};
}

// Two decimals, exact ties away from zero, through the same rounding the figures' text uses.
double roundTo2(double value) { return WrittenNumber::asWritten(value, WrittenNumber::Kind::Amount); }

}  // namespace

QString detectCardPeriod(const InsightCardModel* card) {
  if (card == nullptr) return kToday;
  // The space keeps the title's last word and the subtitle's first from running together into a
  // false match.
  const QString text = (card->title + QLatin1Char(' ') + card->subtitle.value_or(QString())).toLower();
  // The week is tested first, so a text with both "semana" and "septiembre" counts as a week.
  if (text.contains(QStringLiteral("semana"))) return kWeek;
  if (TextMatch::containsAny(text, {"mes", "mensual", "septiembre"})) return kMonth;
  return kToday;
}

bool isTemporalLabels(const QStringList& labels) {
  if (labels.isEmpty()) return false;
  // One hit anywhere marks the whole list as temporal. "Sem 1" matches through "sem ", whose
  // trailing space keeps "semana" from matching.
  return TextMatch::containsAny(labels.join(QLatin1Char(' ')).toLower(), {"lun", "mar", "sem ", ":00", "hoy", "ayer"});
}

PeriodSeries transformSeriesForPeriod(const QString& from, const QStringList& labels, const QList<double>& points,
                                      const QString& to) {
  // Here the points go back as they came, without rounding to two decimals.
  if (points.isEmpty() || from == to) return {points, labels};
  PeriodSeries result;
  result.points.reserve(points.size());
  for (qsizetype i = 0; i < points.size(); ++i) {
    // From week to month, 460 at position 0 becomes 460 / 4.6 * 18.4 = 1840. The result is
    // rounded, so converting there and back may not restore the exact figure.
    result.points.append(roundTo2(points[i] / factor(from, i) * factor(to, i)));
  }
  if (!isTemporalLabels(labels)) {
    result.labels = labels;
    return result;
  }
  const QStringList table = labelTable(to == kToday || to == kWeek ? to : kMonth);
  result.labels.reserve(points.size());
  // The count follows the points, not the old labels; a ninth point takes the first label again.
  for (qsizetype i = 0; i < points.size(); ++i) result.labels.append(table[i % table.size()]);
  return result;
}

QString cacheKey(const QString& cardId, const QString& period) { return cardId + QLatin1Char('_') + period; }

QString breakdownQuestion(const InsightCardModel& card, const QString& period) {
  // For "Ventas · Mayo" the dot is at 7, and trimming "Ventas " leaves "Ventas".
  const qsizetype dot = card.title.indexOf(QChar(0x00B7));
  const QString subject = (dot < 0 ? card.title : card.title.left(dot)).trimmed();
  const QString phrase = period == kToday ? QStringLiteral("de hoy")
                         : period == kWeek ? QStringLiteral("de esta semana")
                                           : QStringLiteral("de este mes");
  return QStringLiteral("Dame el desglose gráfico de ") + subject + QLatin1Char(' ') + phrase;
}

}  // namespace ChartPeriod
