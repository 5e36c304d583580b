#include "widgets/overlay/alpha_threshold_effect.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

int AlphaThresholdEffect::thresholdAlpha(int alpha) { return std::clamp(80 * alpha - 7000, 0, 255); }

QRgb AlphaThresholdEffect::thresholded(QRgb premultiplied) {
  const int alpha = qAlpha(premultiplied);
  const int kept = thresholdAlpha(alpha);
  if (kept == alpha) return premultiplied;  // fully transparent or fully opaque already
  if (kept == 0) return 0;
  const QRgb straight = qUnpremultiply(premultiplied);
  return qPremultiply(qRgba(qRed(straight), qGreen(straight), qBlue(straight), kept));
}

void AlphaThresholdEffect::apply(QImage& premultiplied) {
  Q_ASSERT(premultiplied.format() == QImage::Format_ARGB32_Premultiplied);
  const int width = premultiplied.width();
  for (int y = 0; y < premultiplied.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(premultiplied.scanLine(y));
    for (int x = 0; x < width; ++x) {
      // Most pixels are empty or whole and stay as they are: only the edges between change.
      if (const uint alpha = qAlpha(row[x]); alpha != 0 && alpha != 255) row[x] = thresholded(row[x]);
    }
  }
}

void AlphaThresholdEffect::draw(QPainter* painter) {
  QPoint offset;
  const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
  if (source.isNull()) return;
  QImage filtered = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  apply(filtered);
  const QTransform world = painter->worldTransform();
  painter->setWorldTransform(QTransform());
  painter->drawImage(offset, filtered);
  painter->setWorldTransform(world);
}
