#include "widgets/mascot/audio_waveform_widget.h"
#include "widgets/mascot/column_stroke.h"

#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

namespace {

// A backdrop whose every pixel differs from its neighbours, so a column blended twice or missed shows.
QImage noisyBackdrop(QSize device) {
  QImage image(device, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < device.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < device.width(); ++x) row[x] = qRgba((x * 7 + y * 3) % 256, (x * 13) % 256, (y * 29) % 256, 255);
  }
  return image;
}

// The whole polyline in one stroke, on an image at `ratio`.
QImage strokedWhole(const QImage& backdrop, double ratio, const QPen& pen, const QList<QPointF>& points) {
  QImage image = backdrop.copy();
  image.setDevicePixelRatio(ratio);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(pen);
  QPainterPath path(points.front());
  for (qsizetype i = 1; i < points.size(); ++i) path.lineTo(points[i]);
  painter.drawPath(path);
  painter.end();
  image.setDevicePixelRatio(1);
  return image;
}

QImage strokedInColumns(const QImage& backdrop, double ratio, const QPen& pen, const QList<QPointF>& points) {
  QImage image = backdrop.copy();
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(ratio, ratio);
  painter.setPen(pen);
  ColumnStroke::strokePolyline(painter, points, ratio, image.size());
  return image;
}

TEST(ColumnStrokeTest, AStrokeInColumnsCoversEveryPixelAsTheWholeStroke) {
  struct Case {
    QSizeF strip;
    double ratio, amplitude, cycles, phase, width;
    Qt::PenCapStyle cap;
    Qt::PenJoinStyle join;
  };
  const Case cases[] = {
      {{360, 48}, 2, 6.9, 2.6, 0.3, 3.5, Qt::RoundCap, Qt::BevelJoin},
      {{360, 48}, 2, 39.1, 3.4, 4.1, 1.8, Qt::RoundCap, Qt::BevelJoin},
      {{360, 48}, 1, 29.9, 2.2, 2.0, 3, Qt::RoundCap, Qt::BevelJoin},
      {{301, 40}, 1.5, 22, 2.6, 5.5, 3.5, Qt::FlatCap, Qt::MiterJoin},
      {{250, 36}, 1.25, 18, 3.4, 1.1, 1.8, Qt::SquareCap, Qt::RoundJoin},
      {{97, 30}, 2, 12, 2.2, 0.7, 3, Qt::RoundCap, Qt::BevelJoin},
  };
  for (const Case& c : cases) {
    const QSize device = (c.strip * c.ratio).toSize();
    const QImage backdrop = noisyBackdrop(device);
    const QList<QPointF> points =
        AudioWaveformWidget::wavePoints(c.strip.width(), c.strip.height() / 2, c.amplitude, c.cycles, c.phase);
    const QPen pen(QColor(0, 229, 255, 230), c.width, Qt::SolidLine, c.cap, c.join);
    const QImage whole = strokedWhole(backdrop, c.ratio, pen, points);
    ASSERT_NE(whole, backdrop);
    EXPECT_EQ(strokedInColumns(backdrop, c.ratio, pen, points), whole)
        << c.strip.width() << " x " << c.strip.height() << " at " << c.ratio << ", amplitude " << c.amplitude;
  }
}

}  // namespace
