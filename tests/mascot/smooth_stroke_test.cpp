#include "mascot/smooth_stroke.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace {

QImage transparentCanvas(QSize logical, double ratio) {
  QImage image(logical * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  return image;
}

QImage strokedBy(bool ours, const QPolygonF& line, double width, const SmoothStroke::Colours& colours, bool closed,
                 double ratio, const QTransform& turn = {}) {
  QImage image = transparentCanvas({120, 90}, ratio);
  QPainter painter(&image);
  painter.setTransform(turn);
  if (ours) {
    SmoothStroke::strokePolyline(painter, line, width, colours, closed);
  } else {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colours.stops.front(), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (closed) painter.drawPolygon(line);
    else painter.drawPolyline(line);
  }
  return image;
}

double alphaSum(const QImage& image) {
  double sum = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) sum += qAlpha(image.pixel(x, y));
  return sum;
}

// A wavy line of many short pieces, as the leaf's rim is after its curves are cut; `bend` divides the
// radius of its tightest turns.
QPolygonF wave(double bend = 1) {
  QPolygonF line;
  for (int i = 0; i <= 60; ++i) line << QPointF(10 + 1.6 * i, 45 + 10 * bend * std::sin(i * bend / 18.0));
  return line;
}

QPolygonF ellipse() {
  QPolygonF ring;
  for (int i = 0; i < 40; ++i) ring << QPointF(60 + 48 * std::cos(i / 40.0 * 2 * M_PI), 45 + 20 * std::sin(i / 40.0 * 2 * M_PI));
  return ring;
}

// Each pixel covered as far as a one-pixel box around its centre overlaps the pen across, from its
// distance to the nearest piece of the line, for lines short and long, steep and flat, some wider
// than a strip of the stroke's distance buffers, drawn one after another so each starts from what
// the last one left in them.
TEST(SmoothStrokeTest, CoversEachPixelByItsDistanceToTheNearestPiece) {
  const double width = 3.2, half = width / 2;
  const QPolygonF lines[] = {wave(), wave(3), ellipse(), QPolygonF{{3.3, 80.2}, {115.6, 70.1}, {116.2, 8.4}},
                             QPolygonF{{60.2, 5.5}, {61.1, 85.3}, {20.4, 30.7}, {21.0, 31.9}}};
  for (const QPolygonF& line : lines) {
    const QImage image = strokedBy(true, line, width, {{QColor(0x00E5FF)}}, false, 1);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        double nearest = 1e9;
        const QPointF centre(x + 0.5, y + 0.5);
        for (qsizetype k = 0; k + 1 < line.size(); ++k) {
          const QPointF a = line[k], along = line[k + 1] - a;
          const double length2 = QPointF::dotProduct(along, along);
          const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(centre - a, along) / length2, 0.0, 1.0) : 0;
          const QPointF off = centre - a - t * along;
          nearest = std::min(nearest, std::hypot(off.x(), off.y()));
        }
        const double coverage = std::clamp(std::min(nearest + 0.5, half) - std::max(nearest - 0.5, -half), 0.0, 1.0);
        ASSERT_NEAR(qAlpha(image.pixel(x, y)), coverage * 255, 1.01) << x << "," << y;
      }
    }
  }
}

TEST(SmoothStrokeTest, CoversItsWidthAcrossAndItsAreaAlong) {
  const SmoothStroke::Colours opaque{{QColor(0x00E5FF)}};
  // Across a straight line each pixel is covered as far as the pen overlaps it.
  const struct {
    double width;
    int rows[5];  // alpha of the rows 8 to 12 under a line along y = 10.5
  } across[] = {{3, {0, 255, 255, 255, 0}}, {2, {0, 128, 255, 128, 0}}, {1, {0, 0, 255, 0, 0}}};
  for (const auto& c : across) {
    const QImage image = strokedBy(true, QPolygonF({QPointF(5, 10.5), QPointF(50, 10.5)}), c.width, opaque, false, 1);
    for (int row = 8; row <= 12; ++row) EXPECT_EQ(qAlpha(image.pixel(30, row)), c.rows[row - 8]) << c.width << " row " << row;
    EXPECT_EQ(image.pixel(30, 10), QColor(0x00E5FF).rgba()) << c.width;
  }
  // Along a curve the coverage adds up to the stroke's area: its length times its width, and the
  // round caps of an open line.
  auto lengthOf = [](const QPolygonF& line, bool closed) {
    double length = closed ? QLineF(line.last(), line.first()).length() : 0;
    for (qsizetype i = 0; i + 1 < line.size(); ++i) length += QLineF(line[i], line[i + 1]).length();
    return length;
  };
  const struct {
    const char* name;
    QPolygonF line;
    double width;
    bool closed;
  } along[] = {{"wave", wave(), 3.6, false}, {"ring", ellipse(), 1.8, true}};
  for (const auto& c : along) {
    for (const double ratio : {1.0, 2.0}) {
      const double caps = c.closed ? 0 : M_PI * c.width * c.width / 4;
      const double area = (lengthOf(c.line, c.closed) * c.width + caps) * ratio * ratio;
      EXPECT_NEAR(alphaSum(strokedBy(true, c.line, c.width, opaque, c.closed, ratio)) / 255 / area, 1.0, 0.02)
          << c.name << " at " << ratio;
    }
  }
}

TEST(SmoothStrokeTest, ATranslucentStrokeBlendsEachPixelOnceAndFollowsItsGradient) {
  QColor start(0xFF0000), end(0x0000FF);
  start.setAlphaF(0.5f);
  end.setAlphaF(0.5f);
  // Turns tight enough that pieces far apart along the line reach the same pixels.
  const QPolygonF line = wave(2.5);
  const SmoothStroke::Colours colours{{start, end}, line.first(), line.last()};
  const QImage image = strokedBy(true, line, 4, colours, false, 2);
  int most = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) most = std::max(most, qAlpha(image.pixel(x, y)));
  // Where pieces meet, a pixel near both is still covered once.
  EXPECT_EQ(most, 128);
  const QColor first = image.pixelColor((line.first() * 2 + QPointF(2, 0)).toPoint());
  const QColor last = image.pixelColor((line.last() * 2 - QPointF(2, 0)).toPoint());
  EXPECT_GT(first.red(), 200);
  EXPECT_LT(first.blue(), 40);
  EXPECT_GT(last.blue(), 200);
  EXPECT_LT(last.red(), 40);
}

TEST(SmoothStrokeTest, AnUnplainPainterGetsQtsOwnStroke) {
  const SmoothStroke::Colours opaque{{QColor(0x2A9D5C)}};
  const QTransform turned = QTransform().translate(60, 45).rotate(30).translate(-60, -45);
  EXPECT_EQ(strokedBy(true, wave(), 3, opaque, false, 1, turned), strokedBy(false, wave(), 3, opaque, false, 1, turned));
}

}  // namespace
