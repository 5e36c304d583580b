/*
 * Draws the curve chart and turns taps into point indexes. Painting works in layers: a picture of
 * the curve alone, a second picture that copies it and adds the markers, then the names and the
 * selected value straight onto the widget. Hit testing measures the names with the same fonts and
 * cell width as the painting, so a change to one must be made in the other.
 */
#include "widgets/charts/area_line_chart_canvas.h"

#include "core/text_bound.h"
#include "theme/ixa_theme.h"
#include "widgets/common/text_box.h"

#include <QPainter>

using namespace ChartPaint;

namespace {

const QFont& labelFont(bool selected) {
  static const QFont plain = IxaTheme::font(8.6, QFont::DemiBold);
  static const QFont bold = IxaTheme::font(8.6, QFont::ExtraBold);
  return selected ? bold : plain;
}

const QFont& valueFont() {
  static const QFont font = IxaTheme::font(8.4, QFont::Bold);
  return font;
}

}  // namespace

AreaLineChartCanvas::AreaLineChartCanvas(const ChartFigures& figures, bool isDark, QWidget* parent)
    : ChartCanvas(figures, isDark, parent) {
  setFixedHeight(kPlotHeight + kLabelGap + kLabelRowHeight);
}

ExecutiveAreaTrendChartPainter AreaLineChartCanvas::makePainter() const {
  return {_figures.points, _figures.sel, _figures.colors, _isDark};
}

// The caller must rule out an empty series first, as the cell width divides by the count. At 300
// px with 5 points a cell is 60 wide, so text is held to 58 and the rectangle of index 2 is
// centred on 150.
QRectF AreaLineChartCanvas::labelHitRect(int index) const {
  const double cell = static_cast<double>(width()) / _figures.count();
  const QFont& font = labelFont(index == _figures.sel);
  const QFontMetricsF metrics(font);
  const QString shown =
      metrics.elidedText(TextBound::shownStart(_figures.name(index), TextBox::of(font, cell - 2, 1)), Qt::ElideRight, cell - 2);
  if (shown.isEmpty()) return {};
  double textWidth = metrics.horizontalAdvance(shown);
  double height = 13;
  // The selected cell also reacts on its value, so it takes the wider of the two texts and the
  // full row height.
  if (index == _figures.sel) {
    textWidth = std::max(textWidth, std::min(cell - 2, QFontMetricsF(valueFont()).horizontalAdvance(
                                                           _figures.bareMetric(_figures.points[index]))));
    height = kLabelRowHeight;
  }
  const double centre = index * cell + cell / 2;
  return {centre - textWidth / 2, static_cast<double>(kPlotHeight + kLabelGap), textWidth, height};
}

int AreaLineChartCanvas::pointAt(const QPointF& position) const {
  if (_figures.isEmpty()) return -1;
  if (position.y() < kPlotHeight) return _figures.slotAt(position.x(), width());
  const double cell = static_cast<double>(width()) / _figures.count();
  // At the right edge x / cell can reach the count, hence the clamp to the last cell.
  const int index = std::clamp(static_cast<int>(position.x() / cell), 0, _figures.count() - 1);
  return labelHitRect(index).contains(position) ? index : -1;
}

void AreaLineChartCanvas::paintEvent(QPaintEvent*) {
  if (_figures.isEmpty()) return;
  QPainter painter(this);
  const ExecutiveAreaTrendChartPainter plotPainter = makePainter();
  const QSizeF plotSize(width(), kPlotHeight);
  const QSize plotArea(width(), kPlotHeight);
  const qreal ratio = deviceRatio(painter);
  const QByteArray look = pictureKey(_figures.points, _figures.colors, _isDark);
  _base.update(plotArea, ratio, Qt::transparent, look, [&](QPainter& base) { plotPainter.paintBase(base, plotSize); });
  _plot.update(
      plotArea, ratio, Qt::transparent, look,
      [&](QPainter& plot) {
        // Source replaces pixels, transparent ones included, so an old marker is wiped rather than
        // painted over; SourceOver must be back before the markers, or their soft edges would cut
        // holes.
        plot.setCompositionMode(QPainter::CompositionMode_Source);
        _base.paint(plot);
        plot.setCompositionMode(QPainter::CompositionMode_SourceOver);
        plotPainter.paintMarkers(plot, plotSize);
      },
      _figures.sel, [&](int index) {
        // The guide line, the halo and the larger marker.
        if (index < 0 || index >= _figures.count()) return QRectF();
        // A point at x 100 redraws 88 to 112 over the full height.
        return QRectF(ExecutiveAreaTrendChartPainter::pointX(index, _figures.count(), width()) - 12, 0, 24, kPlotHeight);
      });
  _plot.paint(painter);

  painter.setRenderHint(QPainter::Antialiasing);
  const double cell = static_cast<double>(width()) / _figures.count();
  for (int i = 0; i < _figures.count(); ++i) {
    const bool selected = i == _figures.sel;
    const QRectF name(i * cell + 1, kPlotHeight + kLabelGap, cell - 2, 13);
    painter.setFont(labelFont(selected));
    painter.setPen(selected ? _figures.colors[i] : mutedText(_isDark));
    drawElided(painter, name, _figures.name(i), Qt::AlignHCenter);
    if (!selected) continue;
    painter.setFont(valueFont());
    painter.setPen(mainText(_isDark));
    // The value's box runs from y 132 to 145, inside the fixed height of 146.
    drawElided(painter, name.translated(0, 14), _figures.bareMetric(_figures.points[i]), Qt::AlignHCenter);
  }
}
