#include "widgets/overlay/alpha_threshold_effect.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>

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
  using Pixels = quint32 __attribute__((vector_size(16)));
  constexpr int kLanes = int(sizeof(Pixels) / sizeof(quint32));
  const auto harden = [](QRgb& pixel) {
    if (const uint alpha = qAlpha(pixel); alpha != 0 && alpha != 255) pixel = thresholded(pixel);
  };
  const int width = premultiplied.width();
  for (int y = 0; y < premultiplied.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(premultiplied.scanLine(y));
    int x = 0;
    // Most pixels are empty or whole and stay as they are: only the edges between change, so
    // they are looked at a few at a time.
    for (; x + kLanes <= width; x += kLanes) {
      Pixels pixels;
      std::memcpy(&pixels, row + x, sizeof pixels);
      // Alpha 0 and 255 are the two whose successor, in a byte, is at most 1.
      const Pixels edge = (((pixels >> 24) + 1) & 0xFF) > 1;
      quint64 halves[2];
      std::memcpy(halves, &edge, sizeof halves);
      if (halves[0] | halves[1])
        for (int k = x; k < x + kLanes; ++k) harden(row[k]);
    }
    for (; x < width; ++x) harden(row[x]);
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
