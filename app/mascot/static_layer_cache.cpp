#include "mascot/static_layer_cache.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

void StaticLayerCache::draw(QPainter& painter, const QRectF& bounds, const QString& key,
                            const std::function<void(QPainter&)>& paint,
                            const std::function<void(QImage&, double)>& finish) {
  const QTransform toDevice = painter.deviceTransform();
  if (toDevice.type() > QTransform::TxScale || bounds.isEmpty()) {
    paint(painter);
    return;
  }
  const QRectF device = toDevice.mapRect(bounds);
  const QPoint origin(int(std::floor(device.left())), int(std::floor(device.top())));
  const QPointF subPixel = device.topLeft() - QPointF(origin);
  const double sx = toDevice.m11(), sy = toDevice.m22();

  auto same = [&](const Entry& e) {
    return e.key == key && e.bounds == bounds && e.scaleX == sx && e.scaleY == sy && e.subPixel == subPixel;
  };
  auto found = std::find_if(_entries.begin(), _entries.end(), same);
  if (found == _entries.end()) {
    Entry entry{key, bounds, sx, sy, subPixel, {}};
    entry.image = QImage(int(std::ceil(device.width() + subPixel.x())), int(std::ceil(device.height() + subPixel.y())),
                         QImage::Format_ARGB32_Premultiplied);
    entry.image.fill(Qt::transparent);
    QPainter inner(&entry.image);
    inner.setRenderHints(painter.renderHints());
    inner.translate(subPixel);
    inner.scale(sx, sy);
    inner.translate(-bounds.topLeft());
    paint(inner);
    inner.end();
    if (finish) finish(entry.image, sx);
    ++_renders;
    _entries.push_front(std::move(entry));
    if (int(_entries.size()) > _capacity) _entries.pop_back();
  } else if (found != _entries.begin()) {
    _entries.splice(_entries.begin(), _entries, found);
  }

  // Device pixels one to one: a plain blit.
  const QTransform deviceToWorld = painter.deviceTransform().inverted() * painter.worldTransform();
  painter.save();
  painter.setWorldTransform(QTransform::fromTranslate(origin.x(), origin.y()) * deviceToWorld);
  painter.drawImage(QPointF(0, 0), _entries.front().image);
  painter.restore();
}

namespace {

// A pixel's four channels as two words of two 32-bit lanes, so one addition sums two channels.
struct SpreadPixel {
  quint64 low = 0, high = 0;
};

SpreadPixel spread(quint32 pixel) {
  return {quint64(pixel & 0xFFu) | quint64((pixel >> 16) & 0xFFu) << 32,
          quint64((pixel >> 8) & 0xFFu) | quint64(pixel >> 24) << 32};
}

// One running-sum box pass of radius r over `count` pixels `stride` apart: each channel becomes
// the rounded mean of the 2r + 1 samples around it (none beyond the ends); `mean` maps a sum to it.
void boxPass(quint32* data, int count, int stride, int r, const std::vector<quint8>& mean,
             std::vector<SpreadPixel>& line) {
  // The samples with r empty ones each side, and one more past the end for the last step.
  line.assign(size_t(count + 2 * r + 1), SpreadPixel{});
  for (int i = 0; i < count; ++i) line[size_t(r + i)] = spread(data[i * stride]);
  SpreadPixel sum;
  for (int i = 0; i < 2 * r + 1; ++i) {
    sum.low += line[size_t(i)].low;
    sum.high += line[size_t(i)].high;
  }
  for (int i = 0; i < count; ++i) {
    data[i * stride] = quint32(mean[sum.low & 0xFFFFFFFFu]) | quint32(mean[sum.high & 0xFFFFFFFFu]) << 8 |
                       quint32(mean[sum.low >> 32]) << 16 | quint32(mean[sum.high >> 32]) << 24;
    const SpreadPixel& in = line[size_t(i + 2 * r + 1)];
    const SpreadPixel& out = line[size_t(i)];
    sum.low += in.low - out.low;
    sum.high += in.high - out.high;
  }
}

}  // namespace

void blurImage(QImage& image, double sigma) {
  if (sigma <= 0 || image.isNull()) return;
  if (image.format() != QImage::Format_ARGB32_Premultiplied) image.convertTo(QImage::Format_ARGB32_Premultiplied);
  // Three boxes of width w give a variance of (w^2 - 1) / 4 in all.
  const int r = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
  const int w = image.width(), h = image.height();
  const int stride = int(image.bytesPerLine() / 4);
  auto* bits = reinterpret_cast<quint32*>(image.bits());
  const int window = 2 * r + 1;
  std::vector<quint8> mean(size_t(255 * window + 1));
  for (size_t sum = 0; sum < mean.size(); ++sum) mean[sum] = quint8((int(sum) + window / 2) / window);
  std::vector<SpreadPixel> line;
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) boxPass(bits + y * stride, w, 1, r, mean, line);
    for (int x = 0; x < w; ++x) boxPass(bits + x, h, stride, r, mean, line);
  }
}
