#include "widgets/charts/chart_panel_state.h"

#include "services/assistant/ixa_agent_service.h"
#include "services/speech/audio_service.h"
#include "widgets/charts/chart_columns.h"
#include "widgets/charts/chart_period.h"

#include <QPointer>

ChartPanelState::ChartPanelState(QObject* parent)
    : QObject(parent), _periodQuery([](QString question) {
        // A period's breakdown is a chart request, not a question of the user's own.
        return IxaAgentService::instance().query(std::move(question), false, false);
      }) {}

void ChartPanelState::setPeriodQuery(PeriodQuery query) { _periodQuery = std::move(query); }

void ChartPanelState::resetForCard(const InsightCardModel& card) {
  ++_cardGeneration;
  _fetching.clear();
  periodLoading = false;
  selectedIndex = 0;
  dimension = QStringLiteral("auto");
  periodCache.clear();
  _rowDimensions.reset();
  _cutSeries.reset();
  controlsOffset = 0;
  chartPeriod = ChartPeriod::detectCardPeriod(&card);
  periodCache.insert(chartPeriod, card);
  emit changed();
}

const QString ChartPanelState::kEstimateMark = QStringLiteral(" · Estimado");

ChartSeriesChoice ChartPanelState::seriesFor(const InsightCardModel& card, const QStringList& labels,
                                             const QList<double>& points) const {
  const auto cached = periodCache.constFind(chartPeriod);
  const bool fromCache = cached != periodCache.constEnd();
  ChartSeriesChoice choice{fromCache ? *cached : card, {}, {}};
  // A cached period card brings its own series; the reply's card comes with the lists given.
  const QStringList ownLabels = fromCache ? choice.shownCard.chartLabels.value_or(QStringList()) : labels;
  const QList<double> ownPoints = fromCache ? choice.shownCard.chartPoints.value_or(QList<double>()) : points;
  choice.dimensions =
      ComparativeDimensions::extract(choice.shownCard, _rowDimensionsOf(choice.shownCard.tableRows.value_or(QList<Json>())),
                                     ownLabels, ownPoints, chartPeriod);
  choice.activeKey = choice.dimensions.contains(dimension) ? dimension : choice.dimensions.first().first;
  choice.estimated = ChartPeriod::detectCardPeriod(&choice.shownCard) != chartPeriod && !choice.active().points.isEmpty();
  return choice;
}

const QList<ChartDimension>& ChartPanelState::_rowDimensionsOf(const QList<Json>& rows) const {
  if (!_rowDimensions || _rowDimensions->rows.constData() != rows.constData() || _rowDimensions->rows.size() != rows.size()) {
    _rowDimensions = RowDimensions{rows, ComparativeDimensions::rowDimensions(rows)};
  }
  return _rowDimensions->dimensions;
}

const ChartColumns::Series& ChartPanelState::paintedSeries(const ChartDimension& series) const {
  return _cutSeriesOf(series.labels, series.points);
}

const ChartColumns::Series& ChartPanelState::_cutSeriesOf(const QStringList& labels, const QList<double>& points) const {
  const auto same = [](const auto& held, const auto& given) {
    return held.constData() == given.constData() && held.size() == given.size();
  };
  if (!_cutSeries || !same(_cutSeries->labels, labels) || !same(_cutSeries->points, points)) {
    _cutSeries = CutSeries{labels, points, ChartColumns::reduced(labels, points)};
  }
  return _cutSeries->kept;
}

InsightCardModel ChartPanelState::exportCard(const InsightCardModel& card) const {
  const ChartSeriesChoice choice =
      seriesFor(card, card.chartLabels.value_or(QStringList()), card.chartPoints.value_or(QList<double>()));
  const ChartDimension& chosen = choice.active();
  InsightCardModel::Changes changes;
  changes.chartKind = chartStyle;
  if (!chosen.points.isEmpty()) changes.chartPoints = chosen.points;
  if (!chosen.labels.isEmpty()) changes.chartLabels = chosen.labels;
  if (choice.estimated) changes.title = choice.shownCard.title + kEstimateMark;
  return choice.shownCard.copyWith(changes);
}

void ChartPanelState::selectStyle(const QString& style) {
  chartStyle = style;
  emit changed();
}

void ChartPanelState::selectPoint(int index) {
  selectedIndex = index;
  emit changed();
}

void ChartPanelState::selectDimension(const QString& key) {
  dimension = key;
  selectedIndex = 0;
  emit changed();
}

QCoro::Task<void> ChartPanelState::selectPeriod(QString period, InsightCardModel card) {
  if (period == chartPeriod && !periodLoading && periodTouched) {
    AudioService::instance().playPop();
    co_return;
  }
  chartPeriod = period;
  selectedIndex = 0;
  periodTouched = true;
  emit changed();
  AudioService::instance().playPop();

  const QString key = ChartPeriod::cacheKey(card.id, period);
  // One fetch per card and period: a second tap while it runs waits for the same answer.
  if (periodCache.contains(key) || _fetching.contains(key)) co_return;
  _fetching.insert(key);
  periodLoading = true;
  emit changed();

  const quint64 generation = _cardGeneration;
  QPointer<ChartPanelState> self(this);
  const ChatMessage reply = co_await _periodQuery(ChartPeriod::breakdownQuestion(card, period));
  // The panel is gone, or it took another card meanwhile: this answer belongs to nobody.
  if (!self || generation != _cardGeneration) co_return;
  _fetching.remove(key);
  periodLoading = !_fetching.isEmpty();
  if (!reply.cards.isEmpty()) {
    periodCache.insert(key, reply.cards.first());
    periodCache.insert(period, reply.cards.first());
  }
  emit changed();
}
