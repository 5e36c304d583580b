/*
 * Paints one card onto a fixed canvas with QPainter and turns the finished image into PNG bytes.
 * The constructor first derives what the drawing needs from the card: up to four tiles, the listed
 * points with their shares, the sums and the height at which the panels begin. paint() then draws
 * in layers, background, header, tiles, the two panels and the footer, so later parts cover
 * earlier ones. Both panels read the same point lists and colours, which keeps a category's name,
 * share and colour equal on both sides. Tiles are left out without items and the panels without
 * points, while the footer is drawn in either case.
 */
#include "services/export/png_infographic.h"

#include "core/chart_colors.h"
#include "core/chart_series.h"
#include "core/number_text.h"
#include "core/text_bound.h"
#include "core/written_number.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 920;

// The opacity multiplies the alpha already in the value instead of replacing it: 0.45 on an opaque
// 0xFF colour gives 0.45, and on a half-transparent one about 0.23.
QColor argb(quint32 value, double opacity = 1.0) {
  QColor colour = QColor::fromRgba(value);
  colour.setAlphaF(colour.alphaF() * opacity);
  return colour;
}

QFont::Weight weightOf(int weight) {
  if (weight >= 900) return QFont::Black;
  if (weight >= 800) return QFont::ExtraBold;
  if (weight >= 700) return QFont::Bold;
  if (weight >= 600) return QFont::DemiBold;
  return QFont::Normal;
}

// Defaults serve white 16-pixel text; the calls fill the fields by position (colour, size, weight,
// width, alignment), so changing their order changes every call.
struct TextStyle {
  QColor colour = Qt::white;
  double size = 16;
  int weight = 600;
  double width = 500;
  Qt::Alignment align = Qt::AlignLeft;
};

// What of `text` one line `width` pixels wide shows, cut with "..." when it does not fit. Only what
// the line could hold is measured, and the cut is searched by halves, so a title of a million
// letters or emoji costs what its first line costs.
QString lineText(const QString& text, const QFontMetricsF& metrics, double width) {
  // No glyph here draws under a pixel.
  const TextBound::Box box{.width = width, .lines = 1, .narrowest = 1, .pictureWidth = 1, .pictures = TextBound::kPicturesInLine};
  const QString start = text.left(TextBound::boxEnd(text, 0, box));
  if (start.size() == text.size() && metrics.horizontalAdvance(start) <= width) return text;
  const QString ellipsis = QStringLiteral("...");
  // The halving keeps two bounds: a prefix of `fits` letters is taken to fit with the dots, one of
  // `over` letters is not. `over` starts one past the end so the whole of `start` can still win.
  // With 10 letters the first try is 5, and the loop ends when the bounds are neighbours. If not
  // even one letter fits, the result is just the dots.
  qsizetype fits = 0;
  qsizetype over = start.size() + 1;
  while (over - fits > 1) {
    const qsizetype middle = (fits + over) / 2;
    (metrics.horizontalAdvance(start.left(middle) + ellipsis) <= width ? fits : over) = middle;
  }
  // A cut between the two halves of a surrogate pair would leave half a character, so the first
  // half goes too.
  if (fits > 0 && start.at(fits - 1).isHighSurrogate()) --fits;
  return start.left(fits) + ellipsis;
}

// One line in a box starting at `at`.
void drawText(QPainter& painter, const QString& text, QPointF at, const TextStyle& style) {
  QFont font(QStringLiteral("Roboto"));
  // Sizes are pixels of the canvas; fractional sizes round to the nearest pixel.
  font.setPixelSize(int(std::lround(style.size)));
  // The weight must be set before the metrics are made from the font, because heavier letters are
  // wider and lineText measures with those metrics.
  font.setWeight(weightOf(style.weight));
  const QFontMetricsF metrics(font);
  painter.setFont(font);
  painter.setPen(style.colour);
  // The rectangle is as wide as the width the text was cut to, so right and centre alignment work
  // inside that same box. The two extra pixels of height leave room below the line.
  painter.drawText(QRectF(at.x(), at.y(), style.width, metrics.height() + 2), style.align | Qt::AlignTop,
                   lineText(text, metrics, style.width));
}

// The pen is cleared because the painter keeps the last one set, and an earlier text or outline
// would otherwise draw a border here.
void fillRounded(QPainter& painter, const QRectF& box, double radius, const QBrush& brush) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(brush);
  painter.drawRoundedRect(box, radius, radius);
}

// The brush is cleared so the outline does not paint over the panel filled just before it. The
// stroke is centred on the box's edge, so half its width falls outside.
void outlineRounded(QPainter& painter, const QRectF& box, double radius, const QColor& colour, double width) {
  painter.setPen(QPen(colour, width));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(box, radius, radius);
}

QString twoDigits(int value) { return QString::number(value).rightJustified(2, u'0'); }

class Infographic {
 public:
  // The order of the steps matters: `_listed` is worked out from `_points`, and `_tenths` from
  // both. The establishment, card and company are held by reference, so they must outlive the
  // object.
  Infographic(const QString& establishment, const InsightCardModel& card, const QString& company, const QDateTime& now)
      : _establishment(establishment), _card(card), _company(company), _now(now) {
    _tiles = card.items.mid(0, 4);
    _points = card.chartPoints.value_or(QList<double>());
    _labels = card.chartLabels.value_or(QStringList());
    _listed = ChartSeries::listed(_points, card.chartRest, ChartSeries::kListed);
    _tenths = ChartSeries::shareTenths(_points, _listed);
    // The title alone decides whether amounts read as whole units or as money; it is lowered first
    // so that capitals make no difference.
    const QString title = card.title.toLower();
    _units = title.contains(QLatin1String("stock")) || title.contains(QLatin1String("inventario")) ||
             title.contains(QLatin1String("unidades"));
    // Negative points lower `_total` but not `_positive`: 60, 50 and -10 give a total of 100,
    // shown as text, and a positive sum of 110, which divides the ring and the strip.
    for (const double point : _points) {
      _total += point;
      if (point > 0) _positive += point;
    }
    _largest = _points.isEmpty() ? 0 : *std::max_element(_points.begin(), _points.end());
    // Tiles span 162 to 266, so the panels start at 288 and end at 778. Without tiles they move up
    // into that place and end at 652.
    _top = _tiles.isEmpty() ? 162 : 288;
  }

  QImage paint() {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before the first layer goes on.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    background(painter);
    header(painter);
    if (!_tiles.isEmpty()) tiles(painter);
    if (!_points.isEmpty()) {
      leftPanel(painter);
      rightPanel(painter);
    }
    drawText(painter,
             QStringLiteral("Korvalis · Estudio Ejecutivo de Gráficos BI (v0.9.4) · Generado en tiempo real por Ixa IA"),
             {38, 884}, {argb(0xFF64748B), 12.5, 600, 1124, Qt::AlignHCenter});
    // The painter must let go of the image before the image is returned.
    painter.end();
    return image;
  }

 private:
  QString amountText(double value) const {
    return _units ? NumberText::fixed(value, 0) + QStringLiteral(" unid.") : WrittenNumber::money(value);
  }
  QString itemName(qsizetype i) const { return ChartSeries::pointName(_labels.value(i), i); }
  // Every part of the picture colours a point by its name, as the other views do.
  QColor seriesColour(qsizetype i, double opacity = 1.0) const {
    return argb(ChartColors::resolveVibrantChartColor(itemName(i), int(i)), opacity);
  }
  // The share of the point listed at `place`.
  QString shareText(qsizetype place) const { return ChartSeries::shareText(_tenths[place]); }

  void background(QPainter& painter) {
    QLinearGradient gradient(0, 0, kWidth, kHeight);
    gradient.setColorAt(0, argb(0xFF070E17));
    gradient.setColorAt(0.5, argb(0xFF0F172A));
    gradient.setColorAt(1, argb(0xFF09151B));
    painter.fillRect(QRect(0, 0, kWidth, kHeight), gradient);
    // The blurred glows as radial fades: a 260-pixel disc softened over about two sigmas.
    for (const auto& [centre, colour] : {std::pair{QPointF(1040, 140), 0xFF06B6D4u}, std::pair{QPointF(180, 760), 0xFF10B981u}}) {
      QRadialGradient glow(centre, 260 + 160);
      glow.setColorAt(0, argb(colour, 0.08));
      // The middle stop lies where the disc's own 260-pixel radius falls within the 420-pixel
      // fade, at about 0.62. Beyond it the colour runs out to nothing, so the ellipse shows no
      // edge.
      glow.setColorAt(260.0 / 420.0, argb(colour, 0.05));
      glow.setColorAt(1, argb(colour, 0));
      painter.setPen(Qt::NoPen);
      painter.setBrush(glow);
      painter.drawEllipse(centre, 420, 420);
    }
  }

  void header(QPainter& painter) {
    const QRectF panel(38, 28, 1162 - 38, 142 - 28);
    QLinearGradient fill(panel.topLeft(), panel.topRight());
    fill.setColorAt(0, argb(0xFF111C2D));
    fill.setColorAt(1, argb(0xFF0D2824));
    fillRounded(painter, panel, 24, fill);
    outlineRounded(painter, panel, 24, argb(0xFF10B981, 0.45), 1.6);
    const QRectF badge(64, 48, 274 - 64, 76 - 48);
    QLinearGradient badgeFill(badge.topLeft(), badge.topRight());
    badgeFill.setColorAt(0, argb(0xFF10B981));
    badgeFill.setColorAt(1, argb(0xFF06B6D4));
    fillRounded(painter, badge, 9, badgeFill);
    // Texts go on after the panel and the badge because each fill is opaque and would hide them.
    drawText(painter, QStringLiteral("IXA IA · REPORTE VISUAL BI"), {76, 54}, {Qt::white, 12.5, 900, 195});
    drawText(painter, _card.title.toUpper(), {64, 84}, {Qt::white, 25, 900, 760});
    drawText(painter, _company.toUpper() + QStringLiteral("  ·  Sede: ") + _establishment, {840, 54},
             {argb(0xFF34D399), 14.5, 800, 290, Qt::AlignRight});
    const QDate d = _now.date();
    const QTime t = _now.time();
    drawText(painter,
             QStringLiteral("Emisión: ") + twoDigits(d.day()) + u'/' + twoDigits(d.month()) + u'/' + QString::number(d.year()) +
                 u' ' + twoDigits(t.hour()) + u':' + twoDigits(t.minute()),
             {840, 82}, {argb(0xFF94A3B8), 13, 600, 290, Qt::AlignRight});
  }

  void tiles(QPainter& painter) {
    const qsizetype n = _tiles.size();
    // The tiles share 1124 pixels with 18 between neighbours: four are 267.5 wide each, one takes
    // the full width. The last one therefore ends at 1162, level with the header. The caller skips
    // this method when there are no tiles, which keeps the division from meeting zero.
    const double w = (1124.0 - (n - 1) * 18.0) / double(n);
    for (qsizetype i = 0; i < n; ++i) {
      const CardItem& item = _tiles[i];
      const double x = 38 + double(i) * (w + 18);
      const QColor colour = argb(ChartColors::resolveVibrantChartColor(item.label, int(i)));
      const QRectF body(x, 162, w, 104);
      fillRounded(painter, body, 18, argb(0xFF131F31));
      QColor outline = colour;
      outline.setAlphaF(0.5);
      outlineRounded(painter, body, 18, outline, 1.5);
      // The coloured strip is a taller rounded box cut down to its top 6 pixels, which keeps the
      // upper corners round and the lower edge straight. A rounded box only 6 pixels high would
      // curve at the bottom as well.
      QPainterPath strip;
      strip.addRoundedRect(QRectF(x, 162, w, 6 + 18), 18, 18);
      QPainterPath clip;
      clip.addRect(QRectF(x, 162, w, 6));
      painter.setPen(Qt::NoPen);
      painter.setBrush(colour);
      painter.drawPath(strip.intersected(clip));
      drawText(painter, item.label.toUpper(), {x + 18, 182}, {argb(0xFF94A3B8), 12.5, 800, w - 36});
      drawText(painter, item.value, {x + 18, 208}, {Qt::white, 25, 900, w - 36});
      if (item.trend && !item.trend->isEmpty()) drawText(painter, *item.trend, {x + 18, 240}, {colour, 11.5, 700, w - 36});
    }
  }

  void leftPanel(QPainter& painter) {
    const QRectF panel(38, _top, 508 - 38, 490);
    fillRounded(painter, panel, 22, argb(0xFF111C2D));
    outlineRounded(painter, panel, 22, argb(0xFF334155), 1.4);
    drawText(painter, QStringLiteral("DISTRIBUCIÓN PORCENTUAL (%)"), {64, _top + 22}, {Qt::white, 15, 900, 420});
    drawText(painter, QStringLiteral("Participación sobre el total (") + amountText(_total) + u')', {64, _top + 44},
             {argb(0xFF94A3B8), 12, 600, 420});

    const QPointF centre(273, _top + 185);
    const QRectF ring(centre.x() - 92, centre.y() - 92, 184, 184);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(argb(0xFF1E293B), 30, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(ring);
    // The index of the point named in the middle of the ring. It counts in `_points`, so its share
    // has to be looked up through its place in `_listed`.
    const qsizetype largestAt = ChartSeries::leader(_points, _card.chartRest);
    // A total above zero means at least one point is positive, so `_positive` cannot be zero in
    // the division below. Otherwise just the grey ring stays.
    if (_total > 0) {
      const double gap = _points.size() >= 2 ? 0.04 : 0;
      // A run of points that together cover less than a pixel of the ring shows as one arc, in the
      // colour of its largest point: drawn one by one, each would only cover the last.
      const double pixel = 2.0 / ring.width();
      // Starts at the top of the ring. Minus a quarter turn becomes plus 90 degrees in Qt's count,
      // or 1440 sixteenths, before half the gap is taken off.
      double angle = -std::numbers::pi / 2;
      for (int i = 0; i < _points.size();) {
        const bool first = i == 0;
        int shown = i;
        double sweep = 0;
        // The inner loop alone moves `i`, and takes at least one point each time, so the outer
        // loop ends. A pixel on this ring is 2 / 184, about 0.0109 radians. A point of 0.1 %
        // covers 0.0063, so it is joined with the next; two of them reach 0.0126 and are drawn as
        // one arc.
        do {
          sweep += 2 * std::numbers::pi * std::max(_points[i], 0.0) / _positive;
          if (_points[i] > _points[shown]) shown = i;
          ++i;
        } while (i < _points.size() && sweep < pixel);
        // The gap comes off the arc, but 0.02 radians remain so a thin slice still shows. `angle`
        // moves on by the full sweep, so that minimum does not push later arcs out of position.
        const double drawn = std::max(sweep - gap, 0.02);
        painter.setPen(QPen(seriesColour(shown), first ? 34 : 30, Qt::SolidLine, Qt::FlatCap));
        // Qt counts angles anticlockwise in sixteenths of a degree; ours run clockwise from the x axis.
        painter.drawArc(ring, int(std::lround(-(angle + gap / 2) * 180 / std::numbers::pi * 16)),
                        int(std::lround(-drawn * 180 / std::numbers::pi * 16)));
        angle += sweep;
      }
    }
    // When the leading point is not among the listed ones, indexOf gives -1 and the first place is
    // used, which keeps the lookup inside `_tenths`.
    drawText(painter, shareText(std::max<qsizetype>(_listed.indexOf(largestAt), 0)), {215, _top + 163},
             {Qt::white, 26, 900, 116, Qt::AlignHCenter});
    drawText(painter, itemName(largestAt), {215, _top + 195}, {argb(0xFF38BDF8), 12.5, 700, 116, Qt::AlignHCenter});

    // The legend keys every listed point, the rest last, in two columns of rows that fit the panel.
    for (int place = 0; place < _listed.size(); ++place) {
      // `place` counts rows of the legend and `i` points of the chart: names, colours and amounts
      // go by `i`, shares by `place`. Even places go left at 60 and odd ones right at 275, so
      // place 3 is in the right column, one row of 42 down.
      const qsizetype i = _listed[place];
      const double x = 60 + (place % 2) * 215;
      const double y = _top + 316 + (place / 2) * 42;
      fillRounded(painter, QRectF(x, y, 200, 36), 9, seriesColour(i, 0.12));
      painter.setBrush(seriesColour(i));
      painter.drawEllipse(QPointF(x + 16, y + 18), 6, 6);
      drawText(painter, itemName(i), {x + 28, y + 4}, {Qt::white, 11.5, 800, 112});
      drawText(painter, amountText(_points[i]), {x + 28, y + 19}, {argb(0xFFCBD5E1), 10.5, 600, 112});
      drawText(painter, shareText(place), {x + 138, y + 10},
               {seriesColour(i), 12.5, 900, 56, Qt::AlignRight});
    }
  }

  void rightPanel(QPainter& painter) {
    const QRectF panel(528, _top, 1162 - 528, 490);
    fillRounded(painter, panel, 22, argb(0xFF111C2D));
    outlineRounded(painter, panel, 22, argb(0xFF334155), 1.4);
    drawText(painter, QStringLiteral("RANKING Y COMPARATIVA POR CATEGORÍA"), {556, _top + 22}, {Qt::white, 15, 900, 570});
    if (_total > 0) {
      double x = 556;
      for (int i = 0; i < _points.size(); ++i) {
        // A point's part of the 578-pixel strip: a quarter is 144.5, drawn 142.5 wide to leave a
        // gap of 2. Parts under 2 pixels are skipped without moving `x`, and so are negative
        // points. The negated test also skips a value that is not a number.
        const double s = 578 * _points[i] / _positive;
        if (!(s >= 2)) continue;
        fillRounded(painter, QRectF(x, _top + 52, std::max(s - 2, 2.0), 14), 5, seriesColour(i));
        x += s;
      }
    }
    // As many rows as the report lists, the rest ("Otros") last and without a place.
    for (int place = 0; place < _listed.size(); ++place) {
      const qsizetype i = _listed[place];
      // Rows are 50 apart and use 43: the badge takes 24, and the bar starts at 30 and is 13 high.
      const double y = _top + 84 + 50 * place;
      const QColor colour = seriesColour(i);
      QColor faded = colour;
      faded.setAlphaF(0.2);
      // When the chart has a rest, it is the last point, and its badge stays without a number.
      const bool isRest = _card.chartRest > 0 && i == _points.size() - 1;
      fillRounded(painter, QRectF(556, y, 32, 24), 7, faded);
      if (!isRest) drawText(painter, u'#' + QString::number(place + 1), {556, y + 4}, {colour, 12, 900, 32, Qt::AlignHCenter});
      drawText(painter, itemName(i), {598, y + 3}, {Qt::white, 14, 800, 320});
      drawText(painter,
               amountText(_points[i]) + QStringLiteral("  (") + shareText(place) + u')',
               {890, y + 3}, {colour, 14, 900, 244, Qt::AlignRight});
      fillRounded(painter, QRectF(556, y + 30, 578, 13), 6.5, argb(0xFF1E293B));
      // Bars are measured against the largest point, not the total. The lower limit of 0.04 gives
      // 23 pixels, enough for both rounded ends, and also serves zero and negative points. With no
      // positive point there is nothing to compare with, so each bar gets a tenth.
      const double f = _largest > 0 ? std::clamp(_points[i] / _largest, 0.04, 1.0) : 0.1;
      // The gradient ends where the bar does, so a short bar shows the whole fade too.
      QLinearGradient bar(556, 0, 556 + 578 * f, 0);
      bar.setColorAt(0, colour);
      QColor end = colour;
      end.setAlphaF(0.65);
      bar.setColorAt(1, end);
      fillRounded(painter, QRectF(556, y + 30, 578 * f, 13), 6.5, bar);
    }
  }

  const QString& _establishment;
  const InsightCardModel& _card;
  const QString& _company;
  QDateTime _now;
  QList<CardItem> _tiles;
  QList<double> _points;
  QStringList _labels;
  // Indexes into `_points`, in the order shown. `_tenths` runs parallel to this list and not to
  // `_points`.
  QList<qsizetype> _listed;
  QList<qint64> _tenths;
  bool _units = false;
  double _total = 0;
  // What the ring and the strip divide among the points they draw: a negative point takes no room,
  // so beside one the positive points would add up to more than the whole.
  double _positive = 0;
  double _largest = 0;
  double _top = 162;
};

}  // namespace

namespace PngInfographic {

// The object lives just for this expression, so the references it keeps stay valid while it
// paints.
QImage paint(const QString& establishmentName, const InsightCardModel& card, const QString& companyName,
             const QDateTime& now) {
  return Infographic(establishmentName, card, companyName, now).paint();
}

// The buffer writes straight into `bytes`. A failed save returns a fresh empty array, so
// half-written data does not reach the caller.
QByteArray encode(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return {};
  return bytes;
}

}  // namespace PngInfographic
