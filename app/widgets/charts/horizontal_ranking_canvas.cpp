/*
 * Lists the points as rows in ranking order, each with its rank, name, value, share and a bar, and
 * finds the point under a position. setFigures stores the figures together with their order;
 * painting and hit testing work by rank and go through _order to reach the point, while the
 * selection is a point index. The rows are drawn into a cached picture that paintEvent then puts
 * on the widget.
 */
#include "widgets/charts/horizontal_ranking_canvas.h"

#include "theme/ixa_theme.h"

#include <QPainter>

using namespace ChartPaint;

HorizontalRankingCanvas::HorizontalRankingCanvas(const ChartFigures& figures, bool isDark, QWidget* parent)
    : ChartCanvas(figures, isDark, parent) {
  // The order and the height are worked out there, so passing the figures to the base is not
  // enough.
  setFigures(figures);
}

void HorizontalRankingCanvas::setFigures(const ChartFigures& figures) {
  _figures = figures;
  _order = figures.rankingOrder();
  setFixedHeight(static_cast<int>(std::ceil(_order.size() * (kRowHeight + kRowGap))));
  update();
}

QRectF HorizontalRankingCanvas::rowRect(int rank) const { return stackedRow(rank, kRowHeight, kRowGap, width()); }

int HorizontalRankingCanvas::pointAt(const QPointF& position) const {
  const int rank = stackedRowAt(position, static_cast<int>(_order.size()), kRowHeight, kRowGap, width());
  // With an order of 2, 0, 1 the top row stands for point 2. A negative rank means no row was hit.
  return rank < 0 ? -1 : _order[rank];
}

void HorizontalRankingCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Rows never overlap: a new selection redraws the rows of the old and the new selected point.
  _picture.update(size(), deviceRatio(painter), panelColor(_isDark),
                  pictureKey(_figures.points, _figures.labels, _figures.colors, _figures.units, _isDark),
                  [this](QPainter& rows) { paintRows(rows); }, _figures.sel, [this](int index) {
                    // Here the way back is needed, from point to rank: in an order of 2, 0, 1
                    // point 0 is at rank 1. A point not in the order gets an empty area. The
                    // margin covers the selected border, which reaches 0.6 pixels past the row.
                    const int rank = static_cast<int>(_order.indexOf(index));
                    return rank < 0 ? QRectF() : rowRect(rank).adjusted(-1, -1, 1, 1);
                  });
  _picture.paint(painter);
}

void HorizontalRankingCanvas::paintRows(QPainter& painter) const {
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF(rect());
  const QFont rankFont = IxaTheme::font(8.5, QFont::Black);
  const QFont nameFont = IxaTheme::font(10.2, QFont::Bold);
  const QFont valueFont = IxaTheme::font(9.6, QFont::ExtraBold);
  const QFont shareFont = IxaTheme::font(8.2, QFont::ExtraBold);
  for (int rank = 0; rank < _order.size(); ++rank) {
    const int i = _order[rank];
    const bool selected = i == _figures.sel;
    const QColor color = _figures.colors[i];
    const QRectF row = rowRect(rank);
    // Same margin as the area paintEvent gives for a selection, so a row of which only the border
    // reaches the clip is drawn too.
    if (!row.adjusted(-1, -1, 1, 1).intersects(clip)) continue;
    painter.setPen(selected ? pen(color, 1.2) : pen(withOpacity(mutedText(_isDark), 0.25), 0.85));
    painter.setBrush(selected ? withOpacity(color, _isDark ? 0.16 : 0.10) : withOpacity(mainText(_isDark), 0.02));
    painter.drawRoundedRect(row, 11, 11);

    const QRectF badge(row.left() + 7, row.top() + 6, 20, 20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(badge, 6, 6);
    painter.setFont(rankFont);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, QStringLiteral("#%1").arg(rank + 1));

    // Share badge on the right, then the value, then the name takes what is left.
    painter.setFont(shareFont);
    const QString share = _figures.shareText(i);
    const double shareWidth = QFontMetricsF(shareFont).horizontalAdvance(share) + 10;
    const QRectF shareBox(row.right() - 8 - shareWidth, badge.center().y() - 8, shareWidth, 16);
    drawBadge(painter, shareBox.center(), share, color, withOpacity(color, 0.16), shareWidth);
    painter.setFont(valueFont);
    const QString value = _figures.metric(_figures.points[i]);
    const double valueWidth = QFontMetricsF(valueFont).horizontalAdvance(value) + 2;
    const QRectF valueBox(shareBox.left() - 6 - valueWidth, badge.top(), valueWidth, 20);
    painter.setPen(mainText(_isDark));
    drawElided(painter, valueBox, value, Qt::AlignRight);
    painter.setFont(nameFont);
    // The 14 is the 8 pixels after the rank badge plus 6 before the value; a long value leaves the
    // name less room.
    drawElided(painter, QRectF(badge.right() + 8, badge.top(), valueBox.left() - badge.right() - 14, 20),
               _figures.name(i), Qt::AlignLeft);

    const QRectF track(badge.left(), row.bottom() - 6 - 6.5, row.width() - 14, 6.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(color, 0.14));
    painter.drawRoundedRect(track, 3.25, 3.25);
    painter.setBrush(color);
    // Takes the point's index, not its rank, like the other calls on _figures.
    painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * _figures.rankingFraction(i), 6.5)), 3.25,
                            3.25);
  }
}
