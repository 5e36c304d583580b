#pragma once
// What the response panel remembers for its chart: style, period, selected point, grouping and the
// cards fetched per period. The panel owns one and rebuilds when it reports a change; the chart
// block reads it on every build and writes it on taps. The period switch fetches a period's card
// through the assistant (without usage statistics) and caches it for the current card only.
#include "models/chat_message.h"
#include "widgets/charts/chart_figures.h"
#include "widgets/charts/comparative_dimensions.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

// The series the chart (and the panel's export card) shows for a card under the current settings.
struct ChartSeriesChoice {
  // The card cached under the bare chart period, else the card given.
  InsightCardModel shownCard;
  ChartDimensionMap dimensions;
  // The chosen dimension when the map has it, else the first key.
  QString activeKey;
  // The chosen series was projected from the shown card's own period: estimated, not fetched.
  bool estimated = false;
  // The chosen series' figures, worked out with it; no point selected (the leader).
  ChartFigures figures = {};
  const ChartDimension& active() const { return ComparativeDimensions::entryOrFirst(dimensions, activeKey); }
};

class ChartPanelState : public QObject {
  Q_OBJECT

 public:
  // Asks the assistant a question and returns its reply; tests may put another in place.
  using PeriodQuery = std::function<QCoro::Task<ChatMessage>(QString question)>;

  // The figures the chart shows of a grouping's series (`units`: it counts units): its cut to the
  // chart's width, its names, colours, total, mean and leader, no point selected. Tests may count
  // them.
  using FiguresOf = std::function<ChartFigures(const ChartDimension& series, bool units)>;
  static ChartFigures figuresOf(const ChartDimension& series, bool units);

  explicit ChartPanelState(QObject* parent = nullptr);

  // "bar", "donut", "line" or "ranking".
  QString chartStyle = QStringLiteral("bar");
  // "hoy", "semana" or "mes".
  QString chartPeriod = QStringLiteral("hoy");
  // The selected point's index in the whole series, whatever cut is painted.
  int selectedIndex = 0;
  // A dimension key; "auto" is the card's own series.
  QString dimension = QStringLiteral("auto");
  // True from the first period switch on, for the panel's whole life.
  bool periodTouched = false;
  // A period card is being fetched.
  bool periodLoading = false;
  // Cards by bare period name, and by card id "_" period for fetched ones.
  QMap<QString, InsightCardModel> periodCache;
  // How far the controls row is turned sideways: a panel rebuilt for the same card shows the
  // same controls, the chosen period among them.
  int controlsOffset = 0;

  // The chart's part of taking a new card: selection and grouping reset, period cache emptied and
  // seeded with the card under its own period, which becomes the chart period. Replies still on
  // their way for an earlier card are dropped when they arrive.
  void resetForCard(const InsightCardModel& card);

  // The card, dimensions and chosen series for `card` (the reply's card) with its own `labels` and
  // `points` (its chartLabels and chartPoints, or empty lists). Every point stays: totals, shares
  // and exports count them all.
  // A table of many rows is grouped on a worker, and a long series projected, shared out and cut
  // there, its figures worked out with it: each joins the choice with a change, the choice before
  // it shown meanwhile (for the card's first long series, a series of no points). A tap reads them.
  ChartSeriesChoice seriesFor(const InsightCardModel& card, const QStringList& labels, const QList<double>& points);
  // A long series is being chosen on a worker; a change comes with it.
  bool choosing() const { return _choosing.has_value(); }

  // The card to export for the reply's `card`: the chart as shown, that is the fetched card of the
  // chart period when there is one, else the reply's card, with the chosen grouping's series in the
  // chart period and the chart style as its kind. An estimated series says so in the title. A long
  // series still being chosen comes from the worker choosing it, under the settings of the call.
  QCoro::Task<InsightCardModel> exportCard(InsightCardModel card);
  // What an estimated export's title ends with.
  static const QString kEstimateMark;

  // Taps of the chart block; each reports one change.
  void selectStyle(const QString& style);
  void selectPoint(int index);
  void selectDimension(const QString& key);
  // The Hoy / Sem / Mes switch for the reply's `card`.
  QCoro::Task<void> selectPeriod(QString period, InsightCardModel card);

  void setPeriodQuery(PeriodQuery query);
  void setFiguresOf(FiguresOf figuresOf);

 signals:
  // Rebuild from the fields. The chart block may be the sender: replace it with deleteLater.
  void changed();

 private:
  PeriodQuery _periodQuery;
  FiguresOf _figuresOf = figuresOf;
  // Bumped per card, so a reply for an earlier card (even one with the same id) is recognised.
  quint64 _cardGeneration = 0;
  // Cache keys being fetched for the current card.
  QSet<QString> _fetching;
  // The groupings of the rows last charted: a table of tens of thousands of rows is summed once,
  // not at every rebuild, and off the window's thread (empty until then). The rows are held, so no
  // other list can take their address meanwhile.
  struct RowDimensions {
    QList<Json> rows;
    QList<ChartDimension> dimensions;
  };
  std::optional<RowDimensions> _rowDimensions;
  // About a hundredth of a second of summing on the window's thread.
  static constexpr qsizetype kRowsGroupedAtOnce = 2000;
  // `numbers`: the rows' card's tableNumbers, the amounts its money cells were written from.
  const QList<ChartDimension>& _rowDimensionsOf(const QList<Json>& rows, const QHash<QString, QList<double>>& numbers);
  QCoro::Task<void> _groupOffThread(QList<Json> rows, QHash<QString, QList<double>> numbers);
  // The groupings last chosen for a card and period, held with the lists they were read from: every
  // tap rebuilds the block, and a series of 100,000 points is projected to another period, and its
  // figures worked out, once.
  struct ChosenSeries {
    InsightCardModel shownCard;
    QStringList labels;
    QList<double> points;
    QString period;
    QList<ChartDimension> fromRows;
    ChartDimensionMap dimensions;
    // One per grouping, in the order of `dimensions`.
    QList<ChartFigures> figures;
    // Chosen from the very same lists, in the same period.
    bool isFor(const ChosenSeries& other) const;
    // The groupings of the lists in the period, with their shares and their figures.
    void workOut(const FiguresOf& figuresOf);
  };
  std::optional<ChosenSeries> _chosen;
  // A long series being worked out on a worker; the chart keeps the series last chosen meanwhile.
  std::optional<ChosenSeries> _choosing;
  // The worker's answer for _choosing, which an export waits for too.
  QFuture<ChosenSeries> _choosingWork;
  // A plain function, not a coroutine: what the worker runs holds its own copies of the lists.
  static QFuture<ChosenSeries> _workedOutOnWorker(const ChosenSeries& wanted, const FiguresOf& figuresOf);
  QCoro::Task<void> _chooseOffThread(QFuture<ChosenSeries> work);
  // `chosen` under the grouping `dimension`.
  static ChartSeriesChoice _choiceOf(const ChosenSeries& chosen, const QString& dimension);
};
