/*
 * Builds the row of chart controls and paints its toggles by hand. Dimension pills and the period
 * switch share a strip that scrolls sideways, while the four style buttons sit beside it and stay
 * in view. A click only emits the choice and leaves the highlight alone; the owner answers through
 * select, which starts the fades. Buttons are found again by object name, so the names given in
 * the constructor tie together select, isHighlighted and button.
 */
#include "widgets/charts/chart_controls_row.h"

#include "theme/ixa_theme.h"
#include "widgets/charts/chart_canvas.h"
#include "widgets/charts/chart_picture.h"
#include "widgets/common/sideways_scroll_area.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

using namespace ChartPaint;

namespace {

// The first four stand for chart styles, the others for dimension icons.
enum class Glyph { bars, ring, curve, ranking, autoGraph, payments, people, category, receipt };

Glyph glyphOf(ChartDimensionIcon icon) {
  switch (icon) {
    case ChartDimensionIcon::payments: return Glyph::payments;
    case ChartDimensionIcon::people: return Glyph::people;
    case ChartDimensionIcon::category: return Glyph::category;
    case ChartDimensionIcon::receipt: return Glyph::receipt;
    case ChartDimensionIcon::autoGraph: break;
  }
  // Also reached by an icon value outside the enumeration, so a glyph is returned in every case.
  return Glyph::autoGraph;
}

// Line glyphs on a 12-unit grid, scaled into `box`.
void drawGlyph(QPainter& painter, const QRectF& box, Glyph glyph, const QColor& color) {
  // Saved because the shift, scale and pen set here would otherwise carry over to the text the
  // caller draws next.
  painter.save();
  painter.translate(box.topLeft());
  painter.scale(box.width() / 12, box.height() / 12);
  // The pen is scaled with the grid: in a box of 14 px a width of 1.4 comes out at about 1.6.
  painter.setPen(pen(color, 1.4, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  switch (glyph) {
    case Glyph::bars:
      painter.drawLine(QPointF(2.5, 10.5), QPointF(2.5, 6));
      painter.drawLine(QPointF(6, 10.5), QPointF(6, 2));
      painter.drawLine(QPointF(9.5, 10.5), QPointF(9.5, 4.5));
      break;
    case Glyph::ring:
      painter.setPen(pen(color, 2.2, Qt::FlatCap));
      // Qt counts arcs in sixteenths of a degree. This one starts at the top and runs 300 degrees
      // clockwise, which leaves a gap of 60 at the upper left.
      painter.drawArc(QRectF(2, 2, 8, 8), 90 * 16, -300 * 16);
      break;
    case Glyph::curve: {
      QPainterPath path(QPointF(1.5, 9));
      path.cubicTo(QPointF(4, 9), QPointF(4, 4), QPointF(6.5, 5.5));
      path.cubicTo(QPointF(9, 7), QPointF(9, 2.5), QPointF(10.5, 2.5));
      painter.drawPath(path);
      break;
    }
    case Glyph::ranking:
      for (int row = 0; row < 3; ++row) {
        const double y = 2.5 + row * 3.5;
        // The round cap turns a single point into a dot. The bars beside the dots end at 10.5, 8.5
        // and 6.5, each shorter than the one above.
        painter.drawPoint(QPointF(2, y));
        painter.drawLine(QPointF(4.5, y), QPointF(10.5 - row * 2, y));
      }
      break;
    case Glyph::autoGraph:
      painter.drawPolyline(QPolygonF({QPointF(1.5, 9.5), QPointF(4.5, 6), QPointF(7, 8), QPointF(10.5, 3)}));
      painter.drawLine(QPointF(9.5, 1), QPointF(9.5, 2.2));
      painter.drawLine(QPointF(1.5, 2), QPointF(3.5, 2));
      break;
    case Glyph::payments:
      painter.drawRoundedRect(QRectF(1.5, 3, 9, 6.5), 1.2, 1.2);
      painter.drawLine(QPointF(1.5, 5.2), QPointF(10.5, 5.2));
      painter.drawLine(QPointF(3.2, 7.6), QPointF(5, 7.6));
      break;
    case Glyph::people:
      painter.drawEllipse(QPointF(4.2, 4), 1.6, 1.6);
      painter.drawEllipse(QPointF(8.3, 4.5), 1.3, 1.3);
      // From 0 to 180 degrees is the upper half of the circle, which reads as shoulders under the
      // head.
      painter.drawArc(QRectF(1.2, 7, 6, 6), 0, 180 * 16);
      painter.drawArc(QRectF(6.2, 7.8, 4.4, 4.4), 0, 180 * 16);
      break;
    case Glyph::category:
      painter.drawEllipse(QPointF(3.5, 3.5), 2, 2);
      painter.drawRect(QRectF(6.8, 1.5, 3.8, 3.8));
      painter.drawPolygon(QPolygonF({QPointF(3.5, 6.8), QPointF(5.7, 10.5), QPointF(1.3, 10.5)}));
      painter.drawEllipse(QRectF(6.8, 6.8, 3.8, 3.8));
      break;
    case Glyph::receipt:
      painter.drawPolyline(QPolygonF({QPointF(2.5, 11), QPointF(2.5, 1), QPointF(9.5, 1), QPointF(9.5, 11),
                                      QPointF(8.1, 10), QPointF(6.7, 11), QPointF(5.3, 10), QPointF(3.9, 11),
                                      QPointF(2.5, 10)}));
      painter.drawLine(QPointF(4.3, 4), QPointF(7.7, 4));
      painter.drawLine(QPointF(4.3, 6.5), QPointF(7.7, 6.5));
      break;
  }
  painter.restore();
}

// Linear in each channel, alpha included: t of 0 gives `from`, 1 gives `to`, and 0.5 the colour
// midway.
QColor blend(const QColor& from, const QColor& to, double t) {
  return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * t),
                          static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * t),
                          static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * t),
                          static_cast<float>(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

// A toggle painted by hand whose highlight fades in and out over 180 ms. Its face is kept as a
// picture over `behind`, what lies under it, and drawn again when the highlight moves.
class ChartToggle : public QAbstractButton {
 public:
  // The highlight starts at its final value, so a newly made row shows its choice at once and only
  // later changes fade.
  ChartToggle(bool active, bool isDark, const QColor& behind, QWidget* parent)
      : QAbstractButton(parent), _isDark(isDark), _emphasis(active ? 1 : 0), _behind(behind),
        _fade(new QVariantAnimation(this)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    _fade->setDuration(180);
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
      _emphasis = value.toDouble();
      update();
    });
  }

  void setActive(bool active) {
    const double target = active ? 1 : 0;
    // A fade already heading for the target is left alone, so repeated rebuilds do not restart it.
    // The running test matters: before the first fade the end value is unset and reads as 0, which
    // would keep a toggle made active from ever fading out.
    if (_fade->endValue().toDouble() == target && _fade->state() == QAbstractAnimation::Running) return;
    if (_emphasis == target) return;
    _fade->stop();
    // Starts from the present strength, so a change of mind does not jump: a toggle that has
    // reached 0.4 on its way up fades from 0.4 back to 0, again over the full 180 ms.
    _fade->setStartValue(_emphasis);
    _fade->setEndValue(target);
    _fade->start();
  }
  // During a fade this answers with the target, so a new choice counts as active from the start
  // and not from the halfway point.
  bool isActive() const { return _fade->state() == QAbstractAnimation::Running ? _fade->endValue().toDouble() > 0.5 : _emphasis > 0.5; }

 protected:
  // Must draw from the size, the emphasis and values fixed at construction only. The emphasis is
  // the picture's sole key, so a face that also depended on hover or focus would not be drawn
  // again when those change.
  virtual void paintFace(QPainter& painter) const = 0;

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    _face.update(size(), deviceRatio(painter), _behind, pictureKey(_emphasis), [this](QPainter& face) { paintFace(face); });
    _face.paint(painter);
  }

  bool _isDark;
  double _emphasis;

 private:
  QColor _behind;
  QVariantAnimation* _fade;
  ChartPicture _face;
};

class DimensionPill : public ChartToggle {
 public:
  DimensionPill(const ChartDimension& entry, bool active, bool isDark, QWidget* parent)
      : ChartToggle(active, isDark, panelColor(isDark), parent), _glyph(glyphOf(entry.icon)) {
    // The width adds 9 px on either side, 12 for the glyph and 5 between glyph and text: a label
    // 50 px wide in bold gives a pill of 85.
    setText(entry.label);
    // Sized for the bold text, so the row keeps its place while the highlight moves.
    setFixedSize(QFontMetrics(IxaTheme::font(9.8, QFont::Bold)).horizontalAdvance(text()) + 9 * 2 + 12 + 5, 26);
  }

 protected:
  void paintFace(QPainter& painter) const override {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The outline fades out as the fill fades in; at half strength its opacity is 0.175, and on a
    // fully lit pill it is gone.
    painter.setPen(pen(withOpacity(mutedText(_isDark), 0.35 * (1 - _emphasis)), 0.9));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(pill, 13, 13);
    if (_emphasis > 0) {
      QLinearGradient fill(pill.topLeft(), pill.topRight());
      fill.setColorAt(0, withOpacity(QColor(0x8B5CF6), _emphasis));
      fill.setColorAt(1, withOpacity(QColor(0x06B6D4), _emphasis));
      painter.setPen(Qt::NoPen);
      painter.setBrush(fill);
      painter.drawRoundedRect(pill, 13, 13);
    }
    const QColor foreground = blend(mainText(_isDark), Qt::white, _emphasis);
    drawGlyph(painter, QRectF(9, 7, 12, 12), _glyph, foreground);
    painter.setPen(foreground);
    // The weight switches at the halfway point instead of fading, within a pill already wide
    // enough for bold.
    painter.setFont(IxaTheme::font(9.8, _emphasis > 0.5 ? QFont::Bold : QFont::DemiBold));
    painter.drawText(QRectF(9 + 12 + 5, 0, width() - 9 - 12 - 5, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
  }

 private:
  Glyph _glyph;
};

class PeriodSegment : public ChartToggle {
 public:
  // Transparent behind: the switch's rounded border runs under the end segments' corners.
  PeriodSegment(const QString& caption, bool active, bool isDark, QWidget* parent)
      : ChartToggle(active, isDark, Qt::transparent, parent) {
    setText(caption);
    setFixedSize(32, 22);
  }

 protected:
  void paintFace(QPainter& painter) const override {
    painter.setRenderHint(QPainter::Antialiasing);
    if (_emphasis > 0) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(withOpacity(QColor(0x06B6D4), _emphasis));
      painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 9, 9);
    }
    // The caption turns white in step with the fill, so it keeps its contrast through the fade.
    painter.setPen(blend(mutedText(_isDark), Qt::white, _emphasis));
    painter.setFont(IxaTheme::font(9.4, _emphasis > 0.5 ? QFont::Bold : QFont::DemiBold));
    painter.drawText(rect(), Qt::AlignCenter, text());
  }
};

class StyleButton : public ChartToggle {
 public:
  StyleButton(Glyph glyph, const QString& tooltip, bool active, bool isDark, QWidget* parent)
      : ChartToggle(active, isDark, panelColor(isDark), parent), _glyph(glyph) {
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setFixedSize(30, 26);
  }

 protected:
  void paintFace(QPainter& painter) const override {
    painter.setRenderHint(QPainter::Antialiasing);
    if (_emphasis > 0) {
      const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
      painter.setPen(Qt::NoPen);
      painter.setBrush(withOpacity(QColor(0x06B6D4), 0.22 * _emphasis));
      // A faint halo slightly larger than the box, drawn first so that the gradient covers its
      // middle and only the rim shows.
      painter.drawRoundedRect(box.adjusted(-1.5, -1, 1.5, 1.5), 10, 10);
      QLinearGradient fill(box.topLeft(), box.bottomRight());
      fill.setColorAt(0, withOpacity(QColor(0x06B6D4), _emphasis));
      fill.setColorAt(1, withOpacity(QColor(0x10B981), _emphasis));
      painter.setBrush(fill);
      painter.drawRoundedRect(box, 9, 9);
    }
    drawGlyph(painter, QRectF(8, 6, 14, 14), _glyph, blend(mutedText(_isDark), Qt::white, _emphasis));
  }

 private:
  Glyph _glyph;
};

}  // namespace

ChartControlsRow::ChartControlsRow(const ChartDimensionMap& dimensions, const QString& activeKey, const QString& period,
                                   const QString& style, bool isDark, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  auto* strip = new QWidget;
  auto* choices = new QHBoxLayout(strip);
  choices->setContentsMargins(0, 0, 0, 0);
  choices->setSpacing(5);
  // The pill is lit by comparing the entry's id, whereas select compares the key, so the two must
  // be equal for each dimension.
  for (const auto& [key, entry] : dimensions) {
    auto* pill = new DimensionPill(entry, entry.id == activeKey, isDark, strip);
    pill->setObjectName(key);
    _dimensionKeys.append(key);
    // The id is copied into the lambda, which outlives the map passed to the constructor.
    connect(pill, &QAbstractButton::clicked, this, [this, id = entry.id] { emit dimensionChosen(id); });
    choices->addWidget(pill);
  }
  auto* periods = new QWidget(strip);
  periods->setObjectName(QStringLiteral("periodSwitch"));
  // The name selector keeps the border off the segments inside, and HexArgb keeps the colour's
  // alpha, which the plain name would drop.
  periods->setStyleSheet(QStringLiteral("#periodSwitch { border: 1px solid %1; border-radius: 11px; }")
                             .arg(withOpacity(mutedText(isDark), 0.35).name(QColor::HexArgb)));
  auto* segments = new QHBoxLayout(periods);
  // One pixel on each side leaves room for the border: segments of 22 make a switch 24 high, which
  // fits the strip's 26.
  segments->setContentsMargins(1, 1, 1, 1);
  segments->setSpacing(0);
  const std::pair<QString, QString> periodSegments[] = {
      {QStringLiteral("hoy"), QStringLiteral("Hoy")},
      {QStringLiteral("semana"), QStringLiteral("Sem")},
      {QStringLiteral("mes"), QStringLiteral("Mes")},
  };
  for (const auto& [value, caption] : periodSegments) {
    auto* segment = new PeriodSegment(caption, value == period, isDark, periods);
    segment->setObjectName(value);
    connect(segment, &QAbstractButton::clicked, this, [this, value] { emit periodChosen(value); });
    segments->addWidget(segment);
  }
  choices->addWidget(periods);
  choices->addStretch(1);

  // Fixed at the height of the pills, so the strip moves sideways only.
  _choices = new SidewaysScrollArea(strip);
  _choices->setObjectName(QStringLiteral("chartChoices"));
  _choices->setFixedHeight(26);
  _choices->setEdgeColour(panelColor(isDark));
  row->addWidget(_choices, 1);
  row->addSpacing(5);

  const std::tuple<QString, Glyph, QString> styles[] = {
      {QStringLiteral("bar"), Glyph::bars, QStringLiteral("Barras")},
      {QStringLiteral("donut"), Glyph::ring, QStringLiteral("Circular")},
      {QStringLiteral("line"), Glyph::curve, QStringLiteral("Curva")},
      {QStringLiteral("ranking"), Glyph::ranking, QStringLiteral("Ranking")},
  };
  // These names are repeated in select; a style added here must be added there too, or its
  // highlight will not follow the choice.
  for (const auto& [value, glyph, tooltip] : styles) {
    auto* button = new StyleButton(glyph, tooltip, value == style, isDark, this);
    button->setObjectName(value);
    connect(button, &QAbstractButton::clicked, this, [this, value] { emit styleChosen(value); });
    row->addWidget(button);
  }
}

// Compares the keys and their order only: a new label or icon under the same key still counts as
// the same row. The owner asks this before select, which can light only the pills that exist.
bool ChartControlsRow::offers(const ChartDimensionMap& dimensions) const {
  QStringList keys;
  for (const auto& [key, entry] : dimensions) keys.append(key);
  return keys == _dimensionKeys;
}

// Sets every toggle in the three groups, so the former choice fades out while the new one fades
// in. A value that matches nothing leaves its group unlit. The casts hold because each button
// named here was created as a ChartToggle by the constructor.
void ChartControlsRow::select(const QString& activeKey, const QString& period, const QString& style) {
  for (const QString& key : _dimensionKeys) static_cast<ChartToggle*>(button(key))->setActive(key == activeKey);
  for (const QString& value : {QStringLiteral("hoy"), QStringLiteral("semana"), QStringLiteral("mes")}) {
    static_cast<ChartToggle*>(button(value))->setActive(value == period);
  }
  for (const QString& value : {QStringLiteral("bar"), QStringLiteral("donut"), QStringLiteral("line"), QStringLiteral("ranking")}) {
    static_cast<ChartToggle*>(button(value))->setActive(value == style);
  }
}

// An unknown name gives false rather than an error.
bool ChartControlsRow::isHighlighted(const QString& choice) const {
  const auto* toggle = static_cast<const ChartToggle*>(button(choice));
  return toggle != nullptr && toggle->isActive();
}

// The search goes through all nested children, so it reaches pills and segments inside the scroll
// area. Names must be unique across the three groups: a dimension keyed `mes` or `bar` would clash
// with a period or style button, and only one of them would be found.
QAbstractButton* ChartControlsRow::button(const QString& choice) const {
  return findChild<QAbstractButton*>(choice);
}
