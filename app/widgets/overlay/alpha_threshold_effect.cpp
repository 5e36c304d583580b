#include "widgets/overlay/alpha_threshold_effect.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

int AlphaThresholdEffect::thresholdAlpha(int alpha) { return std::clamp(80 * alpha - 7000, 0, 255); }

QImage AlphaThresholdEffect::thresholded(const QImage& image) {
  // Straight (not premultiplied) pixels, so the colour stays while the alpha changes.
  QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < pixels.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(pixels.scanLine(y));
    for (int x = 0; x < pixels.width(); ++x) row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), thresholdAlpha(qAlpha(row[x])));
  }
  return pixels;
}

void AlphaThresholdEffect::draw(QPainter* painter) {
  QPoint offset;
  const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
  if (source.isNull()) return;
  const QImage filtered = thresholded(source.toImage());
  const QTransform world = painter->worldTransform();
  painter->setWorldTransform(QTransform());
  painter->drawImage(offset, filtered);
  painter->setWorldTransform(world);
}
