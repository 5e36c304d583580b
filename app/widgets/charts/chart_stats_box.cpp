/*
 * Paints three summary columns on a rounded panel, above an optional child strip. The layout only
 * reserves blank space for the columns, and paintBox draws into that space with fixed coordinates,
 * so the two must change together. Painting goes through a kept picture that is redrawn when the
 * size, ratio, panel colour or key changes.
 */
#include "widgets/charts/chart_stats_box.h"

#include "theme/ixa_theme.h"
#include "widgets/charts/proportion_strip.h"

#include <QPainter>
#include <QVBoxLayout>

using namespace ChartPaint;

namespace {
constexpr int kPadding = 10;
// Matches the text rows in paintBox: the figure starts 14 below the padding and is 16 high, ending
// at 30.
constexpr int kColumnsHeight = 30;
}  // namespace

ChartStatsBox::ChartStatsBox(const ChartFigures& figures, bool isDark, QWidget* parent)
    : QWidget(parent), _figures(figures), _isDark(isDark) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  layout->setSpacing(0);
  layout->addSpacing(kColumnsHeight);
  if (figures.showsStrip()) {
    layout->addSpacing(6);
    // The parent makes Qt delete the strip along with this widget.
    _strip = new ProportionStrip(figures, isDark, 6.5, this);
    layout->addWidget(_strip);
  }
}

void ChartStatsBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A new value used in paintBox must also join the key, or the box keeps showing the old picture.
  _picture.update(size(), deviceRatio(painter), panelColor(_isDark),
                  pictureKey(_figures.total, _figures.mean, _figures.name(_figures.leader), _figures.units, _isDark),
                  [this](QPainter& box) { paintBox(box); });
  _picture.paint(painter);
}

void ChartStatsBox::paintBox(QPainter& painter) const {
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset centres the one-pixel border on pixels, so it stays inside the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(pen(_isDark ? withOpacity(Qt::white, 0.08) : QColor(0xE2E8F0), 1));
  painter.setBrush(_isDark ? withOpacity(Qt::white, 0.04) : QColor(0xF8FAFC));
  painter.drawRoundedRect(box, 12, 12);

  struct Column {
    QColor dot;
    QString caption;
    QString figure;
  };
  const Column columns[] = {
      {QColor(0x10B981), _figures.units ? QStringLiteral("TOTAL UNID.") : QStringLiteral("TOTAL ACUMULADO"),
       _figures.metric(_figures.total)},
      {QColor(0x06B6D4), QStringLiteral("PROMEDIO"), _figures.metric(_figures.mean)},
      {QColor(0xF59E0B), QStringLiteral("LÍDER (#1)"), _figures.name(_figures.leader)},
  };
  // At a widget width of 320 the box is 319 wide, and each column gets (319 - 20) / 3 = 99.67.
  const double width = (box.width() - 2 * kPadding) / 3;
  const QFont captionFont = IxaTheme::font(7.8, QFont::ExtraBold, 0.3);
  const QFont figureFont = IxaTheme::font(11.5, QFont::Black);
  for (int c = 0; c < 3; ++c) {
    // Later columns start 8 further in to clear the divider, and each one leaves 4 free at its
    // right. With a width of 99.67, the second column starts at 117.67 and has 87.67 of room.
    const double left = kPadding + c * width + (c > 0 ? 8 : 0);
    const double room = width - (c > 0 ? 8 : 0) - 4;
    if (c > 0) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(withOpacity(mutedText(_isDark), 0.35));
      painter.drawRect(QRectF(kPadding + c * width - 0.5, kPadding + 4, 1, 22));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(columns[c].dot);
    painter.drawEllipse(QRectF(left, kPadding + 4, 5, 5));
    painter.setFont(captionFont);
    painter.setPen(mutedText(_isDark));
    drawElided(painter, QRectF(left + 8, kPadding, room - 8, 13), columns[c].caption, Qt::AlignLeft);
    painter.setFont(figureFont);
    painter.setPen(mainText(_isDark));
    drawElided(painter, QRectF(left, kPadding + 14, room, 16), columns[c].figure, Qt::AlignLeft);
  }
}
