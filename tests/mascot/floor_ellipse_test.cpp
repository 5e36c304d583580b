/*
 * Checks the geometry of FloorEllipse against the frame's own projection of a circle, and its
 * stroke against pixel coverage worked out separately. The expected coverage comes from a numeric
 * search for the nearest point of the ellipse, using only its centre and half-axes. A last test
 * checks that a translucent stroke blends with an opaque image and leaves the inside alone.
 */
#include "mascot/floor_ellipse.h"
#include "mascot/mascot_frame.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace {

TEST(FloorEllipseTest, HoldsEveryProjectedPointOfTheCircle) {
  struct Camera {
    double yaw, pitch, width, height, radius, y;
  };
  for (const Camera& c : {Camera{0, 0.08, 280, 330, 0.88, -0.02}, Camera{0.35, 0.16, 280, 330, 0.4, -0.02},
                          Camera{-0.6, 0.3, 180, 240, 1.1, 0}, Camera{1.2, -0.1, 96, 120, 0.66, 0.3}}) {
    MascotPainterFields fields;
    fields.yaw = c.yaw;
    fields.pitch = c.pitch;
    const MascotFrame frame{fields, QSizeF(c.width, c.height), {}, {}};
    const FloorEllipse e = FloorEllipse::ofCircle(frame, c.radius, c.y);
    for (int k = 0; k < 64; ++k) {
      const double theta = k * 2 * M_PI / 64;
      const ProjectedPt p = frame.project(Pose3D{}, c.radius * std::cos(theta), c.y, c.radius * std::sin(theta));
      // Measured in half-axes from the centre, a point is on the ellipse when u * u + v * v is 1;
      // this form needs the axes to run along x and y.
      const double u = (p.x - e.centre.x()) / e.a, v = (p.y - e.centre.y()) / e.b;
      EXPECT_NEAR(u * u + v * v, 1, 1e-9) << "yaw " << c.yaw << " pitch " << c.pitch << " at " << k;
    }
  }
}

// The distance from (x, y) to the ellipse: its nearest of 360 points, then closer in around it.
double distanceTo(const FloorEllipse& e, double x, double y) {
  auto at = [&](double t) { return std::hypot(x - e.centre.x() - e.a * std::cos(t), y - e.centre.y() - e.b * std::sin(t)); };
  double bestT = 0;
  for (int k = 1; k < 360; ++k) {
    if (at(k * 2 * M_PI / 360) < at(bestT)) bestT = k * 2 * M_PI / 360;
  }
  // One step either side of the best sample; lo may fall below zero, which cosine and sine accept.
  double lo = bestT - 2 * M_PI / 360, hi = bestT + 2 * M_PI / 360;
  for (int i = 0; i < 60; ++i) {
    // Each round drops the outer third next to the farther probe; 60 rounds shrink the two-degree
    // span to about 1e-12 radians.
    const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    (at(m1) < at(m2) ? hi : lo) = at(m1) < at(m2) ? m2 : m1;
  }
  return at((lo + hi) / 2);
}

TEST(FloorEllipseTest, StrokeCoversEachPixelByItsDistanceFromTheEllipse) {
  struct Case {
    FloorEllipse ellipse;
    double width, ratio;
  };
  for (const Case& c : {Case{{{30.3, 20.6}, 25, 8}, 1.8, 2}, Case{{{25.2, 15.1}, 12, 5}, 1.8, 2},
                        Case{{{30, 20}, 20, 15}, 3, 1}, Case{{{28.7, 14.4}, 24, 9.5}, 1.2, 1.5}}) {
    QImage image(int(60 * c.ratio), int(40 * c.ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(c.ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    c.ellipse.stroke(painter, c.width, Qt::white);
    painter.end();
    // The pixels read below are device pixels, so the ellipse is scaled to match: at ratio 2, a =
    // 25 becomes 50 and a width of 1.8 gives half = 1.8.
    FloorEllipse device = c.ellipse;
    device.centre *= c.ratio;
    device.a *= c.ratio;
    device.b *= c.ratio;
    const double half = c.width * c.ratio / 2;
    int worst = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const double d = distanceTo(device, x + 0.5, y + 0.5);
        // The overlap of a one-pixel span centred at distance d with the band from -half to half.
        // With half = 1.8, d = 0 gives 1, d = 2.1 gives 1.8 - 1.6 = 0.2, and d = 2.3 or more gives
        // 0.
        const double coverage = std::clamp(std::min(d + 0.5, half) - std::max(d - 0.5, -half), 0.0, 1.0);
        worst = std::max(worst, std::abs(qAlpha(image.pixel(x, y)) - int(std::lround(255 * coverage))));
      }
    }
    // Off by a few levels where the ellipse bends most, and nothing within reach is left out.
    EXPECT_LE(worst, 12) << c.ellipse.a << " x " << c.ellipse.b << " at " << c.ratio;
  }
}

TEST(FloorEllipseTest, StrokeBlendsOverWhatIsThere) {
  QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(0, 0, 255));
  QPainter painter(&image);
  const FloorEllipse e{{20, 20}, 15, 10};
  e.stroke(painter, 3, QColor(255, 0, 0, 128));
  painter.end();
  // Fully covered at the ellipse's right end: half red over blue.
  const QColor mixed = image.pixelColor(35, 20);
  // Alpha 128 of 255 leaves 127 parts of the blue; the tolerance of 1 allows for rounding.
  EXPECT_NEAR(mixed.red(), 128, 1);
  EXPECT_NEAR(mixed.blue(), 127, 1);
  EXPECT_EQ(mixed.alpha(), 255);
  // The centre is about 10 from the outline, far beyond the half width of 1.5, so a change here
  // would mean the inside was filled.
  EXPECT_EQ(image.pixelColor(20, 20), QColor(0, 0, 255));
}

}  // namespace
