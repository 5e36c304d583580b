#pragma once
// Makes every pixel of what it covers either fully transparent or fully opaque, so antialiased
// edges never blend into the window's see-through colour and leave a dark fringe on the desktop.
#include <QGraphicsEffect>

class QImage;

class AlphaThresholdEffect : public QGraphicsEffect {
  Q_OBJECT

 public:
  using QGraphicsEffect::QGraphicsEffect;

  // clamp(80 × alpha − 7000, 0, 255): up to 87 vanishes, from 91 on stays whole.
  static int thresholdAlpha(int alpha);
  // A premultiplied pixel with the threshold applied to its alpha and its colour kept.
  static QRgb thresholded(QRgb premultiplied);
  // Applies the threshold to every pixel of a premultiplied image (ARGB32_Premultiplied).
  static void apply(QImage& premultiplied);
  // Applies the threshold to `figure` and puts it over `behind` (both premultiplied, the same size),
  // in one pass: the same pixels as apply followed by drawing `behind` under it.
  static void applyOver(QImage& figure, const QImage& behind);

 protected:
  void draw(QPainter* painter) override;
};
