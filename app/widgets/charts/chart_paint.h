#pragma once
// The few paint helpers the chart's painters and painted parts share.
#include <QColor>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace ChartPaint {

QColor withOpacity(QColor color, double opacity);
// White when dark, near-black when light.
QColor mainText(bool isDark);
// Translucent white when dark, grey when light.
QColor mutedText(bool isDark);
// The chart block's panel, under everything the block shows.
QColor panelColor(bool isDark);
// The pixel ratio of what `painter` really draws on: a widget rendered into an image draws at the
// image's, not its screen's.
qreal deviceRatio(QPainter& painter);
// A pen with the cap and join stated, never Qt's square-cap default.
QPen pen(const QBrush& brush, double width, Qt::PenCapStyle cap = Qt::FlatCap, Qt::PenJoinStyle join = Qt::MiterJoin);
// One line of text cut with an ellipsis to `rect`; nothing where not even one letter fits.
void drawElided(QPainter& painter, const QRectF& rect, const QString& text, Qt::Alignment alignment);
// A rounded badge sized to its text, centred on `centre`; returns its rectangle.
QRectF drawBadge(QPainter& painter, const QPointF& centre, const QString& text, const QColor& textColor,
                 const QColor& fill, double maxWidth);

// Row `index` of a stack of rows `rowHeight` high with `gap` between them, `width` wide.
QRectF stackedRow(int index, double rowHeight, double gap, double width);
// The row under `position` among `count` stacked rows, or -1.
int stackedRowAt(const QPointF& position, int count, double rowHeight, double gap, double width);

}  // namespace ChartPaint
