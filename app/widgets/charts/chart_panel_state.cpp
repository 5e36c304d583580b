/*
 * Keeps the chart's settings for the current card and turns them into the series to show or
 * export. Taps change a field and emit changed(); the rebuild that follows calls seriesFor(),
 * which answers from the series last chosen, works a short one out at once or sends a long one to
 * a worker. Worker results and fetched period cards come back through coroutines, which first
 * check that the object still exists and still wants the answer, then store it and emit changed()
 * again. resetForCard() has to run for each new card, since it clears these caches and makes late
 * period replies recognisable.
 */
#include "widgets/charts/chart_panel_state.h"

#include "services/assistant/ixa_agent_service.h"
#include "services/speech/audio_service.h"
#include "widgets/charts/chart_columns.h"
#include "widgets/charts/chart_period.h"
#include "widgets/charts/series_work.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

ChartPanelState::ChartPanelState(QObject* parent)
    : QObject(parent), _periodQuery([](QString question) {
        // A period's breakdown is a chart request, not a question of the user's own.
        return IxaAgentService::instance().query(std::move(question), false, false);
      }) {}

void ChartPanelState::setPeriodQuery(PeriodQuery query) { _periodQuery = std::move(query); }

void ChartPanelState::setFiguresOf(FiguresOf figuresOf) { _figuresOf = std::move(figuresOf); }

ChartFigures ChartPanelState::figuresOf(const ChartDimension& series, bool units) {
  // The -1 matches no place in the series, so the figures start on the leader.
  return ChartFigures(ChartColumns::reduced(series.labels, series.points, ChartColumns::kWidest, series.rest > 0), series,
                      -1, units);
}

void ChartPanelState::resetForCard(const InsightCardModel& card) {
  // selectPeriod() compares this number after its wait, so a reply asked for before this point is
  // dropped.
  ++_cardGeneration;
  _fetching.clear();
  periodLoading = false;
  selectedIndex = 0;
  dimension = QStringLiteral("auto");
  periodCache.clear();
  _rowDimensions.reset();
  _chosen.reset();
  _choosing.reset();
  controlsOffset = 0;
  chartPeriod = ChartPeriod::detectCardPeriod(&card);
  // Stored under the bare period name only, which is the key seriesFor() reads. The key with the
  // card's id stays free, so the first tap on the card's own period still fetches a breakdown.
  periodCache.insert(chartPeriod, card);
  emit changed();
}

const QString ChartPanelState::kEstimateMark = QStringLiteral(" · Estimado");

namespace {

template <typename List>
bool sameList(const List& held, const List& given) {
  // Compares the buffer address, not the elements, so the cost does not grow with the list. Equal
  // lists in separate buffers count as different, which only costs working the series out again.
  // The held copy keeps its buffer alive, so a new list cannot reuse the address.
  return held.constData() == given.constData() && held.size() == given.size();
}

template <typename List>
bool sameList(const std::optional<List>& held, const std::optional<List>& given) {
  return held.has_value() == given.has_value() && (!held || sameList(*held, *given));
}


// A plain function, not a coroutine: what the worker runs holds its own copy of the rows.
QFuture<QList<ChartDimension>> groupedOnWorker(const QList<Json>& rows, const QHash<QString, QList<double>>& numbers) {
  return QtConcurrent::run([rows, numbers] { return ComparativeDimensions::rowDimensions(rows, numbers); });
}

// What the groupings and the period of a card are read from, the very lists and not copies.
bool sameSource(const InsightCardModel& held, const InsightCardModel& given) {
  return held.title == given.title && held.subtitle == given.subtitle && sameList(held.items, given.items) &&
         sameList(held.tableRows, given.tableRows) && sameList(held.chartPoints, given.chartPoints) &&
         sameList(held.chartLabels, given.chartLabels);
}

}  // namespace

void ChartPanelState::ChosenSeries::workOut(const FiguresOf& figuresOf) {
  dimensions = ComparativeDimensions::extract(shownCard, fromRows, labels, points, period);
  const bool units = isUnitsTitle(shownCard.title);
  figures.clear();
  figures.reserve(dimensions.size());
  // Appended in the order of `dimensions`, because _choiceOf() finds a grouping's figures by
  // position.
  for (const auto& [key, series] : dimensions) figures.append(figuresOf(series, units));
}

QFuture<ChartPanelState::ChosenSeries> ChartPanelState::_workedOutOnWorker(const ChosenSeries& wanted,
                                                                         const FiguresOf& figuresOf) {
  // Both are captured by value, so the worker reads nothing of the panel state, which may change
  // or be destroyed meanwhile.
  return QtConcurrent::run([wanted, figuresOf] {
    ChosenSeries done = wanted;
    done.workOut(figuresOf);
    return done;
  });
}

bool ChartPanelState::ChosenSeries::isFor(const ChosenSeries& other) const {
  return period == other.period && sameSource(shownCard, other.shownCard) && sameList(labels, other.labels) &&
         sameList(points, other.points) && sameList(fromRows, other.fromRows);
}

ChartSeriesChoice ChartPanelState::seriesFor(const InsightCardModel& card, const QStringList& labels,
                                             const QList<double>& points) {
  const auto cached = periodCache.constFind(chartPeriod);
  const bool fromCache = cached != periodCache.constEnd();
  const InsightCardModel& shown = fromCache ? *cached : card;
  // A cached period card brings its own series; the reply's card comes with the lists given.
  ChosenSeries wanted{shown,
                      fromCache ? shown.chartLabels.value_or(QStringList()) : labels,
                      fromCache ? shown.chartPoints.value_or(QList<double>()) : points,
                      chartPeriod,
                      _rowDimensionsOf(shown.tableRows.value_or(QList<Json>()), shown.tableNumbers),
                      {},
                      {}};
  // Going back to the series already held also drops the pending one, whose answer is then ignored
  // when it arrives.
  if (_chosen && _chosen->isFor(wanted)) {
    _choosing.reset();
  } else if (SeriesWork::isLong(wanted.points.size())) {
    // Rebuilds during the wait come through here with the same lists and must not start the work
    // again.
    if (!_choosing || !_choosing->isFor(wanted)) {
      _choosingWork = _workedOutOnWorker(wanted, _figuresOf);
      // Set before the coroutine starts, which compares its answer with _choosing. `wanted` is
      // moved only now because the worker's copy was taken on the line above.
      _choosing = std::move(wanted);
      _chooseOffThread(_choosingWork);
    }
  } else {
    wanted.workOut(_figuresOf);
    _chosen = std::move(wanted);
    _choosing.reset();
  }
  // While a long series is pending, this is still the previous choice, under the grouping selected
  // now.
  if (_chosen) return _choiceOf(*_chosen, dimension);
  // The card's first series is long: no point shows until it is chosen.
  ChartSeriesChoice nothingYet{shown, {}, dimension};
  // An empty series under the selected key gives active() an entry to return.
  nothingYet.dimensions.insert(dimension, ChartDimension{});
  return nothingYet;
}

ChartSeriesChoice ChartPanelState::_choiceOf(const ChosenSeries& chosen, const QString& dimension) {
  ChartSeriesChoice choice{chosen.shownCard, chosen.dimensions, {}};
  // A grouping the new series lacks falls back to the first one, so `dimensions` must not be empty
  // here.
  choice.activeKey = choice.dimensions.contains(dimension) ? dimension : choice.dimensions.first().first;
  // A card that tells of "hoy" shown under "mes" is estimated; once the fetched card's own period
  // is "mes", it no longer is. An empty series is not marked.
  choice.estimated =
      ChartPeriod::detectCardPeriod(&choice.shownCard) != chosen.period && !choice.active().points.isEmpty();
  qsizetype at = 0;
  for (const auto& entry : chosen.dimensions) {
    if (entry.first == choice.activeKey) break;
    ++at;
  }
  choice.figures = chosen.figures.value(at);
  return choice;
}

QCoro::Task<void> ChartPanelState::_chooseOffThread(QFuture<ChosenSeries> work) {
  QPointer<ChartPanelState> self(this);
  ChosenSeries chosen = co_await SeriesWork::answeredLater(std::move(work));
  // The chart moved on meanwhile (another period, card or grouping): this series is nobody's.
  if (!self || !_choosing || !_choosing->isFor(chosen)) co_return;
  // The rebuild after changed() finds this series in _chosen through isFor() and shows it without
  // working it out again.
  _chosen = std::move(chosen);
  _choosing.reset();
  emit changed();
}

const QList<ChartDimension>& ChartPanelState::_rowDimensionsOf(const QList<Json>& rows,
                                                               const QHash<QString, QList<double>>& numbers) {
  if (!_rowDimensions || !sameList(_rowDimensions->rows, rows)) {
    if (rows.size() <= kRowsGroupedAtOnce) {
      _rowDimensions = RowDimensions{rows, ComparativeDimensions::rowDimensions(rows, numbers)};
    } else {
      // Held with empty groupings at once, so the rebuilds during the wait find these rows and do
      // not start a second worker.
      _rowDimensions = RowDimensions{rows, {}};
      _groupOffThread(rows, numbers);
    }
  }
  return _rowDimensions->dimensions;
}

QCoro::Task<void> ChartPanelState::_groupOffThread(QList<Json> rows, QHash<QString, QList<double>> numbers) {
  QPointer<ChartPanelState> self(this);
  QList<ChartDimension> dimensions = co_await SeriesWork::answeredLater(groupedOnWorker(rows, numbers));
  // The panel took another table meanwhile: these groupings are nobody's.
  if (!self || !_rowDimensions || !sameList(_rowDimensions->rows, rows)) co_return;
  // A list that is not empty has another buffer than the empty one before it, so isFor() fails at
  // the next seriesFor() and the series is worked out again with these groupings.
  _rowDimensions->dimensions = std::move(dimensions);
  emit changed();
}

QCoro::Task<InsightCardModel> ChartPanelState::exportCard(InsightCardModel card) {
  ChartSeriesChoice choice =
      seriesFor(card, card.chartLabels.value_or(QStringList()), card.chartPoints.value_or(QList<double>()));
  // Read now: the panel may change or go while the worker runs, and nothing of it is read after.
  const QString style = chartStyle;
  // What is exported is the chosen period's series, even while the chart still shows the last one.
  if (_choosing) {
    // Copied before the wait, as a tap may change the grouping meanwhile. _choiceOf() is static,
    // so after the wait only locals are used.
    const QString grouping = dimension;
    choice = _choiceOf(co_await SeriesWork::answeredLater(_choosingWork), grouping);
  }
  const ChartDimension& chosen = choice.active();
  InsightCardModel::Changes changes;
  changes.chartKind = style;
  if (!chosen.points.isEmpty()) changes.chartPoints = chosen.points;
  if (!chosen.labels.isEmpty()) changes.chartLabels = chosen.labels;
  // The rest count describes the last of the exported points, so it has to come from the same
  // series as they do.
  changes.chartRest = chosen.points.isEmpty() ? choice.shownCard.chartRest : chosen.rest;
  if (choice.estimated) changes.title = choice.shownCard.title + kEstimateMark;
  co_return choice.shownCard.copyWith(changes);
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
  // An index into the former grouping's points would mean another point here.
  selectedIndex = 0;
  emit changed();
}

QCoro::Task<void> ChartPanelState::selectPeriod(QString period, InsightCardModel card) {
  // Only a repeated tap on a settled period ends here. The first tap on the period already shown
  // goes on, because periodTouched is still false, and so can start a fetch.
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
  // With "semana" and "mes" both asked for, the first answer leaves one key in the set and the
  // loading state stays on.
  periodLoading = !_fetching.isEmpty();
  // A reply without cards stores nothing, so the chart keeps its estimate and a later tap asks
  // again.
  if (!reply.cards.isEmpty()) {
    periodCache.insert(key, reply.cards.first());
    // seriesFor() looks under the bare period, while the key with the id stops a second fetch, so
    // both entries are needed.
    periodCache.insert(period, reply.cards.first());
  }
  emit changed();
}
