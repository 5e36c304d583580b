/*
 * Draws a column per point and animates the bars from the heights on screen to those of new
 * figures. setFigures records the starting fractions and restarts the animation, whose ticks move
 * _progress from 0 to 1 and ask for a repaint. shownFraction blends start and target, and barRect
 * turns the result into pixels for painting. The columns are painted into a kept picture, with the
 * selection handed over apart from the rest of its key.
 */
#include "widgets/charts/vertical_bar_canvas.h"

#include "theme/ixa_theme.h"

#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace {

constexpr double kNameHeight = 14;
constexpr double kNameGap = 4;
constexpr double kValueHeight = 12;
constexpr double kBadgeHeight = 14;
// This gives 146 - 14 - 4 = 128. A bar of fraction 1 is 82 high and starts at 46, with its value
// text from 32 to 44 and its badge from 16 to 30.
constexpr double kBarBottom = VerticalBarCanvas::kHeight - kNameHeight - kNameGap;
// How far a bar's glow, border and edge reach past its column.
constexpr double kReach = 8;

}  // namespace

using namespace ChartPaint;

VerticalBarCanvas::VerticalBarCanvas(const ChartFigures& figures, bool isDark, QWidget* parent)
    : ChartCanvas(figures, isDark, parent), _grow(new QVariantAnimation(this)) {
  setFixedHeight(kHeight);
  _grow->setDuration(240);
  _grow->setEasingCurve(QEasingCurve::OutCubic);
  _grow->setStartValue(0.0);
  _grow->setEndValue(1.0);
  connect(_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _progress = value.toDouble();
    update();
  });
}

void VerticalBarCanvas::setFigures(const ChartFigures& figures) {
  QList<double> from;
  bool moves = false;
  for (int i = 0; i < figures.count(); ++i) {
    // Has to run before _figures is replaced, since shownFraction reads the old figures. In the
    // middle of an animation it yields the height now on screen, so the bars go on without a jump;
    // added points grow from 0.
    from.append(i < _figures.count() ? shownFraction(i) : 0.0);
    moves = moves || from.last() != figures.barFraction(i);
  }
  _figures = figures;
  // A new selection keeps every height: nothing to animate.
  if (moves) {
    _fromFractions = from;
    _progress = 0;
    // Starting an animation that is already running does nothing, so it is stopped first to begin
    // again from 0.
    _grow->stop();
    _grow->start();
  }
  update();
}

double VerticalBarCanvas::columnWidth() const {
  return _figures.isEmpty() ? 0 : static_cast<double>(width()) / _figures.count();
}

// Going from 0.2 to 0.6, a bar stands at 0.4 when _progress is 0.5. An index without a recorded
// start shows its target at once.
double VerticalBarCanvas::shownFraction(int index) const {
  const double target = _figures.barFraction(index);
  if (_progress >= 1 || index >= _fromFractions.size()) return target;
  return _fromFractions[index] + (target - _fromFractions[index]) * _progress;
}

QRectF VerticalBarCanvas::barRect(int index) const {
  const double column = columnWidth();
  // A column of 30 is inset by 4.2 on both sides, one of 50 by the cap of 6, and one of 12 or less
  // not at all, so narrow bars keep their whole width.
  const double inset = column > 12 ? std::min(6.0, column * 0.14) : 0.0;
  const double height = kFullBar * shownFraction(index);
  return {index * column + inset, kBarBottom - height, column - 2 * inset, height};
}

int VerticalBarCanvas::pointAt(const QPointF& position) const {
  if (_figures.isEmpty() || position.x() < 0 || position.x() >= width()) return -1;
  // The upper bound keeps a rounded quotient at the right edge from passing the last point. The
  // check for no points above also keeps the division away from a zero column width.
  return std::min(static_cast<int>(position.x() / columnWidth()), _figures.count() - 1);
}

QRectF VerticalBarCanvas::columnArea(int index) const {
  if (index < 0 || index >= _figures.count()) return {};
  const double column = columnWidth();
  return {index * column - kReach, 0, column + 2 * kReach, static_cast<double>(height())};
}

void VerticalBarCanvas::paintEvent(QPaintEvent*) {
  if (_figures.isEmpty()) return;
  QPainter painter(this);
  // _progress and _fromFractions are part of the key, so the picture is redrawn as the bars move.
  // The selection is left out and passed separately below, with the area it affects.
  const QByteArray look =
      pictureKey(_figures.points, _figures.labels, _figures.colors, _figures.units, _isDark, _progress, _fromFractions);
  _picture.update(size(), deviceRatio(painter), panelColor(_isDark), look, [this](QPainter& bars) { paintColumns(bars); },
                  _figures.sel, [this](int index) { return columnArea(index); });
  _picture.paint(painter);
}

// Needs at least one point, as the column width is a divisor here; paintEvent returns early
// without any.
void VerticalBarCanvas::paintColumns(QPainter& painter) const {
  painter.setRenderHint(QPainter::Antialiasing);
  const double column = columnWidth();
  const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF(rect());
  // Widened by kReach, so neighbours whose glow enters the clip are painted too. With columns of
  // 20 and a clip from 32 to 68, columns 1 to 3 are drawn.
  const int first = std::max(0, static_cast<int>(std::floor((clip.left() - kReach) / column)));
  const int last = std::min(_figures.count() - 1, static_cast<int>(std::floor((clip.right() + kReach) / column)));
  const QFont badgeFont = IxaTheme::font(7.6, QFont::ExtraBold);
  const QFont valueFont = IxaTheme::font(8.2, QFont::DemiBold);
  const QFont selectedValueFont = IxaTheme::font(9, QFont::ExtraBold);
  const QFont nameFont = IxaTheme::font(8.4, QFont::Medium);
  const QFont selectedNameFont = IxaTheme::font(8.4, QFont::ExtraBold);
  // Texts need room for a letter; on dense series only the bars speak.
  const bool roomForText = column >= 9;

  for (int i = first; i <= last; ++i) {
    const bool selected = i == _figures.sel;
    const QColor color = _figures.colors[i];
    const QRectF bar = barRect(i);
    const double radius = std::min(6.0, bar.width() / 2);

    // On dense series a bar is a few pixels wide: glow, border and rounding would not show.
    const bool detailed = selected || column >= 8;
    if (detailed) {
      const double glow = selected ? 10 : 5;
      painter.setPen(Qt::NoPen);
      // The wider, stronger ring goes first and the narrower one over it. For the selected bar
      // they spread 5 and 2.5 pixels, which with the border stays within kReach. The bottom edge
      // is not widened, so no glow runs under the bar towards the name.
      for (int ring = 2; ring >= 1; --ring) {
        painter.setBrush(withOpacity(color, (selected ? 0.10 : 0.05) * ring));
        const double spread = glow * ring / 4;
        painter.drawRoundedRect(bar.adjusted(-spread, -spread, spread, 0), radius + spread, radius + spread);
      }
    }
    QLinearGradient fill(0, 0, 0, 1);
    // The gradient is measured on the shape being filled, so it runs from top to bottom of the bar
    // at any height.
    fill.setCoordinateMode(QGradient::ObjectBoundingMode);
    fill.setColorAt(0, withOpacity(color, selected ? 1.0 : 0.82));
    fill.setColorAt(1, withOpacity(color, selected ? 0.62 : 0.38));
    painter.setBrush(fill);
    if (detailed) {
      painter.setPen(selected ? pen(Qt::white, 1.5) : pen(color, 0.8));
      painter.drawRoundedRect(bar, radius, radius);
    } else {
      painter.setPen(Qt::NoPen);
      painter.drawRect(bar);
    }

    if (!roomForText) continue;
    // Value and badge hang from the bar's top and so travel with it during the animation, while
    // the name stays at the bottom.
    const double valueTop = bar.top() - 2 - kValueHeight;
    painter.setFont(badgeFont);
    drawBadge(painter, QPointF(i * column + column / 2, valueTop - 2 - kBadgeHeight / 2), _figures.shareText(i),
              color, withOpacity(color, selected ? 0.30 : 0.14), column - 2);
    painter.setFont(selected ? selectedValueFont : valueFont);
    painter.setPen(selected ? mainText(_isDark) : mutedText(_isDark));
    drawElided(painter, QRectF(i * column + 1, valueTop, column - 2, kValueHeight), _figures.bareMetric(_figures.points[i]),
               Qt::AlignHCenter);
    painter.setFont(selected ? selectedNameFont : nameFont);
    drawElided(painter, QRectF(i * column + 1, kHeight - kNameHeight, column - 2, kNameHeight), _figures.name(i),
               Qt::AlignHCenter);
  }
}
