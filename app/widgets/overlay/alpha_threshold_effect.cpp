#include "widgets/overlay/alpha_threshold_effect.h"

#include "mascot/wide_lanes.h"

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

namespace {
using Pixels = Lanes::UInt4;
constexpr int kLanes = int(sizeof(Pixels) / sizeof(quint32));

// Walks a row a few pixels at a time. Most pixels are empty or whole and need no hardening: a run
// of such goes to `settled` with its first x, its pixels and which of them are empty; any other
// pixel, and the last few of the row, go one by one to `single`.
template <class Settled, class Single>
void walkRow(const QRgb* row, int width, Settled settled, Single single) {
  int x = 0;
  for (; x + kLanes <= width; x += kLanes) {
    const Pixels pixels = Lanes::loadLanes<Pixels>(row + x);
    const Pixels alpha = pixels >> 24;
    const Pixels empty = alpha == 0;
    const Pixels settledLanes = empty | (alpha == 255);
    quint64 halves[2];
    std::memcpy(halves, &settledLanes, sizeof halves);
    if ((halves[0] & halves[1]) == ~quint64(0)) {
      settled(x, pixels, empty);
    } else {
      for (int k = x; k < x + kLanes; ++k) single(k);
    }
  }
  for (; x < width; ++x) single(x);
}

// Premultiplied `pixel` over `behind`, to the bit as the raster engine blends it.
QRgb over(QRgb pixel, QRgb behind) {
  const uint rest = 255 - qAlpha(pixel);
  quint32 redBlue = (behind & 0xff00ff) * rest;
  redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
  quint32 alphaGreen = ((behind >> 8) & 0xff00ff) * rest;
  alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
  return pixel + (redBlue | alphaGreen);
}
}  // namespace

void AlphaThresholdEffect::apply(QImage& premultiplied) {
  Q_ASSERT(premultiplied.format() == QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < premultiplied.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(premultiplied.scanLine(y));
    walkRow(row, premultiplied.width(), [](int, Pixels, Pixels) {}, [row](int x) { row[x] = thresholded(row[x]); });
  }
}

void AlphaThresholdEffect::applyOver(QImage& figure, const QImage& behind) {
  Q_ASSERT(figure.format() == QImage::Format_ARGB32_Premultiplied && behind.format() == figure.format());
  Q_ASSERT(figure.size() == behind.size());
  for (int y = 0; y < figure.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(figure.scanLine(y));
    const auto* under = reinterpret_cast<const QRgb*>(behind.constScanLine(y));
    walkRow(
        row, figure.width(),
        [row, under](int x, Pixels pixels, Pixels empty) {
          // An empty pixel takes what lies behind it; a whole one stays.
          Lanes::storeLanes(pixels + (Lanes::loadLanes<Pixels>(under + x) & empty), row + x);
        },
        [row, under](int x) { row[x] = over(thresholded(row[x]), under[x]); });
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
