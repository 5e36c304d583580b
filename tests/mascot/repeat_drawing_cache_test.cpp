/*
 * Checks that a drawing copied from the cache leaves the same pixels as the drawing itself, and
 * that it is rendered anew only when something it depends on has changed. Each step paints one
 * ring twice over equal backgrounds, straight onto one image and through the cache onto the other,
 * then compares the images and the running count of renders. One cache serves a whole list of
 * steps, so the order of the steps decides which of them can be copies.
 */
#include "mascot/repeat_drawing_cache.h"

#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

namespace {

QImage filled(QColor colour, double ratio) {
  // The canvas covers 90 x 70 logical units at any ratio, so the same coordinates fit: at ratio 2
  // it has 180 x 140 pixels.
  QImage image(QSize(90, 70) * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(colour);
  return image;
}

// A translucent antialiased drawing whose result depends on what lies under it.
void ring(QPainter& painter, double radius) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0, 229, 255, 120), 2.5));
  painter.setBrush(QColor(42, 157, 92, 60));
  painter.drawEllipse(QPointF(40.3, 30.7), radius, 0.4 * radius);
}

// The key is the raw bytes of the number, so two radii count as the same input only when they are
// equal bit for bit.
QByteArray inputs(double radius) { return QByteArray(reinterpret_cast<const char*>(&radius), sizeof radius); }

TEST(RepeatDrawingCacheTest, ACopiedDrawingEqualsTheDrawingAndAnythingNewDrawsAgain) {
  struct Step {
    QColor under;
    double radius;
    QPointF at;
    bool drawn;
  };
  const Step steps[] = {
      {QColor(250, 250, 250), 20, {0, 0}, true},
      {QColor(250, 250, 250), 20, {0, 0}, false},
      {QColor(10, 20, 30), 20, {0, 0}, true},
      {QColor(10, 20, 30), 20, {0, 0}, false},
      {QColor(10, 20, 30), 21, {0, 0}, true},
      {QColor(10, 20, 30), 21, {0.5, 0}, true},
      {QColor(10, 20, 30), 21, {0.5, 0}, false},
  };
  for (const double ratio : {1.0, 2.0}) {
    RepeatDrawingCache cache;
    int renders = 0;
    for (const Step& step : steps) {
      QImage direct = filled(step.under, ratio), cached = filled(step.under, ratio);
      {
        QPainter painter(&direct);
        painter.translate(step.at);
        ring(painter, step.radius);
      }
      {
        QPainter painter(&cached);
        painter.translate(step.at);
        // The pen reaches 1.25 beyond the ellipse, so a margin of 2 leaves 0.75 for the soft edge.
        // Radius 20 gives a box 44 wide and 20 high.
        const QRectF bounds(40.3 - step.radius - 2, 30.7 - 0.4 * step.radius - 2, 2 * step.radius + 4,
                            0.8 * step.radius + 4);
        cache.draw(painter, bounds, inputs(step.radius), [&](QPainter& p) { ring(p, step.radius); });
      }
      EXPECT_EQ(cached, direct) << "ratio " << ratio << ", radius " << step.radius;
      if (step.drawn) ++renders;
      EXPECT_EQ(cache.renders(), renders) << "ratio " << ratio << ", radius " << step.radius;
    }
  }
}

TEST(RepeatDrawingCacheTest, AnEllipseFootprintComparesAndCopiesOnlyWhatTheEllipseReaches) {
  // The ring's bounds; a mark in their corner lies outside the ellipse, one at its middle inside.
  const double radius = 20;
  const QRectF bounds(40.3 - radius - 2, 30.7 - 0.4 * radius - 2, 2 * radius + 4, 0.8 * radius + 4);
  struct Step {
    QColor corner, middle;
    bool drawn;
    double turn = 0;  // degrees about the ring's centre
  };
  const QColor page(250, 250, 250), dark(10, 20, 30);
  const Step steps[] = {{page, page, true},        {dark, page, false},       {page, page, false},
                        {page, dark, true},        {page, page, true, 40},    {page, page, false, 40}};
  for (const double ratio : {1.0, 2.0}) {
    RepeatDrawingCache cache;
    int renders = 0;
    for (const Step& step : steps) {
      auto under = [&] {
        QImage image = filled(page, ratio);
        QPainter painter(&image);
        // The mark's corner nearest the centre is 19 across and 8 up from it. In the ellipse
        // inscribed in the bounds, 22 by 10, that gives 0.75 + 0.64 = 1.39, more than 1 and so
        // outside.
        painter.fillRect(QRectF(bounds.topLeft(), QSizeF(3, 2)), step.corner);
        painter.fillRect(QRectF(bounds.center() - QPointF(2, 1), QSizeF(4, 2)), step.middle);
        return image;
      };
      QImage direct = under(), cached = under();
      auto turned = [&](QPainter& painter) {
        painter.translate(bounds.center());
        painter.rotate(step.turn);
        painter.translate(-bounds.center());
      };
      {
        QPainter painter(&direct);
        turned(painter);
        ring(painter, radius);
      }
      {
        QPainter painter(&cached);
        turned(painter);
        cache.draw(painter, bounds, inputs(radius), [&](QPainter& p) { ring(p, radius); },
                   RepeatDrawingCache::Footprint::ellipse);
      }
      // With a dark corner this also shows that a copy leaves the pixels outside the ellipse as
      // they were.
      EXPECT_EQ(cached, direct) << "ratio " << ratio;
      if (step.drawn) ++renders;
      EXPECT_EQ(cache.renders(), renders) << "ratio " << ratio;
    }
  }
}

}  // namespace
