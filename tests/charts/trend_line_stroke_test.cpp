/*
 * Draws the same polyline with TrendLineStroke and with SmoothStroke and compares the two images
 * pixel by pixel. For lines whose x never decreases, a difference of one step per colour channel
 * is allowed. For a line that turns back, or a painter with a clip, the images must be identical.
 */
#include "widgets/charts/trend_line_stroke.h"

#include "mascot/smooth_stroke.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Points and width are in logical units on a 120 by 90 area. The colour stops run from x = 0 to x
// = 120 whatever part of that the line covers.
struct Line {
  const char* name;
  QPolygonF points;
  double width;
  QList<QColor> stops;
};

// The same line by the column stroke and by SmoothStroke, on an image `ratio` times the logical
// size filled with `ground`, under `clip` when it is not empty.
std::pair<QImage, QImage> strokedBoth(const Line& line, double ratio, QColor ground, const QRectF& clip = {}) {
  std::pair<QImage, QImage> images;
  for (QImage* image : {&images.first, &images.second}) {
    *image = QImage(QSize(120, 90) * ratio, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so drawing stays in logical units: at ratio 2 the image is 240
    // by 180 pixels but still 120 by 90 to the painter.
    image->setDevicePixelRatio(ratio);
    image->fill(ground);
    QPainter painter(image);
    // Setting no clip at all matters, because a clipped painter is a case of its own in the last
    // test.
    if (!clip.isEmpty()) painter.setClipRect(clip);
    if (image == &images.first) {
      TrendLineStroke::stroke(painter, line.points, line.width, line.stops, 0, 120);
    } else {
      SmoothStroke::strokePolyline(painter, line.points, line.width, {line.stops, QPointF(0, 0), QPointF(120, 0)});
    }
  }
  return images;
}

// Takes the worst channel of the worst pixel, alpha included, so one stray pixel is not averaged
// away. Both images must have the same size.
int largestDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  }
  return largest;
}

// A chart's day-by-day line: rising in small steps, then dropping far within a few pixels.
QPolygonF sawtooth() {
  QPolygonF line;
  // Every seventh step y jumps back by about 54 units while x moves 2.2, which gives nearly
  // vertical drops. The last point is at x = 111.8, inside the image.
  for (int day = 0; day < 50; ++day) line << QPointF(4 + 2.2 * day, 70 - (day % 7) * 9 - 8 * std::sin(day / 6.0));
  return line;
}

QColor translucent(QRgb rgb, double alpha) {
  QColor colour(rgb);
  colour.setAlphaF(float(alpha));
  return colour;
}

// In these lines x never goes backwards, though it may stand still, as in the vertical and
// repeated points. The translucent colours would show any place painted twice. The clip test uses
// the first entry by its index.
const Line kLines[] = {
    {"sawtooth in many colours", sawtooth(), 3.2,
     {QColor(0x06B6D4), QColor(0x8B5CF6), QColor(0xF59E0B), QColor(0x10B981), QColor(0xEF4444)}},
    {"flat, thin", QPolygonF({QPointF(5, 40.3), QPointF(60, 40.3), QPointF(115, 40.3)}), 0.7, {QColor(0x2A9D5C)}},
    {"straight down and up again",
     QPolygonF({QPointF(10, 10), QPointF(30, 10), QPointF(30, 80), QPointF(30, 20), QPointF(31, 20), QPointF(90, 60)}),
     6, {translucent(0xFF0000, 0.5), translucent(0x0000FF, 0.8)}},
    {"repeated points", QPolygonF({QPointF(20, 20), QPointF(20, 20), QPointF(70, 50), QPointF(70, 50)}), 4,
     {QColor(0x8B5CF6), QColor(0x06B6D4)}},
    {"past the image's edges", QPolygonF({QPointF(-20, 50), QPointF(60, -15), QPointF(140, 95)}), 5, {QColor(0xF59E0B)}},
};

TEST(TrendLineStrokeTest, CoversEachPixelAsSmoothStrokeDoes) {
  for (const Line& line : kLines) {
    for (const double ratio : {1.0, 2.0}) {
      // The transparent ground exposes differences in alpha, the opaque one differences in
      // blending.
      for (const QColor ground : {QColor(Qt::transparent), QColor(0x0A1412)}) {
        const auto [ours, reference] = strokedBoth(line, ratio, ground);
        EXPECT_LE(largestDifference(ours, reference), 1) << line.name << " at " << ratio << " on " << qPrintable(ground.name());
        // Two blank images would also agree, so this makes sure that something was drawn.
        QImage untouched(ours.size(), ours.format());
        untouched.setDevicePixelRatio(ratio);
        untouched.fill(ground);
        EXPECT_NE(ours, untouched) << line.name;
      }
    }
  }
}

TEST(TrendLineStrokeTest, ALineRunningBackOrAClippedPainterGetsSmoothStroke) {
  // x runs from 10 to 80 and back to 40, so one column of pixels can meet the line at two separate
  // stretches.
  const Line back{"back", QPolygonF({QPointF(10, 10), QPointF(80, 40), QPointF(40, 70)}), 3, {QColor(0x06B6D4)}};
  const auto [ours, reference] = strokedBoth(back, 2, Qt::transparent);
  EXPECT_EQ(ours, reference);
  const auto [clipped, clippedReference] = strokedBoth(kLines[0], 2, Qt::transparent, QRectF(30, 0, 40, 90));
  EXPECT_EQ(clipped, clippedReference);
}

}  // namespace
