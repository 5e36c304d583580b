/*
 * Checks that a path stroked through ColumnStroke::strokePath gives exactly the same image as the
 * same path drawn whole by QPainter. Each case strokes its path over two copies of one patterned
 * backdrop, once each way, and compares the results with no tolerance. The paths are waves from
 * the waveform widget, a ring of straight segments and a curved leaf, with pens, pixel ratios and
 * offsets that vary between cases.
 */
#include "mascot/column_stroke.h"
#include "widgets/mascot/audio_waveform_widget.h"

#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>
#include <cmath>

namespace {

// A backdrop whose every pixel differs from its neighbours, so a pixel blended twice or missed shows.
QImage noisyBackdrop(QSize device, double ratio) {
  QImage image(device, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < device.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    // Alpha is 255 throughout, so the premultiplied format holds these colours unchanged and they
    // can be written straight into the row.
    for (int x = 0; x < device.width(); ++x) row[x] = qRgba((x * 7 + y * 3) % 256, (x * 13) % 256, (y * 29) % 256, 255);
  }
  image.setDevicePixelRatio(ratio);
  return image;
}

QImage stroked(const QImage& backdrop, QPointF offset, const QPen& pen, const QPainterPath& path,
               bool inColumns) {
  QImage image = backdrop.copy();
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(offset);
  painter.setPen(pen);
  if (inColumns) ColumnStroke::strokePath(painter, path, 64);
  else painter.drawPath(path);
  return image;
}

// A leaf-like closed outline of curves.
QPainterPath leaf(QPointF centre, double radius) {
  QPainterPath path(centre + QPointF(0, -radius));
  path.quadTo(centre + QPointF(radius, -0.4 * radius), centre + QPointF(0.3 * radius, radius));
  path.quadTo(centre + QPointF(-0.2 * radius, 0.6 * radius), centre + QPointF(-0.6 * radius, 0.1 * radius));
  path.cubicTo(centre + QPointF(-0.9 * radius, -0.3 * radius), centre + QPointF(-0.4 * radius, -0.9 * radius),
               centre + QPointF(0, -radius));
  // The last curve already ends at the start point, so closing adds no visible edge; it makes the
  // pen draw a join there instead of two caps.
  path.closeSubpath();
  return path;
}

QPainterPath ellipseRing(QPointF centre, double rx, double ry) {
  QPainterPath path;
  // The 41st point, at a full turn, falls back on the first but for rounding; i = 10 is a quarter
  // turn, centre + (0, ry).
  for (int i = 0; i <= 40; ++i) {
    const double t = i / 40.0 * 2 * M_PI;
    const QPointF p = centre + QPointF(rx * std::cos(t), ry * std::sin(t));
    if (i == 0) path.moveTo(p);
    else path.lineTo(p);
  }
  path.closeSubpath();
  return path;
}

TEST(ColumnStrokeTest, AStrokeInColumnsCoversEveryPixelAsTheWholeStroke) {
  struct Case {
    const char* name;
    QPainterPath path;
    QPen pen;
    double ratio;
    QPointF offset;
  };
  const QPen wavePen(QColor(0, 229, 255, 230), 3.5, Qt::SolidLine, Qt::RoundCap);
  const Case cases[] = {
      {"calm wave", AudioWaveformWidget::wavePath(360, 24, 6.9, 2.6, 0.3), wavePen, 2, {}},
      {"tall wave", AudioWaveformWidget::wavePath(360, 24, 39.1, 3.4, 4.1), QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap), 1.5, {}},
      {"wave at 1.25", AudioWaveformWidget::wavePath(250, 18, 18, 2.2, 1.1), QPen(Qt::green, 3, Qt::SolidLine, Qt::FlatCap), 1.25, {}},
      {"ring", ellipseRing({80, 90}, 70, 22), QPen(QColor(0, 229, 255, 102), 1.8, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin), 2, {2.9, 0.2}},
      {"thin ring", ellipseRing({80, 90}, 70, 22), QPen(QColor(42, 157, 92, 115), 1.4, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin), 1, {0.5, 0.25}},
      {"leaf", leaf({80, 80}, 70), QPen(QColor(250, 204, 21, 230), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin), 2, {2.9, 0.2}},
      {"leaf at 1.5", leaf({80, 80}, 60), QPen(QColor(42, 157, 92, 200), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin), 1.5, {}},
  };
  for (const Case& c : cases) {
    // Rounded to whole device pixels: at 1.25, 456.25 by 212.5 becomes 456 by 213.
    const QImage backdrop = noisyBackdrop((QSizeF(365, 170) * c.ratio).toSize(), c.ratio);
    const QImage whole = stroked(backdrop, c.offset, c.pen, c.path, false);
    // If neither way drew anything, the comparison below would still pass, so the whole stroke
    // must first have changed the backdrop.
    ASSERT_NE(whole, backdrop) << c.name;
    EXPECT_EQ(stroked(backdrop, c.offset, c.pen, c.path, true), whole) << c.name;
  }
}

}  // namespace
