#include "mascot/painted_pieces.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>
#include <functional>

namespace {

using Drawing = std::function<void(QPainter&)>;

// Draws `drawing` turned by `degrees` on a clear image at `ratio` and on the noting device alike;
// true when every pixel it painted lies in the area noted.
bool paintedWithinArea(const Drawing& drawing, double degrees, double ratio, int mostRects) {
  const QSize size(160, 120);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  PaintedPieces noted(size, ratio);
  for (QPaintDevice* device : {static_cast<QPaintDevice*>(&image), static_cast<QPaintDevice*>(&noted)}) {
    QPainter painter(device);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(6, 4);
    painter.rotate(degrees);
    drawing(painter);
  }
  const QRegion area = noted.area(mostRects);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) != 0 && !area.contains(QPoint(x, y))) return false;
    }
  }
  return true;
}

QPainterPath zigzag() {
  QPainterPath path({10, 40});
  path.lineTo(30, 10);
  path.lineTo(40, 44);
  path.lineTo(60, 12);
  path.quadTo(70, 40, 80, 20);
  return path;
}

// Every shape the pieces are drawn with, upright or turned, at the view's ratios, in few boxes or
// many: what is painted lies in the area noted.
TEST(PaintedPiecesTest, EveryPaintedPixelLiesInTheAreaNoted) {
  QImage sprite(12, 9, QImage::Format_ARGB32_Premultiplied);
  sprite.fill(Qt::red);
  const std::vector<std::pair<const char*, Drawing>> drawings = {
      {"discs", [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(Qt::white);
         for (int k = 0; k < 30; ++k) p.drawEllipse(QPointF(5 + 4.7 * k, 3 + 3.1 * k), 2.3, 2.3);
       }},
      {"ring", [](QPainter& p) {
         p.setPen(QPen(Qt::cyan, 3.5));
         p.drawEllipse(QPointF(60, 50), 20, 12);
       }},
      {"mitred path", [](QPainter& p) { p.strokePath(zigzag(), QPen(Qt::yellow, 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin)); }},
      {"filled path", [](QPainter& p) { p.fillPath(zigzag(), Qt::green); }},
      {"round line", [](QPainter& p) {
         p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(20, 80), QPointF(18, 93));
       }},
      {"cosmetic line", [](QPainter& p) {
         p.setPen(QPen(Qt::white, 0));
         p.drawLine(QPointF(90, 10), QPointF(120, 70));
       }},
      {"rect", [](QPainter& p) { p.fillRect(QRectF(100.3, 60.6, 17.2, 9.1), Qt::blue); }},
      {"text", [](QPainter& p) {
         QFont font = p.font();
         font.setPixelSize(16);
         font.setWeight(QFont::Black);
         p.setFont(font);
         p.setPen(Qt::white);
         p.drawText(QPointF(30, 70), QStringLiteral("Zzz"));
       }},
      {"image", [&sprite](QPainter& p) { p.drawImage(QPointF(70.4, 30.7), sprite); }},
  };
  for (const auto& [name, drawing] : drawings) {
    for (const double degrees : {0.0, 7.0}) {
      for (const double ratio : {1.0, 1.5, 2.0}) {
        for (const int mostRects : {1, 24}) {
          EXPECT_TRUE(paintedWithinArea(drawing, degrees, ratio, mostRects))
              << name << " turned " << degrees << " at " << ratio << ", " << mostRects;
        }
      }
    }
  }
}

// However many pieces and however few boxes allowed, the area holds every piece within the device
// and reaches no further than the box around them all.
RC_GTEST_PROP(PaintedPiecesProperty, TheAreaHoldsEveryPieceWithinTheBoxAroundThemAll, ()) {
  const auto discs = *rc::gen::container<std::vector<std::tuple<int, int, int>>>(
      rc::gen::tuple(rc::gen::inRange(-10, 170), rc::gen::inRange(-10, 130), rc::gen::inRange(1, 12)));
  const int mostRects = *rc::gen::inRange(1, 30);
  const QRect device(0, 0, 160, 120);
  PaintedPieces noted(device.size());
  {
    QPainter painter(&noted);
    painter.setPen(Qt::NoPen);
    for (const auto& [x, y, r] : discs) painter.drawEllipse(QPointF(x, y), r, r);
  }
  const QRegion area = noted.area(mostRects);
  QRegion pieces;
  for (const QRectF& bounds : noted.bounds()) pieces += bounds.toAlignedRect() & device;
  RC_ASSERT(pieces.subtracted(area).isEmpty());
  RC_ASSERT(area.subtracted(pieces.boundingRect()).isEmpty());
}

}  // namespace
