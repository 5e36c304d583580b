/*
 * Compares the floor-circle projection and the drawing of UprightEllipse with reference values
 * worked out in the tests themselves. One test projects points of a circle through the frame and
 * checks that they lie on the ellipse made for it. Another draws strokes and fills at several
 * pixel ratios and compares each pixel's alpha with a coverage computed from distanceTo. The last
 * checks how a translucent stroke mixes with an opaque background.
 */
#include "mascot/upright_ellipse.h"
#include "mascot/mascot_frame.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace {

TEST(UprightEllipseTest, HoldsEveryProjectedPointOfTheCircle) {
  struct Camera {
    double yaw, pitch, width, height, radius, y;
  };
  for (const Camera& c : {Camera{0, 0.08, 280, 330, 0.88, -0.02}, Camera{0.35, 0.16, 280, 330, 0.4, -0.02},
                          Camera{-0.6, 0.3, 180, 240, 1.1, 0}, Camera{1.2, -0.1, 96, 120, 0.66, 0.3}}) {
    MascotPainterFields fields;
    fields.yaw = c.yaw;
    fields.pitch = c.pitch;
    const MascotFrame frame{fields, QSizeF(c.width, c.height), {}, {}};
    const UprightEllipse e = UprightEllipse::ofFloorCircle(frame, c.radius, c.y);
    for (int k = 0; k < 64; ++k) {
      const double theta = k * 2 * M_PI / 64;
      const ProjectedPt p = frame.project(Pose3D{}, c.radius * std::cos(theta), c.y, c.radius * std::sin(theta));
      // Dividing the offsets by the half-axes turns the ellipse into a unit circle, so a point on
      // it gives u² + v² = 1 whatever the camera.
      const double u = (p.x - e.centre.x()) / e.a, v = (p.y - e.centre.y()) / e.b;
      EXPECT_NEAR(u * u + v * v, 1, 1e-9) << "yaw " << c.yaw << " pitch " << c.pitch << " at " << k;
    }
  }
}

// The distance from (x, y) to the ellipse: its nearest of 360 points, then closer in around it.
double distanceTo(const UprightEllipse& e, double x, double y) {
  auto at = [&](double t) { return std::hypot(x - e.centre.x() - e.a * std::cos(t), y - e.centre.y() - e.b * std::sin(t)); };
  double bestT = 0;
  // Starts at 1 because bestT = 0 already stands for the first point.
  for (int k = 1; k < 360; ++k) {
    if (at(k * 2 * M_PI / 360) < at(bestT)) bestT = k * 2 * M_PI / 360;
  }
  // The nearest sampled point can miss the true one by part of a step, so the search spans one
  // step on either side.
  double lo = bestT - 2 * M_PI / 360, hi = bestT + 2 * M_PI / 360;
  for (int i = 0; i < 60; ++i) {
    // Each round drops the outer third next to the farther probe, so 60 rounds shrink the bracket
    // by (2/3)^60.
    const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    (at(m1) < at(m2) ? hi : lo) = at(m1) < at(m2) ? m2 : m1;
  }
  return at((lo + hi) / 2);
}

TEST(UprightEllipseTest, CoversEachPixelByItsDistanceFromTheEllipse) {
  struct Case {
    UprightEllipse ellipse;
    double width, ratio;  // a width of 0 fills
  };
  for (const Case& c : {Case{{{30.3, 20.6}, 25, 8}, 1.8, 2}, Case{{{25.2, 15.1}, 12, 5}, 1.8, 2},
                        Case{{{30, 20}, 20, 15}, 3, 1}, Case{{{28.7, 14.4}, 24, 9.5}, 1.2, 1.5},
                        Case{{{30.3, 20.6}, 25, 8}, 0, 2}, Case{{{28.7, 14.4}, 24, 9.5}, 0, 1.5},
                        Case{{{20.2, 19.7}, 1.1, 0.8}, 0, 1}, Case{{{20.3, 18.6}, 4.2, 4.2}, 0, 2},
                        Case{{{30.6, 20.2}, 12.5, 12.5}, 2, 1.5}}) {
    QImage image(int(60 * c.ratio), int(40 * c.ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(c.ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (c.width > 0) {
      c.ellipse.stroke(painter, c.width, Qt::white);
    } else {
      c.ellipse.fill(painter, Qt::white);
    }
    painter.end();
    // The painter works in logical units while the loop reads device pixels, so centre and
    // half-axes are scaled: at ratio 2, a = 25 becomes 50.
    UprightEllipse device = c.ellipse;
    device.centre *= c.ratio;
    device.a *= c.ratio;
    device.b *= c.ratio;
    const double half = c.width * c.ratio / 2;
    int worst = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const double d = distanceTo(device, x + 0.5, y + 0.5);
        const double u = (x + 0.5 - device.centre.x()) / device.a, v = (y + 0.5 - device.centre.y()) / device.b;
        // Coverage is the overlap of a one-pixel span around d with the stroke's band. For width
        // 1.8 at ratio 2, half is 1.8: d = 0 gives 1, and d = 2 gives 1.8 - 1.5 = 0.3. A fill has
        // one edge, so a centre 0.2 inside gets 0.7 and one 0.2 outside gets 0.3.
        const double coverage = c.width > 0 ? std::min(d + 0.5, half) - std::max(d - 0.5, -half)
                                            : 0.5 + (u * u + v * v < 1 ? d : -d);
        const int expected = int(std::lround(255 * std::clamp(coverage, 0.0, 1.0)));
        worst = std::max(worst, std::abs(qAlpha(image.pixel(x, y)) - expected));
      }
    }
    // Off by a few levels where the ellipse bends most, and nothing within reach is left out.
    EXPECT_LE(worst, 12) << c.ellipse.a << " x " << c.ellipse.b << " width " << c.width << " at " << c.ratio;
  }
}

TEST(UprightEllipseTest, StrokeBlendsOverWhatIsThere) {
  QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(0, 0, 255));
  QPainter painter(&image);
  const UprightEllipse e{{20, 20}, 15, 10};
  e.stroke(painter, 3, QColor(255, 0, 0, 128));
  painter.end();
  // Fully covered at the ellipse's right end: half red over blue.
  const QColor mixed = image.pixelColor(35, 20);
  // The right end is at x = 20 + 15 = 35 and the stroke reaches from 33.5 to 36.5, so pixel 35
  // lies wholly within it. Alpha 128 leaves 127/255 of the blue.
  EXPECT_NEAR(mixed.red(), 128, 1);
  EXPECT_NEAR(mixed.blue(), 127, 1);
  EXPECT_EQ(mixed.alpha(), 255);
  EXPECT_EQ(image.pixelColor(20, 20), QColor(0, 0, 255));
}

}  // namespace
