// Generated sequences of taps and arriving period cards on one chart panel. After every step the
// series the panel keeps from earlier steps (groupings, period projection, shares, the painted cut)
// is the series a panel with the same settings and no past would choose, or, while a long series is
// chosen on a worker, the series shown before the step (none for a new card) until it comes with a
// change.
#include "chart_test_support.h"
#include "core/chart_series.h"
#include "widgets/charts/chart_columns.h"

#include <rapidcheck/gtest.h>

#include <array>
#include <ostream>

namespace {

enum class Kind { period, dimension, style, point, fetched, fetchedAgain, reset };

struct Step {
  Kind kind = Kind::period;
  int which = 0;
  // The size of a new card's series; its rows and points follow from it.
  int length = 0;
};

void showValue(const Step& step, std::ostream& os) {
  static const char* const kNames[] = {"period", "dimension", "style", "point", "fetched", "fetched again", "reset"};
  os << kNames[int(step.kind)] << ' ' << step.which << " (" << step.length << ')';
}

const std::array<const char*, 3> kPeriods{"hoy", "semana", "mes"};
const std::array<const char*, 5> kDimensions{"auto", "method", "customer", "concept", "doc"};
const std::array<const char*, 4> kStyles{"bar", "donut", "line", "ranking"};

// A card of `length` points of either sign, some unlabelled, on days or on products, and a table
// that groups by customer and method.
InsightCardModel cardOf(int length, int which) {
  QList<double> points;
  QStringList labels;
  QList<Json> rows;
  for (int i = 0; i < length; ++i) {
    points.append(double((i * 7919 + which * 31) % 2000) - 300);
    labels.append(i % 7 == 3 ? QString() : which % 2 ? QStringLiteral("Lun %1").arg(i) : QStringLiteral("Producto %1").arg(i));
    if (i < 40) {
      rows.append(Json{{"Cliente", "C" + std::to_string(i % (3 + which))},
                       {"Método", i % 2 ? "Yape" : "Efectivo"},
                       {"Monto", "S/ " + std::to_string(10 + i)}});
    }
  }
  InsightCardModel card = chartCard(QStringLiteral("c%1").arg(which), which % 3 ? u("Ventas de hoy") : u("Ventas del mes"),
                                    points, labels);
  if (!rows.isEmpty()) card.tableRows = rows;
  return card;
}

rc::Gen<Step> steps() {
  return rc::gen::build<Step>(rc::gen::set(&Step::kind, rc::gen::element(Kind::period, Kind::dimension, Kind::style, Kind::point,
                                                                        Kind::fetched, Kind::fetchedAgain, Kind::reset)),
                              rc::gen::set(&Step::which, rc::gen::inRange(0, 5)),
                              rc::gen::set(&Step::length, rc::gen::oneOf(rc::gen::inRange(0, 12), rc::gen::inRange(790, 2600))));
}

bool sameSeries(const ChartSeriesChoice& kept, const ChartSeriesChoice& fresh) {
  if (kept.shownCard.title != fresh.shownCard.title || kept.dimensions.size() != fresh.dimensions.size()) return false;
  for (const auto& [key, entry] : fresh.dimensions) {
    const ChartDimension* held = kept.dimensions.find(key);
    if (held == nullptr || held->points != entry.points || held->labels != entry.labels) return false;
  }
  return true;
}

bool sameChoice(const ChartSeriesChoice& kept, const ChartSeriesChoice& fresh) {
  return sameSeries(kept, fresh) && kept.activeKey == fresh.activeKey && kept.estimated == fresh.estimated;
}

RC_GTEST_PROP(ChartSeriesChoiceModel, KeptSeriesIsTheSeriesChosenAfresh, ()) {
  const std::vector<Step> sequence = *rc::gen::container<std::vector<Step>>(steps());
  ChartPanelState state;
  InsightCardModel card = cardOf(30, 1);
  state.resetForCard(card);
  InsightCardModel lastFetched = card;
  ChartSeriesChoice shownBefore = state.seriesFor(card, *card.chartLabels, *card.chartPoints);
  for (const Step& step : sequence) {
    switch (step.kind) {
      case Kind::period: state.chartPeriod = QString::fromLatin1(kPeriods[step.which % kPeriods.size()]); break;
      case Kind::dimension: state.selectDimension(QString::fromLatin1(kDimensions[step.which % kDimensions.size()])); break;
      case Kind::style: state.selectStyle(QString::fromLatin1(kStyles[step.which % kStyles.size()])); break;
      case Kind::point: state.selectPoint(step.which * 97); break;
      case Kind::fetched:
        lastFetched = cardOf(step.length, step.which);
        state.periodCache.insert(QString::fromLatin1(kPeriods[step.which % kPeriods.size()]), lastFetched);
        break;
      case Kind::fetchedAgain:
        state.periodCache.insert(QString::fromLatin1(kPeriods[step.which % kPeriods.size()]), lastFetched);
        break;
      case Kind::reset:
        card = cardOf(step.length, step.which);
        state.resetForCard(card);
        break;
    }
    const QStringList labels = card.chartLabels.value_or(QStringList());
    const QList<double> points = card.chartPoints.value_or(QList<double>());
    ChartPanelState fresh;
    fresh.periodCache = state.periodCache;
    fresh.chartPeriod = state.chartPeriod;
    fresh.dimension = state.dimension;
    ChartSeriesChoice kept = state.seriesFor(card, labels, points);
    const bool choosing = state.choosing();
    const ChartSeriesChoice chosen = chosenSeries(fresh, card, labels, points);
    if (!sameChoice(kept, chosen)) {
      RC_ASSERT(choosing);
      if (step.kind == Kind::reset) {
        RC_ASSERT(kept.active().points.isEmpty());
      } else {
        RC_ASSERT(sameSeries(kept, shownBefore));
      }
      kept = chosenSeries(state, card, labels, points);
      RC_ASSERT(sameChoice(kept, chosen));
    }
    shownBefore = kept;
    RC_ASSERT(kept.active().shareTenths == ChartSeries::pointTenths(chosen.active().points));
    const ChartFigures& painted = kept.figures;
    const ChartColumns::Series cut = ChartColumns::reduced(chosen.active().labels, chosen.active().points);
    RC_ASSERT(painted.points == cut.points);
    RC_ASSERT(painted.labels == cut.labels);
    RC_ASSERT(painted.at == cut.at);
    RC_ASSERT(painted.total == ChartFigures::sum(chosen.active().points));
  }
}

}  // namespace
