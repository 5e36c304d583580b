/*
 * Paints one row for the selected point: a tinted box with a dot, then the name at the left and
 * the share badge and value at the right. The box comes from a picture kept per colour, while the
 * texts are drawn afresh over it on every paint. The row is laid out from the right, so the name
 * gets the width that is left. It takes no taps itself.
 */
#include "widgets/charts/selected_point_line.h"

#include "theme/ixa_theme.h"

#include <QLinearGradient>
#include <QPainter>

using namespace ChartPaint;

SelectedPointLine::SelectedPointLine(const ChartFigures& figures, bool isDark, QWidget* parent)
    : ChartCanvas(figures, isDark, parent) {
  setFixedHeight(kHeight);
  setCursor(Qt::ArrowCursor);
}

// No position belongs to a point here, which is also why the constructor sets the plain arrow
// cursor.
int SelectedPointLine::pointAt(const QPointF&) const { return -1; }

void SelectedPointLine::paintEvent(QPaintEvent*) {
  if (_figures.isEmpty()) return;
  QPainter painter(this);
  const int sel = _figures.sel;
  const QColor color = _figures.colors[sel];
  // Half a pixel inwards, so the one-pixel border falls on whole pixels and is not cut at the
  // widget's edge.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  ChartPicture& background = _boxes[color];
  // The key needs just the theme, because the colour already picks the picture and the size and
  // device ratio are passed beside it.
  background.update(size(), deviceRatio(painter), panelColor(_isDark), pictureKey(_isDark), [&](QPainter& picture) {
    picture.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(box.topLeft(), box.topRight());
    fill.setColorAt(0, withOpacity(color, _isDark ? 0.22 : 0.14));
    fill.setColorAt(1, withOpacity(color, 0.03));
    picture.setPen(pen(withOpacity(color, 0.5), 1));
    picture.setBrush(fill);
    picture.drawRoundedRect(box, 12, 12);
    picture.setPen(Qt::NoPen);
    picture.setBrush(color);
    picture.drawEllipse(QRectF(12, box.center().y() - 4.5, 9, 9));
  });
  background.paint(painter);

  painter.setRenderHint(QPainter::Antialiasing);
  const QFont valueFont = IxaTheme::font(11, QFont::Black);
  const QString value = _figures.metric(_figures.points[sel]);
  const double valueWidth = QFontMetricsF(valueFont).horizontalAdvance(value) + 2;
  const QRectF valueBox(box.right() - 12 - valueWidth, box.top(), valueWidth, box.height());
  const QFont shareFont = IxaTheme::font(8.6, QFont::ExtraBold);
  const QString share = _figures.shareText(sel);
  const double shareWidth = QFontMetricsF(shareFont).horizontalAdvance(share) + 12;
  painter.setFont(shareFont);
  drawBadge(painter, QPointF(valueBox.left() - 8 - shareWidth / 2, box.center().y()), share, Qt::white, color,
            shareWidth);
  painter.setFont(valueFont);
  painter.setPen(mainText(_isDark));
  drawElided(painter, valueBox, value, Qt::AlignRight);
  painter.setFont(IxaTheme::font(10.5, QFont::ExtraBold));
  // The name ends 8 pixels before the badge. In a row 300 wide with a value of 60 and a badge of
  // 40, the value starts at 227.5, the badge at 179.5, and the name runs from 28 to 171.5.
  drawElided(painter, QRectF(28, box.top(), valueBox.left() - 16 - shareWidth - 28, box.height()),
             _figures.name(sel), Qt::AlignLeft);
}
