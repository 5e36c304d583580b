/*
 * Draws a donut beside its legend and lets a legend row pick the point. New figures enter through
 * DonutChartCanvas::setFigures, which hands them to the legend and then places it again, since the
 * legend's height follows the number of points. A tap on a row comes back as the legend's
 * pointSelected signal, passed on as the canvas's own. Both widgets draw through cached pictures,
 * and the legend also fades its selected look from one row to the next.
 */
#include "widgets/charts/donut_chart_canvas.h"

#include "theme/ixa_theme.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

using namespace ChartPaint;

DonutLegend::DonutLegend(const ChartFigures& figures, bool isDark, QWidget* parent)
    : ChartCanvas(figures, isDark, parent), _fade(new QVariantAnimation(this)) {
  _fade->setDuration(180);
  _fade->setStartValue(0.0);
  _fade->setEndValue(1.0);
  connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _fadeIn = value.toDouble();
    update();
  });
  // The fade has to exist by now, as setFigures may start it; the call also sets the legend's
  // height.
  setFigures(figures);
}

// The arriving row gets the fade's progress and the one left behind the remainder: at 0.25 the new
// row shows a quarter of the look and the old one three quarters. With no earlier selection
// _previousSel is -1 and matches no row.
double DonutLegend::emphasis(int index) const {
  if (index == _figures.sel) return _fadeIn;
  return index == _previousSel ? 1 - _fadeIn : 0;
}

void DonutLegend::setFigures(const ChartFigures& figures) {
  // Fades only between series of equal length; with another count the old index might not stand
  // for a row any more. The old selection is read here, before the new figures replace it below.
  if (figures.sel != _figures.sel && figures.count() == _figures.count()) {
    _previousSel = _figures.sel;
    _fadeIn = 0;
    _fade->stop();
    _fade->start();
  }
  _figures = figures;
  // Each row brings a gap except the last: three points take 3 * 51 - 5 = 148 pixels.
  setFixedHeight(static_cast<int>(std::ceil(figures.count() * (kRowHeight + kRowGap) - kRowGap)));
  update();
}

QRectF DonutLegend::rowRect(int index) const { return stackedRow(index, kRowHeight, kRowGap, width()); }

int DonutLegend::pointAt(const QPointF& position) const {
  return stackedRowAt(position, _figures.count(), kRowHeight, kRowGap, width());
}

void DonutLegend::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Only the rows in view: a long series scrolls. Their picture changes with what they show, and
  // with the selection only where it moves to or from a row in view.
  const QRect exposed = event->rect();
  // Rows repeat every 51 pixels: an exposed strip from y 102 to 249 covers rows 2 to 4. The cap at
  // the final point keeps the space below the rows, or an empty series, from adding any.
  const int first = std::max(0, static_cast<int>(exposed.top() / (kRowHeight + kRowGap)));
  const int last = std::min(_figures.count() - 1, static_cast<int>(exposed.bottom() / (kRowHeight + kRowGap)));
  QList<double> shown;
  for (int i = first; i <= last; ++i) shown.append(emphasis(i));
  // A selection out of view enters the key as -1, so a move between two hidden rows leaves the key
  // as it is. The emphasis values are in it because they change during the fade.
  _picture.update(exposed.size(), deviceRatio(painter), panelColor(_isDark),
                  pictureKey(exposed, _figures.points, _figures.labels, _figures.colors, _figures.units,
                             first <= _figures.sel && _figures.sel <= last ? _figures.sel : -1, shown, _isDark),
                  [&](QPainter& rows) {
                    rows.translate(-exposed.topLeft());
                    paintRows(rows, first, last);
                  });
  _picture.paint(painter, exposed.topLeft());
}

void DonutLegend::paintRows(QPainter& painter, int first, int last) const {
  painter.setRenderHint(QPainter::Antialiasing);
  const QFont nameFont = IxaTheme::font(9.8, QFont::DemiBold);
  const QFont selectedNameFont = IxaTheme::font(9.8, QFont::ExtraBold);
  const QFont valueFont = IxaTheme::font(8.8, QFont::DemiBold);
  const QFont shareFont = IxaTheme::font(7.8, QFont::ExtraBold);
  for (int i = first; i <= last; ++i) {
    const bool selected = i == _figures.sel;
    const QColor color = _figures.colors[i];
    const QRectF row = rowRect(i);
    const double shown = emphasis(i);
    painter.setPen(shown > 0 ? pen(withOpacity(color, shown), 0.85 + 0.4 * shown)
                             : pen(withOpacity(mutedText(_isDark), 0.22), 0.85));
    painter.setBrush(withOpacity(color, (_isDark ? 0.16 : 0.10) * shown));
    painter.drawRoundedRect(row, 10, 10);

    const double left = row.left() + 8;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(left, row.top() + 8.5, 8.5, 8.5), 2.5, 2.5);
    painter.setFont(selected ? selectedNameFont : nameFont);
    painter.setPen(mainText(_isDark));
    drawElided(painter, QRectF(left + 14.5, row.top() + 5, row.width() - 30, 15), _figures.name(i), Qt::AlignLeft);

    painter.setFont(valueFont);
    painter.setPen(mutedText(_isDark));
    const QString value = _figures.metric(_figures.points[i]);
    const double valueWidth = std::min(QFontMetricsF(valueFont).horizontalAdvance(value) + 2, row.width() - 80);
    drawElided(painter, QRectF(left + 14.5, row.top() + 21, valueWidth, 13), value, Qt::AlignLeft);
    painter.setFont(shareFont);
    const QString share = _figures.shareText(i);
    const double shareWidth = QFontMetricsF(shareFont).horizontalAdvance(share) + 8;
    drawBadge(painter, QPointF(left + 14.5 + valueWidth + 6 + shareWidth / 2, row.top() + 27.5), share, Qt::white, color,
              shareWidth);

    const QRectF track(left + 14.5, row.bottom() - 7.5, row.width() - 30.5, 3.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(color, 0.14));
    painter.drawRoundedRect(track, 1.75, 1.75);
    painter.setBrush(color);
    // The share is a percentage, so 25 fills a quarter of the track; anything under 4 still shows
    // a stub of 4 percent.
    const double fill = std::clamp(_figures.share(i) / 100, 0.04, 1.0);
    painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * fill, 3.5)), 1.75, 1.75);
  }
}

DonutChartCanvas::DonutChartCanvas(const ChartFigures& figures, bool isDark, QWidget* parent)
    : ChartCanvas(figures, isDark, parent), _legend(new DonutLegend(figures, isDark)), _scroll(new QScrollArea(this)) {
  setFixedHeight(kHeight);
  setCursor(Qt::ArrowCursor);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setWidgetResizable(true);
  _scroll->setStyleSheet(
      QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
                     "QScrollBar:vertical { width: 4px; background: transparent; margin: 0; }"
                     "QScrollBar::handle:vertical { background: %1; border-radius: 2px; min-height: 20px; }"
                     "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                     "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
          .arg(withOpacity(mutedText(isDark), 0.45).name(QColor::HexArgb)));
  // The scroll area takes ownership of the legend, which was created without a parent. The legend
  // follows the viewport's width but keeps its own fixed height, which makes a long series scroll.
  _scroll->setWidget(_legend);
  connect(_legend, &DonutLegend::pointSelected, this, &DonutChartCanvas::pointSelected);
  placeLegend();
}

void DonutChartCanvas::setFigures(const ChartFigures& figures) {
  ChartCanvas::setFigures(figures);
  _legend->setFigures(figures);
  placeLegend();
}

// Needs the legend's height to be up to date. Two rows are 97 high and sit 25 pixels down, centred
// beside the ring; three fill the whole 148 and any further ones scroll.
void DonutChartCanvas::placeLegend() {
  const int left = kBox + kGap;
  const int legendHeight = std::min(_legend->height(), kHeight);
  _scroll->setGeometry(left, (kHeight - legendHeight) / 2, std::max(0, width() - left), legendHeight);
}

void DonutChartCanvas::resizeEvent(QResizeEvent* event) {
  ChartCanvas::resizeEvent(event);
  placeLegend();
}

// The ring itself offers no point, so selecting is left to the legend's rows.
int DonutChartCanvas::pointAt(const QPointF&) const { return -1; }

void DonutChartCanvas::paintEvent(QPaintEvent*) {
  if (_figures.isEmpty()) return;
  QPainter painter(this);
  const QRectF box(0, (kHeight - kBox) / 2.0, kBox, kBox);
  const double inset = (kBox - kRing) / 2.0;
  // The selected slice's glow reaches a little past the ring's box.
  constexpr int kReach = 4;
  // The ring's box starts at (2, 16), so the picture, 4 pixels larger on each side, goes to (-2,
  // 12).
  const QPoint pictureAt(static_cast<int>(box.left() + inset) - kReach, static_cast<int>(box.top() + inset) - kReach);
  const QSize pictureSize(kRing + 2 * kReach, kRing + 2 * kReach);
  const ExecutiveDonutChartPainter ring(_figures.points, _figures.colors, _figures.sel);
  const QSizeF ringSize(kRing, kRing);
  const qreal ratio = deviceRatio(painter);
  // The selected index is passed beside the key, not in it, so a new selection redraws just the
  // areas of the old and the new slice.
  _slices.update(
      pictureSize, ratio, panelColor(_isDark), pictureKey(_figures.points, _figures.colors),
      [&](QPainter& slices) {
        slices.translate(kReach, kReach);
        ring.paintSlices(slices, ringSize);
      },
      _figures.sel,
      [&](int index) {
        // As selected: wider and further out than otherwise.
        if (index < 0) return QRectF();
        const QRectF bounds = ExecutiveDonutChartPainter(_figures.points, _figures.colors, index).sliceBounds(index, ringSize);
        return bounds.translated(kReach, kReach);
      });
  _slices.paint(painter, pictureAt);
  // The selected point's colour picks the picture, so the key needs only whether the total is
  // above 0. The guide goes on top because the slices' picture has the panel colour behind them.
  ChartPicture& guide = _guides[_figures.colors[_figures.sel]];
  guide.update(pictureSize, ratio, Qt::transparent, pictureKey(_figures.total > 0), [&](QPainter& circle) {
    circle.translate(kReach, kReach);
    ring.paintGuide(circle, ringSize);
  });
  guide.paint(painter, pictureAt);

  painter.setRenderHint(QPainter::Antialiasing);
  const int sel = _figures.sel;
  painter.setFont(IxaTheme::font(15, QFont::Black));
  painter.setPen(_figures.colors[sel]);
  drawElided(painter, QRectF(box.left() + 24, box.center().y() - 17, kBox - 48, 20), _figures.shareText(sel),
             Qt::AlignHCenter);
  painter.setFont(IxaTheme::font(8.6, QFont::Bold));
  painter.setPen(mutedText(_isDark));
  drawElided(painter, QRectF(box.left() + 26, box.center().y() + 3, kBox - 52, 14), _figures.metric(_figures.points[sel]),
             Qt::AlignHCenter);
}
