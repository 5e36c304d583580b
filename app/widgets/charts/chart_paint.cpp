/*
 * Gives the chart's painters their theme colours, pens, text cut to its room, badges and the
 * geometry of stacked rows. The helpers keep no state, but those that draw text measure with the
 * painter's current font, so it must be set before the call. The hit test for stacked rows uses
 * the same rectangle that places them, so painting and tapping agree when given the same sizes.
 */
#include "widgets/charts/chart_paint.h"

#include "core/text_bound.h"
#include "widgets/common/text_box.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <cmath>

namespace ChartPaint {

QColor withOpacity(QColor color, double opacity) {
  color.setAlphaF(static_cast<float>(opacity));
  return color;
}

QColor mainText(bool isDark) { return isDark ? QColor(Qt::white) : QColor(0x0F172A); }

QColor mutedText(bool isDark) { return isDark ? withOpacity(Qt::white, 0.6) : QColor(0x64748B); }

QColor panelColor(bool isDark) { return isDark ? QColor(0x202326) : QColor(Qt::white); }

qreal deviceRatio(QPainter& painter) {
  const QPaintEngine* engine = painter.paintEngine();
  return engine != nullptr && engine->paintDevice() != nullptr ? engine->paintDevice()->devicePixelRatioF() : 1.0;
}

QPen pen(const QBrush& brush, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join) {
  QPen result(brush, width);
  result.setCapStyle(cap);
  result.setJoinStyle(join);
  return result;
}

void drawElided(QPainter& painter, const QRectF& rect, const QString& text, Qt::Alignment alignment) {
  const QFontMetricsF metrics(painter.font());
  if (rect.width() < metrics.averageCharWidth()) return;
  // A label of a long word is measured only as far as the rect can show it.
  const QString shown = metrics.elidedText(TextBound::shownStart(text, TextBox::of(painter.font(), rect.width(), 1)),
                                           Qt::ElideRight, rect.width());
  if (shown.isEmpty()) return;
  painter.drawText(rect, static_cast<int>(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

QRectF drawBadge(QPainter& painter, const QPointF& centre, const QString& text, const QColor& textColor,
                 const QColor& fill, double maxWidth) {
  const QFontMetricsF metrics(painter.font());
  const double height = metrics.height() + 2;
  const double width =
      std::min(metrics.horizontalAdvance(TextBound::shownStart(text, TextBox::of(painter.font(), maxWidth, 1))) + 8, maxWidth);
  const QRectF box(centre.x() - width / 2, centre.y() - height / 2, width, height);
  // With no room for a letter and its margins nothing is painted, but the caller still gets the
  // box.
  if (width < metrics.averageCharWidth() + 4) return box;
  // Pen and brush are not restored afterwards, so a caller that goes on painting sets its own.
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(box, height / 2, height / 2);
  painter.setPen(textColor);
  drawElided(painter, box.adjusted(3, 0, -3, 0), text, Qt::AlignHCenter);
  return box;
}

QRectF stackedRow(int index, double rowHeight, double gap, double width) {
  // The half-pixel inset lets an outline one pixel wide cover whole pixels and stay inside the
  // row.
  return {0.5, index * (rowHeight + gap) + 0.5, width - 1.0, rowHeight - 1.0};
}

int stackedRowAt(const QPointF& position, int count, double rowHeight, double gap, double width) {
  const int index = static_cast<int>(std::floor(position.y() / (rowHeight + gap)));
  // The division counts a gap to the row above it, so the rectangle decides: with rows of 30 and
  // gaps of 6, y = 33 gives index 0, but row 0 ends at 29.5, hence -1.
  return index >= 0 && index < count && stackedRow(index, rowHeight, gap, width).contains(position) ? index : -1;
}

}  // namespace ChartPaint
