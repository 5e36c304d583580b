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
  // The image with the threshold applied to each pixel's alpha and its colour left as it was.
  static QImage thresholded(const QImage& image);

 protected:
  void draw(QPainter* painter) override;
};
