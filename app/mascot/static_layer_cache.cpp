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

// One running-sum box pass of radius r over `count` samples `stride` apart, for each channel.
void boxPass(quint32* data, int count, int stride, int r, std::vector<quint32>& line) {
  if (r <= 0 || count <= 0) return;
  line.resize(size_t(count));
  for (int i = 0; i < count; ++i) line[size_t(i)] = data[i * stride];
  const int window = 2 * r + 1;
  for (int shift = 0; shift < 32; shift += 8) {
    int sum = 0;
    auto at = [&](int i) { return (i < 0 || i >= count) ? 0 : int((line[size_t(i)] >> shift) & 0xFF); };
    for (int i = -r; i <= r; ++i) sum += at(i);
    for (int i = 0; i < count; ++i) {
      quint32& out = data[i * stride];
      out = (out & ~(0xFFu << shift)) | (quint32((sum + window / 2) / window) << shift);
      sum += at(i + r + 1) - at(i - r);
    }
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
  std::vector<quint32> line;
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) boxPass(bits + y * stride, w, 1, r, line);
    for (int x = 0; x < w; ++x) boxPass(bits + x, h, stride, r, line);
  }
}
