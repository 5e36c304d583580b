/*
 * Builds the data card's chart from the panel state and paints the glowing frame behind it. Taps
 * and pill clicks do not change the widgets here: they go to the state, whose changed signal runs
 * rebuild, which picks the series again and lays the parts out from top to bottom. Parts that
 * still fit the new choice are kept and only put back into the layout, so pictures and running
 * fades survive. The frame takes its glow from the selected point's colour.
 */
#include "widgets/charts/chart_block.h"

#include "theme/ixa_theme.h"
#include "widgets/charts/area_line_chart_canvas.h"
#include "widgets/charts/chart_controls_row.h"
#include "widgets/charts/chart_period.h"
#include "widgets/charts/chart_stats_box.h"
#include "widgets/charts/donut_chart_canvas.h"
#include "widgets/charts/horizontal_ranking_canvas.h"
#include "widgets/charts/proportion_strip.h"
#include "widgets/charts/selected_point_line.h"
#include "widgets/charts/vertical_bar_canvas.h"
#include "widgets/common/scroll_bar_place.h"
#include "widgets/common/sideways_scroll_area.h"

#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <utility>
#include <QVBoxLayout>

using namespace ChartPaint;

namespace {

// Room around the panel for its glow.
constexpr int kGlow = 6;
constexpr int kPadding = 12;

// An unknown style falls back to bars. The canvas is made without a parent; adding it to the
// block's layout gives it one.
ChartCanvas* makeCanvas(const QString& style, const ChartFigures& figures, bool isDark) {
  if (style == QStringLiteral("donut")) return new DonutChartCanvas(figures, isDark);
  if (style == QStringLiteral("line")) return new AreaLineChartCanvas(figures, isDark);
  if (style == QStringLiteral("ranking")) return new HorizontalRankingCanvas(figures, isDark);
  return new VerticalBarCanvas(figures, isDark);
}

// Every style but donut and ranking draws bars or the curve, which the selected-point line follows.
bool hasPointLine(const QString& style) { return style != QStringLiteral("donut") && style != QStringLiteral("ranking"); }

}  // namespace

ChartBlock::ChartBlock(const InsightCardModel& card, bool isDark, const QStringList& labels, const QList<double>& points,
                       ChartPanelState* state, QWidget* parent)
    : QWidget(parent), _card(card), _isDark(isDark), _labels(labels), _points(points), _state(state),
      _layout(new QVBoxLayout(this)) {
  _layout->setSpacing(0);
  // Without a state the block stays bare, since rebuild returns before it makes anything.
  if (_state) connect(_state, &ChartPanelState::changed, this, &ChartBlock::rebuild);
  rebuild();
}

bool ChartBlock::isEmptyChart() const { return _figures.isEmpty(); }

// Asks isHidden, not isVisible, so the answer also holds before the block itself is on screen.
bool ChartBlock::showsEstimate() const { return _estimateTag != nullptr && !_estimateTag->isHidden(); }

// Empties the layout but spares the parts held in members: they stay children of the block, and
// rebuild adds them again in order. Deleting an item frees only the layout's entry, not its
// widget. A new part that should outlive a rebuild must be added to this test.
void ChartBlock::clearContent() {
  while (QLayoutItem* item = _layout->takeAt(0)) {
    if (QWidget* widget = item->widget();
        widget != nullptr && widget != _canvas && widget != _controls && widget != _estimateTag && widget != _summary &&
        widget != _pointLine) {
      widget->deleteLater();
    }
    delete item;
  }
}

void ChartBlock::rebuild() {
  clearContent();
  if (!_state) return;
  const ChartSeriesChoice choice = _state->seriesFor(_card, _labels, _points);
  // Worked out with the series, once: a tap only selects.
  _figures = choice.figures;
  _figures.select(_state->selectedIndex);
  if (_figures.isEmpty()) {
    delete _canvas;
    _canvas = nullptr;
    delete std::exchange(_summary, nullptr);
    delete std::exchange(_pointLine, nullptr);
    delete std::exchange(_estimateTag, nullptr);
    // Deleted later, as a click on one of the row's own buttons can lead here and the button is
    // then still emitting its signal.
    if (_controls != nullptr) _controls->deleteLater();
    _controls = nullptr;
    _layout->setContentsMargins(0, 0, 0, 0);
    setFixedSize(0, 0);
    return;
  }
  constexpr int kInset = kGlow + kPadding;
  _layout->setContentsMargins(kInset, kInset, kInset, kInset);
  // Undoes the fixed zero size that an empty series leaves, or the block would stay invisible once
  // points arrive.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

  // The row stays while it offers the same pills, so its highlights can glide to the new choice.
  if (_controls != nullptr && _controls->offers(choice.dimensions)) {
    _controls->select(choice.activeKey, _state->chartPeriod, _state->chartStyle);
  } else {
    if (_controls != nullptr) _controls->deleteLater();
    _controls = new ChartControlsRow(choice.dimensions, choice.activeKey, _state->chartPeriod, _state->chartStyle, _isDark);
    connect(_controls, &ChartControlsRow::dimensionChosen, _state, &ChartPanelState::selectDimension);
    connect(_controls, &ChartControlsRow::styleChosen, _state, &ChartPanelState::selectStyle);
    // A lambda because the period also needs the card; the state is checked since its QPointer
    // turns null when the panel's state is destroyed.
    connect(_controls, &ChartControlsRow::periodChosen, this, [this](const QString& period) {
      if (_state) _state->selectPeriod(period, _card);
    });
    // The offset is kept in the state because a replaced row brings a new scroll bar.
    ScrollBarPlace::hold(_controls->choices()->horizontalScrollBar(), _state->controlsOffset, this, [this](int offset) {
      if (_state) _state->controlsOffset = offset;
    });
  }
  _layout->addWidget(_controls);
  placeEstimateTag(choice.estimated);

  const QString ownPeriod = ChartPeriod::detectCardPeriod(&_card);
  // The stats box is left out only when the chosen series' card lists items and the period shown
  // is the card's own.
  placeSummary(!choice.shownCard.items.isEmpty() && _state->chartPeriod == ownPeriod);

  _layout->addSpacing(10);
  // With the same style only the figures change; a new canvas, and its connection, is needed just
  // for another style.
  if (_canvas != nullptr && _canvasStyle == _state->chartStyle) {
    _canvas->setFigures(_figures);
  } else {
    delete _canvas;
    _canvas = makeCanvas(_state->chartStyle, _figures, _isDark);
    _canvasStyle = _state->chartStyle;
    connect(_canvas, &ChartCanvas::pointSelected, this, &ChartBlock::selectPainted);
  }
  _layout->addWidget(_canvas);

  if (hasPointLine(_state->chartStyle)) {
    if (_pointLine != nullptr) {
      _pointLine->setFigures(_figures);
    } else {
      _pointLine = new SelectedPointLine(_figures, _isDark);
    }
    _layout->addSpacing(9);
    _layout->addWidget(_pointLine);
  } else {
    delete std::exchange(_pointLine, nullptr);
  }
  update();
}

void ChartBlock::selectPainted(int index) {
  // The state keeps the point's place in the whole series, whatever cut painted it.
  if (_state && index >= 0 && index < _figures.count()) _state->selectPoint(_figures.wholeIndex(index));
}

// The tag is made once and then hidden or shown. While hidden it is out of the layout, and its
// spacing is added only with it, so it leaves no gap.
void ChartBlock::placeEstimateTag(bool estimated) {
  if (!estimated) {
    if (_estimateTag != nullptr) _estimateTag->hide();
    return;
  }
  if (_estimateTag == nullptr) {
    _estimateTag = new QLabel(QStringLiteral("Estimado"));
    _estimateTag->setObjectName(QStringLiteral("chartEstimate"));
    _estimateTag->setTextFormat(Qt::PlainText);
    _estimateTag->setFont(IxaTheme::font(9.5, QFont::ExtraBold));
    _estimateTag->setStyleSheet(QStringLiteral("color:#D97706; background:rgba(245,158,11,0.16); border-radius:8px; padding:1px 8px;"));
  }
  _layout->addSpacing(6);
  _layout->addWidget(_estimateTag, 0, Qt::AlignLeft);
  _estimateTag->show();
}

// Ends with a stats box, a strip alone, or nothing. The current part stays when it is of the
// wanted kind and shows the same series, as after a mere change of selection.
void ChartBlock::placeSummary(bool statsHidden) {
  auto* stats = qobject_cast<ChartStatsBox*>(_summary);
  auto* strip = qobject_cast<ProportionStrip*>(_summary);
  const bool wantsStats = !statsHidden;
  const bool wantsStrip = statsHidden && _figures.showsStrip();
  const bool same = (wantsStats && stats != nullptr && stats->figures().sameSeries(_figures)) ||
                    (wantsStrip && strip != nullptr && strip->figures().sameSeries(_figures));
  if (!same) {
    // The strip may be the one whose tap brought us here.
    if (_summary != nullptr) _summary->deleteLater();
    _summary = nullptr;
    // Cleared so that the connection below is made for a new strip and not for the old one about
    // to go.
    strip = nullptr;
    if (wantsStats) {
      stats = new ChartStatsBox(_figures, _isDark);
      strip = stats->strip();
      _summary = stats;
    } else if (wantsStrip) {
      strip = new ProportionStrip(_figures, _isDark, 6);
      _summary = strip;
    }
    // Connected only on creation: doing it at each rebuild would report a single tap several
    // times.
    if (strip != nullptr) connect(strip, &ChartCanvas::pointSelected, this, &ChartBlock::selectPainted);
  }
  if (_summary == nullptr) return;
  _layout->addSpacing(8);
  _layout->addWidget(_summary);
}

namespace {

// The glow rings and the panel, each of whose edges and corners lie within kGlow + 2 of the block's
// sides and within kCornerBand of its top and bottom.
constexpr int kCornerBand = 27;
constexpr int kSideBand = kGlow + 2;

void paintFrame(QPainter& painter, const QSizeF& size, const QColor& glow, bool isDark) {
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF panel = QRectF(QPointF(), size).adjusted(kGlow + 0.5, kGlow + 0.5, -kGlow - 0.5, -kGlow - 0.5);
  // Rings fading outwards: thin outlines, not stacked fills of the whole block.
  painter.setBrush(Qt::NoBrush);
  // Opacity falls from 0.16 at ring 1 to about 0.027 at ring 6, while the radius grows from 19 to
  // 24, which keeps the corners concentric with the panel's 18.
  for (int ring = 1; ring <= kGlow; ++ring) {
    painter.setPen(pen(withOpacity(glow, 0.16 * (kGlow - ring + 1) / kGlow), 1));
    painter.drawRoundedRect(panel.adjusted(-ring + 0.5, -ring + 0.5, ring - 0.5, ring - 0.5), 18 + ring, 18 + ring);
  }
  painter.setPen(pen(isDark ? withOpacity(Qt::white, 0.09) : QColor(0xE2E8F0), 1));
  painter.setBrush(panelColor(isDark));
  painter.drawRoundedRect(panel, 18, 18);
}

}  // namespace

void ChartBlock::paintEvent(QPaintEvent*) {
  if (_figures.isEmpty()) return;
  const QColor glow = _figures.colors[_figures.sel];
  // Half the height at most, so the top and bottom strips never overlap: a block 40 high gets
  // bands of 20 and no middle.
  const int band = std::min(kCornerBand, height() / 2);
  const int side = std::min(kSideBand, width() / 2);
  // A block of 300 by 200 gives a top and a bottom of 300 by 27, sides of 8 by 146, and an inside
  // of 284 by 146 left for the plain fill.
  const QRect strips[] = {{0, 0, width(), band},
                          {0, height() - band, width(), band},
                          {0, band, side, height() - 2 * band},
                          {width() - side, band, side, height() - 2 * band}};
  FrameStrips& frame = _frames[glow];
  ChartPicture* pictures[] = {&frame.top, &frame.bottom, &frame.left, &frame.right};
  QPainter painter(this);
  const qreal ratio = deviceRatio(painter);
  for (int i = 0; i < 4; ++i) {
    const QRect strip = strips[i];
    // The key holds the block's size as well as the strip, because the frame is worked out from
    // the whole block. Anything new that paintFrame depends on must join it, apart from the glow,
    // which already picks the set of strips.
    pictures[i]->update(strip.size(), ratio, Qt::transparent, pictureKey(size(), strip, _isDark),
                        [&](QPainter& picture) {
                          // Each strip paints the whole frame, shifted so that only its own part
                          // lands in the picture.
                          picture.translate(-strip.topLeft());
                          paintFrame(picture, size(), glow, _isDark);
                        });
    pictures[i]->paint(painter, strip.topLeft());
  }
  // Inside the strips the panel is plain.
  painter.fillRect(QRect(side, band, width() - 2 * side, height() - 2 * band), panelColor(_isDark));
}
