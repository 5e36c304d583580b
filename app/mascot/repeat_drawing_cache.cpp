#include "mascot/repeat_drawing_cache.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using Columns = std::vector<std::pair<int, int>>;

// The columns of each row of `region` (device pixels) that the footprint of `device` (the bounds
// on the device) reaches, from the region's left; none where a row is empty.
Columns footprintColumns(RepeatDrawingCache::Footprint footprint, const QRectF& device, const QRect& region) {
  Columns columns(size_t(region.height()), {0, region.width() - 1});
  if (footprint == RepeatDrawingCache::Footprint::bounds) return columns;
  // Antialiasing reaches a pixel past the ellipse; two to spare.
  const double cx = device.center().x(), cy = device.center().y();
  const double a = device.width() / 2 + 2, b = device.height() / 2 + 2;
  for (int y = 0; y < region.height(); ++y) {
    // The row's nearer edge to the centre, where the ellipse is widest across it.
    const double top = region.y() + y, v = std::clamp(cy, top, top + 1) - cy;
    const double across = v * v < b * b ? a * std::sqrt(1 - v * v / (b * b)) : -1;
    const int from = std::max(0, int(std::floor(cx - across)) - region.x());
    const int to = std::min(region.width() - 1, int(std::ceil(cx + across)) - region.x());
    columns[size_t(y)] = across < 0 ? std::pair{0, -1} : std::pair{from, to};
  }
  return columns;
}

// The columns of `region` in `image` and `copy` (the region alone) hold the same bytes.
bool sameRows(const QImage& image, const QRect& region, const QImage& copy, const Columns& columns) {
  const size_t pixel = size_t(image.depth() / 8);
  for (int y = 0; y < region.height(); ++y) {
    const auto [from, to] = columns[size_t(y)];
    if (from > to) continue;
    if (std::memcmp(image.constScanLine(region.y() + y) + size_t(region.x() + from) * pixel,
                    copy.constScanLine(y) + size_t(from) * pixel, size_t(to - from + 1) * pixel) != 0) {
      return false;
    }
  }
  return true;
}

// The columns of `fromRegion` in `from` to `to` at `toAt`.
void copyRows(const QImage& from, const QRect& fromRegion, QImage& to, QPoint toAt, const Columns& columns) {
  const size_t pixel = size_t(from.depth() / 8);
  for (int y = 0; y < fromRegion.height(); ++y) {
    const auto [first, last] = columns[size_t(y)];
    if (first > last) continue;
    std::memcpy(to.scanLine(toAt.y() + y) + size_t(toAt.x() + first) * pixel,
                from.constScanLine(fromRegion.y() + y) + size_t(fromRegion.x() + first) * pixel,
                size_t(last - first + 1) * pixel);
  }
}

}  // namespace

void RepeatDrawingCache::appendValues(QByteArray& inputs, std::initializer_list<double> values) {
  for (double v : values) inputs.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void RepeatDrawingCache::draw(QPainter& painter, const QRectF& bounds, const QByteArray& inputs,
                              const std::function<void(QPainter&)>& paint, Footprint footprint) {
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
  const QRectF onDevice = toDevice.mapRect(bounds);
  const QRect region = onDevice.toAlignedRect().adjusted(-2, -2, 2, 2) & image->rect();
  if (region.isEmpty()) {
    paint(painter);
    return;
  }
  const int hints = int(painter.renderHints());
  if (inputs == _inputs && toDevice == _toDevice && hints == _hints && region == _region &&
      footprint == _footprint && _before.format() == image->format() && sameRows(*image, region, _before, _columns)) {
    copyRows(_after, _after.rect(), *image, region.topLeft(), _columns);
    return;
  }
  // A drawing that changes every frame keeps its place and size: its two copies are written over.
  if (_before.size() != region.size() || _before.format() != image->format()) {
    _before = QImage(region.size(), image->format());
    _after = QImage(region.size(), image->format());
  }
  // Turned, the ellipse no longer fills the bounds' box on the device.
  _columns = footprintColumns(toDevice.type() <= QTransform::TxScale ? footprint : Footprint::bounds, onDevice, region);
  copyRows(*image, region, _before, {0, 0}, _columns);
  paint(painter);
  copyRows(*image, region, _after, {0, 0}, _columns);
  _footprint = footprint;
  _inputs = inputs;
  _toDevice = toDevice;
  _hints = hints;
  _region = region;
  ++_renders;
}
