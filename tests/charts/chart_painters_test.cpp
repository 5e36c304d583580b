/*
 * Checks chart drawing on two levels: the geometry that a painter computes for a given size, and
 * the pixels it leaves on an off-screen image. The donut and area painters expose strokes and
 * positions that are compared with hand-derived numbers, and the bar canvas exposes its bar
 * rectangles. Pixel checks then probe a few chosen spots where just one element can lie, so that a
 * colour or an alpha value tells whether that element was drawn.
 */
#include <gtest/gtest.h>

#include "chart_test_support.h"
#include "widgets/charts/executive_area_trend_chart_painter.h"
#include "widgets/charts/executive_donut_chart_painter.h"
#include "widgets/charts/vertical_bar_canvas.h"

#include <QImage>
#include <QPainter>
#include <cmath>

namespace {

const QColor kGreen(0x10B981);
const QColor kViolet(0x8B5CF6);
// Puts the centre at (58, 58), the origin of the expected rectangles and probed pixels below.
const QSizeF kRing(116, 116);

// The image starts fully transparent, so an alpha of 0 in a test means that nothing was painted on
// that pixel.
QImage render(const std::function<void(QPainter&)>& paint, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paint(painter);
  return image;
}

// Allows each channel to be off by up to 7, which absorbs blending and premultiplied rounding, but
// demands a nearly opaque pixel so that a faint glow or guide cannot pass for a slice.
bool sameRgb(QColor actual, const QColor& expected) {
  return std::abs(actual.red() - expected.red()) < 8 && std::abs(actual.green() - expected.green()) < 8 &&
         std::abs(actual.blue() - expected.blue()) < 8 && actual.alpha() > 200;
}

// Design angle in radians, clockwise from three o'clock, in Qt's counter-clockwise sixteenths.
int qt16(double radians) { return static_cast<int>(std::lround(-radians * 180 / M_PI * 16)); }

TEST(DonutPainter, TurnsClockwiseFromTwelveWithGaps) {
  const ExecutiveDonutChartPainter donut({60, 40}, {kGreen, kViolet}, 1);
  const QList<DonutStroke> strokes = donut.strokes(kRing);
  ASSERT_EQ(strokes.size(), 4);  // guide, slice 0, glow and slice 1
  EXPECT_TRUE(strokes[0].fullCircle);
  EXPECT_EQ(strokes[0].rect, QRectF(58 - 32, 58 - 32, 64, 64));
  EXPECT_NEAR(strokes[0].color.alphaF(), 0.16, 0.002);
  EXPECT_EQ(strokes[0].color.rgb(), kViolet.rgb());

  // Slice 0 covers 216 degrees. The gap of 0.045 radians is split evenly, so each slice starts
  // 0.0225 late and its span is 0.045 shorter than its share.
  const double sweep0 = 0.6 * 2 * M_PI;
  EXPECT_EQ(strokes[1].startAngle16, qt16(-M_PI / 2 + 0.0225));
  EXPECT_EQ(strokes[1].spanAngle16, qt16(sweep0 - 0.045));
  EXPECT_EQ(strokes[1].width, 14);
  // An unselected slice runs on radius 45, (116 - 90) / 2 = 13 from the edge. The selected one
  // below is wider and moves out to radius 47.5.
  EXPECT_EQ(strokes[1].rect, QRectF(13, 13, 90, 90));
  EXPECT_EQ(strokes[2].width, 24);  // the selected slice's glow, then the slice
  EXPECT_EQ(strokes[3].width, 18);
  EXPECT_EQ(strokes[3].startAngle16, qt16(-M_PI / 2 + sweep0 + 0.0225));
  EXPECT_EQ(strokes[3].rect, QRectF(10.5, 10.5, 95, 95));

  // At radius 45 the gap is about 2 pixels wide (0.045 * 45), and the guide at radius 32 does not
  // reach that far, so the pixel at twelve o'clock stays empty.
  const QImage image = render([&](QPainter& p) { donut.paint(p, kRing); }, QSize(116, 116));
  EXPECT_TRUE(sameRgb(image.pixelColor(58 + 45, 58), kGreen)) << "three o'clock lies in the first slice";
  EXPECT_TRUE(sameRgb(image.pixelColor(58 - 47, 58 + 5), kViolet)) << "nine o'clock lies in the second";
  EXPECT_EQ(image.pixelColor(58, 58 - 45).alpha(), 0) << "twelve o'clock is the gap";
}

TEST(DonutPainter, EdgeSeries) {
  // Without a positive value there is nothing to share out, and even the guide is left out.
  EXPECT_TRUE(ExecutiveDonutChartPainter({0, -3}, {kGreen, kViolet}, 0).strokes(kRing).isEmpty());

  // A series of one point gets no gap. The three strokes are guide, glow and slice, and the slice
  // starts at twelve o'clock.
  const QList<DonutStroke> single = ExecutiveDonutChartPainter({42}, {kGreen}, 0).strokes(kRing);
  ASSERT_EQ(single.size(), 3);
  EXPECT_EQ(single[2].startAngle16, 90 * 16);
  EXPECT_EQ(single[2].spanAngle16, -360 * 16);  // a closed ring

  // Only the 5 is drawn, yet the series has three points, so the gap stays, unlike in the
  // one-point series above.
  const QList<DonutStroke> lone = ExecutiveDonutChartPainter({0, 5, -1}, {kGreen, kViolet, kGreen}, 0).strokes(kRing);
  ASSERT_EQ(lone.size(), 2);
  EXPECT_EQ(lone[0].color.rgb(), kGreen.rgb());  // the guide keeps the selected point's colour
  EXPECT_EQ(lone[1].spanAngle16, qt16(2 * M_PI - 0.045));
  EXPECT_EQ(lone[1].width, 14);  // the selected point has no slice to emphasise
}

TEST(AreaTrendPainter, PlacesPointsInThePlotBox) {
  const QSizeF size(328, 112);
  // The plot starts 14 below the top and ends 10 above the bottom, at 102, which leaves a height
  // of 88.
  const double plotHeight = 112 - 24;
  const AreaTrendGeometry one = ExecutiveAreaTrendChartPainter({7}, 0, {kGreen}, false).geometry(size);
  ASSERT_EQ(one.positions.size(), 1);
  // A lone point has no neighbours and no range: it sits in the middle of the width and at 0.4 of
  // the height, the level a flat series uses too.
  EXPECT_EQ(one.positions[0], QPointF(164, 14 + 0.4 * plotHeight));
  EXPECT_TRUE(one.line.isEmpty());

  const AreaTrendGeometry flat = ExecutiveAreaTrendChartPainter({5, 5, 5}, 0, {kGreen}, false).geometry(size);
  EXPECT_EQ(flat.positions[0], QPointF(14, 14 + 0.4 * plotHeight));
  EXPECT_EQ(flat.positions[2], QPointF(314, 14 + 0.4 * plotHeight));
  EXPECT_EQ(flat.gridY, (QList<double>{14, 14 + plotHeight / 2, 14 + plotHeight}));

  // A difference of 0.0005 is not treated as flat, but it is too small to lift the second point
  // off the low level.
  const AreaTrendGeometry close =
      ExecutiveAreaTrendChartPainter({10, 10.0005}, 0, {kGreen, kViolet}, false).geometry(size);
  EXPECT_EQ(close.positions[0].y(), 14 + 0.92 * plotHeight);
  EXPECT_EQ(close.positions[1].y(), close.positions[0].y());

  // The middle value lies at half height, 14 + 44 = 58, so values are not squeezed into the band
  // down to 0.92. Just the lowest point is held there, at 94.96 instead of 102.
  const AreaTrendGeometry rising = ExecutiveAreaTrendChartPainter({0, 50, 100}, 0, {kGreen}, false).geometry(size);
  EXPECT_EQ(rising.positions[0].y(), 14 + 0.92 * plotHeight);
  EXPECT_EQ(rising.positions[1].y(), 14 + 0.5 * plotHeight);
  EXPECT_EQ(rising.positions[2].y(), 14);
  EXPECT_EQ(rising.line.elementCount(), 1 + 2 * 3);  // a start and two cubic segments
  EXPECT_EQ(rising.area.boundingRect().bottom(), 102);
}

TEST(AreaTrendPainter, SelectedPointHasGuideAndHaloOnlyInRange) {
  const QSize size(200, 112);
  // The series 1, 3 puts its first point at (14, 94.96). Row 40 in that column is clear of the
  // line, the area and the grid rows 14, 58 and 102, so any paint there comes from the guide.
  const auto paint = [&](int selected) {
    return render([&](QPainter& p) {
      ExecutiveAreaTrendChartPainter({1, 3}, selected, {kGreen, kViolet}, true).paint(p, size);
    }, size);
  };
  const QImage selected = paint(0);
  EXPECT_GT(selected.pixelColor(14, 40).alpha(), 0) << "guide line over the first point";
  EXPECT_EQ(selected.pixelColor(14, 0.92 * 88 + 14).rgb(), QColor(Qt::white).rgb()) << "white dot when selected";
  const QImage outside = paint(9);
  EXPECT_EQ(outside.pixelColor(14, 40).alpha(), 0);
  EXPECT_TRUE(sameRgb(outside.pixelColor(14, 0.92 * 88 + 14), kGreen));
}

// A series with more points than the plot has pixel columns: the area under its line still fills
// every column down to the plot's bottom and nothing below it, at either pixel ratio.
TEST(AreaTrendPainter, ADenseSeriesFillsEveryColumnUnderItsLine) {
  QList<double> points;
  // Alternating between the extremes makes the line swing over the full height about a dozen times
  // within each pixel column.
  for (int i = 0; i < 2000; ++i) points.append(i % 2 ? 100 : 0);
  const ExecutiveAreaTrendChartPainter painter(points, 0, {kGreen, kViolet}, false);
  const QSizeF size(200, 112);
  const double bottom = size.height() - ExecutiveAreaTrendChartPainter::kBottomMargin;
  for (const int ratio : {1, 2}) {
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // The painter now works in logical units while pixelColor counts device pixels, which is why
    // the probed rows and columns are multiplied by the ratio.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter plot(&image);
    painter.paintBase(plot, size);
    plot.end();
    // Skips the outermost columns, which the area may cover only in part.
    const int first = int(std::ceil(ExecutiveAreaTrendChartPainter::kMargin * ratio)) + 1;
    const int last = int((size.width() - ExecutiveAreaTrendChartPainter::kMargin) * ratio) - 2;
    for (int x = first; x <= last; ++x) {
      // Above the bottom grid line and below the line's lowest point, only the area is drawn.
      ASSERT_GT(image.pixelColor(x, int(bottom * ratio) - 3).alpha(), 0) << "column " << x << " at ratio " << ratio;
      ASSERT_EQ(image.pixelColor(x, int(bottom * ratio) + 2).alpha(), 0) << "column " << x << " at ratio " << ratio;
    }
  }
}

TEST(VerticalBars, HeightsFollowTheMaximumWithAFloor) {
  // The maximum gets the full 82 and half of it 41. Both 1 and 0 are raised to the same floor,
  // 12.3, and still stand on the common baseline.
  VerticalBarCanvas bars(ChartFigures({100, 50, 1, 0}, {}, 0, false), false);
  bars.resize(400, VerticalBarCanvas::kHeight);
  EXPECT_DOUBLE_EQ(bars.barRect(0).height(), 82);
  EXPECT_DOUBLE_EQ(bars.barRect(1).height(), 41);
  EXPECT_DOUBLE_EQ(bars.barRect(2).height(), 82 * 0.15);
  EXPECT_DOUBLE_EQ(bars.barRect(3).height(), 82 * 0.15);
  EXPECT_EQ(bars.barRect(0).bottom(), bars.barRect(2).bottom());

  // With no maximum to measure against, the bars take 0.2 of the height, 16.4, rather than the
  // 0.15 floor.
  VerticalBarCanvas zeros(ChartFigures({0, 0}, {}, 0, false), false);
  zeros.resize(200, VerticalBarCanvas::kHeight);
  EXPECT_DOUBLE_EQ(zeros.barRect(1).height(), 82 * 0.2);

  QImage image(bars.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // Leaving out DrawWindowBackground means the panel colour found below comes from the canvas's
  // own painting.
  bars.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  // The bars stand on the panel's colour; below and far above the bar nothing else is drawn.
  const QRectF half = bars.barRect(1);
  const QRgb panel = ChartPaint::panelColor(false).rgba();
  EXPECT_NE(image.pixel(half.center().toPoint()), panel);
  EXPECT_EQ(image.pixel(QPoint(half.center().x(), half.bottom() + 2)), panel);
  EXPECT_EQ(image.pixel(QPoint(half.center().x(), half.top() - 45)), panel);
}

}  // namespace
