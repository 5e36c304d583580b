#pragma once
// The interactive chart of the data card: grouping pills, period switch, style buttons, summary
// figures with a proportion strip, and one of four chart styles (bars, donut, curve, ranking) with
// a selected point. Everything it remembers lives in the panel's ChartPanelState; an empty series
// gives a zero-size block.
#include "models/chat_message.h"
#include "widgets/charts/chart_figures.h"
#include "widgets/charts/chart_panel_state.h"
#include "widgets/charts/chart_picture.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class ChartCanvas;
class ChartControlsRow;
class SelectedPointLine;

class ChartBlock : public QWidget {
  Q_OBJECT

 public:
  // `card` is the reply's card; `labels` and `points` its chartLabels and chartPoints (or empty).
  ChartBlock(const InsightCardModel& card, bool isDark, const QStringList& labels, const QList<double>& points,
             ChartPanelState* state, QWidget* parent = nullptr);

  // True when the chosen series has no point, so nothing is drawn.
  bool isEmptyChart() const;
  // What the block shows now.
  const ChartFigures& figures() const { return _figures; }
  ChartControlsRow* controls() const { return _controls; }
  // Shown while the figures are estimated from another period's.
  bool showsEstimate() const;
  // The chart area of the current style.
  ChartCanvas* canvas() const { return _canvas; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();
  void clearContent();
  // "Estimado" under the controls while the series is projected from another period.
  void placeEstimateTag(bool estimated);
  // A tap on the painted point `index`.
  void selectPainted(int index);
  // The stats box (or the strip alone) for the new figures: the one shown when its series is the same.
  void placeSummary(bool statsHidden);

  InsightCardModel _card;
  bool _isDark;
  QStringList _labels;
  QList<double> _points;
  QPointer<ChartPanelState> _state;
  QVBoxLayout* _layout;
  ChartFigures _figures;
  QString _canvasStyle;
  ChartControlsRow* _controls = nullptr;
  QLabel* _estimateTag = nullptr;
  ChartCanvas* _canvas = nullptr;
  // Kept across selections, with their pictures: a ChartStatsBox, a ProportionStrip alone, or null.
  QWidget* _summary = nullptr;
  SelectedPointLine* _pointLine = nullptr;
  // The glow and the panel's edge as four strips around the panel's inside, per glow colour.
  struct FrameStrips {
    ChartPicture top, bottom, left, right;
  };
  PicturesPerColour<FrameStrips> _frames;
};
