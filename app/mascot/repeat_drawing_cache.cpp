#include "mascot/repeat_drawing_cache.h"

#include <QPainter>
#include <cstring>

namespace {

// The rows of `region` in `image` and `copy` (the region alone) hold the same bytes.
bool sameRows(const QImage& image, const QRect& region, const QImage& copy) {
  const size_t bytes = size_t(region.width()) * size_t(image.depth() / 8);
  const size_t offset = size_t(region.x()) * size_t(image.depth() / 8);
  for (int y = 0; y < region.height(); ++y) {
    if (std::memcmp(image.constScanLine(region.y() + y) + offset, copy.constScanLine(y), bytes) != 0) return false;
  }
  return true;
}

void copyRows(const QImage& from, const QRect& fromRegion, QImage& to, QPoint toAt) {
  const size_t bytes = size_t(fromRegion.width()) * size_t(from.depth() / 8);
  const size_t fromOffset = size_t(fromRegion.x()) * size_t(from.depth() / 8);
  const size_t toOffset = size_t(toAt.x()) * size_t(to.depth() / 8);
  for (int y = 0; y < fromRegion.height(); ++y) {
    std::memcpy(to.scanLine(toAt.y() + y) + toOffset, from.constScanLine(fromRegion.y() + y) + fromOffset, bytes);
  }
}

}  // namespace

void RepeatDrawingCache::appendValues(QByteArray& inputs, std::initializer_list<double> values) {
  for (double v : values) inputs.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void RepeatDrawingCache::draw(QPainter& painter, const QRectF& bounds, const QByteArray& inputs,
                              const std::function<void(QPainter&)>& paint) {
  QPaintDevice* device = painter.device();
  auto* image = device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
  // Written to directly, the image must be the painter's own buffer (not shared) of whole bytes.
  if (!image || !image->isDetached() || image->depth() % 8 != 0 || painter.hasClipping() ||
      painter.opacity() != 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
    paint(painter);
    return;
  }
  const QTransform toDevice = painter.deviceTransform();
  // Antialiasing reaches a pixel past the bounds; two to spare.
  const QRect region = toDevice.mapRect(bounds).toAlignedRect().adjusted(-2, -2, 2, 2) & image->rect();
  if (region.isEmpty()) {
    paint(painter);
    return;
  }
  const int hints = int(painter.renderHints());
  if (inputs == _inputs && toDevice == _toDevice && hints == _hints && region == _region &&
      _before.format() == image->format() && sameRows(*image, region, _before)) {
    copyRows(_after, _after.rect(), *image, region.topLeft());
    return;
  }
  // A drawing that changes every frame keeps its place and size: its two copies are written over.
  if (_before.size() != region.size() || _before.format() != image->format()) {
    _before = QImage(region.size(), image->format());
    _after = QImage(region.size(), image->format());
  }
  copyRows(*image, region, _before, {0, 0});
  paint(painter);
  copyRows(*image, region, _after, {0, 0});
  _inputs = inputs;
  _toDevice = toDevice;
  _hints = hints;
  _region = region;
  ++_renders;
}
